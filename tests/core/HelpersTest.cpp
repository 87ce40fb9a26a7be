/*
 * Tests the helpers for sizes and times as text, path splitting, folder making, text file reading
 * and writing, the choice of application and settings folders, and the path history. WriteTextFile
 * and AtomicFile write into a hidden temporary file beside the target and then put it in place.
 * The tests therefore look for leftovers by kTemporarySuffix, and they use the CORE_CHILD process
 * to kill a writer mid-way or to hold a temporary open. Paths are made under the TestEnvironment's
 * folder.
 */
#include "AppFolder.h"
#include "Helpers.h"
#include "ProductIdentity.h"
#include "SafeFiles.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Returns an empty array when the file cannot be opened, since the open result is not checked.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The file is created or truncated; a failed ASSERT here ends only this helper, not the calling
// test.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(SizeAsText, FormatsEachRangeOfUnits) {
    TestEnvironment env;
    const struct {
        double bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {999, "999 bytes"},
        {1000, "0.98 KB"},
        {1023, "1.00 KB"},
        {102400, "100 KB"},
        {1022976, "999 KB"},
        {1022977, "0.98 MB"},
        {1048576, "1.00 MB"},
        {10.5 * 1024 * 1024, "10.5 MB"},
        {2.5 * 1024 * 1024 * 1024, "2.50 GB"},
        // Halves go to the even neighbour above 100.
        {100.5 * 1024, "100 KB"},
        {101.5 * 1024, "102 KB"},
        {1e27, "827 YB"},
    };
    // Units step by 1024, and a figure shows at most three digits. 1000 bytes would need four, so
    // it becomes 1000/1024 = 0.98 KB. 1022976 is exactly 999 KB, and one byte more moves up to
    // 0.98 MB. 1e27 bytes divided by 1024^8 gives 827 YB.
    for (const auto& c : cases) EXPECT_EQ(SizeAsText(c.bytes).toStdString(), c.text) << c.bytes;
}

TEST(TimeTexts, SecondsAndTimeStringsConvertBothWays) {
    // Hours neither wrap at 24 nor stop at two digits, as 25 and 100 show; minutes and seconds
    // take two digits.
    EXPECT_EQ(SecondsAsTimeString(0), "0:00:00");
    EXPECT_EQ(SecondsAsTimeString(3725), "1:02:05");
    EXPECT_EQ(SecondsAsTimeString(90061), "25:01:01");
    EXPECT_EQ(SecondsAsTimeString(360000), "100:00:00");

    const struct {
        const char* text;
        int seconds;
    } cases[] = {
        {"00:01:23", 83},  {"0:00:00", 0},
        {"1:02:05", 3725}, {"25:01:01", 90061},
        {"1:2", 3720},     {"100:00:00", 360000},
        {"", 0},           {"abc", 0},
        {"12:xx:01", 0},   {"83", 0},
        {"0:00:01.6", 2},
    };
    // Two fields are read as hours and minutes, so 1:2 is 3720. A single number, or any field that
    // is not a number, gives 0, and fractional seconds are rounded, 1.6 to 2.
    for (const auto& c : cases)
        EXPECT_EQ(TimeStringAsSeconds(QString::fromLatin1(c.text)), c.seconds) << c.text;
}

TEST(PathParts, SplitOnTextAlone) {
    // Only the text is split. GetExtension returns the whole name when there is no dot,
    // GetBaseName drops every dot and is empty without one, and GetFolder keeps its trailing
    // slash.
    EXPECT_EQ(GetFileName("/a/b/clip.avi"), "clip.avi");
    EXPECT_EQ(GetFileName("clip.avi"), "clip.avi");
    EXPECT_EQ(GetExtension("my.clip.avi"), "avi");
    EXPECT_EQ(GetExtension("clip"), "clip");
    EXPECT_EQ(GetBaseName("my.clip.avi"), "myclip");
    EXPECT_EQ(GetBaseName("a.b.c.avi"), "abc");
    EXPECT_EQ(GetBaseName("clip.avi"), "clip");
    EXPECT_EQ(GetBaseName(".avi"), "");
    EXPECT_EQ(GetBaseName("clip"), "");
    EXPECT_EQ(GetFolder("/a/b.avi"), "/a/");
    EXPECT_EQ(GetFolder("b.avi"), "");
    // The empty name is accepted, while each of the nine characters tried below is refused.
    EXPECT_TRUE(IsValidFolderName(""));
    EXPECT_TRUE(IsValidFolderName("My Lists 2"));
    for (const char* bad : {"a?", "a*", "a:b", "a>", "a<", "a|b", "a\\b", "a\"b", "a/b"})
        EXPECT_FALSE(IsValidFolderName(QString::fromLatin1(bad))) << bad;
}

