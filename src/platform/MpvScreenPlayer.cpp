#include "MpvScreenPlayer.h"

#include "AvsScript.h"
#include "FrameView.h"
#include "MediaProbe.h"
#include "ScriptRender.h"

#include <QFileInfo>
#include <QLibrary>
#include <QWidget>

#include <mpv/client.h>
#include <mpv/render.h>

#include <clocale>
#include <cmath>
#include <type_traits>

namespace {
enum Observed : uint64_t { kTimePos = 1, kDuration = 2 };

// libmpv, loaded when the first preview plays rather than with the program:
// its many libraries would otherwise cost every start (a conversion from the
// command line included) a good part of its time.
struct MpvApi {
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_set_option_string) set_option_string = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminate_destroy = nullptr;
    decltype(&::mpv_render_context_create) render_context_create = nullptr;
    decltype(&::mpv_render_context_free) render_context_free = nullptr;
    decltype(&::mpv_render_context_render) render_context_render = nullptr;
    decltype(&::mpv_render_context_update) render_context_update = nullptr;
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback =
        nullptr;
    decltype(&::mpv_observe_property) observe_property = nullptr;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback = nullptr;
    decltype(&::mpv_command) command = nullptr;
    decltype(&::mpv_set_property) set_property = nullptr;
    decltype(&::mpv_wait_event) wait_event = nullptr;
    bool loaded = false;
};

const MpvApi& Mpv() {
    static const MpvApi api = [] {
        MpvApi a;
        QLibrary library;
        for (int version : {2, 1}) {
            library.setFileNameAndVersion(QStringLiteral("mpv"), version);
            if (library.load())
                break;
        }
        if (!library.isLoaded())
            return a;
        bool all = true;
        auto resolve = [&library, &all](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                library.resolve(name));
            all = all && function;
        };
        resolve(a.create, "mpv_create");
        resolve(a.set_option_string, "mpv_set_option_string");
        resolve(a.initialize, "mpv_initialize");
        resolve(a.terminate_destroy, "mpv_terminate_destroy");
        resolve(a.render_context_create, "mpv_render_context_create");
        resolve(a.render_context_free, "mpv_render_context_free");
        resolve(a.render_context_render, "mpv_render_context_render");
        resolve(a.render_context_update, "mpv_render_context_update");
        resolve(a.render_context_set_update_callback, "mpv_render_context_set_update_callback");
        resolve(a.observe_property, "mpv_observe_property");
        resolve(a.set_wakeup_callback, "mpv_set_wakeup_callback");
        resolve(a.command, "mpv_command");
        resolve(a.set_property, "mpv_set_property");
        resolve(a.wait_event, "mpv_wait_event");
        a.loaded = all;
        return a;
    }();
    return api;
}
}  // namespace

MpvScreenPlayer::MpvScreenPlayer() : MpvScreenPlayer(Settings{}) {}

MpvScreenPlayer::MpvScreenPlayer(Settings settings) : m_settings(std::move(settings)) {}

MpvScreenPlayer::~MpvScreenPlayer() {
    ClosePlayer();
}

bool MpvScreenPlayer::createCore() {
    if (m_mpv)
        return true;
    if (!Mpv().loaded)
        return false;
    // mpv reads and writes numbers in the C locale only.
    std::setlocale(LC_NUMERIC, "C");
    m_mpv = Mpv().create();
    if (!m_mpv)
        return false;
    const char* const options[][2] = {
        {"config", "no"},        // the user's mpv settings do not change the preview
        {"terminal", "no"},      // no output on the program's terminal
        {"load-scripts", "no"},  // no on-screen controller or user scripts
        {"ytdl", "no"},          // local files only
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"osd-level", "0"},
        {"vo", "libmpv"},
        {"hwdec", "no"},
        {"idle", "yes"},  // the player stays after the end of a file
        {"keep-open", "no"},
        {"audio-display", "no"},  // no cover pictures of audio files
        {"audio-fallback-to-null", "yes"},
    };
    for (const auto& option : options) Mpv().set_option_string(m_mpv, option[0], option[1]);
    if (!m_settings.audioOutput.isEmpty())
        Mpv().set_option_string(m_mpv, "ao", m_settings.audioOutput.toUtf8().constData());
    if (Mpv().initialize(m_mpv) < 0) {
        Mpv().terminate_destroy(m_mpv);
        m_mpv = nullptr;
        return false;
    }

    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (Mpv().render_context_create(&m_render, m_mpv, params) < 0) {
        m_render = nullptr;
        Mpv().terminate_destroy(m_mpv);
        m_mpv = nullptr;
        return false;
    }

    Mpv().observe_property(m_mpv, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    Mpv().observe_property(m_mpv, kDuration, "duration", MPV_FORMAT_DOUBLE);

    m_notifier = std::make_unique<QObject>();
    // Both callbacks run on mpv's threads: they only ask the event loop to
    // do the work, once however often they are called before it runs.
    auto wake = [](void* self) { static_cast<MpvScreenPlayer*>(self)->scheduleWork(); };
    Mpv().set_wakeup_callback(m_mpv, wake, this);
    Mpv().render_context_set_update_callback(m_render, wake, this);
    return true;
}

void MpvScreenPlayer::scheduleWork() {
    if (m_workPending.exchange(true))
        return;
    QMetaObject::invokeMethod(
        m_notifier.get(),
        [this] {
            m_workPending = false;
            PumpEvents();
        },
        Qt::QueuedConnection);
}

