/*
 * Lets callers read and write any cell of an item by its fixed column number. A table of member
 * pointers serves the text columns, and the two icon columns go to mark and type. The typed range
 * accessors parse the stored texts with the ItemRange helpers, so the columns stay text as
 * written.
 */
#include "ItemRecord.h"

#include "Helpers.h"
#include "ItemRange.h"

#include <array>

namespace {
using TextMember = QString ItemRecord::*;

// Entry k serves column k + 1. The two leading nulls make text() answer empty and setText() do
// nothing for the icon columns.
constexpr std::array<TextMember, kItemColumns> kTextMembers = {
    nullptr,
    nullptr,
    &ItemRecord::fileName,
    &ItemRecord::time,
    &ItemRecord::size,
    &ItemRecord::range,
    &ItemRecord::progress,
    &ItemRecord::source,
    &ItemRecord::rangeAll,
    &ItemRecord::rangeStart,
    &ItemRecord::rangeLength,
    &ItemRecord::rangeMB,
    &ItemRecord::fileInfo,
    &ItemRecord::tagTitle,
    &ItemRecord::tagAuthor,
    &ItemRecord::tagComment,
    &ItemRecord::videoCodec,
    &ItemRecord::videoResolution,
    &ItemRecord::videoFps,
    &ItemRecord::videoBitrate,
    &ItemRecord::audioCodec,
    &ItemRecord::audioSample,
    &ItemRecord::audioBitrate,
    &ItemRecord::audioChannels,
    &ItemRecord::percent,
};
}  // namespace

QString ItemRecord::*ItemRecord::TextField(int column) {
    // Column 25 uses index 24. Column 0 or 26 answers null, so no number outside 1 to 25 indexes
    // the table.
    return column >= 1 && column <= kItemColumns ? kTextMembers[column - 1] : nullptr;
}

QString ItemRecord::text(int column) const {
    const TextMember member = TextField(column);
    return member ? this->*member : QString();
}

void ItemRecord::setText(int column, const QString& value) {
    if (const TextMember member = TextField(column))
        this->*member = value;
}

int ItemRecord::icon(int column) const {
    return column == COL_INC ? mark : column == COL_TYPE ? type : kNoIcon;
}

void ItemRecord::setIcon(int column, int value) {
    if (column == COL_INC)
        mark = value;
    else if (column == COL_TYPE)
        type = value;
}

double ItemRecord::rangeStartSeconds() const {
    return static_cast<double>(LeadingNumber(rangeStart));
}

double ItemRecord::rangeLengthSeconds() const {
    return static_cast<double>(LeadingNumber(rangeLength));
}

double ItemRecord::sizeLimitMB() const {
    return SizeLimitFromText(rangeMB);
}

double ItemRecord::secondsToConvert() const {
    if (hasTimeRange())
        return rangeLengthSeconds();
    // Without a time range the "H:MM:SS" length column is converted instead, so an item limited
    // only by size counts its whole length.
    return TimeStringAsSeconds(time);
}
