/*
 * Records from and plays to a PulseAudio server through its threaded main loop, using libsndfile
 * for the sound files. connectServer creates the loop and context lazily and rebuilds them
 * whenever the context is not ready. Every use of the loop's objects happens under Lock, and the
 * synchronous waits pair pa_threaded_mainloop_wait with a Deadline, so no server wait exceeds five
 * seconds. Stream callbacks run on the loop's thread and only write files, feed streams or post
 * queued calls; whatever changes m_recording or m_playing runs on the object's own thread. The
 * serials m_recSerial and m_playSerial let queued end notices from a finished or replaced stream
 * be ignored.
 */
#include "PulseWaveRecorder.h"

#include "SafeFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <pulse/pulseaudio.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// The meter is posted at most once per 50 ms and carries the peak collected since the last post.
constexpr auto kMeterInterval = std::chrono::milliseconds(50);
// Lower bounds for the recording fragment and the playback target length, so a tiny or zero buffer
// request still gets a workable buffer.
constexpr int kMinRecordBufferMs = 20;
constexpr int kMinPlayBufferMs = 50;

// The meter's scale: 0 at -60 dB full scale or less, 120 at full scale.
int LevelFromPeak(float peak) {
    if (peak <= 0)
        return 0;
    // Two meter steps per dB. Peak 1.0 gives (0+60)*2 = 120, peak 0.1 (-20 dB) gives 80, and peak
    // 0.001 (-60 dB) gives 0; quieter peaks clamp to 0.
    const double level = (20.0 * std::log10(peak) + 60.0) * 2.0;
    return std::clamp(static_cast<int>(std::lround(level)), 0, 120);
}

float PeakFromLevel(int level) {
    // Inverse of LevelFromPeak: level 80 gives 10^((40-60)/20) = 0.1.
    return static_cast<float>(std::pow(10.0, (level / 2.0 - 60.0) / 20.0));
}

// The highest absolute sample value of a buffer of 8-bit unsigned or 16-bit
// signed samples, as a fraction of full scale.
float PeakOf(const void* data, size_t bytes, int bits) {
    int peak = 0;
    if (bits == 8) {
        const auto* p = static_cast<const unsigned char*>(data);
        // 8-bit samples are unsigned around 128, so 0 counts as 128 and 255 counts as 127.
        for (size_t i = 0; i < bytes; ++i) peak = std::max(peak, std::abs(int(p[i]) - 128));
        return peak / 128.0f;
    }
    const size_t count = bytes / 2;
    for (size_t i = 0; i < count; ++i) {
        qint16 v;
        // memcpy reads each sample without an alignment requirement, in the host's byte order.
        std::memcpy(&v, static_cast<const char*>(data) + 2 * i, 2);
        peak = std::max(peak, std::abs(int(v)));
    }
    return peak / 32768.0f;
}

