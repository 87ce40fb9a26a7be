#pragma once

#include "AudioCdBurner.h"

#include <QHash>
#include <QList>

#include <atomic>
#include <thread>

// The audio CD writer of this system: the CD writers that libburn finds,
// named "1: ...", "2: ..." in the order of its scan, and after them the
// pseudo drive "Disc image (BIN/CUE)" ("D"), which writes the tracks as a raw
// audio BIN file with its CUE sheet into the image folder. Both burn on a
// thread of their own; libburn's state is polled there and handed to the
// user-interface thread as the events.
class LinuxCdBurner : public AudioCdBurner {
    Q_OBJECT
public:
    // Without `withDiscImage` only real drives are listed.
    explicit LinuxCdBurner(bool withDiscImage = true, QObject* parent = nullptr);
    ~LinuxCdBurner() override;

    static constexpr char16_t kImageDrive = u'D';
    static QString ImageDriveName() { return QStringLiteral("Disc image (BIN/CUE)"); }

    int DriveCount() override;
    QString DriveName(int index) override;
    int SpeedCount(QChar drive) override;
    int Speed(int index) override;
    qint64 DiscSize(QChar drive) override;
    qint64 DiscCapacity(QChar drive) override;
    QString DiscState(QChar drive) override;
    void EjectTray(QChar drive) override;
    void CloseTray(QChar drive) override;
    QString DriveFolder(QChar drive) override;
    void Burn(QChar drive, int speed) override;
    void Release() override;
    bool WritesImage(QChar drive) const override { return drive == QChar(kImageDrive); }

    // The burner's error codes.
    enum ErrorCode {
        kNoTracks = 1,         // nothing to write
        kTooManyTracks = 2,    // more than 99 tracks
        kNoDrive = 3,          // the drive is not there (any more)
        kImageFailed = 4,      // the image could not be written
        kDiscNotWritable = 5,  // no disc, or one that cannot take an audio CD
        kDiscTooSmall = 6,     // the tracks do not fit
        kBurnFailed = 7,       // the drive reported a failure
        kBusy = 8,             // a burn is under way
    };

private:
    struct Drive {
        QChar id;
        QString address;  // "/dev/sr0"
        QString name;     // the DriveName entry
    };
    struct Disc {
        qint64 sizeMB = 0;
        qint64 capacity = 0;
        QString state;
        QList<int> speeds;
        qint64 sectors = 0;  // free sectors
    };

    void scan();
    const Drive* find(QChar id) const;
    // Reads the disc of a real drive (grabs it for a moment); cached briefly.
    const Disc& disc(QChar id);
    void joinWorker();
    void burnImage(QList<CdAudioTrack> tracks, QString folder);
    void burnDisc(Drive drive, int speed, QList<CdAudioTrack> tracks, bool close);
    void fail(int code, const QString& text);

    bool m_withImage;
    bool m_scanned = false;
    bool m_libburn = false;
    QList<Drive> m_drives;
    QHash<QChar, Disc> m_discs;
    QHash<QChar, qint64> m_discRead;  // when each disc was read (ms since epoch)
    QList<int> m_speeds;
    std::thread m_worker;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_busy{false};
};
