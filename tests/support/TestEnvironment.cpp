/*
 * Sets up one test's world and takes it down again. The constructor points the application folder,
 * the default destination, the settings file and the per-user settings at a private temporary
 * folder, optionally installs a settings file, and reads the options. It then wires `services` to
 * the recording doubles, plus factories for the real engine, sound recorder, camera and CD writer.
 * The destructor clears those global paths first and then deletes the folder by its raw bytes. The
 * TestMedia functions run ffmpeg's generated sources to make short clips, and report failure as an
 * empty path.
 */
#include "TestEnvironment.h"

#include "AppFolder.h"
#include "FfmpegEngine.h"
#include "LinuxCdBurner.h"
#include "Options.h"
#include "ProductIdentity.h"
#include "PulseWaveRecorder.h"
#include "SettingsStore.h"
#include "V4l2CameraDevice.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QSettings>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

TestEnvironment::TestEnvironment(bool install) {
    // The C locale is set before anything else, so numbers and texts that the later steps format
    // or parse read the same on every machine.
    QLocale::setDefault(QLocale::c());
    FillProductIdentity();
    SetAppFolder(m_dir.path());
    // The user's Videos folder lies in the test's folder too.
    SetDefaultDestination(path(QStringLiteral("Videos")));
    // Each of these global settings is undone in the destructor, which sets it back to an empty
    // string.
    SettingsStore::SetDefaultFile(settingsFile());
    // The per-user settings live in the test's folder too.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    // Installing writes the program's key root and its General, Events, IDv Tags and Display
    // sub-keys into the settings file. With `install` false no file is made, as on a first start.
    if (install) {
        const QString root = SettingsStore::ProgramKeyRoot();
        SettingsStore::InstallSettingsFile(
            settingsFile(),
            {root, root + QStringLiteral("\\General"), root + QStringLiteral("\\Events"),
             root + QStringLiteral("\\IDv Tags"), root + QStringLiteral("\\Display")});
    }
    // The options are read only after the optional install, so they come from the file just
    // written, or from no file at all.
    g_Options = ReadOptionsFromStore();
    services.messages = &messages;
    services.dialogs = &dialogs;
    services.shell = &shell;
    services.sound = &sound;
    services.powerOff = &powerOff;
    // Each factory builds a new object on every call, so every window that asks gets its own
    // engine, recorder or writer. Tests replace these lambdas to give later windows fakes.
    services.createEngine = [] { return std::unique_ptr<VideoEngine>(new FfmpegEngine); };
    services.createWaveRecorder = []() -> std::unique_ptr<WaveRecorder> {
        return std::make_unique<PulseWaveRecorder>();
    };
    // Unlike the other factories, this one returns a raw pointer and passes `parent` on to the
    // device.
    services.createCameraDevice = [](QWidget* parent) -> CameraDevice* {
        return new V4l2CameraDevice(parent);
    };
    // The real writer: the drives libburn finds (none on a test machine) and
    // the disc-image drive.
    services.createCdBurner = []() -> std::unique_ptr<AudioCdBurner> {
        return std::make_unique<LinuxCdBurner>();
    };
}

namespace {
// nftw calls this for every entry. With FTW_DEPTH a directory is reported as FTW_DP only after its
// contents, so rmdir finds it empty. Every other kind, links included, is unlinked. A nonzero
// return stops the walk.
int removeEntry(const char* path, const struct stat*, int kind, struct FTW*) {
    return kind == FTW_DP ? ::rmdir(path) : ::unlink(path);
}
}  // namespace

