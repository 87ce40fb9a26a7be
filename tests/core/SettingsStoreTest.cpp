/*
 * Exercises SettingsStore, which reads and writes named values under keys in a text settings file
 * addressed by KeyRoot plus Subkey. Each test builds a TestEnvironment for its files and then
 * checks one area. The areas are round trips of each type code, defaults for missing values, keys
 * or files, damaged files, the two installation routines and concurrent writers. Values can only
 * go into keys that already exist, so every test first makes or installs the keys it writes to.
 */
#include "ProductIdentity.h"
#include "SettingsStore.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Targets the program's General key; returned by value so a test can retarget Subkey on its copy
// without touching later calls.
SettingsStore generalStore() {
    SettingsStore s;
    s.KeyRoot = SettingsStore::ProgramKeyRoot();
    s.Subkey = QStringLiteral("General");
    return s;
}

// Reads the whole file as raw bytes so tests can compare the file before and after an operation
// byte for byte.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

TEST(SettingsStore, TypeCodesReadBackAsTheirKind) {
    TestEnvironment env;
    SettingsStore s = generalStore();
    // A default TestEnvironment starts with the General key present; without it every write below
    // would be refused.
    ASSERT_TRUE(s.KeyExists());

    EXPECT_TRUE(s.SetRegistryValue("Text", "A General", SettingsStore::REG_SZ));
    EXPECT_EQ(s.GetRegistryValue("Text").toString(), "A General");
    EXPECT_EQ(s.GetRegistryValue("text").toString(), "A General");  // names ignore case

    qputenv("VIDTROVE_TEST_VAR", "/expanded");
    // Expansion happens on read: with the variable set to "/expanded", the stored
    // "%VIDTROVE_TEST_VAR%/x" comes back as "/expanded/x".
    EXPECT_TRUE(
        s.SetRegistryValue("Expand", "%VIDTROVE_TEST_VAR%/x", SettingsStore::REG_EXPAND_SZ));
    EXPECT_EQ(s.GetRegistryValue("Expand").toString(), "/expanded/x");

    // The length 5 is given explicitly so the embedded NUL does not end the array; NUL, 0xff and
    // CR LF must all survive the file format.
    const QByteArray raw("\x00\x01\xff\r\n", 5);
    EXPECT_TRUE(s.SetRegistryValue("Raw", raw, SettingsStore::REG_BINARY));
    EXPECT_EQ(s.GetRegistryValue("Raw").toByteArray(), raw);

    // -2147483633 still fits a signed 32-bit int, so the value comes back unchanged.
    EXPECT_TRUE(s.SetRegistryValue("Number", -2147483633LL, SettingsStore::REG_DWORD));
    EXPECT_EQ(s.GetRegistryValue("Number").toInt(), -2147483633);
    // Text that is not a number is refused for a numeric type rather than written.
    EXPECT_FALSE(s.SetRegistryValue("Number", "not a number", SettingsStore::REG_DWORD));

    // Items are separated by NUL and end with a trailing NUL, and the whole string comes back
    // unchanged.
    const QString multi = QStringLiteral("one") + QChar(0) + QStringLiteral("two") + QChar(0);
    EXPECT_TRUE(s.SetRegistryValue("Multi", multi, SettingsStore::REG_MULTI_SZ));
    EXPECT_EQ(s.GetRegistryValue("Multi").toString(), multi);
    EXPECT_TRUE(s.SetRegistryValue("EmptyMulti", QString(QChar(0)), SettingsStore::REG_MULTI_SZ));
    // A multi-string holding only its terminator reads as missing, so the supplied default "dflt"
    // is returned.
    EXPECT_EQ(s.GetRegistryValue("EmptyMulti", "dflt").toString(), "dflt");

    // A number written by the program comes back as text, read as a number.
    EXPECT_TRUE(s.SetRegistryValue("chkPlaySound", 1, SettingsStore::REG_SZ));
    EXPECT_EQ(s.GetRegistryValue("chkPlaySound").toInt(), 1);

    // Unknown type codes write nothing and answer true.
    EXPECT_TRUE(s.SetRegistryValue("Odd", "x", 5));
    EXPECT_FALSE(s.GetRegistryValue("Odd").isValid());
}

