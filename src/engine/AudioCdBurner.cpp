/*
 * Checks WAV files for CD-quality PCM and keeps the burner's track list. ReadCdAudioWave walks the
 * RIFF chunks to find the format and the sample bytes, and AddTrack stores its answer or its
 * refusal text. TrackSectors totals the padded sectors of the stored tracks. post queues callbacks
 * to the owner thread and drops them once the generation moves on or the object is gone.
 */
#include "AudioCdBurner.h"

#include "SafeFiles.h"

#include <QFile>
#include <QMetaObject>
#include <QPointer>

namespace {
// The bytes are read as unsigned so that values of 0x80 and up do not sign-extend; for example,
// the bytes 44 AC 00 00 give 44100.
quint32 le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}
quint16 le16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint16(u[0] | u[1] << 8);
}
// Always answers false, so a caller can return the result directly; the reason is written only
// when `why` is given.
bool refuse(QString* why, const QString& text) {
    if (why)
        *why = text;
    return false;
}
}  // namespace

bool ReadCdAudioWave(const QString& path, CdAudioTrack* track, QString* why) {
    // A regular file only: a pipe or a device under the name would block.
    QFile file;
    const FileReadResult opened = OpenRegularFile(path, FileLimits::Wave, file);
    if (!opened.ok())
        return refuse(why, QStringLiteral("the file cannot be read: %1").arg(opened.reason));
    const qint64 size = file.size();
    char head[12];
    if (file.read(head, 12) != 12 || qstrncmp(head, "RIFF", 4) != 0 ||
        qstrncmp(head + 8, "WAVE", 4) != 0)
        return refuse(why, QStringLiteral("not a WAV file"));
    bool haveFormat = false;
    // Walk the chunks: "fmt " describes the samples, "data" holds them;
    // others (LIST tags, fact) are stepped over.
    for (qint64 at = 12; at + 8 <= size;) {
        char chunk[8];
        if (!file.seek(at) || file.read(chunk, 8) != 8)
            break;
        const qint64 length = le32(chunk + 4);
        const qint64 body = at + 8;
        if (qstrncmp(chunk, "fmt ", 4) == 0) {
            // The buffer is zeroed and at most 40 bytes are read; fewer than 16 bytes means the
            // channel, rate and bit fields are missing.
            char fmt[40] = {};
            const qint64 got = file.read(fmt, qMin<qint64>(length, sizeof fmt));
            if (got < 16)
                return refuse(why, QStringLiteral("a damaged WAV header"));
            quint16 tag = le16(fmt);
            // WAVE_FORMAT_EXTENSIBLE names the real format in its sub-format.
            if (tag == 0xFFFE && got >= 26)
                tag = le16(fmt + 24);
            const quint16 channels = le16(fmt + 2);
            const quint32 rate = le32(fmt + 4);
            const quint16 bits = le16(fmt + 14);
            if (tag != 1)
                return refuse(why, QStringLiteral("not PCM sound"));
            if (channels != 2 || rate != 44100 || bits != 16)
                return refuse(why, QStringLiteral("%1 Hz, %2 channel(s), %3 bit: an audio CD "
                                                  "needs 44100 Hz, 2 channels, 16 bit")
                                       .arg(rate)
                                       .arg(channels)
                                       .arg(bits));
            haveFormat = true;
        } else if (qstrncmp(chunk, "data", 4) == 0) {
            // A data chunk that comes before any fmt chunk is refused.
            if (!haveFormat)
                return refuse(why, QStringLiteral("a damaged WAV header"));
            // A writer that could not seek back leaves the length unset.
            qint64 bytes = qMin(length, size - body);
            if (length == 0 || length == 0xFFFFFFFF)
                bytes = size - body;
            // The byte count is trimmed to whole 4-byte stereo frames, so 10 bytes become 8.
            bytes -= bytes % 4;
            if (bytes <= 0)
                return refuse(why, QStringLiteral("no sound in the file"));
            if (track) {
                track->path = path;
                track->dataOffset = body;
                track->dataBytes = bytes;
            }
            return true;
        }
        // Chunks are padded to an even length: a 7-byte chunk at 12 puts the next chunk at 12 + 8
        // + 7 + 1 = 28.
        at = body + length + (length & 1);
    }
    return refuse(why, haveFormat ? QStringLiteral("no sound in the file")
                                  : QStringLiteral("a damaged WAV header"));
}

qint64 AudioCdBurner::TrackSectors() const {
    qint64 sectors = 0;
    // Each track is padded on its own, so 2353 bytes count as 2 sectors.
    for (const CdAudioTrack& t : m_tracks) sectors += CdSectors(t.dataBytes);
    return sectors;
}

void AudioCdBurner::ClearTracks() {
    m_tracks.clear();
}

bool AudioCdBurner::AddTrack(const QString& wavPath) {
    CdAudioTrack track;
    // The refusal text is cleared first, so a successful add leaves no stale reason.
    m_refusal.clear();
    if (!ReadCdAudioWave(wavPath, &track, &m_refusal))
        return false;
    m_tracks.append(track);
    return true;
}

void AudioCdBurner::post(std::function<void()> emitter) {
    // The generation is captured now; dropPostedEvents raises it, so callbacks queued earlier find
    // a different value and are skipped.
    const quint64 generation = m_generation;
    QPointer<AudioCdBurner> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, generation, emitter = std::move(emitter)] {
            if (self && self->m_generation == generation)
                emitter();
        },
        Qt::QueuedConnection);
}