TEST(MakeFolder, CreatesEveryLevelAndIsIdempotent) {
    TestEnvironment env;
    const QString target = env.path("x/y/");
    // MakeFolder returns 0 on success, with or without a trailing slash, and again when every
    // level already exists.
    EXPECT_EQ(MakeFolder(target), 0);
    EXPECT_TRUE(IsFolder(env.path("x")));
    EXPECT_TRUE(IsFolder(env.path("x/y")));
    EXPECT_EQ(MakeFolder(target), 0);
    EXPECT_EQ(MakeFolder(env.path("x/y")), 0);

    // A level that is a file stops the walk with an error number.
    writeBytes(env.path("file"), "x");
    EXPECT_NE(MakeFolder(env.path("file/sub/")), 0);
    EXPECT_FALSE(IsFolder(env.path("file/sub")));
    EXPECT_FALSE(IsFolder(env.path("missing")));
    EXPECT_FALSE(FileExists(env.path("missing")));
    EXPECT_TRUE(FileExists(env.path("file")));
    EXPECT_FALSE(FileExists(env.path("x")));  // a folder is no file
}

TEST(TextFiles, ReadJoinsLinesWithCrLfAndWriteAddsOne) {
    TestEnvironment env;
    const QString p = env.path("t.txt");
    EXPECT_EQ(ReadTextFile(p), "");  // missing

    const struct {
        QByteArray bytes;
        const char* text;
    } cases[] = {
        {"", ""},
        {"\r\n", "\r\n"},  // one empty line
        {"abc", "abc"},
        {"abc\r\n", "abc"},
        {"a\r\nb\r\n", "a\r\nb"},
        {"a\nb", "a\r\nb"},
        {"a\r\n\r\nb\r\n", "a\r\n\r\nb"},
    };
    // A single trailing line ending is dropped and a bare LF becomes CRLF, yet a file holding only
    // CRLF reads back as CRLF.
    for (const auto& c : cases) {
        writeBytes(p, c.bytes);
        EXPECT_EQ(ReadTextFile(p).toStdString(), c.text) << c.bytes.toStdString();
    }

    // WriteTextFile writes UTF-8 and ends the text with one CRLF, which the next read drops again.
    // It fails when the folder does not exist.
    ASSERT_TRUE(WriteTextFile(QStringLiteral("héllo\r\nworld"), p));
    EXPECT_EQ(readBytes(p), QByteArray("h\xc3\xa9llo\r\nworld\r\n"));
    EXPECT_EQ(ReadTextFile(p), QStringLiteral("héllo\r\nworld"));
    EXPECT_FALSE(WriteTextFile("x", env.path("no/such/folder/t.txt")));
}