bool FormatSupported(const WAVEFORMATEX& f) {
    // Accepts only PCM (tag 1), 8 or 16 bits, mono or stereo, at 1000 to 384000 Hz. SpecOf relies
    // on this check having passed.
    return f.wFormatTag == 1 && (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
           (f.nChannels == 1 || f.nChannels == 2) && f.nSamplesPerSec >= 1000 &&
           f.nSamplesPerSec <= 384000;
}

pa_sample_spec SpecOf(const WAVEFORMATEX& f) {
    pa_sample_spec sampleSpec;
    sampleSpec.format = f.wBitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    sampleSpec.rate = static_cast<uint32_t>(f.nSamplesPerSec);
    sampleSpec.channels = static_cast<uint8_t>(f.nChannels);
    return sampleSpec;
}

// Turns a byte request into at least minimumMs of audio, rounded down to whole frames and never
// below one frame. For example, 16-bit stereo at 44100 Hz with a 20 ms minimum is 3528 bytes: a
// request of 1000 becomes 3528, and a request of 5001 becomes 5000.
uint32_t BytesFor(const pa_sample_spec& sampleSpec, int bufferBytes, int minimumMs) {
    const size_t frame = pa_frame_size(&sampleSpec);
    const size_t minimum = pa_usec_to_bytes(static_cast<pa_usec_t>(minimumMs) * 1000, &sampleSpec);
    size_t bytes = std::max<size_t>(bufferBytes > 0 ? size_t(bufferBytes) : 0, minimum);
    bytes -= bytes % frame;
    return static_cast<uint32_t>(std::max(bytes, frame));
}

// While it lives (lock held), the loop is woken once `ms` have passed and
// expired() turns true: no wait for the server lasts longer than that.
class Deadline {
public:
    // A one-shot time event on the loop's API. Its callback runs on the loop thread with the lock
    // held, sets the flag and wakes whoever is in pa_threaded_mainloop_wait.
    Deadline(pa_threaded_mainloop* loop, int ms) : m_loop(loop) {
        m_api = pa_threaded_mainloop_get_api(loop);
        timeval when{};
        pa_timeval_add(pa_gettimeofday(&when), pa_usec_t(ms) * 1000);
        m_event = m_api->time_new(
            m_api, &when,
            [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
                auto* d = static_cast<Deadline*>(self);
                d->m_expired = true;
                pa_threaded_mainloop_signal(d->m_loop, 0);
            },
            this);
    }
    // Freeing the event under the lock keeps the callback, which points at this object, from
    // firing after the object is gone.
    ~Deadline() {
        if (m_event)
            m_api->time_free(m_event);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
    bool expired() const { return m_expired; }

private:
    pa_threaded_mainloop* m_loop;
    pa_mainloop_api* m_api = nullptr;
    pa_time_event* m_event = nullptr;
    bool m_expired = false;
};

// How long the server may take to answer.
constexpr int kServerTimeoutMs = 5000;

// Lets go of a stream (lock held): no callback of it runs any more, and the
// pointer is cleared.
void DropStream(pa_stream*& stream) {
    if (!stream)
        return;
    // Callbacks are detached first, so the state change that disconnect causes reaches none of
    // them.
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
}

QString ContextError(pa_context* context) {
    // Without a context, the generic unknown-error text is used.
    return QString::fromUtf8(pa_strerror(context ? pa_context_errno(context) : PA_ERR_UNKNOWN));
}

// Cuts every frame after the last one whose peak reaches `level` on the
// meter's scale; false when the file could not be changed.
bool CutTrailingSilence(const QString& path, int level) {
    SF_INFO info{};
    // The file is opened for reading and writing, so the same handle can truncate it.
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_RDWR, &info);
    if (!file)
        return false;
    const float threshold = PeakFromLevel(level);
    std::vector<float> block(4096 * std::max(1, info.channels));
    sf_count_t position = 0;
    sf_count_t keep = 0;
    // keep ends as the count of frames up to and including the last frame that is loud in any
    // channel. For a 10000-frame file whose last loud frame is frame 7000 (counting from 0), keep
    // is 7001.
    for (;;) {
        const sf_count_t frames = sf_readf_float(file, block.data(), 4096);
        if (frames <= 0)
            break;
        for (sf_count_t i = 0; i < frames; ++i) {
            for (int c = 0; c < info.channels; ++c) {
                if (std::fabs(block[size_t(i * info.channels + c)]) >= threshold) {
                    keep = position + i + 1;
                    break;
                }
            }
        }
        position += frames;
    }
    bool ok = true;
    // Nothing is cut when the last frame is loud. A file that is quiet throughout keeps 0 and is
    // cut to no frames.
    if (keep < position)
        ok = sf_command(file, SFC_FILE_TRUNCATE, &keep, sizeof keep) == 0;
    sf_close(file);
    return ok;
}

}  // namespace