TEST(SettingsStore, MissingValuesAndKeysGiveTheDefault) {
    TestEnvironment env;
    SettingsStore s = generalStore();
    // A missing value is an invalid QVariant, which converts to 0 and to an empty string.
    EXPECT_FALSE(s.GetRegistryValue("Never").isValid());
    EXPECT_EQ(s.GetRegistryValue("Never").toInt(), 0);
    EXPECT_EQ(s.GetRegistryValue("Never").toString(), "");
    EXPECT_EQ(s.GetRegistryValue("Never", "A General").toString(), "A General");

    s.Subkey = QStringLiteral("No Such Key");
    EXPECT_FALSE(s.KeyExists());
    EXPECT_EQ(s.GetRegistryValue("x", 7).toInt(), 7);
    // Snapshot taken so the failed write can be shown to leave the file untouched.
    const QByteArray before = fileBytes(env.settingsFile());
    EXPECT_FALSE(s.SetRegistryValue("x", "1"));
    EXPECT_EQ(fileBytes(env.settingsFile()), before);  // keys are never created

    // A store can point at any file path; one that does not exist has no keys and accepts no
    // writes.
    SettingsStore other(env.path("does-not-exist.reg"));
    other.KeyRoot = SettingsStore::ProgramKeyRoot();
    other.Subkey = QStringLiteral("General");
    EXPECT_FALSE(other.KeyExists());
    EXPECT_FALSE(other.SetRegistryValue("x", "1"));
}

TEST(SettingsStore, LongAndAwkwardTextsSurvive) {
    TestEnvironment env;
    SettingsStore s = generalStore();
    const QString longText(5000, QLatin1Char('x'));
    EXPECT_TRUE(s.SetRegistryValue("Long", longText));
    EXPECT_EQ(s.GetRegistryValue("Long").toString(), longText);

    // Holds CR LF, LF, a tab, '=', a section-like "[General]", a backslash and non-ASCII letters,
    // so none of these may break the line format; the name itself contains " = ".
    const QString awkward = QStringLiteral("line 1\r\nline 2\n\t= [General] \\ ünï");
    EXPECT_TRUE(s.SetRegistryValue("Notice = app", awkward));
    EXPECT_EQ(s.GetRegistryValue("Notice = app").toString(), awkward);
    // The "[General]" inside the value must not have opened a new section or hidden the real key.
    EXPECT_TRUE(generalStore().KeyExists());
    s.Subkey = QStringLiteral("Events");
    EXPECT_FALSE(s.GetRegistryValue("Notice = app").isValid());  // stays in its own key

    // Rewriting a value keeps a single copy.
    s.Subkey = QStringLiteral("General");
    EXPECT_TRUE(s.SetRegistryValue("Long", "short"));
    EXPECT_EQ(s.GetRegistryValue("Long").toString(), "short");
    // Exactly one "Long=" remains, so rewriting replaces the entry instead of appending a second
    // one.
    EXPECT_EQ(fileBytes(env.settingsFile()).count("Long="), 1);
}

TEST(SettingsStore, DamagedFileReadsAsDefaultsAndKeepsWhatItHeld) {
    TestEnvironment env;
    SettingsStore s = generalStore();
    ASSERT_TRUE(s.SetRegistryValue("Kept", "yes"));
    QByteArray content = fileBytes(env.settingsFile());
    // Garbage and a truncated line appended by some accident.
    const QByteArray garbage("\x01\xfe\xff garbage =:\n[unterminated\nhalf_a_val", 42);
    {
        QFile f(env.settingsFile());
        // Append mode leaves the valid content first and adds the damage after it.
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(garbage);
    }
    EXPECT_EQ(s.GetRegistryValue("Kept").toString(), "yes");
    // The damaged line that looks like "garbage =" is not treated as a value.
    EXPECT_FALSE(s.GetRegistryValue("garbage ").isValid());
    EXPECT_TRUE(s.SetRegistryValue("New", "1"));
    const QByteArray after = fileBytes(env.settingsFile());
    EXPECT_TRUE(after.contains(garbage)) << "damaged lines are kept byte for byte";
    EXPECT_EQ(s.GetRegistryValue("New").toString(), "1");

    // An empty file, a few binary bytes and a truncated key header each make the file unreadable.
    // The key is then absent, reads give the default and writes are refused without changing a
    // byte.
    for (const QByteArray& bad : {QByteArray(), QByteArray("\xff\xfe\x00\x01", 4),
                                  QByteArray("[HKEY_LOCAL_MACHINE\\SOFT")}) {
        QFile f(env.settingsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bad);
        f.close();
        EXPECT_FALSE(s.KeyExists());
        EXPECT_EQ(s.GetRegistryValue("Kept", "d").toString(), "d");
        EXPECT_FALSE(s.SetRegistryValue("Kept", "x"));
        EXPECT_EQ(fileBytes(env.settingsFile()), bad);
    }
}

