/*
 * Writes audio CDs through libburn behind the AudioCdBurner interface, or writes a disc image with
 * a CUE sheet to the image drive. Drives are found once by scan, which each drive query and Burn
 * run first. Disc status is read by briefly grabbing the drive and is cached per drive id for two
 * seconds. Burn checks its inputs on the calling thread, then starts a worker thread running
 * burnImage or burnDisc. The worker hands each signal to post as a lambda and ends with BurnDone
 * or, through fail, BurnError. Release cancels, joins the worker and returns the library
 * reference.
 */
#include "LinuxCdBurner.h"

#include "DiscImage.h"
#include "Helpers.h"
#include "SafeFiles.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>

#include <libburn/libburn.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>

// In C++ the library declares itself in the namespace "burn".
using namespace burn;

namespace {
// libburn is one library per process: started by the first burner, ended
// with the last.
QMutex g_libburnLock;
// Counts the burners holding the library; it is changed only under g_libburnLock.
int g_libburnUsers = 0;

bool libburnUp() {
    QMutexLocker lock(&g_libburnLock);
    if (g_libburnUsers == 0) {
        // When initialisation fails, the count is not raised, so a later burner tries again.
        if (!burn_initialize())
            return false;
        // Its messages are queued for the error texts, never printed.
        burn_msgs_set_severities(const_cast<char*>("SORRY"), const_cast<char*>("NEVER"),
                                 const_cast<char*>("vidtrove: "));
    }
    ++g_libburnUsers;
    return true;
}

void libburnDown() {
    QMutexLocker lock(&g_libburnLock);
    // The guard keeps extra calls from driving the count below zero.
    if (g_libburnUsers > 0 && --g_libburnUsers == 0)
        burn_finish();
}

void pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The newest queued libburn message of severity SORRY or worse.
QString lastLibburnMessage() {
    QString last;
    int code = 0, osErrno = 0;
    char text[BURN_MSGS_MESSAGE_LEN];
    char severity[80];
    // Reads until the queue is empty, keeping only the newest text, so a later call never sees
    // these older messages.
    while (burn_msgs_obtain(const_cast<char*>("SORRY"), &code, text, &osErrno, severity) > 0)
        last = QString::fromLocal8Bit(text).trimmed();
    return last;
}

// A drive grabbed for the length of a scope.
class Grab {
public:
    // On failure m_drive stays null, and every user checks drive() before going on. Passing load
    // pulls the tray in.
    Grab(const QString& address, bool load) {
        QByteArray adr = address.toLocal8Bit();
        if (burn_drive_scan_and_grab(&m_info, adr.data(), load ? 1 : 0) == 1 && m_info)
            m_drive = m_info[0].drive;
    }
    // The drive is released before the info it came from is freed; the eject flag decides whether
    // the tray opens.
    ~Grab() {
        if (m_drive)
            burn_drive_release(m_drive, m_eject ? 1 : 0);
        if (m_info)
            burn_drive_info_free(m_info);
    }
    Grab(const Grab&) = delete;
    Grab& operator=(const Grab&) = delete;

    burn_drive* drive() const { return m_drive; }
    void ejectOnRelease() { m_eject = true; }

    // The disc's status once the drive has settled.
    burn_disc_status status() const {
        burn_disc_status s = BURN_DISC_UNREADY;
        // Waits up to 50 polls of 100 ms, about five seconds. A drive still unready after that
        // returns BURN_DISC_UNREADY.
        for (int i = 0; i < 50 && (s = burn_disc_get_status(m_drive)) == BURN_DISC_UNREADY; ++i)
            pause(100);
        return s;
    }

private:
    burn_drive_info* m_info = nullptr;
    burn_drive* m_drive = nullptr;
    bool m_eject = false;
};

bool isCdProfile(int profile) {
    return profile == 0x09 || profile == 0x0a;  // CD-R, CD-RW
}

// An empty text means a blank CD-R or CD-RW that can be written. Every other answer is the reason
// to refuse, such as a blank disc of another kind.
QString stateText(burn_disc_status status, int profile) {
    switch (status) {
        case BURN_DISC_BLANK:
            return isCdProfile(profile)
                       ? QString()
                       : QStringLiteral("Not an audio CD medium: insert a blank CD-R or CD-RW.");
        case BURN_DISC_EMPTY:
            return QStringLiteral("No disc.");
        case BURN_DISC_APPENDABLE:
            return QStringLiteral("The disc holds data already: insert a blank CD-R or CD-RW.");
        case BURN_DISC_FULL:
            return QStringLiteral("The disc is closed: insert a blank CD-R or CD-RW.");
        default:
            return QStringLiteral("Not an audio CD medium: insert a blank CD-R or CD-RW.");
    }
}

// A CD track of audio must last at least four seconds.
constexpr qint64 kMinTrackSectors = 4 * kCdSectorsPerSecond;
}  // namespace

