#pragma once

#include "AudioCdBurner.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

// A raw audio CD image: the tracks' samples one after the other in a BIN
// file, each padded to whole sectors, after the two seconds of silence that
// open every audio CD (track 1's pregap), and a CUE sheet that lists the
// tracks with their INDEX times. Any burning program writes such a pair to a
// disc, and media players play it.

// Silence before track 1, in sectors (two seconds).
constexpr qint64 kCdPregapSectors = 150;

// "mm:ss:ff" for a number of sectors (75 frames a second).
QString CdTime(qint64 sectors);

// The CUE sheet for `tracks` stored in the BIN file named `binName` (a bare
// file name, kept beside the sheet). Lines end in CR LF.
QByteArray CueSheet(const QString& binName, const QList<CdAudioTrack>& tracks);

// The length of the BIN file for `tracks`.
qint64 DiscImageBytes(const QList<CdAudioTrack>& tracks);

// The BIN and CUE paths in `folder` that no file holds yet: "Audio CD.bin"
// and "Audio CD.cue", else "Audio CD (2).bin" ...
struct DiscImagePaths {
    QString bin;
    QString cue;
};
DiscImagePaths FreeDiscImagePaths(const QString& folder);

// What the image writer reports while it works (on its own thread).
struct DiscImageProgress {
    std::function<void(int track)> trackStarted;
    std::function<void(int percent, int track)> progress;  // whole image
    std::function<void(int track)> trackEnded;
};

// Writes the image: the BIN (through a temporary file, so that a failure or
// `cancel` leaves no part of it) and then the CUE. Answers the empty text when
// both were written, else what went wrong.
QString WriteDiscImage(const QList<CdAudioTrack>& tracks, const DiscImagePaths& paths,
                       const DiscImageProgress& report, const std::atomic<bool>& cancel);
