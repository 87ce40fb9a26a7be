/*
 * Turns ffmpeg progress output, arriving in chunks of any size, into finished progress blocks.
 * Feed adds the bytes to held unfinished text, cuts a line at each CR or LF and hands it to
 * ParseProgressLine, which fills the reader's current block. A "progress" line closes the block,
 * which is then returned and reset.
 */
#include "FfmpegProgress.h"

#include <QString>

bool ParseProgressLine(QStringView line, FfmpegProgress& block) {
    line = line.trimmed();
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Rejects lines with no '=' and lines with an empty key such as "=5".
    if (eq <= 0)
        return false;
    const QStringView key = line.left(eq).trimmed();
    const QStringView value = line.mid(eq + 1).trimmed();
    bool ok = false;
    if (key == QLatin1String("out_time_us") || key == QLatin1String("out_time_ms")) {
        // Both keys carry microseconds (the second is misnamed by ffmpeg).
        const double us = value.toDouble(&ok);
        // Text such as "N/A" fails to parse, so the field keeps -1; out_time_us=1500000 gives 1.5
        // seconds.
        if (ok && us >= 0)
            block.outTimeSeconds = us / 1e6;
    } else if (key == QLatin1String("frame")) {
        const qint64 frame = value.toLongLong(&ok);
        if (ok && frame >= 0)
            block.frame = frame;
    } else if (key == QLatin1String("fps")) {
        const double fps = value.toDouble(&ok);
        if (ok && fps >= 0)
            block.fps = fps;
    } else if (key == QLatin1String("total_size")) {
        const qint64 size = value.toLongLong(&ok);
        if (ok && size >= 0)
            block.totalSize = size;
    } else if (key == QLatin1String("progress")) {
        // Any other value, such as "continue", still closes the block, with end false.
        block.end = value == QLatin1String("end");
        return true;
    }
    return false;
}

QList<FfmpegProgress> FfmpegProgressReader::Feed(const QByteArray& data) {
    QList<FfmpegProgress> blocks;
    m_partial += data;
    qsizetype begin = 0;
    for (qsizetype i = 0; i < m_partial.size(); ++i) {
        const char c = m_partial.at(i);
        if (c != '\n' && c != '\r')
            continue;
        // A CRLF pair leaves an empty line between the two characters; it has no '=' and is
        // dropped.
        const QString line = QString::fromUtf8(m_partial.constData() + begin, i - begin);
        begin = i + 1;
        if (ParseProgressLine(line, m_block)) {
            blocks << m_block;
            m_block = FfmpegProgress{};
        }
    }
    // Bytes after the last line break wait for the next call.
    m_partial.remove(0, begin);
    return blocks;
}