TEST(TextFiles, TextThatIsNotUtf8IsReadAsItsEightBitCodePage) {
    const struct {
        QByteArray bytes;
        bool utf8;
        const char* text;  // in UTF-8
    } cases[] = {
        {"plain ascii, longer than eight bytes", true, "plain ascii, longer than eight bytes"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xac", true, "café € 🎬"},
        {"caf\xe9", false, "café"},
        {"\x80 \x93quoted\x94", false, "€ “quoted”"},
        {"overlong \xc0\xaf", false, "overlong À¯"},
        {"surrogate \xed\xa0\x80", false, "surrogate í\xc2\xa0€"},
        {"cut short \xe2\x82", false, "cut short â‚"},
        {"past U+10FFFF \xf4\x90\x80\x80", false, "past U+10FFFF ô\xc2\x90€€"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        // A file that is not valid UTF-8 as a whole is decoded byte by byte in the eight-bit code
        // page, so even its UTF-8-looking bytes become separate characters. This covers overlong
        // forms, surrogates, cut-short sequences and values past U+10FFFF.
        EXPECT_EQ(IsValidUtf8(c.bytes), c.utf8);
        EXPECT_EQ(DecodeText(c.bytes), QString::fromUtf8(c.text));
        EXPECT_EQ(Utf8FromEightBit(c.bytes), QByteArray(c.text));
    }
}

TEST(TextFiles, WriterKilledMidWayLeavesOldOrNewText) {
    TestEnvironment env;
    const QString p = env.path("atomic.txt");
    const QByteArray a = QByteArray(200000, 'a') + "\r\n";
    const QByteArray b = QByteArray(300000, 'b') + "\r\n";
    // The moments of the kills, the same at every run.
    QRandomGenerator moments(12);
    // Each round starts the child rewriting the file with its two texts and kills it after 20 to
    // 79 ms. The file must then hold one whole text, never a mix or a cut.
    for (int round = 0; round < 12; ++round) {
        QProcess child;
        child.start(QStringLiteral(CORE_CHILD), {QStringLiteral("text"), p});
        ASSERT_TRUE(child.waitForStarted());
        QThread::msleep(20 + moments.bounded(60));
        child.kill();
        child.waitForFinished();
        if (!QFileInfo::exists(p))
            continue;  // killed before the first commit
        const QByteArray content = readBytes(p);
        EXPECT_TRUE(content == a || content == b)
            << "round " << round << " size " << content.size();
    }
}

// The hidden temporary files of the program's writes in a folder.
QStringList temporaries(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*") + QLatin1String(kTemporarySuffix)},
                                  QDir::Files | QDir::Hidden);
}

TEST(TextFiles, AKilledWritersLeftoverGoesAtTheNextWriteInItsFolder) {
    TestEnvironment env;
    const QString p = env.path("held.txt");
    QProcess child;
    child.start(QStringLiteral(CORE_CHILD), {QStringLiteral("hold"), p});
    // The child prints ready only after its AtomicFile is open and written, so exactly one
    // temporary exists by now.
    ASSERT_TRUE(child.waitForReadyRead(20000));
    ASSERT_EQ(temporaries(env.folder()).size(), 1);
    // While its writer lives, the temporary file is left alone.
    ASSERT_TRUE(WriteTextFile("other", env.path("other.txt")));
    EXPECT_EQ(temporaries(env.folder()).size(), 1);

    child.kill();
    child.waitForFinished();
    // The dead writer's leftover stays until a later write in the same folder clears it. The held
    // file itself never appears, because it was never committed.
    EXPECT_EQ(temporaries(env.folder()).size(), 1);
    ASSERT_TRUE(WriteTextFile("again", env.path("other.txt")));
    EXPECT_TRUE(temporaries(env.folder()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(p));
}

TEST(TextFiles, ReplacingKeepsLongNamesPermissionsAndLinks) {
    TestEnvironment env;
    // 80 CJK letters and ".txt" are 244 bytes; 85 letters the whole 255.
    for (const QString& name : {QString(80, QChar(0x7247)) + ".txt", QString(85, QChar(0x7247))}) {
        SCOPED_TRACE(name.toUtf8().size());
        ASSERT_TRUE(WriteTextFile("x", env.path(name)));
        EXPECT_EQ(ReadTextFile(env.path(name)), "x");
    }
    EXPECT_TRUE(temporaries(env.folder()).isEmpty());

    const QString p = env.path("private.txt");
    ASSERT_TRUE(WriteTextFile("a", p));
    ASSERT_TRUE(QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::link(p, env.path("link.txt")));
    // Writing through a link replaces the linked file's contents while the link stays a link, and
    // the owner-only permissions set above survive the replacement.
    ASSERT_TRUE(WriteTextFile("b", env.path("link.txt")));
    EXPECT_TRUE(QFileInfo(env.path("link.txt")).isSymLink());
    EXPECT_EQ(ReadTextFile(p), "b");
    const QFile::Permissions kept = QFileInfo(p).permissions();
    EXPECT_TRUE(kept & QFile::WriteOwner);
    EXPECT_FALSE(kept & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther));

    const struct {
        QString name;
        int bytes;
        QString cut;
    } cuts[] = {
        {"abc", 2, "ab"}, {"\u7247\u7247", 4, "\u7247"}, {"\u7247", 2, ""}, {"ab", 9, "ab"}};
    // CutToBytes keeps only whole characters that fit the byte count. Two three-byte letters cut
    // to 4 keep one, one letter cut to 2 keeps none, and a larger count changes nothing.
    for (const auto& c : cuts) EXPECT_EQ(CutToBytes(c.name, c.bytes), c.cut) << c.bytes;
}

// A write replaces a regular file of its own folder or makes a new one; it
// never follows a link out of the folder nor replaces a device, a pipe or a
// folder, whatever stands at the name.
TEST(TextFiles, LinksOutOfTheFolderAndSpecialFilesAreLeftAlone) {
    TestEnvironment env;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("target.txt");
    writeBytes(target, "keep");
    const QString error = env.path("last_error.txt");
    const QString pipe = env.path("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QDir(env.folder()).mkdir("folder"));

    const struct {
        QString name;
        QString linkTo;  // empty: `name` itself is the special file
        const char* says;
    } cases[] = {
        {error, target, "outside its folder"},
        {error, QDir(env.folder()).relativeFilePath(target), "outside its folder"},
        {error, elsewhere.filePath("missing.txt"), "outside its folder"},
        {error, "/dev/null", "outside its folder"},
        {error, pipe, "not a regular file"},
        {pipe, {}, "not a regular file"},
        {env.path("folder"), {}, "it is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.name + " -> " + c.linkTo).toStdString());
        if (!c.linkTo.isEmpty()) {
            QFile::remove(c.name);
            ASSERT_TRUE(QFile::link(c.linkTo, c.name));
        }
        // Comparing before and after shows that no link was redirected or removed and no folder
        // was replaced.
        const QFileInfo before(c.name);
        EXPECT_FALSE(WriteTextFile("an error", c.name));
        AtomicFile file(c.name);
        EXPECT_FALSE(file.open());
        EXPECT_TRUE(file.errorString().contains(c.says)) << file.errorString().toStdString();

        const QFileInfo after(c.name);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.symLinkTarget(), before.symLinkTarget());
        EXPECT_EQ(after.isDir(), before.isDir());
        // The outside target keeps its text, the missing link target is not created, and neither
        // folder keeps a temporary.
        EXPECT_EQ(readBytes(target), "keep");
        EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath("missing.txt")));
        EXPECT_TRUE(temporaries(env.folder()).isEmpty());
        EXPECT_TRUE(temporaries(elsewhere.path()).isEmpty());
    }
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    // The character device and the pipe are still what they were.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // The engine's outputs are renamed into place the same way.
    LockedTemporary output;
    // Creating the temporary beside the pipe works, but renaming it over the pipe is refused, and
    // remove cleans it up.
    ASSERT_TRUE(output.create(pipe));
    EXPECT_FALSE(output.renameTo(pipe));
    output.remove();
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // A link to a file of the same folder still has its target replaced.
    writeBytes(env.path("errors-today.txt"), "old");
    QFile::remove(error);
    ASSERT_TRUE(QFile::link("errors-today.txt", error));
    EXPECT_TRUE(WriteTextFile("new", error));
    EXPECT_TRUE(QFileInfo(error).isSymLink());
    // The target's text gains the CRLF that WriteTextFile appends.
    EXPECT_EQ(readBytes(env.path("errors-today.txt")), "new\r\n");
}

