#pragma once

#include <QString>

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

// How every item's Progress text is drawn: centred on one line, cut with an
// ellipsis at its end.
inline constexpr int kProgressFormat = FMT_CENTER | FMT_SINGLE_LINE | FMT_END_ELLIPSIS;

// The Progress text of an item whose source file is not there (a drive that
// is not mounted, a file moved away).
inline constexpr char kSourceNotFound[] = "Source file not found.";

// The Progress text of an item a run will convert and has not reached yet.
inline constexpr char kWaitingText[] = "Waiting...";

// One item of an items list. Columns 1 and 2 carry icon numbers, columns 3 to
// 25 texts, kept exactly as they were written or read (a list file stores
// them as text, and what it held is written back unchanged). The typed
// accessors below read the texts the way the runs and windows need them.
//
// An item read from a list while its source was missing shows
// kSourceNotFound as its Progress; the Progress text the list held is kept
// aside and written back in its place as long as nothing else was shown.
struct ItemRecord {
    static constexpr int kNoIcon = -1;

    int mark = kNoIcon;       // 1 `Inc`: ICON_MARKED or ICON_UNMARKED
    int type = kNoIcon;       // 2 `Type`: ICON_VIDEO, ICON_AUDIO (or what a list held)
    QString fileName;         // 3 the file's name as shown
    QString time;             // 4 the length, "H:MM:SS"
    QString size;             // 5 the file's size as text
    QString range;            // 6 "All", "start - until" or "n MB"
    QString progress;         // 7 progress or status text
    QString source;           // 8 the full path of the source file
    QString rangeAll;         // 9 "1": the whole file, "0": a range is set
    QString rangeStart;       // 10 seconds
    QString rangeLength;      // 11 seconds
    QString rangeMB;          // 12 size limit in megabytes, as typed
    QString fileInfo;         // 13 two-line description of the streams
    QString tagTitle;         // 14
    QString tagAuthor;        // 15
    QString tagComment;       // 16
    QString videoCodec;       // 17
    QString videoResolution;  // 18
    QString videoFps;         // 19
    QString videoBitrate;     // 20
    QString audioCodec;       // 21
    QString audioSample;      // 22
    QString audioBitrate;     // 23
    QString audioChannels;    // 24
    QString percent;          // 25 progress as a fraction from 0 to 1
    bool sourceMissing = false;
    QString heldProgress;

    bool marked() const { return mark == ICON_MARKED; }
    // A range or a size limit is set (column 9 holds "0").
    bool limited() const { return rangeAll == QLatin1String("0"); }
    // A time range is set: where it starts and how long it is, in seconds.
    bool hasTimeRange() const { return limited() && !rangeStart.isEmpty(); }
    double rangeStartSeconds() const;
    double rangeLengthSeconds() const;
    // The size limit in megabytes, 0 for none.
    double sizeLimitMB() const;
    // The source seconds a run converts: the time range's length, else the
    // whole length (0 when it is not known).
    double secondsToConvert() const;

    // The text of column 3 to 25 (empty for the icon columns and others).
    QString text(int column) const;
    // Sets the text of column 3 to 25; other columns are passed over.
    void setText(int column, const QString& value);
    // The icon number of column 1 or 2 (kNoIcon for the others).
    int icon(int column) const;
    void setIcon(int column, int value);

    // The member that holds column `column`'s text, or null (columns 1, 2
    // and numbers outside 1 to 25).
    static QString ItemRecord::*TextField(int column);
};
