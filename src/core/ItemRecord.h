#pragma once

#include <QString>

#include <array>
#include <cstdint>

// Column numbers of an items grid row (1-based, fixed: every tool addresses
// item fields by these numbers).
enum ItemColumn : int {
    COL_INC = 1,
    COL_TYPE = 2,
    COL_FILE = 3,
    COL_TIME = 4,
    COL_SIZE = 5,
    COL_RANGE = 6,
    COL_PROGRESS = 7,
    COL_SOURCE = 8,
    COL_RANGE_ALL = 9,
    COL_RANGE_START_TIME = 10,
    COL_RANGE_LENGTH_TIME = 11,
    COL_RANGE_MB = 12,
    COL_FILE_INFO = 13,
    COL_TAG_TITLE = 14,
    COL_TAG_AUTH = 15,
    COL_TAG_COMMENT = 16,
    COL_FILEPROP_VIDEO_CODEC = 17,
    COL_FILEPROP_VIDEO_RESOLUTION = 18,
    COL_FILEPROP_VIDEO_FPS = 19,
    COL_FILEPROP_VIDEO_BITRATE = 20,
    COL_FILEPROP_VIDEO_AUDIO_CODEC = 21,
    COL_FILEPROP_VIDEO_AUDIO_SAMPLE = 22,
    COL_FILEPROP_VIDEO_AUDIO_BITRATE = 23,
    COL_FILEPROP_VIDEO_AUDIO_CHANNELS = 24,
    COL_PERCENT = 25,
};

constexpr int kItemColumns = 25;

// Icon numbers of the mark and type columns.
enum ItemIcon : int { ICON_UNMARKED = 0, ICON_MARKED = 1, ICON_VIDEO = 2, ICON_AUDIO = 3 };

// Text-format flags of a cell.
enum CellFormat : std::uint8_t {
    FMT_LEFT = 0,
    FMT_CENTER = 1,
    FMT_RIGHT = 2,
    FMT_ALIGN_MASK = 3,
    FMT_SINGLE_LINE = 4,
    FMT_END_ELLIPSIS = 8,
    FMT_WORD_ELLIPSIS = 16,
};

// The Progress text of an item whose source file is not there (a drive that
// is not mounted, a file moved away).
inline constexpr char kSourceNotFound[] = "Source file not found.";

// One item: the 25 text cells of a row plus the icon numbers of columns 1 and
// 2 and the cells' text-format flags. Cells are addressed 1-based.
//
// An item read from a list while its source was missing shows
// kSourceNotFound as its Progress; the Progress text the list held is kept
// aside and written back in its place as long as nothing else was shown.
struct ItemRecord {
    static constexpr int kNoIcon = -1;

    std::array<QString, kItemColumns> cells;
    std::array<int, kItemColumns> icons{
        kNoIcon, kNoIcon, kNoIcon, kNoIcon, kNoIcon, kNoIcon, kNoIcon, kNoIcon, kNoIcon,
        kNoIcon, kNoIcon, kNoIcon, kNoIcon, kNoIcon, kNoIcon, kNoIcon, kNoIcon, kNoIcon,
        kNoIcon, kNoIcon, kNoIcon, kNoIcon, kNoIcon, kNoIcon, kNoIcon};
    std::array<std::uint8_t, kItemColumns> formats{};
    bool sourceMissing = false;
    QString heldProgress;

    QString& cell(int column) { return cells[column - 1]; }
    const QString& cell(int column) const { return cells[column - 1]; }
    int& icon(int column) { return icons[column - 1]; }
    int icon(int column) const { return icons[column - 1]; }
    std::uint8_t& format(int column) { return formats[column - 1]; }
    std::uint8_t format(int column) const { return formats[column - 1]; }
};