LinuxCdBurner::LinuxCdBurner(bool withDiscImage, QObject* parent)
    : AudioCdBurner(parent), m_withImage(withDiscImage) {}

LinuxCdBurner::~LinuxCdBurner() {
    Release();
}

// Runs once until Release resets m_scanned. The image drive is added even when libburn could not
// start.
void LinuxCdBurner::scan() {
    if (m_scanned)
        return;
    m_scanned = true;
    m_libburn = libburnUp();
    if (m_libburn) {
        burn_drive_info* infos = nullptr;
        unsigned int count = 0;
        int done = 0;
        // The scan is finished when it answers non-zero.
        for (int i = 0; i < 600 && (done = burn_drive_scan(&infos, &count)) == 0; ++i) pause(50);
        if (done > 0 && infos) {
            for (unsigned int i = 0; i < count; ++i) {
                // Only drives that write CD-R or CD-RW are offered.
                if (!infos[i].write_cdr && !infos[i].write_cdrw)
                    continue;
                char adr[BURN_DRIVE_ADR_LEN] = {};
                if (burn_drive_d_get_adr(infos[i].drive, adr) <= 0)
                    continue;
                const int number = static_cast<int>(m_drives.size()) + 1;
                // Drives are named by a digit, then by small letters.
                const QChar id = number <= 9 ? QChar(u'0' + number) : QChar(u'a' + number - 10);
                const QString model =
                    (QString::fromLatin1(infos[i].vendor).trimmed() + QLatin1Char(' ') +
                     QString::fromLatin1(infos[i].product).trimmed())
                        .simplified();
                const QString address = QString::fromLocal8Bit(adr);
                m_drives.append({id, address,
                                 QString(id) + QStringLiteral(": ") + model + QStringLiteral(" (") +
                                     address + QLatin1Char(')')});
                // Stops at the 35th drive, whose id is "z".
                if (number >= 9 + 26)
                    break;
            }
            burn_drive_info_free(infos);
        }
        lastLibburnMessage();  // what the scan complained about is of no use
    }
    // The image drive comes last, after every real drive, with the id kImageDrive and no address.
    if (m_withImage)
        m_drives.append({QChar(kImageDrive), QString(), ImageDriveName()});
}

const LinuxCdBurner::Drive* LinuxCdBurner::find(QChar id) const {
    for (const Drive& d : m_drives)
        if (d.id == id)
            return &d;
    return nullptr;
}

int LinuxCdBurner::DriveCount() {
    scan();
    return static_cast<int>(m_drives.size());
}

QString LinuxCdBurner::DriveName(int index) {
    scan();
    // The index counts from 1; any other index gives an empty name.
    return index >= 1 && index <= m_drives.size() ? m_drives[index - 1].name : QString();
}

