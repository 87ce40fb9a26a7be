/*
 * Helpers that let capture tests inspect real media through outside tools and files: ffprobe's
 * JSON for streams and duration, a full ffmpeg decode for errors, ffmpeg and hand-built WAV files
 * as inputs, libsndfile for the peak level, and the items grid for rows naming a source. None
 * keeps state between calls; failure shows as an empty, unset or negative result.
 */
#include "CaptureTestSupport.h"

#include "ItemRecord.h"
#include "ItemsGrid.h"
#include "TestEnvironment.h"
#include "frmMain.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtEndian>

#include <sndfile.h>

#include <cmath>
#include <vector>

// The first stream of that codec type, or null; the pointer is into `streams` and lasts as long as
// the ProbedFile is unchanged.
const ProbedStream* ProbedFile::stream(const QString& type) const {
    for (const ProbedStream& s : streams)
        if (s.type == type)
            return &s;
    return nullptr;
}

ProbedFile Probe(const QString& path) {
    ProbedFile out;
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"),
                   QStringLiteral("json"), QStringLiteral("-show_format"),
                   QStringLiteral("-show_streams"), path});
    // A timeout or non-zero exit returns `out` before any field is set.
    if (!ffprobe.waitForFinished(30000) || ffprobe.exitCode() != 0)
        return out;
    const QJsonObject root = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
    out.readable = root.contains(QStringLiteral("format"));
    // ffprobe writes duration and sample_rate as JSON strings, hence toString before the
    // conversion; width, height and channels are plain numbers.
    out.duration = root.value(QStringLiteral("format"))
                       .toObject()
                       .value(QStringLiteral("duration"))
                       .toString()
                       .toDouble();
    for (const QJsonValue& v : root.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject s = v.toObject();
        ProbedStream p;
        p.type = s.value(QStringLiteral("codec_type")).toString();
        p.codec = s.value(QStringLiteral("codec_name")).toString();
        p.width = s.value(QStringLiteral("width")).toInt();
        p.height = s.value(QStringLiteral("height")).toInt();
        p.sampleRate = s.value(QStringLiteral("sample_rate")).toString().toInt();
        p.channels = s.value(QStringLiteral("channels")).toInt();
        out.streams << p;
    }
    return out;
}

bool DecodesCleanly(const QString& path) {
    QProcess ffmpeg;
    // Merged channels make an error line count whether it goes to standard error or standard
    // output.
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                  QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("null"),
                  QStringLiteral("-")});
    if (!ffmpeg.waitForFinished(60000))
        return false;
    // Clean means exit code 0 and no output at all at the error log level.
    return ffmpeg.exitCode() == 0 && ffmpeg.readAll().trimmed().isEmpty();
}

QString ToneWav(const QString& path, double seconds) {
    const bool ok = TestMedia::RunFfmpeg(
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds),
         QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"),
         QStringLiteral("pcm_s16le"), path});
    return ok ? path : QString();
}

QString SmallWav(const QString& path, int bytes) {
    // The header takes 44 bytes (12 for RIFF, 24 for fmt, 8 for the data header), so a request of
    // 100 gives 56 data bytes and a RIFF size of 36 + 56 = 92; under 44 still gives a 44-byte
    // file.
    const int data = qMax(0, bytes - 44);
    QByteArray wav;
    auto u32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto u16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    u32(quint32(36 + data));
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);     // PCM
    u16(1);     // mono
    u32(8000);  // samples per second
    u32(8000);  // bytes per second
    u16(1);     // block
    u16(8);     // bits
    wav.append("data");
    u32(quint32(data));
    // 0x80 is silence for unsigned 8-bit PCM.
    wav.append(QByteArray(data, char(0x80)));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size())
        return QString();
    return path;
}

double PeakOf(const QString& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return -1;
    // Holds 4096 frames of all channels; at least one channel is assumed so the buffer is never
    // empty.
    std::vector<float> block(4096 * size_t(std::max(1, info.channels)));
    double peak = 0;
    sf_count_t n;
    while ((n = sf_readf_float(file, block.data(), 4096)) > 0)
        for (sf_count_t i = 0; i < n * info.channels; ++i)
            peak = std::max(peak, double(std::fabs(block[size_t(i)])));
    sf_close(file);
    return peak;
}

int RowsWithSource(frmMain& main, const QString& path) {
    int rows = 0;
    ItemsGrid* grid = main.cGrid1();
    // Grid rows run from 1 to Rows() inclusive; the source column must match exactly.
    for (int r = 1; r <= grid->Rows(); ++r)
        if (grid->CellText(r, COL_SOURCE) == path)
            ++rows;
    return rows;
}
