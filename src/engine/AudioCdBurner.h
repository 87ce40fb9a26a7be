#pragma once

#include <QChar>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

// One track of an audio CD: a WAV file of CD quality (44,100 Hz, 16 bit,
// stereo, PCM) and where its samples lie in the file.
struct CdAudioTrack {
    QString path;
    qint64 dataOffset = 0;  // first byte of the samples
    qint64 dataBytes = 0;   // bytes of samples (whole 4-byte frames)
};

// Reads the header of a WAV file and answers the track when the file holds
// CD-quality PCM; otherwise nothing, with the reason in `why`.
bool ReadCdAudioWave(const QString& path, CdAudioTrack* track, QString* why = nullptr);

// An audio CD has 75 sectors of 2,352 bytes a second.
constexpr qint64 kCdSectorBytes = 2352;
constexpr int kCdSectorsPerSecond = 75;
constexpr qint64 kCdBytesPerSecond = kCdSectorBytes * kCdSectorsPerSecond;  // 176,400
// The sectors a track of `bytes` takes (its last sector padded with silence).
constexpr qint64 CdSectors(qint64 bytes) {
    return (bytes + kCdSectorBytes - 1) / kCdSectorBytes;
}
// The most a disc's times can count to: 99:59:74 is its last sector (a CUE
// sheet's minutes have two digits).
constexpr qint64 kCdLastAddressableSectors = qint64(100) * 60 * kCdSectorsPerSecond;

// The audio CD writing component: its writer drives, their speeds and discs,
// a list of tracks and the burn. A drive is named by one character, the first
// of its DriveName entry: real drives by a digit ("1: ..."), the disc-image
// drive by "D" ("Disc image (BIN/CUE)").
//
// Asking about a drive (SpeedCount, DiscSize, DiscCapacity, DiscState) may
// take a moment while the drive spins up; Burn returns at once and the work
// runs on a thread of the component. Every event is delivered on the thread
// that owns the component (the user-interface thread), in order, and no event
// arrives after Release.
class AudioCdBurner : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AudioCdBurner() override = default;

    // The writer drives, numbered from 1.
    virtual int DriveCount() = 0;
    virtual QString DriveName(int index) = 0;
    // The write speeds of a drive in KB/s (1x = 176); Speed(i) reads the list
    // of the drive last given to SpeedCount, from 1.
    virtual int SpeedCount(QChar drive) = 0;
    virtual int Speed(int index) = 0;
    // The disc in the drive: its size in megabytes, the playing time it holds
    // (seconds x 153,535) and its state: empty when it can be written, else
    // what keeps it from being written.
    virtual qint64 DiscSize(QChar drive) = 0;
    virtual qint64 DiscCapacity(QChar drive) = 0;
    virtual QString DiscState(QChar drive) = 0;
    virtual void EjectTray(QChar drive) = 0;
    virtual void CloseTray(QChar drive) = 0;
    // A folder to show for the drive (a mounted disc, the image's folder);
    // empty when there is none.
    virtual QString DriveFolder(QChar drive) { return {}; }

    // The track list. AddTrack refuses (false) a file that is not a WAV of
    // CD quality; LastRefusal says why.
    void ClearTracks();
    bool AddTrack(const QString& wavPath);
    int TrackCount() const { return static_cast<int>(m_tracks.size()); }
    // The sectors the tracks take, each padded to whole sectors (without the
    // two seconds before track 1).
    qint64 TrackSectors() const;
    QString LastRefusal() const { return m_refusal; }
    // Set before every burn; close the disc after the session (the only kind
    // of disc an audio CD player reads).
    bool BurnOption = false;

    // Writes the track list to the disc in `drive` as a track-at-once audio
    // CD; `speed` in KB/s, 65535 (or 0) for the drive's fastest. The events
    // follow; the last one is BurnDone or BurnError.
    virtual void Burn(QChar drive, int speed) = 0;
    // Stops any work (a burn under way is cancelled) and lets the drives go.
    virtual void Release() = 0;

    // Drives that write an image file instead of a disc ask for its folder.
    virtual bool WritesImage(QChar drive) const { return false; }
    void setImageFolder(const QString& folder) { m_imageFolder = folder; }
    QString imageFolder() const { return m_imageFolder; }
    // The CUE sheet of the last image made.
    QString ImageFile() const { return m_imageFile; }

signals:
    // Percent of the whole disc written; the track under way, from 1.
    void BurnProgress(qint16 percent, qint16 track);
    void CachingTrack(int track);
    void WritingTrack(int track);
    void ClosingTrack(int track);
    void ClosingSession();
    void BurnDone();
    void BurnError(int code, const QString& text);

protected:
    // Runs `emitter` on this object's thread, later (from any thread). It is
    // dropped when the component is destroyed first.
    void post(std::function<void()> emitter);

    QList<CdAudioTrack> m_tracks;
    QString m_refusal;
    QString m_imageFolder;
    QString m_imageFile;

private:
    // Raised by Release: what was posted before it is not delivered.
    std::atomic<quint64> m_generation{0};

protected:
    void dropPostedEvents() { ++m_generation; }
};
