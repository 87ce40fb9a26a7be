// Every reader of the program's own files takes only regular files of a size
// that fits their kind: a pipe, a folder, a device, an unreadable file or an
// absurdly large one is refused at once with the reason, never waited on or
// read without end.
#include "BatchConvert.h"
#include "CommandLine.h"
#include "Helpers.h"
#include "ItemsListFile.h"
#include "Options.h"
#include "ProductIdentity.h"
#include "PulseWaveRecorder.h"
#include "SafeFiles.h"
#include "ScenarioFile.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "TestEnvironment.h"
#include "frmMain.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

// The kinds of file that every reader must refuse. makeSpecial builds each one, and the first test
// pairs each kind with a fragment of the expected reason.
enum class Kind { Pipe, Folder, DeviceLink, Unreadable, TooLarge };

// Puts a special file of the kind at `path`; `limit` is the reader's size
// bound.
void makeSpecial(Kind kind, const QString& path, qint64 limit) {
    // mkfifo takes the path in the file system's byte encoding, not as a QString.
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
        case Kind::Pipe:
            // A named pipe for the owner only. A reader that opened it before checking its kind
            // would wait for a writer that never comes.
            ASSERT_EQ(mkfifo(native.constData(), 0600), 0);
            break;
        case Kind::Folder:
            ASSERT_TRUE(QDir().mkpath(path));
            break;
        case Kind::DeviceLink:
            // A link to a character device that never runs dry, so a reader that followed it
            // without checking would read without end.
            ASSERT_TRUE(QFile::link("/dev/zero", path));
            break;
        case Kind::Unreadable:
            // A regular file whose reading fails, whoever reads it (root too).
            ASSERT_TRUE(QFile::link("/proc/self/mem", path));
            break;
        case Kind::TooLarge: {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // One byte past the bound: with a limit of 1000 the file holds 1001 bytes, the
            // smallest size that must be refused.
            ASSERT_TRUE(file.resize(limit + 1));  // sparse: costs no disk
            break;
        }
    }
}

// One reader under test. name labels failures and picks out the recorded sound case, and limit
// sizes the too-large file.
struct Reader {
    const char* name;
    qint64 limit;
    // Reads the file; answers why it was refused, or the empty text when it
    // was read.
    std::function<QString(const QString& path)> refusal;
};

// Built on the first call and kept for the whole test program.
const std::vector<Reader>& readers() {
    static const std::vector<Reader> all = {
        {"items list", FileLimits::ItemsList,
         [](const QString& p) {
             // A refused list must bring back no items along with its error text.
             const ItemsListContent content = ReadItemsList(p);
             EXPECT_TRUE(content.items.empty());
             return content.error;
         }},
        {"settings", FileLimits::Settings,
         [](const QString& p) {
             // Besides giving the refusal, the store must act as if the file held nothing: no key
             // exists, reads give the default and writes fail.
             SettingsStore store(p);
             store.KeyRoot = SettingsStore::ProgramKeyRoot();
             store.Subkey = QStringLiteral("General");
             EXPECT_FALSE(store.KeyExists());
             EXPECT_EQ(store.GetRegistryValue("MainScen", "default").toString(), "default");
             EXPECT_FALSE(store.SetRegistryValue("MainScen", "x"));
             return SettingsStore::FileProblem(p);
         }},
        {"scenario", FileLimits::Scenario,
         [](const QString& p) {
             ScenarioFile file;
             // Load answers false when it refuses, and the reason is read back from the file
             // object.
             return file.Load(p) ? QString() : file.reason();
         }},
        {"recorded sound", FileLimits::Text,
         [](const QString& p) {
             PulseWaveRecorder recorder;
             WaveFileInfo info;
             // A nonzero code is a failure, which the recorder turns into text.
             const int code = recorder.GetWaveFileInfo(p, info);
             return code == 0 ? QString() : recorder.ErrorText(code);
         }},
        {"notes and other texts", FileLimits::Text,
         [](const QString& p) {
             QString problem;
             // A refused text comes back empty, with the reason put in problem.
             EXPECT_TRUE(ReadTextFile(p, &problem).isEmpty());
             return problem;
         }},
    };
    return all;
}

