/*
 * Writes a raw audio CD image: a BIN file made of a silent pregap and then each track's samples,
 * each track padded with silence to whole sectors, plus a CUE sheet that gives each track's INDEX
 * times in those same sectors. DiscImageBytes, CueSheet and WriteDiscImage walk the tracks in the
 * same order and round each with CdSectors, so the sheet's times, the expected size and the
 * written bytes agree. WriteDiscImage commits the BIN only after every track is copied and no
 * cancel came, and writes the CUE after that.
 */
#include "DiscImage.h"

#include "Helpers.h"
#include "SafeFiles.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

// With 75 sectors a second, 4575 sectors give 61 seconds and 0 frames, so "01:01:00".
QString CdTime(qint64 sectors) {
    const qint64 frames = sectors % kCdSectorsPerSecond;
    const qint64 seconds = sectors / kCdSectorsPerSecond;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(frames, 2, 10, QLatin1Char('0'));
}

qint64 DiscImageBytes(const QList<CdAudioTrack>& tracks) {
    // The pregap counts toward the size, so an empty track list still gives the pregap's bytes.
    qint64 sectors = kCdPregapSectors;
    for (const CdAudioTrack& t : tracks) sectors += CdSectors(t.dataBytes);
    return sectors * kCdSectorBytes;
}

QByteArray CueSheet(const QString& binName, const QList<CdAudioTrack>& tracks) {
    // A name inside the sheet is quoted: a quote in it would end it early.
    auto quoted = [](QString text) {
        text.replace(QLatin1Char('"'), QLatin1Char('\''));
        return QLatin1Char('"') + text + QLatin1Char('"');
    };
    QString cue = QStringLiteral("FILE ") + quoted(binName) + QStringLiteral(" BINARY\r\n");
    // Track 1's INDEX 00 marks the image's start, and its INDEX 01 comes after the pregap; each
    // later track starts where the previous track's padded sectors end.
    qint64 at = kCdPregapSectors;
    for (int i = 0; i < tracks.size(); ++i) {
        cue += QStringLiteral("  TRACK %1 AUDIO\r\n").arg(i + 1, 2, 10, QLatin1Char('0'));
        // The title is the file name without a ".wav" ending, cut to 80 characters.
        QString title = GetFileName(tracks[i].path);
        if (title.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive))
            title.chop(4);
        cue += QStringLiteral("    TITLE ") + quoted(title.left(80)) + QStringLiteral("\r\n");
        if (i == 0)
            cue += QStringLiteral("    INDEX 00 ") + CdTime(0) + QStringLiteral("\r\n");
        cue += QStringLiteral("    INDEX 01 ") + CdTime(at) + QStringLiteral("\r\n");
        at += CdSectors(tracks[i].dataBytes);
    }
    return cue.toUtf8();
}

DiscImagePaths FreeDiscImagePaths(const QString& folder) {
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // The loop ends only at a number where neither the BIN nor the CUE name exists, so neither
    // file of the new pair lands on an existing one.
    for (int number = 1;; ++number) {
        const QString name =
            number == 1 ? QStringLiteral("Audio CD") : QStringLiteral("Audio CD (%1)").arg(number);
        DiscImagePaths paths{base + name + QStringLiteral(".bin"),
                             base + name + QStringLiteral(".cue")};
        if (!QFileInfo::exists(paths.bin) && !QFileInfo::exists(paths.cue))
            return paths;
    }
}

QString WriteDiscImage(const QList<CdAudioTrack>& tracks, const DiscImagePaths& paths,
                       const DiscImageProgress& report, const std::atomic<bool>& cancel) {
    const qint64 total = DiscImageBytes(tracks);
    AtomicFile bin(paths.bin);
    if (!bin.open())
        return QStringLiteral("Cannot write the disc image in %1.").arg(GetFolder(paths.bin));
    const QString writeFailed =
        QStringLiteral("Cannot write the disc image %1 (is the disk full?).").arg(paths.bin);
    // One zeroed block of 64 sectors serves the pregap's silence, each read from a track and the
    // padding.
    std::vector<char> block(kCdSectorBytes * 64, 0);
    qint64 written = 0;
    int shown = -1;
    auto advance = [&](qint64 bytes, int track) {
        written += bytes;
        // The percentage covers the whole image and is reported only when it changes; an empty
        // total counts as 100.
        const int percent = total > 0 ? static_cast<int>(written * 100 / total) : 100;
        if (percent != shown && report.progress) {
            shown = percent;
            report.progress(percent, track);
        }
    };
    // Track 1's pregap: two seconds of silence.
    for (qint64 left = kCdPregapSectors * kCdSectorBytes; left > 0;) {
        const qint64 n = qMin<qint64>(left, static_cast<qint64>(block.size()));
        if (!bin.write(block.data(), n))
            return writeFailed;
        left -= n;
        advance(n, 1);
    }
    for (int i = 0; i < tracks.size(); ++i) {
        const CdAudioTrack& track = tracks[i];
        const int number = i + 1;
        if (report.trackStarted)
            report.trackStarted(number);
        QFile source;
        if (!OpenRegularFile(track.path, FileLimits::Wave, source).ok() ||
            !source.seek(track.dataOffset))
            return QStringLiteral("Cannot read track %1 (%2).").arg(number).arg(track.path);
        // Cancel is checked once per block, and every early return leaves the BIN uncommitted.
        for (qint64 left = track.dataBytes; left > 0;) {
            if (cancel)
                return QStringLiteral("Cancelled.");
            const qint64 n = source.read(block.data(), qMin<qint64>(left, block.size()));
            if (n <= 0)
                return QStringLiteral("Cannot read track %1 (%2).").arg(number).arg(track.path);
            if (!bin.write(block.data(), n))
                return writeFailed;
            left -= n;
            advance(n, number);
        }
        // The last sector of a track is filled with silence.
        const qint64 pad = CdSectors(track.dataBytes) * kCdSectorBytes - track.dataBytes;
        if (pad > 0) {
            // The block still holds the track's last samples, so its start is zeroed first.
            std::fill(block.begin(), block.begin() + pad, 0);
            if (!bin.write(block.data(), pad))
                return writeFailed;
            advance(pad, number);
        }
        if (report.trackEnded)
            report.trackEnded(number);
    }
    if (cancel)
        return QStringLiteral("Cancelled.");
    if (!bin.commit())
        return writeFailed;
    // The sheet comes only after the BIN is committed; if the sheet fails, the BIN is removed, so
    // no image is left without its sheet.
    if (!WriteFileAtomically(paths.cue, CueSheet(GetFileName(paths.bin), tracks))) {
        QFile::remove(paths.bin);
        return QStringLiteral("Cannot write the CUE sheet %1.").arg(paths.cue);
    }
    return {};
}
