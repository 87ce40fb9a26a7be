/*
 * Implements MediaPlayer on Qt Multimedia. MediaOpen closes any earlier file, then checks the new
 * one: it probes a media file's length or renders an effects script to a filter graph. On first
 * use it builds the player, the sink and the optional audio output, and it shows a FrameView over
 * the host that draws each decoded frame. A script is played from an ffmpeg process whose standard
 * output the player reads as it comes. The query and control calls do nothing while no file is
 * open, and m_lastReported links MediaPosition to MediaSeek so that an echoed position is not
 * sought again.
 */
#include "QtMediaPlayer.h"

#include "AvsScript.h"
#include "FrameView.h"
#include "MediaProbe.h"
#include "ScriptRender.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QProcess>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <cmath>

QtMediaPlayer::QtMediaPlayer(QWidget* host) : QtMediaPlayer(host, Settings{}) {}

QtMediaPlayer::QtMediaPlayer(QWidget* host, Settings settings)
    : m_host(host), m_settings(settings) {}

QtMediaPlayer::~QtMediaPlayer() {
    // The player is released while the stream it reads from still exists. The view is deleted
    // through its guarded pointer, which is null once the host has destroyed it, and deleting null
    // does nothing.
    m_player.reset();
    stopScriptStream();
    delete m_view.data();
}

