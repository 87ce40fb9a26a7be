#pragma once

#include <QList>
#include <QString>

class frmMain;

// One stream of a media file as ffprobe reads it.
struct ProbedStream {
    QString type;  // "video", "audio"
    QString codec;
    int width = 0, height = 0;
    int sampleRate = 0, channels = 0;
};

struct ProbedFile {
    bool readable = false;
    double duration = 0;
    QList<ProbedStream> streams;
    const ProbedStream* stream(const QString& type) const;
};

// Reads a file with ffprobe (an independent reader of what was written).
ProbedFile Probe(const QString& path);

// True when ffmpeg decodes the whole file without an error.
bool DecodesCleanly(const QString& path);

// A sine tone WAV (16 bits, 44100, stereo, amplitude 1/8 of full scale).
QString ToneWav(const QString& path, double seconds);

// A valid PCM WAV file (8 bits, 8000, mono) of exactly `bytes` bytes (at
// least its 44-byte header).
QString SmallWav(const QString& path, int bytes);

// The highest absolute sample of a sound file, as a fraction of full scale.
double PeakOf(const QString& path);

// The Add tests of both windows: what the main grid and the messages show.
int RowsWithSource(frmMain& main, const QString& path);