// Holds the client library's lock for as long as it lives.
class PulseWaveRecorder::Lock {
public:
    // A null loop makes the lock do nothing, so it can be used before connecting or after
    // disconnecting.
    explicit Lock(pa_threaded_mainloop* loop) : m_loop(loop) {
        if (m_loop)
            pa_threaded_mainloop_lock(m_loop);
    }
    ~Lock() {
        if (m_loop)
            pa_threaded_mainloop_unlock(m_loop);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

PulseWaveRecorder::PulseWaveRecorder(QObject* parent) : WaveRecorder(parent) {}

PulseWaveRecorder::~PulseWaveRecorder() {
    // Stream callbacks point at this object, so all streams and the connection are closed before
    // it goes away.
    CloseDevices();
}

// --- the server --------------------------------------------------------------

void PulseWaveRecorder::contextState(pa_context*, void* self) {
    // Both state callbacks only wake the thread waiting in connectServer or waitReady; the waiter
    // reads the state itself.
    pa_threaded_mainloop_signal(static_cast<PulseWaveRecorder*>(self)->m_loop, 0);
}

void PulseWaveRecorder::streamState(pa_stream*, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseWaveRecorder*>(self)->m_loop, 0);
}

bool PulseWaveRecorder::connectServer() {
    // A ready context is reused. Any other state, failed or terminated included, leads to a full
    // rebuild.
    if (m_context) {
        Lock lock(m_loop);
        if (pa_context_get_state(m_context) == PA_CONTEXT_READY)
            return true;
    }
    // Lost or never reached: start over.
    CloseDevices();
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop || pa_threaded_mainloop_start(m_loop) < 0) {
        m_connectError = QStringLiteral("the sound library could not start");
        if (m_loop)
            pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        return false;
    }
    Lock lock(m_loop);
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Vidtrove");
    // On these early returns the loop keeps running; the next call finds no ready context and
    // starts over, which frees it.
    if (!m_context) {
        m_connectError = QStringLiteral("no sound server context");
        return false;
    }
    pa_context_set_state_callback(m_context, &PulseWaveRecorder::contextState, this);
    // NOAUTOSPAWN: only a server that is already running is used; none is started.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        m_connectError = ContextError(m_context);
        return false;
    }
    // The deadline is made under the lock and the wait releases it, so both the state callback and
    // the timer can wake this loop.
    const Deadline deadline(m_loop, kServerTimeoutMs);
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(m_context);
        if (state == PA_CONTEXT_READY)
            return true;
        // PA_CONTEXT_IS_GOOD is false for failed and terminated contexts; the connecting states
        // keep waiting.
        if (!PA_CONTEXT_IS_GOOD(state)) {
            m_connectError = ContextError(m_context);
            return false;
        }
        if (deadline.expired()) {
            m_connectError = QStringLiteral("the sound server does not answer");
            return false;
        }
        pa_threaded_mainloop_wait(m_loop);
    }
}

void PulseWaveRecorder::disconnectServer() {
    if (!m_loop)
        return;
    {
        Lock lock(m_loop);
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
            m_context = nullptr;
        }
    }
    // The lock is released first, because pa_threaded_mainloop_stop must not be called with it
    // held.
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
}

void PulseWaveRecorder::CloseDevices() {
    // Streams are dropped while the context still exists; the connection goes last.
    RecordStop();
    WavePlayStop();
    PreScreenClose();
    disconnectServer();
}

namespace {
// Filled by the info callbacks on the loop thread while the caller waits under the lock. Each
// device is stored as text, so one template serves both sinks and sources.
struct DeviceQuery {
    pa_threaded_mainloop* loop;
    QString defaultSink, defaultSource;
    QList<QPair<QString, QStringList>> entries;  // name, {description, rate, channels}
};

template <typename Info>
void AddDevice(const Info* info, int eol, void* userdata) {
    auto* q = static_cast<DeviceQuery*>(userdata);
    // A list ends with a call where eol is nonzero (negative on error). Only that call wakes the
    // waiter, so entries are complete by then.
    if (eol == 0 && info)
        q->entries.append(
            {QString::fromUtf8(info->name),
             {QString::fromUtf8(info->description), QString::number(info->sample_spec.rate),
              QString::number(info->sample_spec.channels)}});
    if (eol != 0)
        pa_threaded_mainloop_signal(q->loop, 0);
}

// Waits until the operation finishes or five seconds pass. An operation still running at that
// point is cancelled, so its callbacks stop touching the caller's DeviceQuery on the stack.
void Wait(pa_threaded_mainloop* loop, pa_operation* op) {
    if (!op)
        return;
    const Deadline deadline(loop, kServerTimeoutMs);
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && !deadline.expired())
        pa_threaded_mainloop_wait(loop);
    if (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
        pa_operation_cancel(op);
    pa_operation_unref(op);
}
}  // namespace

