/*
 * Shared helpers for the tool tests. A fixture starts the full edition on a private home folder
 * and prepares a media folder and an output path. Separate ffprobe and ffmpeg processes judge the
 * produced files independently of the program. A polling wait keeps the Qt event loop running so
 * the window's work can go on.
 */
#include "ToolsTestSupport.h"

#include "ProductIdentity.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

ToolsFixture::ToolsFixture() {
    main = startup.Run({QStringLiteral("vidtrove"), QStringLiteral("--home"), env.folder(),
                        QStringLiteral("--full-edition")});
    media = env.path("media/");
    out = env.path("out/");
    // Only the media folder is created here; out stays a plain path string.
    QDir().mkpath(media);
}

ToolsFixture::~ToolsFixture() {
    if (main)
        main->hide();
    FillProductIdentity();
}

void ToolsFixture::add(const QStringList& paths) {
    main->AddFilesToList(paths);
}

void ToolsFixture::choose(const QString& scenario) {
    main->mainDestinationCombo()->setEditText(out);
    main->mainScenarioCombo()->setCurrentText(scenario);
}

ProbedFile ProbeWithFfprobe(const QString& path) {
    ProbedFile probed;
    QProcess ffprobe;
    // -count_frames makes ffprobe decode every frame, so nb_read_frames is a real count; the file:
    // prefix keeps a path containing a colon from being read as a protocol name.
    ffprobe.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                   QStringLiteral("-show_entries"),
                   QStringLiteral("format=duration:stream=codec_type,nb_read_frames"),
                   QStringLiteral("-of"), QStringLiteral("json"), QStringLiteral("file:") + path});
    // A run past 60 s or a non-zero exit leaves both fields at -1.
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0)
        return probed;
    const QJsonObject root = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
    // ffprobe's JSON gives these numbers as strings; a missing duration becomes 0, not -1.
    probed.seconds = root.value("format").toObject().value("duration").toString().toDouble();
    for (const QJsonValue& s : root.value("streams").toArray()) {
        const QJsonObject stream = s.toObject();
        // With several video streams, the last one's count is kept.
        if (stream.value("codec_type").toString() == "video")
            probed.videoFrames = stream.value("nb_read_frames").toString().toInt();
    }
    return probed;
}

bool DecodesCleanly(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                  QStringLiteral("file:") + path, QStringLiteral("-f"), QStringLiteral("null"),
                  QStringLiteral("-")});
    // With -v error, any text on standard error means ffmpeg reported a problem even when it exits
    // with 0.
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 &&
           ffmpeg.readAllStandardError().trimmed().isEmpty();
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // done is tested before the deadline, so a condition that is already met returns true even
    // with a zero timeout.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return true;
}