bool MpvScreenPlayer::PlayInWindow(const QString& path, QWidget* window, int width, int height) {
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile() || !file.isReadable() || !window)
        return false;
    // An absolute path is never read as a protocol or an option; an effects
    // script plays as the filter graph it renders to, through FFmpeg's lavfi
    // input.
    QByteArray target = file.absoluteFilePath().toUtf8();
    double knownLength = 0;
    if (IsAvsScriptPath(path)) {
        const ScriptGraph script = RenderAvsScript(file.absoluteFilePath());
        if (!script.ok)
            return false;
        target = "av://lavfi:" + script.playerGraph.toUtf8();
        knownLength = script.info.durationSeconds;
    } else if (ProbeMediaLengthMs(file.absoluteFilePath()) < 0) {
        // A file that is not media is refused here rather than failing later
        // in mpv, so the caller knows at once that nothing plays.
        return false;
    }
    if (!createCore())
        return false;

    if (m_view && m_view->parentWidget() != window)
        delete m_view.data();
    if (!m_view) {
        m_view = new FrameView(window);
        m_view->setObjectName(QStringLiteral("ScreenPlayerView"));
    }
    m_view->setGeometry(0, 0, qMax(width, 1), qMax(height, 1));
    m_view->clearImage();
    m_view->show();

    const char* load[] = {"loadfile", target.constData(), "replace", nullptr};
    if (Mpv().command(m_mpv, load) < 0)
        return false;
    int no = 0;
    Mpv().set_property(m_mpv, "pause", MPV_FORMAT_FLAG, &no);
    m_active = true;
    m_awaitingStart = true;
    m_currentEntry = -1;
    m_paused = false;
    m_position = 0;
    m_length = knownLength;
    // A rendered script is a stream: its length is the script's, not what
    // the stream shows of itself.
    m_scriptLength = knownLength > 0;
    return true;
}

int MpvScreenPlayer::PlayerState() {
    if (!m_mpv || !m_active)
        return Stopped;
    return m_paused ? Paused : Playing;
}

void MpvScreenPlayer::TogglePause() {
    if (!m_mpv || !m_active)
        return;
    // Only this object pauses the player (its key bindings are off), so the
    // flag is the pause state, known at once.
    m_paused = !m_paused;
    int flag = m_paused ? 1 : 0;
    Mpv().set_property(m_mpv, "pause", MPV_FORMAT_FLAG, &flag);
}

void MpvScreenPlayer::StopPlaying() {
    if (!m_mpv)
        return;
    const char* stop[] = {"stop", nullptr};
    Mpv().command(m_mpv, stop);
    m_active = false;
    m_paused = false;
}

int MpvScreenPlayer::PlayLength() {
    return m_active ? static_cast<int>(std::lround(m_length)) : 0;
}

int MpvScreenPlayer::PlayPosition() {
    return m_active ? static_cast<int>(std::floor(m_position)) : 0;
}

void MpvScreenPlayer::PumpEvents() {
    if (!m_mpv)
        return;
    handleEvents();
    if (m_render && (Mpv().render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME))
        renderFrame();
}

void MpvScreenPlayer::handleEvents() {
    for (;;) {
        const mpv_event* event = Mpv().wait_event(m_mpv, 0);
        switch (event->event_id) {
            case MPV_EVENT_NONE:
                return;
            case MPV_EVENT_START_FILE:
                if (m_awaitingStart) {
                    m_currentEntry =
                        static_cast<mpv_event_start_file*>(event->data)->playlist_entry_id;
                    m_awaitingStart = false;
                }
                break;
            case MPV_EVENT_END_FILE:
                // The end of a file replaced by the one just loaded is not the end
                // of playing.
                if (!m_awaitingStart &&
                    static_cast<mpv_event_end_file*>(event->data)->playlist_entry_id ==
                        m_currentEntry) {
                    m_active = false;
                    m_paused = false;
                }
                break;
            case MPV_EVENT_PROPERTY_CHANGE: {
                const auto* property = static_cast<mpv_event_property*>(event->data);
                if (event->reply_userdata == kTimePos && property->format == MPV_FORMAT_DOUBLE)
                    m_position = *static_cast<double*>(property->data);
                else if (event->reply_userdata == kDuration &&
                         property->format == MPV_FORMAT_DOUBLE && !m_scriptLength)
                    m_length = *static_cast<double*>(property->data);
                break;
            }
            default:
                break;
        }
    }
}

void MpvScreenPlayer::renderFrame() {
    if (!m_view)
        return;
    const QSize size = m_view->size();
    if (m_frame.size() != size)
        m_frame = QImage(size, QImage::Format_RGBX8888);
    int surface[2] = {size.width(), size.height()};
    char format[] = "rgb0";
    size_t stride = static_cast<size_t>(m_frame.bytesPerLine());
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, surface},   {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride}, {MPV_RENDER_PARAM_SW_POINTER, m_frame.bits()},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (Mpv().render_context_render(m_render, params) >= 0)
        m_view->setImage(m_frame);
}

bool MpvScreenPlayer::PlayInOwnWindow(const QString& quotedPath) {
    return PlayFileInOwnWindow(m_settings.ownWindowProgram, UnquotePath(quotedPath));
}

void MpvScreenPlayer::ClosePlayer() {
    if (m_mpv) {
        // No callback runs once these return; what they queued is dropped
        // with the notifier.
        Mpv().set_wakeup_callback(m_mpv, nullptr, nullptr);
        if (m_render) {
            Mpv().render_context_set_update_callback(m_render, nullptr, nullptr);
            Mpv().render_context_free(m_render);
            m_render = nullptr;
        }
        Mpv().terminate_destroy(m_mpv);
        m_mpv = nullptr;
    }
    m_notifier.reset();
    m_workPending = false;
    delete m_view.data();
    m_frame = QImage();
    m_active = false;
    m_paused = false;
}