// The desktop's base-folder rules: a relative $XDG_DATA_HOME or
// $XDG_CONFIG_HOME is ignored (as if unset); an absolute one counts.
TEST(AppFolder, RelativeBaseFoldersAreIgnored) {
    FillProductIdentity();
    // The three variables are saved here and restored at the end, since all tests share one
    // process environment.
    const QByteArray data = qgetenv("XDG_DATA_HOME"), config = qgetenv("XDG_CONFIG_HOME"),
                     home = qgetenv("VIDTROVE_HOME");
    // Unset so that the program's own home variable does not override the cases below.
    qunsetenv("VIDTROVE_HOME");
    const QString user = QDir::homePath();
    const QString conf = "/" + ProductIdentity.MakerKey + "/Vidtrove.reg";
    const struct {
        const char* value;  // both variables; null: unset
        QString appFolder, settingsFile, userSettings;
    } cases[] = {
        {nullptr, user + "/.local/share/Vidtrove/", user + "/.config" + conf, ""},
        {"", user + "/.local/share/Vidtrove/", user + "/.config" + conf, ""},
        {"rel/dir", user + "/.local/share/Vidtrove/", user + "/.config" + conf, user + "/.config"},
        {"./x", user + "/.local/share/Vidtrove/", user + "/.config" + conf, user + "/.config"},
        {"/abs/dir", "/abs/dir/Vidtrove/", "/abs/dir" + conf, ""},
    };
    for (const auto& c : cases) {
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            if (c.value)
                qputenv(name, c.value);
            else
                qunsetenv(name);
        }
        const QStringList args = {"vidtrove"};
        // A null or empty value acts as unset. ResolveUserSettingsFolder returns the default
        // config folder only when a relative value was set and ignored, and is empty otherwise.
        EXPECT_EQ(ResolveAppFolder(args), c.appFolder) << (c.value ? c.value : "unset");
        EXPECT_EQ(ResolveSettingsFile(args), c.settingsFile) << (c.value ? c.value : "unset");
        EXPECT_EQ(ResolveUserSettingsFolder(args), c.userSettings) << (c.value ? c.value : "unset");
    }
    // An application folder of its own wins over both.
    EXPECT_EQ(ResolveAppFolder({"vidtrove", "--home", "/h"}), "/h/");
    EXPECT_EQ(ResolveSettingsFile({"vidtrove", "--home=/h"}), "/h/settings.reg");
    auto restore = [](const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("XDG_DATA_HOME", data);
    restore("XDG_CONFIG_HOME", config);
    restore("VIDTROVE_HOME", home);
}

