#pragma once

#include "WaveRecorder.h"

#include <QList>

#include <atomic>
#include <chrono>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;
struct sf_private_tag;

// The recorder and player on the desktop's sound server (PulseAudio, or
// PipeWire through its PulseAudio service), with files read and written by
// libsndfile.
//
// The sound server's client library runs its own thread; recorded buffers are
// written to the file there, under the library's lock, and every event is
// passed to the user-interface thread. The server is reached on first use (as
// PULSE_SERVER or the desktop says) and again after it was lost.
class PulseWaveRecorder : public WaveRecorder {
    Q_OBJECT
public:
    explicit PulseWaveRecorder(QObject* parent = nullptr);
    ~PulseWaveRecorder() override;

    int DeviceCount(int kind) override;
    bool GetDeviceCaps(int index, WaveDeviceCaps& caps, int kind) override;

    int PreScreenOpen(const WAVEFORMATEX& format, int device) override;
    void PreScreenClose() override;

    int RecordStart(int device, const QString& path, const WAVEFORMATEX& format,
                    int bufferBytes) override;
    void RecordPause() override;
    void RecordUnPause() override;
    bool IsRecordPaused() const override { return m_recording && m_paused; }
    bool IsRecording() const override { return m_recording; }
    void RecordStop() override;

    int GetWaveFileInfo(const QString& path, WaveFileInfo& info) override;

    int WavePlayStart(const QString& path, int device, int bufferBytes) override;
    void WavePlayPause() override;
    void WavePlayUnPause() override;
    bool IsPlaying() const override { return m_playing; }
    int WavePlayStop() override;
    int PlayPositionPercent() override;
    double PlayPositionSeconds() override;

    void CloseDevices() override;

private:
    struct Device {
        QString name;
        QString description;
        int rate = 0;
        int channels = 0;
    };
    class Lock;

    // Reaches the server when not connected; false (with the reason in
    // m_connectError) when it cannot be reached.
    bool connectServer();
    void disconnectServer();
    void refreshDevices();
    const QList<Device>& devices(int kind) const;
    // Called on the library's thread with its lock held.
    void recorded(const void* data, size_t bytes);
    void feedPlayer(size_t bytes);
    void postMeter(int level);
    void postRecordingLost(unsigned serial);
    void postPlayEnded(unsigned serial);
    // Waits (lock held) until `stream` is ready; false when it failed.
    bool waitReady(pa_stream* stream);
    void endPlaying(bool emitDone);
    static void streamState(pa_stream* stream, void* self);
    static void contextState(pa_context* context, void* self);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    QString m_connectError;
    QList<Device> m_inputs;
    QList<Device> m_outputs;

    // Recording: changed on the user-interface thread under the lock, read
    // by the library's thread.
    pa_stream* m_recStream = nullptr;
    sf_private_tag* m_recFile = nullptr;
    QString m_recPath;
    int m_recBits = 16;
    unsigned m_recSerial = 0;
    std::atomic<bool> m_recording{false};
    std::atomic<bool> m_paused{false};
    float m_meterPeak = 0;
    std::chrono::steady_clock::time_point m_lastMeter;
    pa_stream* m_preScreen = nullptr;

    // Playing.
    pa_stream* m_playStream = nullptr;
    sf_private_tag* m_playFile = nullptr;
    int m_playChannels = 0;
    double m_playLength = 0;
    double m_playPosition = 0;
    bool m_playEof = false;
    unsigned m_playSerial = 0;
    std::atomic<bool> m_playing{false};
};