// Within two seconds, repeated DiscSize, DiscCapacity and DiscState calls for one drive grab it
// only once.
const LinuxCdBurner::Disc& LinuxCdBurner::disc(QChar id) {
    scan();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_discs.contains(id) && now - m_discRead.value(id) < 2000)
        return m_discs[id];
    Disc disc;
    const Drive* drive = find(id);
    if (!drive) {
        disc.state = QStringLiteral("No such drive.");
    } else if (WritesImage(id)) {
        // The image holds what an 80-minute CD-R holds.
        disc.sectors = 80 * 60 * kCdSectorsPerSecond;
        disc.sizeMB = disc.sectors * kCdSectorBytes / (1024 * 1024);
        disc.capacity = qint64(80) * 60 * 153535;
    } else if (m_busy) {
        disc.state = QStringLiteral("The drive is writing.");
    } else {
        Grab grab(drive->address, true);
        if (!grab.drive()) {
            disc.state = QStringLiteral(
                "The drive cannot be used now (another program may be "
                "using it).");
        } else {
            const burn_disc_status status = grab.status();
            int profile = 0;
            char profileName[80] = {};
            burn_disc_get_profile(grab.drive(), &profile, profileName);
            disc.state = stateText(status, profile);
            // Space is read only for blank or appendable discs, in sectors of 2048 bytes. Other
            // statuses leave the sizes at zero.
            if (status == BURN_DISC_BLANK || status == BURN_DISC_APPENDABLE) {
                const qint64 bytes = burn_disc_available_space(grab.drive(), nullptr);
                disc.sectors = bytes / 2048;
                disc.sizeMB = bytes / (1024 * 1024);
                disc.capacity = disc.sectors * 153535 / kCdSectorsPerSecond;
            }
            burn_speed_descriptor* list = nullptr;
            // Speeds are listed once each and sorted fastest first.
            if (burn_drive_get_speedlist(grab.drive(), &list) > 0) {
                for (burn_speed_descriptor* s = list; s; s = s->next)
                    if (s->write_speed > 0 && s->source != 3 &&
                        !disc.speeds.contains(s->write_speed))
                        disc.speeds.append(s->write_speed);
                burn_drive_free_speedlist(&list);
            }
            std::sort(disc.speeds.begin(), disc.speeds.end(), std::greater<int>());
        }
        lastLibburnMessage();
    }
    // Failed reads are cached too, so a missing or busy drive is not grabbed again for two
    // seconds.
    m_discs[id] = disc;
    m_discRead[id] = now;
    return m_discs[id];
}

int LinuxCdBurner::SpeedCount(QChar drive) {
    // Speed reads the copy made here, so SpeedCount must be called for a drive before its speeds
    // are read.
    m_speeds = disc(drive).speeds;
    return static_cast<int>(m_speeds.size());
}

int LinuxCdBurner::Speed(int index) {
    return index >= 1 && index <= m_speeds.size() ? m_speeds[index - 1] : 0;
}

qint64 LinuxCdBurner::DiscSize(QChar drive) {
    return disc(drive).sizeMB;
}

qint64 LinuxCdBurner::DiscCapacity(QChar drive) {
    return disc(drive).capacity;
}

QString LinuxCdBurner::DiscState(QChar drive) {
    return disc(drive).state;
}

void LinuxCdBurner::EjectTray(QChar drive) {
    scan();
    const Drive* d = find(drive);
    // Does nothing for an unknown drive, for the image drive, or while a write runs.
    if (!d || WritesImage(drive) || m_busy)
        return;
    Grab grab(d->address, false);
    // The tray opens when Grab's destructor releases the drive at the end of this scope.
    if (grab.drive())
        grab.ejectOnRelease();
    // Forgets the cached status so the next query reads the drive again.
    m_discs.remove(drive);
    lastLibburnMessage();
}

void LinuxCdBurner::CloseTray(QChar drive) {
    scan();
    const Drive* d = find(drive);
    if (!d || WritesImage(drive) || m_busy)
        return;
    // Grabbing with "load" pulls the tray in.
    Grab grab(d->address, true);
    m_discs.remove(drive);
    lastLibburnMessage();
}

QString LinuxCdBurner::DriveFolder(QChar drive) {
    scan();
    if (WritesImage(drive))
        return imageFolder();
    const Drive* d = find(drive);
    if (!d)
        return {};
    // A disc with a file system the desktop mounted.
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly))
        return {};
    // Compares the mount table's device field with both the drive's address and that address's
    // symlink target.
    const QString device =
        QFile::symLinkTarget(d->address).isEmpty() ? d->address : QFile::symLinkTarget(d->address);
    for (const QByteArray& line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 1 && (QString::fromLocal8Bit(fields[0]) == d->address ||
                                  QString::fromLocal8Bit(fields[0]) == device))
            // Blanks in a mount point are written as "\040".
            return QString::fromLocal8Bit(fields[1]).replace(QStringLiteral("\\040"),
                                                             QStringLiteral(" "));
    }
    return {};
}

