/*
 * Converts between an item's range columns and the values a run uses. ComputeItemRange checks the
 * properties window's choice and fills the columns. ApplyItemRange later reads those columns back
 * through ItemRecord's accessors, which parse them with LeadingNumber and SizeLimitFromText, into
 * the job's start, length and size limit.
 */
#include "ItemRange.h"

#include "ConversionJob.h"
#include "Helpers.h"
#include "ItemRecord.h"

#include <QRegularExpression>

#include <cmath>

qint64 LeadingNumber(const QString& text) {
    // Leading blanks and a sign are allowed, and reading stops at the first non-digit: " 90s"
    // gives 90 and "abc" gives 0. A digit run too long for qint64 also gives 0, since toLongLong
    // fails.
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?\\d+)"));
    const auto m = number.match(text);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

ItemSpan ApplyItemRange(const ItemRecord& item, ConversionJob& job, double sourceLength) {
    ItemSpan span{0, sourceLength};
    // Cleared first, so an item with no limit leaves the job with no start, length or size limit,
    // whatever it held before.
    job.start = 0;
    job.length = 0;
    job.sizeLimitMB = 0;
    if (!item.limited())
        return span;
    if (item.hasTimeRange()) {
        job.start = item.rangeStartSeconds();
        job.length = item.rangeLengthSeconds();
        // The range's own length, within what the source holds.
        span.start = qMax(0.0, job.start);
        // Start 100, length 60, source 130 s: span.seconds = min(60, 30) = 30. A start past the
        // source's end gives 0.
        span.seconds = qMax(0.0, qMin(job.length, sourceLength - span.start));
    }
    // Megabytes as typed, fractions included ("0.5").
    if (!item.rangeMB.isEmpty())
        job.sizeLimitMB = item.sizeLimitMB();
    return span;
}

double SizeLimitFromText(const QString& text) {
    bool ok = false;
    // The comma becomes a point so "0,5" reads as 0.5. The isfinite test refuses infinite or NaN
    // results.
    const double size = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && size > 0 && std::isfinite(size) ? size : 0;
}

ItemRangeResult ComputeItemRange(RangeChoice choice, const QTime& start, const QTime& until,
                                 const QString& sizeText) {
    ItemRangeResult r;
    if (choice == RangeChoice::AllFile) {
        r.columns.RangeAll = QStringLiteral("1");
        return r;
    }
    if (choice == RangeChoice::ByTime) {
        const QString startText = start.toString(QStringLiteral("HH:mm:ss"));
        const QString untilText = until.toString(QStringLiteral("HH:mm:ss"));
        const qint32 from = TimeStringAsSeconds(startText);
        const qint32 to = TimeStringAsSeconds(untilText);
        // Both times are compared as whole seconds of their HH:mm:ss text, so equal times such as
        // 00:01:00 and 00:01:00 are refused as well.
        if (from >= to) {
            r.error =
                QStringLiteral("'Start after' field is more or an equel to the 'Until' field.");
            return r;
        }
        r.columns.RangeStart = QString::number(from);
        r.columns.RangeLength = QString::number(to - from);
        r.columns.Range = startText + QStringLiteral(" - ") + untilText;
        return r;
    }
    const QString text = sizeText.trimmed();
    if (text.isEmpty()) {
        r.error = QStringLiteral("'File size limit (MB)' field is empty.");
        return r;
    }
    const double size = SizeLimitFromText(text);
    if (size <= 0) {
        r.error = QStringLiteral("'File size limit (MB)' field is not a number.");
        return r;
    }
    if (size > kLargestSizeLimitMB) {
        r.error = QStringLiteral("'File size limit (MB)' field is to long.");
        return r;
    }
    // The trimmed text is stored as typed, a comma included. SizeLimitFromText parses it again
    // when a job is set up.
    r.columns.RangeMB = text;
    r.columns.Range = text + QStringLiteral(" MB");
    return r;
}