QProcess* QtMediaPlayer::startScriptStream(const QString& playerGraph) {
    // The process has no parent; stopScriptStream is what disposes of it.
    auto* process = new QProcess;
    process->setProgram(m_settings.ffmpegProgram);
    // Pictures as JPEG frames and the sound as plain samples in Matroska:
    // quick to make and read, and a stream needs no seeking.
    process->setArguments(
        {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
         QStringLiteral("-nostdin"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), playerGraph, QStringLiteral("-c:v"), QStringLiteral("mjpeg"),
         QStringLiteral("-q:v"), QStringLiteral("3"), QStringLiteral("-pix_fmt"),
         QStringLiteral("yuvj420p"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"),
         QStringLiteral("-f"), QStringLiteral("matroska"), QStringLiteral("pipe:1")});
    process->setStandardErrorFile(QProcess::nullDevice());
    // Opened read-only: standard output is the stream the player reads, and nothing is written to
    // the process.
    process->start(QIODevice::ReadOnly);
    return process;
}

void QtMediaPlayer::stopScriptStream() {
    if (!m_stream)
        return;
    QProcess* process = m_stream;
    // m_stream is cleared and the process's connections dropped before it is killed, so nothing
    // here reacts to its end.
    m_stream = nullptr;
    process->disconnect();
    // Gone once it has ended; nothing waits for it.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // A process that has already stopped emits no further finished signal, so it is deleted
    // directly.
    if (process->state() == QProcess::NotRunning)
        process->deleteLater();
    else
        process->kill();
}

void QtMediaPlayer::createPlayer() {
    // Builds the framework objects once; they then live until destruction. With m_settings.audio
    // false, no audio output is attached and the player plays no sound.
    if (m_player)
        return;
    m_sink = std::make_unique<QVideoSink>();
    if (m_settings.audio)
        m_audio = std::make_unique<QAudioOutput>();
    m_player = std::make_unique<QMediaPlayer>();
    m_player->setVideoSink(m_sink.get());
    if (m_audio)
        m_player->setAudioOutput(m_audio.get());
}

void QtMediaPlayer::MediaClose() {
    // The player and view stay for the next MediaOpen; only the source, the script stream, the
    // probed length and the reported second are reset.
    if (m_player) {
        m_player->stop();
        m_player->setSource(QUrl());
    }
    stopScriptStream();
    m_open = false;
    m_probedMs = 0;
    m_lastReported = -1;
    if (m_view) {
        m_view->clearImage();
        m_view->hide();
    }
}

bool QtMediaPlayer::MediaOpen(const QString& windowStyle) {
    Q_UNUSED(windowStyle);  // the picture is always drawn inside the host
    MediaClose();
    const QFileInfo file(m_fileName);
    // Fails for an empty name, a path that is not a regular file, a script that does not render,
    // or a negative probed length; any earlier file is closed even then.
    if (m_fileName.isEmpty() || !file.isFile())
        return false;
    const bool script = IsAvsScriptPath(m_fileName);
    ScriptGraph graph;
    qint64 length = 0;
    if (script) {
        graph = RenderAvsScript(file.absoluteFilePath());
        if (!graph.ok)
            return false;
        // Rounded to whole milliseconds, e.g. a script of 12.3456 seconds gives 12346 ms.
        length = std::llround(graph.info.durationSeconds * 1000.0);
    } else {
        length = ProbeMediaLengthMs(file.absoluteFilePath());
        if (length < 0)
            return false;
    }
    createPlayer();
    if (!m_view && m_host) {
        m_view = new FrameView(m_host);
        m_view->setObjectName(QStringLiteral("MediaPlayerView"));
        // Frames may arrive on the framework's threads; the view takes them
        // on its own thread.
        QObject::connect(m_sink.get(), &QVideoSink::videoFrameChanged, m_view,
                         [view = m_view](const QVideoFrame& frame) {
                             // The captured guarded pointer is null once the view is gone, and a
                             // hidden view skips the image conversion.
                             if (view && view->isVisible())
                                 view->setImage(frame.toImage());
                         });
    }
    if (m_view) {
        // Before any MediaSetWindow, m_window is an invalid rectangle, so the view covers the
        // whole host.
        m_view->setGeometry(m_window.isValid() ? m_window : m_host->rect());
        m_view->show();
    }
    m_probedMs = length;
    if (script) {
        m_stream = startScriptStream(graph.playerGraph);
        // The URL names the stream with the script's path plus ".mkv"; the data itself comes from
        // the process's output.
        m_player->setSourceDevice(
            m_stream, QUrl::fromLocalFile(file.absoluteFilePath() + QStringLiteral(".mkv")));
    } else {
        m_player->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    }
    m_open = true;
    return true;
}

int QtMediaPlayer::MediaLength() {
    if (!m_open)
        return 0;
    // Takes the player's own duration once it knows one, else the probed length; e.g. 90500 ms
    // rounds half away from zero to 91 seconds.
    const qint64 ms = m_player->duration() > 0 ? m_player->duration() : m_probedMs;
    return static_cast<int>(std::llround(ms / 1000.0));
}

void QtMediaPlayer::MediaPlay() {
    if (m_open)
        m_player->play();
}

QString QtMediaPlayer::MediaStatus() {
    if (!m_open)
        return QStringLiteral("Closed");
    switch (m_player->playbackState()) {
        case QMediaPlayer::PlayingState:
            return QStringLiteral("Playing");
        case QMediaPlayer::PausedState:
            return QStringLiteral("Paused");
        case QMediaPlayer::StoppedState:
            // A stopped player falls through to the "Stopped" after the switch.
            break;
    }
    return QStringLiteral("Stopped");
}

void QtMediaPlayer::MediaPause() {
    if (m_open && m_player->playbackState() == QMediaPlayer::PlayingState)
        m_player->pause();
}

void QtMediaPlayer::MediaResume() {
    if (m_open && m_player->playbackState() == QMediaPlayer::PausedState)
        m_player->play();
}

void QtMediaPlayer::MediaStop() {
    if (m_open)
        m_player->stop();
    // Cleared so that seeking to the last reported second after a stop is not skipped.
    m_lastReported = -1;
}

void QtMediaPlayer::MediaSeek(int seconds) {
    if (!m_open || seconds < 0)
        return;
    // The position display feeds what it read back here: seeking to it would
    // throw playing back to the start of the second every time it updates.
    if (seconds == m_lastReported || seconds == m_player->position() / 1000)
        return;
    // E.g. with the player at 42700 ms, a seek to 42 is ignored and a seek to 43 moves it to 43000
    // ms.
    m_player->setPosition(qint64(seconds) * 1000);
}

int QtMediaPlayer::MediaPosition() {
    if (!m_open)
        return 0;
    // Truncated to whole seconds (42700 ms gives 42) and kept for MediaSeek to compare against.
    m_lastReported = static_cast<int>(m_player->position() / 1000);
    return m_lastReported;
}

void QtMediaPlayer::MediaSetWindow(int left, int top, int width, int height) {
    // Stored as well, so that a view created by a later MediaOpen takes the same place.
    m_window = QRect(left, top, width, height);
    if (m_view)
        m_view->setGeometry(m_window);
}