void PulseWaveRecorder::refreshDevices() {
    // The lists are emptied first, so a failed connection leaves no devices rather than stale
    // ones.
    m_inputs.clear();
    m_outputs.clear();
    if (!connectServer())
        return;
    Lock lock(m_loop);
    // Each call asks afresh for the server's default devices, then lists sources (inputs) or sinks
    // (outputs).
    auto list = [this](bool sources) {
        DeviceQuery q{m_loop, {}, {}, {}};
        Wait(m_loop, pa_context_get_server_info(
                         m_context,
                         [](pa_context*, const pa_server_info* info, void* userdata) {
                             auto* q = static_cast<DeviceQuery*>(userdata);
                             if (info) {
                                 q->defaultSink = QString::fromUtf8(info->default_sink_name);
                                 q->defaultSource = QString::fromUtf8(info->default_source_name);
                             }
                             pa_threaded_mainloop_signal(q->loop, 0);
                         },
                         &q));
        if (sources)
            Wait(m_loop, pa_context_get_source_info_list(
                             m_context,
                             [](pa_context*, const pa_source_info* i, int eol, void* u) {
                                 AddDevice(i, eol, u);
                             },
                             &q));
        else
            Wait(m_loop, pa_context_get_sink_info_list(
                             m_context,
                             [](pa_context*, const pa_sink_info* i, int eol, void* u) {
                                 AddDevice(i, eol, u);
                             },
                             &q));
        QList<Device> out;
        const QString preferred = sources ? q.defaultSource : q.defaultSink;
        // The default device moves to the front, so index 0 is the default whenever the server
        // reports one; the others keep the server's order.
        for (const auto& [name, fields] : q.entries) {
            const Device d{name, fields.at(0), fields.at(1).toInt(), fields.at(2).toInt()};
            if (name == preferred)
                out.prepend(d);
            else
                out.append(d);
        }
        return out;
    };
    m_inputs = list(true);
    m_outputs = list(false);
}

const QList<PulseWaveRecorder::Device>& PulseWaveRecorder::devices(int kind) const {
    // Any kind other than OutputDevices selects the inputs.
    return kind == OutputDevices ? m_outputs : m_inputs;
}

int PulseWaveRecorder::DeviceCount(int kind) {
    // Counting always queries the server again, so the indexes used afterwards refer to this fresh
    // list.
    refreshDevices();
    return static_cast<int>(devices(kind).size());
}

bool PulseWaveRecorder::GetDeviceCaps(int index, WaveDeviceCaps& caps, int kind) {
    // The lists are fetched here only when both are empty; otherwise indexes refer to the last
    // refresh.
    if (m_inputs.isEmpty() && m_outputs.isEmpty())
        refreshDevices();
    const QList<Device>& list = devices(kind);
    if (index < 0 || index >= list.size())
        return false;
    const Device& d = list.at(index);
    caps.szPname = d.description;
    caps.szDeviceName = d.name;
    caps.nSamplesPerSec = d.rate;
    caps.nChannels = d.channels;
    return true;
}

// Called with the lock held. It follows connectServer's pattern and is woken by streamState or by
// the deadline.
bool PulseWaveRecorder::waitReady(pa_stream* stream) {
    const Deadline deadline(m_loop, kServerTimeoutMs);
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_READY)
            return true;
        if (!PA_STREAM_IS_GOOD(state) || deadline.expired())
            return false;
        pa_threaded_mainloop_wait(m_loop);
    }
}

// --- recording ---------------------------------------------------------------

