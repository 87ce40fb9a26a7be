/*
 * Opens the file with FFmpeg, reads its stream info and turns the container's duration into
 * milliseconds; the context opened here is closed before any result is returned.
 */
#include "MediaProbe.h"

#include <QFile>

extern "C" {
#include <libavformat/avformat.h>
}

qint64 ProbeMediaLengthMs(const QString& path) {
    if (path.isEmpty())
        return -1;
    AVFormatContext* context = nullptr;
    // A "file:" URL: no file name is read as another protocol.
    const QByteArray url = QByteArrayLiteral("file:") + QFile::encodeName(path);
    if (avformat_open_input(&context, url.constData(), nullptr, nullptr) < 0)
        return -1;
    qint64 length = 0;
    // A file with no streams counts as not media. An unknown or zero duration leaves 0; 2,500,000
    // time-base units divide by 1000 to give 2500 ms.
    if (avformat_find_stream_info(context, nullptr) < 0 || context->nb_streams == 0)
        length = -1;
    else if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        length = context->duration / (AV_TIME_BASE / 1000);
    avformat_close_input(&context);
    return length;
}
