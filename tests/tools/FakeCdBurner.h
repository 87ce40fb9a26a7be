#pragma once

#include "AudioCdBurner.h"

#include <QList>
#include <QStringList>

// A CD writer for the tests (there is none on a test machine): drives with
// the speeds and disc states a test gives, recording what the window asks of
// it. The test plays the drive's part by emitting the burner's events.
class FakeCdBurner : public AudioCdBurner {
public:
    struct FakeDrive {
        QString name;  // "1: ..."
        QList<int> speeds;
        qint64 size = 702;
        qint64 capacity = qint64(80) * 60 * 153535;
        QString state;
    };
    QList<FakeDrive> drives;
    struct BurnCall {
        QChar drive;
        int speed;
        QStringList tracks;
        bool option;
    };
    QList<BurnCall> burns;
    QStringList trays;  // "eject 1", "close 1"
    int releases = 0;

    int DriveCount() override { return static_cast<int>(drives.size()); }
    QString DriveName(int index) override {
        return index >= 1 && index <= drives.size() ? drives[index - 1].name : QString();
    }
    int SpeedCount(QChar drive) override {
        m_speeds = find(drive) ? find(drive)->speeds : QList<int>();
        return static_cast<int>(m_speeds.size());
    }
    int Speed(int index) override { return m_speeds.value(index - 1); }
    qint64 DiscSize(QChar drive) override { return find(drive) ? find(drive)->size : 0; }
    qint64 DiscCapacity(QChar drive) override { return find(drive) ? find(drive)->capacity : 0; }
    QString DiscState(QChar drive) override {
        return find(drive) ? find(drive)->state : QStringLiteral("No such drive.");
    }
    void EjectTray(QChar drive) override { trays << QStringLiteral("eject ") + drive; }
    void CloseTray(QChar drive) override { trays << QStringLiteral("close ") + drive; }
    void Burn(QChar drive, int speed) override {
        QStringList paths;
        for (const CdAudioTrack& t : m_tracks) paths << t.path;
        burns.append({drive, speed, paths, BurnOption});
    }
    void Release() override { ++releases; }

private:
    const FakeDrive* find(QChar drive) const {
        for (const FakeDrive& d : drives)
            if (!d.name.isEmpty() && d.name.at(0) == drive)
                return &d;
        return nullptr;
    }
    QList<int> m_speeds;
};