TestEnvironment::~TestEnvironment() {
    // The globals are reset before the folder is removed, so nothing keeps pointing into a deleted
    // folder.
    SetDefaultDestination(QString());
    SetAppFolder(QString());
    SettingsStore::SetDefaultFile(QString());
    // The folder goes by its bytes: names that are not UTF-8 text (the tests
    // of 8-bit names) are out of the toolkit's reach. Links are removed, not
    // followed.
    ::nftw(QFile::encodeName(m_dir.path()).constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// The trailing slash lets settingsFile() and path() join names by plain concatenation. For
// example, path("Videos") gives the folder, then "/Videos".
QString TestEnvironment::folder() const {
    return WithTrailingSlash(m_dir.path());
}

QString TestEnvironment::settingsFile() const {
    return folder() + QStringLiteral("settings.reg");
}

QString TestEnvironment::path(const QString& relative) const {
    return folder() + relative;
}

namespace TestMedia {
// Runs ffmpeg synchronously, placing the quiet, overwrite-without-asking options ahead of
// `arguments`. -nostdin keeps it from reading the terminal. The run counts as a success only on a
// normal exit with code 0 within 60 seconds; a timeout or a crash gives false.
bool RunFfmpeg(const QStringList& arguments) {
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-y"), QStringLiteral("-hide_banner"),
                             QStringLiteral("-loglevel"), QStringLiteral("error"),
                             QStringLiteral("-nostdin")} +
                     arguments);
    if (!ffmpeg.waitForFinished(60000))
        return false;
    return ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

namespace {
// Formats with three decimals, so 1.5 becomes "1.500" and 2 becomes "2.000" inside the lavfi
// source strings.
QString duration(double seconds) {
    return QString::number(seconds, 'f', 3);
}

QStringList videoSource(double seconds) {
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc=size=160x120:rate=25:duration=") + duration(seconds)};
}

QStringList audioSource(double seconds) {
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:sample_rate=44100:duration=") + duration(seconds)};
}
}  // namespace

// The "file:" prefix makes ffmpeg take the path as a plain file even if it contains a colon. The
// container follows the path's extension. -shortest ends the output with the shorter input, and
// -ac 2 makes the tone stereo.
QString VideoWithAudio(const QString& path, double seconds) {
    QStringList args = videoSource(seconds) + audioSource(seconds);
    args << QStringLiteral("-ac") << QStringLiteral("2") << QStringLiteral("-shortest")
         << QStringLiteral("file:") + path;
    return RunFfmpeg(args) ? path : QString();
}

// There are three inputs: a test picture, a 440 Hz tone and endless stereo silence. -t cuts every
// input to `seconds`, because the silence source has no length of its own. The first audio stream
// is tagged English and made the default; the second is tagged French, titled "Commentary", and
// has its default flag cleared.
QString VideoWithTwoSounds(const QString& path, double seconds) {
    const QString length = duration(seconds);
    const QStringList inputs{
        "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=" + length,
        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=" + length,
        "-f", "lavfi", "-i", "anullsrc=sample_rate=48000:channel_layout=stereo"};
    const QStringList streams{"-map", "0:v",  "-map", "1:a",   "-map", "2:a",
                              "-t",   length, "-c:v", "mpeg4", "-c:a", "mp2"};
    const QStringList tags{"-metadata:s:a:0",  "language=eng",
                           "-metadata:s:a:1",  "language=fre",
                           "-metadata:s:a:1",  "title=Commentary",
                           "-disposition:a:0", "default",
                           "-disposition:a:1", "0"};
    const QStringList args = inputs + streams + tags + QStringList{"file:" + path};
    return RunFfmpeg(args) ? path : QString();
}

// VideoOnly and AudioOnly each use a single lavfi source. The -an or -vn flag keeps the output to
// that one kind of stream.
QString VideoOnly(const QString& path, double seconds) {
    QStringList args = videoSource(seconds);
    args << QStringLiteral("-an") << QStringLiteral("file:") + path;
    return RunFfmpeg(args) ? path : QString();
}

QString AudioOnly(const QString& path, double seconds) {
    QStringList args = audioSource(seconds);
    args << QStringLiteral("-vn") << QStringLiteral("file:") + path;
    return RunFfmpeg(args) ? path : QString();
}
}  // namespace TestMedia
