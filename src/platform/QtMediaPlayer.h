#pragma once

#include "FrameView.h"
#include "MediaPlayer.h"

#include <QPointer>
#include <QRect>

#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QProcess;
class QVideoSink;
class QWidget;

// MediaPlayer on Qt Multimedia (the system's media framework): a QMediaPlayer
// whose frames go through a QVideoSink into a picture surface inside the host
// widget, with the sound on the default audio device. The framework is set up
// only when the first file is opened. An effects script is played from the
// ffmpeg program rendering its filter graph into a stream that the player
// reads as it comes.
class QtMediaPlayer : public MediaPlayer {
public:
    struct Settings {
        // Without it the sound is not played (tests, machines with no sound).
        bool audio = true;
        // The program that renders effects scripts for playing.
        QString ffmpegProgram = QStringLiteral("ffmpeg");
    };

    explicit QtMediaPlayer(QWidget* host);
    QtMediaPlayer(QWidget* host, Settings settings);
    ~QtMediaPlayer() override;

    void MediaClose() override;
    QString MediaFileName() const override { return m_fileName; }
    void setMediaFileName(const QString& path) override { m_fileName = path; }
    bool MediaOpen(const QString& windowStyle) override;
    int MediaLength() override;
    void MediaPlay() override;
    QString MediaStatus() override;
    void MediaPause() override;
    void MediaResume() override;
    void MediaStop() override;
    void MediaSeek(int seconds) override;
    int MediaPosition() override;
    void MediaSetWindow(int left, int top, int width, int height) override;

    // The picture surface (null before the first MediaOpen).
    FrameView* view() const { return m_view; }

private:
    void createPlayer();
    // Starts rendering a script's player graph; null when it cannot be.
    QProcess* startScriptStream(const QString& playerGraph);
    void stopScriptStream();

    QPointer<QWidget> m_host;
    Settings m_settings;
    QPointer<FrameView> m_view;
    // Declared before the player, so the player goes first.
    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<QAudioOutput> m_audio;
    std::unique_ptr<QMediaPlayer> m_player;
    QPointer<QProcess> m_stream;  // renders the script being played
    QString m_fileName;
    bool m_open = false;
    qint64 m_probedMs = 0;
    int m_lastReported = -1;
    QRect m_window;
};
