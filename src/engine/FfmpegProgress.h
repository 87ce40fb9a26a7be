#pragma once

#include <QByteArray>
#include <QList>
#include <QStringView>

// One block of ffmpeg's "-progress" output: key=value lines ending with
// "progress=continue" or "progress=end". Unknown or "N/A" values stay unset.
struct FfmpegProgress {
    double outTimeSeconds = -1;  // from out_time_us (or out_time_ms, also microseconds)
    double fps = -1;
    qint64 frame = -1;      // pictures handed to the encoder so far
    qint64 totalSize = -1;  // bytes written so far
    bool end = false;       // "progress=end": ffmpeg finished writing
};

// Reads one line into `block`; answers true when the line ends the block.
bool ParseProgressLine(QStringView line, FfmpegProgress& block);

// Splits ffmpeg's output into lines on "\n", "\r" or both, keeping an
// unfinished last line until the rest of it arrives, and turns the lines into
// progress blocks.
class FfmpegProgressReader {
public:
    // The blocks completed by `data`, oldest first.
    QList<FfmpegProgress> Feed(const QByteArray& data);

private:
    QByteArray m_partial;
    FfmpegProgress m_block;
};