TEST(SettingsStore, InstallationCreatesKeysOnlyWithoutAFile) {
    // false starts the environment without a settings file, which is what lets the first
    // installation succeed.
    TestEnvironment env(false);
    const QString file = env.settingsFile();
    const QString root = SettingsStore::ProgramKeyRoot();
    EXPECT_TRUE(
        SettingsStore::InstallSettingsFile(file, {root, root + "\\General", "SOFTWARE\\AviSynth"}));
    EXPECT_TRUE(generalStore().KeyExists());
    SettingsStore avs;
    avs.KeyRoot = QStringLiteral("SOFTWARE\\AviSynth");
    EXPECT_TRUE(avs.KeyExists());  // an empty Subkey addresses the root itself
    // Installing again over an existing file fails and adds none of the new keys.
    EXPECT_FALSE(SettingsStore::InstallSettingsFile(file, {root + "\\Other"}));
    SettingsStore other = generalStore();
    other.Subkey = QStringLiteral("Other");
    EXPECT_FALSE(other.KeyExists());
}

TEST(SettingsStore, CompletingAnInstallationAddsOnlyWhatIsMissing) {
    TestEnvironment env(false);
    const QString file = env.settingsFile();
    const QString root = SettingsStore::ProgramKeyRoot();
    const QString general = root + "\\General";
    // Each entry names key, value name, data and type; an empty name addresses the key's own
    // unnamed value, read back with QString().
    const QList<SettingsStore::InstalledValue> values = {
        {general, "picColor", "1", SettingsStore::REG_SZ},
        {general, "picTextColor", "2", SettingsStore::REG_SZ},
        {"SOFTWARE\\AviSynth", "", "ffmpeg", SettingsStore::REG_SZ},
        {root + "\\Missing", "Lost", "x", SettingsStore::REG_SZ},
    };
    // Not for a file that is not there.
    EXPECT_FALSE(SettingsStore::CompleteInstallation(file, {"SOFTWARE\\AviSynth"}, values));
    // Completion needs an existing file and never creates one.
    EXPECT_FALSE(QFile::exists(file));

    ASSERT_TRUE(SettingsStore::InstallSettingsFile(file, {root, general}));
    // A value the user already holds must survive completion.
    ASSERT_TRUE(generalStore().SetRegistryValue("picTextColor", "255"));  // the user's
    // Completion adds the listed key and its value, fills the missing picColor and keeps
    // picTextColor at 255.
    ASSERT_TRUE(SettingsStore::CompleteInstallation(file, {"SOFTWARE\\AviSynth"}, values));
    SettingsStore s = generalStore();
    EXPECT_EQ(s.GetRegistryValue("picColor").toString(), "1");
    EXPECT_EQ(s.GetRegistryValue("picTextColor").toString(), "255");
    SettingsStore avs;
    avs.KeyRoot = "SOFTWARE\\AviSynth";
    EXPECT_EQ(avs.GetRegistryValue(QString()).toString(), "ffmpeg");
    s.Subkey = "Missing";
    EXPECT_FALSE(s.KeyExists());  // only the keys it was given are made

    // Once complete, completing again changes nothing.
    const QByteArray complete = fileBytes(file);
    ASSERT_TRUE(SettingsStore::CompleteInstallation(file, {"SOFTWARE\\AviSynth"}, values));
    // With everything already present the file is rewritten to the same bytes or not at all.
    EXPECT_EQ(fileBytes(file), complete);
}

TEST(SettingsStore, TwoProcessesWritingAtOnceLoseNothing) {
    TestEnvironment env;
    const int count = 150;
    QProcess a, b;
    // Both children run CORE_CHILD in "settings" mode on the same file, each writing count values
    // named by its prefix, first_0 to first_149 and second_0 to second_149.
    a.start(QStringLiteral(CORE_CHILD),
            {"settings", env.settingsFile(), "first", QString::number(count)});
    b.start(QStringLiteral(CORE_CHILD),
            {"settings", env.settingsFile(), "second", QString::number(count)});
    // Two minutes each, since 150 writes per child must complete while both contend for one file.
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    EXPECT_EQ(a.exitCode(), 0);
    EXPECT_EQ(b.exitCode(), 0);
    SettingsStore s = generalStore();
    // Every value of both children must be present, so no write overwrote the other process's
    // work.
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(s.GetRegistryValue(QStringLiteral("first_%1").arg(i)).toString(),
                  QString::number(i));
        EXPECT_EQ(s.GetRegistryValue(QStringLiteral("second_%1").arg(i)).toString(),
                  QString::number(i));
    }
}

}  // namespace