int PulseWaveRecorder::RecordStart(int device, const QString& path, const WAVEFORMATEX& format,
                                   int bufferBytes) {
    if (m_recording)
        return fail(AlreadyRecording);
    if (!FormatSupported(format))
        return fail(FormatNotSupported);
    if (!connectServer())
        return fail(ServerUnreachable, m_connectError);
    if (m_inputs.isEmpty())
        refreshDevices();
    if (device < 0 || device >= m_inputs.size())
        return fail(NoSuchDevice);
    // Device indexes follow m_inputs, whose first entry is the default source when one is known.
    const QByteArray source = m_inputs.at(device).name.toUtf8();
    const pa_sample_spec sampleSpec = SpecOf(format);

    Lock lock(m_loop);
    pa_stream* stream = pa_stream_new(m_context, "Recording", &sampleSpec, nullptr);
    if (!stream)
        return fail(StreamRefused, ContextError(m_context));
    // Until the stream is ready only streamState is installed. The state callback that posts a
    // lost-recording notice replaces it once the file is open.
    pa_stream_set_state_callback(stream, &PulseWaveRecorder::streamState, this);
    pa_stream_set_read_callback(
        stream,
        [](pa_stream* s, size_t, void* self) {
            const void* data = nullptr;
            size_t bytes = 0;
            while (pa_stream_readable_size(s) > 0) {
                if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0)
                    return;
                if (data)  // a hole in the stream has no data
                    static_cast<PulseWaveRecorder*>(self)->recorded(data, bytes);
                pa_stream_drop(s);
            }
        },
        this);
    pa_buffer_attr attr;
    // -1 leaves a field to the server. Only the fragment size is requested, and it sets how much
    // data each read callback brings.
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(-1);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = BytesFor(sampleSpec, bufferBytes, kMinRecordBufferMs);
    if (pa_stream_connect_record(stream, source.constData(), &attr, PA_STREAM_ADJUST_LATENCY) < 0 ||
        !waitReady(stream)) {
        // The error text is taken before DropStream, so it describes the failed connect.
        const QString why = ContextError(m_context);
        DropStream(stream);
        return fail(StreamRefused, why);
    }

    SF_INFO info{};
    info.samplerate = format.nSamplesPerSec;
    info.channels = format.nChannels;
    // The file's sample format matches the stream's bytes, so recorded data is written raw without
    // conversion.
    info.format =
        SF_FORMAT_WAV | (format.wBitsPerSample == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file) {
        const QString why = QString::fromUtf8(sf_strerror(nullptr));
        DropStream(stream);
        return fail(FileNotWritable, why);
    }
    // The header follows every write, so the file is whole at any moment.
    sf_command(file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);

    // A new serial marks this recording. A lost-recording notice carries the serial current when
    // it was posted and is ignored once a later Stop or Start has moved the serial on.
    ++m_recSerial;
    pa_stream_set_state_callback(
        stream,
        [](pa_stream* s, void* self) {
            auto* r = static_cast<PulseWaveRecorder*>(self);
            if (!PA_STREAM_IS_GOOD(pa_stream_get_state(s)))
                r->postRecordingLost(r->m_recSerial);
            pa_threaded_mainloop_signal(r->m_loop, 0);
        },
        this);
    // Fragments that arrived during waitReady found m_recFile null and were discarded; from this
    // point on they are written.
    m_recStream = stream;
    m_recFile = file;
    m_recPath = path;
    m_recBits = format.wBitsPerSample;
    m_meterPeak = 0;
    m_lastMeter = Clock::now();
    m_paused = false;
    m_recording = true;
    return NoError;
}

// Runs on the loop thread with the lock held.
void PulseWaveRecorder::recorded(const void* data, size_t bytes) {
    if (!m_recFile)
        return;
    // While paused, the file gets nothing, but listening and the meter continue.
    if (!m_paused)
        sf_write_raw(m_recFile, data, static_cast<sf_count_t>(bytes));
    // Listening copies only as much as the playback stream has room for, and the rest of the
    // fragment is dropped. writable_size reports an error as (size_t)-1, hence the check.
    if (m_preScreen && pa_stream_get_state(m_preScreen) == PA_STREAM_READY) {
        const size_t room = pa_stream_writable_size(m_preScreen);
        const size_t n = std::min(room, bytes);
        if (n > 0 && n != size_t(-1))
            pa_stream_write(m_preScreen, data, n, nullptr, 0, PA_SEEK_RELATIVE);
    }
    if (!m_meterIn)
        return;
    // The peak accumulates across fragments until 50 ms have passed; then one level is posted and
    // the peak starts again from 0.
    m_meterPeak = std::max(m_meterPeak, PeakOf(data, bytes, m_recBits));
    const Clock::time_point now = Clock::now();
    if (now - m_lastMeter >= kMeterInterval) {
        postMeter(LevelFromPeak(m_meterPeak));
        m_meterPeak = 0;
        m_lastMeter = now;
    }
}

void PulseWaveRecorder::postMeter(int level) {
    // Queued onto the object's thread, where the state is checked again, so a level arriving after
    // RecordStop or with metering off is not emitted.
    QMetaObject::invokeMethod(
        this,
        [this, level] {
            if (m_recording && m_meterIn)
                emit MeterLevel(level);
        },
        Qt::QueuedConnection);
}

// Stops on the object's thread only if the recording that lost its stream is still the current
// one.
void PulseWaveRecorder::postRecordingLost(unsigned serial) {
    QMetaObject::invokeMethod(
        this,
        [this, serial] {
            if (m_recording && serial == m_recSerial)
                RecordStop();
        },
        Qt::QueuedConnection);
}

void PulseWaveRecorder::RecordPause() {
    // Pausing only stops writes to the file; the stream keeps capturing.
    if (m_recording)
        m_paused = true;
}

void PulseWaveRecorder::RecordUnPause() {
    m_paused = false;
}

