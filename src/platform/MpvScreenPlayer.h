#pragma once

#include "FrameView.h"
#include "ScreenPlayer.h"

#include <QImage>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>

struct mpv_handle;
struct mpv_render_context;

// ScreenPlayer on libmpv (FFmpeg's demuxers and decoders). mpv's software
// renderer draws each frame at the preview's size into an image that a
// picture surface inside the caller's window shows, so the preview works the
// same on every windowing system and on none (tests). mpv decodes and plays
// the sound on its own threads; their events come back to the
// user-interface thread through the event loop. PlayInOwnWindow starts a
// separate player program (ffplay) detached.
class MpvScreenPlayer : public ScreenPlayer {
public:
    struct Settings {
        // mpv's audio output ("null" for none); empty: the system's default,
        // silence when there is no sound device.
        QString audioOutput;
        // The program that PlayInOwnWindow starts.
        QString ownWindowProgram = QStringLiteral("ffplay");
    };

    MpvScreenPlayer();
    explicit MpvScreenPlayer(Settings settings);
    ~MpvScreenPlayer() override;

    bool PlayInWindow(const QString& path, QWidget* window, int width, int height) override;
    int PlayerState() override;
    void TogglePause() override;
    void StopPlaying() override;
    int PlayLength() override;
    int PlayPosition() override;
    void PumpEvents() override;
    bool PlayInOwnWindow(const QString& quotedPath) override;
    void ClosePlayer() override;

    // The picture surface inside the window (null before PlayInWindow).
    FrameView* view() const { return m_view; }

private:
    bool createCore();
    void handleEvents();
    void renderFrame();
    void scheduleWork();

    Settings m_settings;
    mpv_handle* m_mpv = nullptr;
    mpv_render_context* m_render = nullptr;
    // Receives the work that mpv's threads announce; dropped before mpv is.
    std::unique_ptr<QObject> m_notifier;
    std::atomic<bool> m_workPending{false};
    QPointer<FrameView> m_view;
    QImage m_frame;

    // What the player is doing, as its events told it.
    bool m_active = false;         // a file was loaded and has not ended
    bool m_awaitingStart = false;  // loaded, its start event not yet seen
    qint64 m_currentEntry = -1;
    bool m_paused = false;
    double m_position = 0;
    double m_length = 0;
    bool m_scriptLength = false;  // m_length is a script's and stays
};