// Clears m_busy before posting BurnError; it is called both from the calling thread and from the
// worker.
void LinuxCdBurner::fail(int code, const QString& text) {
    m_busy = false;
    post([this, code, text] { emit BurnError(code, text); });
}

void LinuxCdBurner::Burn(QChar drive, int speed) {
    scan();
    // The busy check comes before joinWorker, which would otherwise wait for the running write to
    // end.
    if (m_busy) {
        fail(kBusy, QStringLiteral("A disc is being written already."));
        return;
    }
    // Joins a finished earlier worker, because assigning to a joinable std::thread calls
    // std::terminate.
    joinWorker();
    const Drive* d = find(drive);
    if (!d) {
        fail(kNoDrive, QStringLiteral("There is no drive %1.").arg(drive));
        return;
    }
    if (m_tracks.isEmpty()) {
        fail(kNoTracks, QStringLiteral("There are no tracks to write."));
        return;
    }
    if (m_tracks.size() > 99) {
        fail(kTooManyTracks,
             QStringLiteral("An audio CD holds at most 99 tracks, not %1.").arg(m_tracks.size()));
        return;
    }
    // An image whose times a CUE sheet cannot write (past 99:59:74) is of use
    // to no burner: it is not made.
    if (WritesImage(drive)) {
        const qint64 sectors = DiscImageBytes(m_tracks) / kCdSectorBytes;
        if (sectors > kCdLastAddressableSectors) {
            fail(kDiscTooSmall,
                 QStringLiteral("The disc image would last %1 minutes; an audio CD (and its CUE "
                                "sheet) counts at most to 99:59:74.")
                     .arg(sectors / kCdSectorsPerSecond / 60.0, 0, 'f', 1));
            return;
        }
    }
    // The cached status of this drive is dropped so the next query after the write reads the drive
    // anew.
    m_busy = true;
    m_cancel = false;
    m_discs.remove(drive);
    if (WritesImage(drive)) {
        // std::thread copies its arguments, so the worker gets its own tracks and drive. Later
        // changes to m_tracks or m_drives do not reach the write.
        m_worker = std::thread(&LinuxCdBurner::burnImage, this, m_tracks, imageFolder());
    } else {
        m_worker = std::thread(&LinuxCdBurner::burnDisc, this, *d, speed, m_tracks, BurnOption);
    }
}

void LinuxCdBurner::burnImage(QList<CdAudioTrack> tracks, QString folder) {
    if (folder.isEmpty() || !IsFolder(folder)) {
        fail(kImageFailed, QStringLiteral("There is no folder %1 for the disc image.").arg(folder));
        return;
    }
    const DiscImagePaths paths = FreeDiscImagePaths(folder);
    DiscImageProgress report;
    // Each callback runs on the worker and passes its signal through post. An image track starts
    // caching and writing at the same moment.
    report.trackStarted = [this](int track) {
        post([this, track] {
            emit CachingTrack(track);
            emit WritingTrack(track);
        });
    };
    report.progress = [this](int percent, int track) {
        post([this, percent, track] {
            emit BurnProgress(static_cast<qint16>(percent), static_cast<qint16>(track));
        });
    };
    report.trackEnded = [this](int track) { post([this, track] { emit ClosingTrack(track); }); };
    const QString error = WriteDiscImage(tracks, paths, report, m_cancel);
    if (!error.isEmpty()) {
        fail(kImageFailed, error);
        return;
    }
    // m_busy is cleared here. m_imageFile is set in the posted lambda, just before BurnDone is
    // emitted.
    m_busy = false;
    post([this, cue = paths.cue] {
        m_imageFile = cue;
        emit ClosingSession();
        emit BurnDone();
    });
}