void PulseWaveRecorder::RecordStop() {
    if (!m_recording)
        return;
    QString path;
    {
        // The stream is dropped under the lock, so no read callback is running or can run while
        // the file is closed.
        Lock lock(m_loop);
        DropStream(m_recStream);
        if (m_recFile) {
            sf_close(m_recFile);
            m_recFile = nullptr;
        }
        path = m_recPath;
        // Bumping the serial invalidates any lost-recording notice still queued.
        ++m_recSerial;
        m_recording = false;
        m_paused = false;
    }
    // Trimming runs after the file is closed and outside the lock; its result is not checked.
    if (m_cutSilence)
        CutTrailingSilence(path, m_cutSilenceValue);
    // DoneRecord is queued, so it reaches listeners after RecordStop has returned.
    QMetaObject::invokeMethod(this, &WaveRecorder::DoneRecord, Qt::QueuedConnection);
}

int PulseWaveRecorder::PreScreenOpen(const WAVEFORMATEX& format, int device) {
    // Any previous listening stream is closed first, so a failed open leaves none.
    PreScreenClose();
    if (!FormatSupported(format))
        return fail(FormatNotSupported);
    if (!connectServer())
        return fail(ServerUnreachable, m_connectError);
    if (m_outputs.isEmpty())
        refreshDevices();
    // An out-of-range device gives a null sink name, which means the server's default sink.
    const QByteArray sink = device >= 0 && device < m_outputs.size()
                                ? m_outputs.at(device).name.toUtf8()
                                : QByteArray();
    const pa_sample_spec sampleSpec = SpecOf(format);
    Lock lock(m_loop);
    pa_stream* stream = pa_stream_new(m_context, "Recording (listening)", &sampleSpec, nullptr);
    if (!stream)
        return fail(StreamRefused, ContextError(m_context));
    pa_stream_set_state_callback(stream, &PulseWaveRecorder::streamState, this);
    // Default buffer attributes. The stream carries only what recorded() writes into it from the
    // recording.
    if (pa_stream_connect_playback(stream, sink.isEmpty() ? nullptr : sink.constData(), nullptr,
                                   PA_STREAM_NOFLAGS, nullptr, nullptr) < 0 ||
        !waitReady(stream)) {
        const QString why = ContextError(m_context);
        DropStream(stream);
        return fail(StreamRefused, why);
    }
    m_preScreen = stream;
    return NoError;
}

void PulseWaveRecorder::PreScreenClose() {
    if (!m_loop)
        return;
    Lock lock(m_loop);
    DropStream(m_preScreen);
}

// --- files -------------------------------------------------------------------

int PulseWaveRecorder::GetWaveFileInfo(const QString& path, WaveFileInfo& info) {
    // A pipe or a device would block the reader.
    if (const QString problem = RegularFileProblem(path); !problem.isEmpty())
        return fail(FileNotReadable, problem);
    // Only the header is needed, so the file is closed before its format is translated.
    SF_INFO sf{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &sf);
    if (!file)
        return fail(FileNotReadable, QString::fromUtf8(sf_strerror(nullptr)));
    sf_close(file);
    int bits = 16;
    int tag = 1;
    // libsndfile's subtype is mapped to WAVE format tags: 1 for PCM, 3 for IEEE float, 6 for A-law
    // and 7 for µ-law. Any other subtype stays 16-bit PCM.
    switch (sf.format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
            bits = 8;
            break;
        case SF_FORMAT_PCM_24:
            bits = 24;
            break;
        case SF_FORMAT_PCM_32:
            bits = 32;
            break;
        case SF_FORMAT_FLOAT:
            bits = 32;
            tag = 3;
            break;
        case SF_FORMAT_DOUBLE:
            bits = 64;
            tag = 3;
            break;
        case SF_FORMAT_ALAW:
            bits = 8;
            tag = 6;
            break;
        case SF_FORMAT_ULAW:
            bits = 8;
            tag = 7;
            break;
        default:
            break;
    }
    WAVEFORMATEX& f = info.format;
    f.wFormatTag = tag;
    f.nChannels = sf.channels;
    f.nSamplesPerSec = sf.samplerate;
    f.wBitsPerSample = bits;
    // For example, stereo 24-bit at 48000 Hz gives a block of 6 bytes and 288000 bytes per second.
    f.nBlockAlign = sf.channels * bits / 8;
    f.nAvgBytesPerSec = sf.samplerate * f.nBlockAlign;
    f.cbSize = 0;
    const QFileInfo fi(path);
    info.fileName = fi.fileName();
    info.filePath = fi.absolutePath() + QLatin1Char('/');
    // The length rounds to whole seconds: 66150 frames at 44100 Hz is 1.5 s, which rounds to 2.
    info.lengthSeconds =
        sf.samplerate > 0 ? static_cast<int>(std::lround(double(sf.frames) / sf.samplerate)) : 0;
    return NoError;
}

