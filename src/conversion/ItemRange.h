#pragma once

#include <QString>
#include <QTime>

// How an item is limited when converted, as the item properties write it into
// the grid's range columns.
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