void LinuxCdBurner::burnDisc(Drive drive, int speed, QList<CdAudioTrack> tracks, bool close) {
    // The drive stays grabbed for the whole write and is released when the function returns, after
    // dispose.
    Grab grab(drive.address, true);
    if (!grab.drive()) {
        const QString why = lastLibburnMessage();
        fail(kNoDrive,
             QStringLiteral("Cannot use the drive %1%2.")
                 .arg(drive.address, why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        return;
    }
    burn_drive* d = grab.drive();
    const burn_disc_status status = grab.status();
    int profile = 0;
    char profileName[80] = {};
    burn_disc_get_profile(d, &profile, profileName);
    const QString state = stateText(status, profile);
    if (!state.isEmpty()) {
        fail(kDiscNotWritable, state);
        return;
    }
    qint64 needed = 0;
    // Each track counts at least kMinTrackSectors, so a two-second track is charged four seconds,
    // matching the silence added below.
    for (const CdAudioTrack& t : tracks) needed += qMax(kMinTrackSectors, CdSectors(t.dataBytes));
    const qint64 free = burn_disc_available_space(d, nullptr) / 2048;
    if (needed > free) {
        fail(kDiscTooSmall, QStringLiteral("The tracks need %1 minutes; the disc holds %2.")
                                .arg(needed / kCdSectorsPerSecond / 60.0, 0, 'f', 1)
                                .arg(free / kCdSectorsPerSecond / 60.0, 0, 'f', 1));
        return;
    }

    // The disc: one session of audio tracks, each read from its WAV file's
    // samples, its last sector filled and short tracks lengthened with
    // silence to the four seconds a CD track needs.
    burn_disc* disc = burn_disc_create();
    burn_session* session = burn_session_create();
    burn_disc_add_session(disc, session, BURN_POS_END);
    QList<burn_source*> sources;
    QList<burn_track*> created;
    bool sourcesOk = true;
    for (const CdAudioTrack& t : tracks) {
        burn_track* track = burn_track_create();
        const qint64 sectors = CdSectors(t.dataBytes);
        // Silence fills a short track up to the four-second minimum; tracks that long already get
        // none.
        const qint64 tail =
            sectors < kMinTrackSectors ? (kMinTrackSectors - sectors) * kCdSectorBytes : 0;
        burn_track_define_data(track, 0, static_cast<int>(tail), 1, BURN_AUDIO);
        // Opened as every file the program reads (a pipe put in its place
        // would block the burn); the source closes it.
        FileReadResult opened;
        const int fd = OpenRegularFileDescriptor(t.path, FileLimits::Wave, opened);
        // burn_offst_source_new cuts the WAV's sample bytes, from dataOffset for dataBytes, out of
        // the file source. An fd the source could not take is closed here.
        burn_source* file = fd >= 0 ? burn_fd_source_new(fd, -1, 0) : nullptr;
        if (fd >= 0 && !file)
            ::close(fd);
        burn_source* part =
            file ? burn_offst_source_new(file, nullptr, t.dataOffset, t.dataBytes, 0) : nullptr;
        // A failing track is noted but the loop goes on, so every created track is in `created`
        // for dispose.
        if (!part || burn_track_set_source(track, part) != BURN_SOURCE_OK)
            sourcesOk = false;
        // Sources are freed in reverse, so each offset source goes before the file source it reads
        // from.
        if (file)
            sources.append(file);
        if (part)
            sources.append(part);
        burn_session_add_track(session, track, BURN_POS_END);
        created.append(track);
    }
    auto dispose = [&] {
        for (burn_track* t : created) burn_track_free(t);
        burn_session_free(session);
        burn_disc_free(disc);
        for (auto it = sources.rbegin(); it != sources.rend(); ++it) burn_source_free(*it);
    };
    if (!sourcesOk) {
        dispose();
        fail(kBurnFailed, QStringLiteral("Cannot read the tracks: %1").arg(lastLibburnMessage()));
        return;
    }

    // Track-at-once writing without OPC and with underrun protection.
    burn_write_opts* opts = burn_write_opts_new(d);
    burn_write_opts_set_perform_opc(opts, 0);
    burn_write_opts_set_write_type(opts, BURN_WRITE_TAO, BURN_BLOCK_MODE1);
    // When close is false the disc is left open for another session.
    burn_write_opts_set_multi(opts, close ? 0 : 1);
    burn_write_opts_set_underrun_proof(opts, 1);
    char reasons[BURN_REASONS_LEN] = {};
    // libburn checks whether drive and disc accept this layout; on refusal `reasons` says why.
    if (burn_write_opts_auto_write_type(opts, disc, reasons, 1) == BURN_WRITE_NONE) {
        burn_write_opts_free(opts);
        dispose();
        fail(kBurnFailed, QStringLiteral("The drive cannot write this disc track at once: %1")
                              .arg(QString::fromLocal8Bit(reasons).trimmed()));
        return;
    }
    // A requested speed of 65535 or more is passed as 0.
    burn_drive_set_speed(d, 0, speed >= 65535 ? 0 : speed);
    qint64 total = 0;
    // The total counts whole sectors, the same measure CdSectors gives, for the percentages below.
    for (const CdAudioTrack& t : tracks) total += CdSectors(t.dataBytes) * kCdSectorBytes;

    burn_disc_write(opts, disc);
    // libburn writes on a thread of its own; its state is polled here.
    int lastTrack = 0;
    int lastPercent = -1;
    bool closingSession = false;
    bool cancelled = false;
    burn_progress p{};
    // Polls every 200 ms until the drive is idle again, whether the write succeeded, failed or was
    // cancelled.
    for (;;) {
        const burn_drive_status s = burn_drive_get_status(d, &p);
        if (s == BURN_DRIVE_IDLE)
            break;
        // burn_drive_cancel is called once, on the first poll after m_cancel is set.
        if (m_cancel && !cancelled) {
            cancelled = true;
            burn_drive_cancel(d);
        }
        // libburn counts tracks from 0; the signals count from 1.
        const int track = p.track + 1;
        if ((s == BURN_DRIVE_WRITING || s == BURN_DRIVE_WRITING_PREGAP) && track != lastTrack &&
            track >= 1) {
            lastTrack = track;
            post([this, track] { emit WritingTrack(track); });
        }
        if (s == BURN_DRIVE_SPAWNING && lastTrack == 0)
            post([this] { emit CachingTrack(1); });
        if (s == BURN_DRIVE_CLOSING_TRACK)
            post([this, track] { emit ClosingTrack(track); });
        if (s == BURN_DRIVE_CLOSING_SESSION && !closingSession) {
            closingSession = true;
            post([this] { emit ClosingSession(); });
        }
        // Example: 35 MB buffered of a 70 MB total reports 50, clamped to 0 to 100.
        const int percent =
            total > 0 ? static_cast<int>(
                            qBound(qint64(0), qint64(p.buffered_bytes) * 100 / total, qint64(100)))
                      : 0;
        // Progress is posted only once a track has started, and only when the percentage changes.
        if (percent != lastPercent && lastTrack >= 1) {
            lastPercent = percent;
            post([this, percent, t = lastTrack] {
                emit BurnProgress(static_cast<qint16>(percent), static_cast<qint16>(t));
            });
        }
        pause(200);
    }
    // A cancelled write counts as failed even when the drive reports it wrote well.
    const bool ok = burn_drive_wrote_well(d) == 1 && !cancelled;
    // The library's message is read before anything is freed.
    const QString why = lastLibburnMessage();
    burn_write_opts_free(opts);
    dispose();
    if (!ok) {
        fail(kBurnFailed, cancelled
                              ? QStringLiteral("Cancelled.")
                              : QStringLiteral("The drive could not write the disc%1.")
                                    .arg(why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        return;
    }
    m_busy = false;
    post([this] { emit BurnDone(); });
}

void LinuxCdBurner::joinWorker() {
    if (m_worker.joinable())
        m_worker.join();
}

// m_cancel makes a running burnDisc cancel the drive, and join waits for it. dropPostedEvents then
// keeps signals still queued from arriving after Release. Clearing the drive lists makes the next
// call scan again.
void LinuxCdBurner::Release() {
    m_cancel = true;
    joinWorker();
    m_busy = false;
    dropPostedEvents();
    if (m_libburn) {
        m_libburn = false;
        libburnDown();
    }
    m_scanned = false;
    m_drives.clear();
    m_discs.clear();
}
