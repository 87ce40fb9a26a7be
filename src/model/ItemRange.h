#pragma once

#include <QString>
#include <QTime>

struct ItemRecord;
struct ConversionJob;

// How an item is limited when converted, as the item properties write it into
// the item's range columns.
struct ItemRangeColumns {
    QString Range = QStringLiteral("All");   // column 6
    QString RangeAll = QStringLiteral("0");  // column 9
    QString RangeStart;                      // column 10, seconds
    QString RangeLength;                     // column 11, seconds
    QString RangeMB;                         // column 12, megabytes as typed
};

enum class RangeChoice { AllFile, ByTime, BySize };

// The largest size limit accepted, in megabytes (a dual-layer DVD).
constexpr int kLargestSizeLimitMB = 8616;

// The megabytes of a size limit as typed ("0.5", "0,5", "700"), or 0 when the
// text is no positive number (no limit).
double SizeLimitFromText(const QString& text);

// The columns for a choice, or an error message when the values are refused.
// `start` and `until` are the pickers' times; `sizeText` the size box.
struct ItemRangeResult {
    ItemRangeColumns columns;
    QString error;
};
ItemRangeResult ComputeItemRange(RangeChoice choice, const QTime& start, const QTime& until,
                                 const QString& sizeText);

// A whole number read from the start of a text, as the range columns and the
// engine's TotalLength hold it (0 when there is none).
qint64 LeadingNumber(const QString& text);

// What a row converts of its source: where it starts and how many seconds.
struct ItemSpan {
    double start = 0;
    double seconds = 0;
};

// Puts an item's range and size limit (columns 9 to 12) into its conversion
// job; `sourceLength` is the source's length in seconds. Answers the part of
// the source that is converted.
ItemSpan ApplyItemRange(const ItemRecord& item, ConversionJob& job, double sourceLength);
