/*
 * Supplies the recorder's text helpers: seconds as "H:MM:SS" and result codes as words. fail()
 * stores the latest failure's code and detail, and ErrorText adds that detail only to that code's
 * words.
 */
#include "WaveRecorder.h"

#include <cmath>

QString WaveRecorder::SecondsToText(double seconds) {
    // Fractions are dropped, and anything not above zero (NaN too) counts as 0. For example,
    // 3725.9 becomes 3725 and prints as "1:02:05"; hours are neither padded nor wrapped.
    const qint64 whole = seconds > 0 ? static_cast<qint64>(std::floor(seconds)) : 0;
    return QStringLiteral("%1:%2:%3")
        .arg(whole / 3600)
        .arg((whole / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString WaveRecorder::ErrorText(int code) const {
    QString text;
    switch (code) {
        // NoError and unknown codes return at once, so they never carry a stored detail.
        case NoError:
            return QStringLiteral("No error.");
        case ServerUnreachable:
            text = QStringLiteral("The sound server cannot be reached.");
            break;
        case NoSuchDevice:
            text = QStringLiteral("There is no audio device with that number.");
            break;
        case FileNotWritable:
            text = QStringLiteral("The WAV file cannot be written.");
            break;
        case FormatNotSupported:
            text = QStringLiteral(
                "The recording format is not supported (PCM, 8 or 16 bits, 1 or 2 channels).");
            break;
        case AlreadyRecording:
            text = QStringLiteral("A recording is already running.");
            break;
        case FileNotReadable:
            text = QStringLiteral("The file cannot be read as a sound file.");
            break;
        case AlreadyPlaying:
            text = QStringLiteral("A file is already playing.");
            break;
        case StreamRefused:
            text = QStringLiteral("The sound server refused the stream.");
            break;
        default:
            return QStringLiteral("Unknown error %1.").arg(code);
    }
    // The detail belongs only to the most recent failure, so asking about an earlier code gives
    // its bare words; an empty detail adds nothing.
    if (code == m_lastErrorCode && !m_lastErrorDetail.isEmpty())
        text += QStringLiteral(" (") + m_lastErrorDetail + QLatin1Char(')');
    return text;
}

int WaveRecorder::fail(int code, const QString& detail) {
    m_lastErrorCode = code;
    // Trimmed so that system text ending in a newline or space still closes neatly inside the
    // parentheses.
    m_lastErrorDetail = detail.trimmed();
    return code;
}