TEST(PathHistory, NewestFirstWithoutDuplicatesAtMostSixteen) {
    TestEnvironment env;
    // Loading with no history creates an empty PathHistory file in the test folder.
    EXPECT_TRUE(LoadPathHistory().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(env.path("PathHistory")));  // created empty

    SavePathHistory("/a/");
    SavePathHistory("/b/");
    SavePathHistory("/c/");
    EXPECT_EQ(LoadPathHistory(), QStringList({"/c/", "/b/", "/a/"}));
    SavePathHistory("/a/");  // moves to the top, no duplicate
    EXPECT_EQ(LoadPathHistory(), QStringList({"/a/", "/c/", "/b/"}));
    SavePathHistory("/A/");  // case matters
    EXPECT_EQ(LoadPathHistory().size(), 4);

    // Sixteen new paths push all four earlier ones out, since the list keeps at most sixteen,
    // newest first.
    for (int i = 0; i < 16; ++i) SavePathHistory(QStringLiteral("/f%1/").arg(i));
    const QStringList lines = LoadPathHistory();
    EXPECT_EQ(lines.size(), 16);
    EXPECT_EQ(lines.first(), "/f15/");
    EXPECT_EQ(lines.last(), "/f0/");  // the older ones were pushed out
    EXPECT_FALSE(lines.contains("/a/"));
}

}  // namespace
