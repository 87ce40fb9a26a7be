/*
 * Makes short media files for tests by running ffmpeg on its lavfi generators: a test picture, a
 * sine tone and silence. Each maker returns the written path, or an empty string when ffmpeg
 * failed, so callers check the result with isEmpty(). ClipItem builds, from a path and a time
 * text, the item record that adding a clip would make.
 */
#include "TestMedia.h"

#include "Helpers.h"

#include <QProcess>

namespace TestMedia {
// The run succeeds only with both a normal exit and exit code 0 within 60 seconds. MergedChannels
// joins error output to normal output; neither is read here.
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
// For example, 1.0 seconds gives "1.000", which is appended to "duration=" in the source strings.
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

QString VideoWithAudio(const QString& path, double seconds) {
    QStringList args = videoSource(seconds) + audioSource(seconds);
    args << QStringLiteral("-ac") << QStringLiteral("2") << QStringLiteral("-shortest")
         << QStringLiteral("file:") + path;
    return RunFfmpeg(args) ? path : QString();
}

// The three -map options give one video stream and two audio streams, in input order. The silence
// input has no end, so -t with the same length bounds the whole output.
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

// Uses the picture source alone; -an keeps any sound out of the output.
QString VideoOnly(const QString& path, double seconds) {
    QStringList args = videoSource(seconds);
    args << QStringLiteral("-an") << QStringLiteral("file:") + path;
    return RunFfmpeg(args) ? path : QString();
}

// Uses the tone source alone; -vn keeps any picture out of the output.
QString AudioOnly(const QString& path, double seconds) {
    QStringList args = audioSource(seconds);
    args << QStringLiteral("-vn") << QStringLiteral("file:") + path;
    return RunFfmpeg(args) ? path : QString();
}
}  // namespace TestMedia

// Builds a record that is marked, of video type, covers the whole range ("All" with range-all
// "1"), and reads "Ready." at 0 percent. The file-name column comes from GetFileName(path), and
// the source column holds the full path.
ItemRecord ClipItem(const QString& path, const QString& time) {
    ItemRecord item;
    item.mark = ICON_MARKED;
    item.type = ICON_VIDEO;
    item.fileName = GetFileName(path);
    item.time = time;
    item.source = path;
    item.range = QStringLiteral("All");
    item.rangeAll = QStringLiteral("1");
    item.progress = QStringLiteral("Ready.");
    item.percent = QStringLiteral("0");
    return item;
}