TEST(SpecialFiles, EveryReaderRefusesThemAtOnce) {
    TestEnvironment env;
    const struct {
        Kind kind;
        const char* name;
        // A fragment the refusal must contain. The unreadable row leaves it blank, so for that row
        // only the non-empty check carries weight.
        const char* reason;
    } kinds[] = {
        {Kind::Pipe, "pipe", "not a regular file"},
        {Kind::Folder, "folder", "it is a folder"},
        {Kind::DeviceLink, "device link", "not a regular file"},
        {Kind::Unreadable, "unreadable", ""},
        {Kind::TooLarge, "too large", "more than"},
    };
    // Gives each pair of reader and kind its own path (special1, special2 and so on), so no
    // special file is reused.
    int n = 0;
    for (const Reader& reader : readers()) {
        for (const auto& kind : kinds) {
            // Recordings are as long as they are: only their kind is checked.
            if (kind.kind == Kind::TooLarge && reader.name == std::string("recorded sound"))
                continue;
            // A failure names its pair, e.g. "scenario / pipe".
            SCOPED_TRACE(std::string(reader.name) + " / " + kind.name);
            const QString path = env.path(QStringLiteral("special%1").arg(++n));
            makeSpecial(kind.kind, path, reader.limit);
            const QString refusal = reader.refusal(path);
            EXPECT_FALSE(refusal.isEmpty());
            EXPECT_TRUE(refusal.contains(kind.reason)) << refusal.toStdString();
        }
    }
}

TEST(SpecialFiles, ASettingsFileThatCannotBeReadStopsStartUpWithTheReason) {
    // Only the pipe and the oversized file are tried here. Each gets a fresh environment, so the
    // second kind does not meet the first one's file.
    for (const Kind kind : {Kind::Pipe, Kind::TooLarge}) {
        TestEnvironment env(false);
        // 300 << 20 is 314572800, so the too-large settings file holds 314572801 bytes. The pipe
        // ignores the bound.
        makeSpecial(kind, env.settingsFile(), 300 << 20);
        Startup startup(env.services);
        // Start-up gives no main window, exit code 2 and exactly one message, and that message
        // names the settings file.
        EXPECT_EQ(startup.Run({"vidtrove", "--home", env.folder()}), nullptr);
        EXPECT_EQ(startup.exitCode(), 2);  // as --convert below
        ASSERT_EQ(env.messages.count(), 1);
        EXPECT_TRUE(env.messages.texts().first().contains(env.settingsFile()));

        // Batch conversion reads the same settings and must fail the same way, naming the file on
        // its error stream.
        const QStringList arguments{"vidtrove", "--home", env.folder(), "--convert", "x.avi"};
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        EXPECT_EQ(RunBatchConversion(ParseCommandLine(arguments), arguments,
                                     env.services.createEngine, out, err),
                  2);
        EXPECT_TRUE(errText.contains(env.settingsFile())) << errText.toStdString();
    }
}

TEST(SpecialFiles, APipeNamedLikeAListIsNoListAndIsRefusedByName) {
    TestEnvironment env;
    // Product identity and options are read first, so the test learns the folder where --list x is
    // looked up as x.flst.
    FillProductIdentity();
    g_Options = ReadOptionsFromStore();
    const QString folder = g_Options.General.txtToPath;
    ASSERT_TRUE(QDir().mkpath(folder));
    makeSpecial(Kind::Pipe, folder + "x.flst", 0);

    // Start-up goes past it.
    Startup startup(env.services);
    // Start-up must still produce the main window. The window is hidden before the conversion
    // runs.
    frmMain* main = startup.Run({"vidtrove", "--home", env.folder()});
    ASSERT_NE(main, nullptr);
    main->hide();

    // --list x names the pipe by its base name. The conversion must fail with exit code 2 and give
    // the reason by file name rather than wait on the pipe.
    const QStringList arguments{"vidtrove", "--home", env.folder(), "--convert", "--list", "x"};
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    EXPECT_EQ(RunBatchConversion(ParseCommandLine(arguments), arguments, env.services.createEngine,
                                 out, err),
              2);
    EXPECT_TRUE(errText.contains("x.flst cannot be read: it is not a regular file"))
        << errText.toStdString();
}

}  // namespace