// --- playing -----------------------------------------------------------------

int PulseWaveRecorder::WavePlayStart(const QString& path, int device, int bufferBytes) {
    if (m_playing)
        return fail(AlreadyPlaying);
    if (const QString problem = RegularFileProblem(path); !problem.isEmpty())
        return fail(FileNotReadable, problem);
    SF_INFO sf{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &sf);
    if (!file)
        return fail(FileNotReadable, QString::fromUtf8(sf_strerror(nullptr)));
    // Rejects channel counts the server cannot take and a zero rate, which the length below
    // divides by.
    if (sf.channels < 1 || sf.channels > PA_CHANNELS_MAX || sf.samplerate <= 0) {
        sf_close(file);
        return fail(FileNotReadable);
    }
    if (!connectServer()) {
        sf_close(file);
        return fail(ServerUnreachable, m_connectError);
    }
    if (m_outputs.isEmpty())
        refreshDevices();
    const QByteArray sink = device >= 0 && device < m_outputs.size()
                                ? m_outputs.at(device).name.toUtf8()
                                : QByteArray();

    pa_sample_spec sampleSpec;
    // The stream always carries native floats, and sf_readf_float converts whatever the file
    // holds.
    sampleSpec.format = PA_SAMPLE_FLOAT32NE;
    sampleSpec.rate = static_cast<uint32_t>(sf.samplerate);
    sampleSpec.channels = static_cast<uint8_t>(sf.channels);
    pa_channel_map map;
    // WAVEEX order assigns channel positions the way WAV files do for that channel count.
    pa_channel_map_init_extend(&map, sampleSpec.channels, PA_CHANNEL_MAP_WAVEEX);
    // The buffer is given in the file's own bytes; the stream carries floats.
    const int fileFrameBytes = std::max(1, sf.channels * 2);
    // bufferBytes counts 16-bit frames of the file. For example, 4096 bytes of stereo is 1024
    // frames, which become 8192 bytes of float stereo for tlength.
    const int frames = std::max(1, bufferBytes / fileFrameBytes);

    Lock lock(m_loop);
    pa_stream* stream = pa_stream_new(m_context, "Playing", &sampleSpec, &map);
    if (!stream) {
        sf_close(file);
        return fail(StreamRefused, ContextError(m_context));
    }
    pa_stream_set_state_callback(stream, &PulseWaveRecorder::streamState, this);
    pa_stream_set_write_callback(
        stream,
        [](pa_stream*, size_t bytes, void* self) {
            static_cast<PulseWaveRecorder*>(self)->feedPlayer(bytes);
        },
        this);
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = BytesFor(sampleSpec, frames * int(pa_frame_size(&sampleSpec)), kMinPlayBufferMs);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);
    // These fields are set before connecting, because the write callback can run during waitReady
    // and reads them.
    m_playStream = stream;
    m_playFile = file;
    m_playChannels = sf.channels;
    m_playLength = double(sf.frames) / sf.samplerate;
    m_playPosition = 0;
    m_playEof = false;
    // A new serial invalidates end notices from the previous playback.
    ++m_playSerial;
    if (pa_stream_connect_playback(
            stream, sink.isEmpty() ? nullptr : sink.constData(), &attr,
            pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                              PA_STREAM_ADJUST_LATENCY),
            nullptr, nullptr) < 0 ||
        !waitReady(stream)) {
        const QString why = ContextError(m_context);
        // endPlaying(false) drops the stream and closes the file without DonePlay, since m_playing
        // was never set.
        endPlaying(false);
        return fail(StreamRefused, why);
    }
    // Once the stream is ready, a failure or termination posts an end notice with the current
    // serial.
    pa_stream_set_state_callback(
        stream,
        [](pa_stream* s, void* self) {
            auto* r = static_cast<PulseWaveRecorder*>(self);
            if (!PA_STREAM_IS_GOOD(pa_stream_get_state(s)))
                r->postPlayEnded(r->m_playSerial);
            pa_threaded_mainloop_signal(r->m_loop, 0);
        },
        this);
    m_playing = true;
    return NoError;
}

// Runs on the loop thread with the lock held, each time the server asks for bytes.
void PulseWaveRecorder::feedPlayer(size_t bytes) {
    if (!m_playFile || m_playEof)
        return;
    const size_t frameBytes = sizeof(float) * size_t(m_playChannels);
    // Fills the request in pieces, because begin_write may offer less than was asked; it stops
    // when less than one frame is left.
    while (bytes >= frameBytes) {
        void* buffer = nullptr;
        size_t room = bytes;
        if (pa_stream_begin_write(m_playStream, &buffer, &room) < 0 || !buffer)
            return;
        // For example, room for 8192 bytes of stereo float is 1024 frames.
        const sf_count_t wanted = sf_count_t(room / frameBytes);
        const sf_count_t got = sf_readf_float(m_playFile, static_cast<float*>(buffer), wanted);
        if (got > 0)
            pa_stream_write(m_playStream, buffer, size_t(got) * frameBytes, nullptr, 0,
                            PA_SEEK_RELATIVE);
        else
            pa_stream_cancel_write(m_playStream);
        // A short read means the file has ended. The stream is drained so the queued audio still
        // plays, and the end is posted when draining completes; if no drain operation could be
        // made, it is posted at once.
        if (got < wanted) {
            m_playEof = true;
            const unsigned serial = m_playSerial;
            pa_operation* op = pa_stream_drain(
                m_playStream,
                [](pa_stream* s, int, void* self) {
                    auto* r = static_cast<PulseWaveRecorder*>(self);
                    // A drain finishing for a stream that has since been replaced posts nothing.
                    if (s == r->m_playStream)
                        r->postPlayEnded(r->m_playSerial);
                },
                this);
            if (op)
                pa_operation_unref(op);
            else
                postPlayEnded(serial);
            return;
        }
        bytes -= size_t(got) * frameBytes;
    }
}

void PulseWaveRecorder::postPlayEnded(unsigned serial) {
    QMetaObject::invokeMethod(
        this,
        [this, serial] {
            // The stored position is set to the full length; with the stream gone,
            // PlayPositionSeconds then returns that value.
            if (m_playing && serial == m_playSerial) {
                {
                    Lock lock(m_loop);
                    m_playPosition = m_playLength;
                }
                endPlaying(true);
            }
        },
        Qt::QueuedConnection);
}

// Shared by stop, failure and natural end. The serial bump discards end notices still queued for
// this playback.
void PulseWaveRecorder::endPlaying(bool emitDone) {
    {
        Lock lock(m_loop);
        DropStream(m_playStream);
        if (m_playFile) {
            sf_close(m_playFile);
            m_playFile = nullptr;
        }
        ++m_playSerial;
    }
    const bool was = m_playing;
    m_playing = false;
    // DonePlay is queued only when playback had been running and emitDone is set.
    if (emitDone && was)
        QMetaObject::invokeMethod(this, &WaveRecorder::DonePlay, Qt::QueuedConnection);
}

void PulseWaveRecorder::WavePlayPause() {
    if (!m_playing)
        return;
    Lock lock(m_loop);
    // Corking halts the stream without dropping its buffer; the operation is not waited for.
    if (pa_operation* op = pa_stream_cork(m_playStream, 1, nullptr, nullptr))
        pa_operation_unref(op);
}

void PulseWaveRecorder::WavePlayUnPause() {
    if (!m_playing)
        return;
    Lock lock(m_loop);
    if (pa_operation* op = pa_stream_cork(m_playStream, 0, nullptr, nullptr))
        pa_operation_unref(op);
}

int PulseWaveRecorder::WavePlayStop() {
    if (!m_playing)
        return NoError;
    // The position is reset after endPlaying, so a stopped playback reads 0 while a finished one
    // reads its length.
    endPlaying(true);
    Lock lock(m_loop);
    m_playPosition = 0;
    return NoError;
}

double PulseWaveRecorder::PlayPositionSeconds() {
    Lock lock(m_loop);
    if (m_playStream) {
        pa_usec_t usec = 0;
        // The time comes from the stream's timing information and is capped at the file's length.
        // Without a stream, the last stored value is returned.
        if (pa_stream_get_time(m_playStream, &usec) == 0)
            m_playPosition = std::min(m_playLength, usec / 1e6);
    }
    return m_playPosition;
}

int PulseWaveRecorder::PlayPositionPercent() {
    const double seconds = PlayPositionSeconds();
    if (m_playLength <= 0)
        return 0;
    // For example, 12.5 s into a 50 s file gives 25.
    return std::clamp(static_cast<int>(seconds * 100.0 / m_playLength), 0, 100);
}
