/*
 * Reads and writes items-list files. Each grid row becomes an "<ITEM>" block holding one
 * "<Tag>value</Tag>" pair per entry of kFields, in table order. Writing appends blocks to one
 * reserved string; a value that would read back differently is written in an escaped form:
 * "<Tag></Tag>", then percent-escaped text, then a second "</Tag>". Reading splits the bytes at
 * each "<ITEM>", finds the first opening and closing tag of every field in each part, and rebuilds
 * rows, dropping those whose source file is missing. The tag table, the escape test and the tag
 * finder must agree on the tag names and on kLongestTag.
 */
#include "ItemsListFile.h"

#include "Helpers.h"
#include "ItemsGridModel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstring>
#include <string_view>

namespace {

// Order matters here. AppendItemsListBlock writes fields in this order, NeedsEscape treats a tag
// of a later field as a clash, and kSourceField indexes into this table. Every tag name is ASCII,
// which fieldOfName relies on when it compares names with UTF-16 text.
constexpr ItemsListField kFields[kItemsListFields] = {
    {"Inc", COL_INC},
    {"Type", COL_TYPE},
    {"Item Name", COL_FILE},
    {"Time", COL_TIME},
    {"Size", COL_SIZE},
    {"Progress", COL_PROGRESS},
    {"Source", COL_SOURCE},
    {"Range", COL_RANGE},
    {"RangeAll", COL_RANGE_ALL},
    {"RangeStart", COL_RANGE_START_TIME},
    {"RangeLen", COL_RANGE_LENGTH_TIME},
    {"RangeMB", COL_RANGE_MB},
    {"Info", COL_FILE_INFO},
    {"TagTitle", COL_TAG_TITLE},
    {"TagAuth", COL_TAG_AUTH},
    {"TagComment", COL_TAG_COMMENT},
    {"VidCodec", COL_FILEPROP_VIDEO_CODEC},
    {"VidResolution", COL_FILEPROP_VIDEO_RESOLUTION},
    {"VidFPS", COL_FILEPROP_VIDEO_FPS},
    {"VidBitrate", COL_FILEPROP_VIDEO_BITRATE},
    {"AudCodec", COL_FILEPROP_VIDEO_AUDIO_CODEC},
    {"AudSamples", COL_FILEPROP_VIDEO_AUDIO_SAMPLE},
    {"AudBitrate", COL_FILEPROP_VIDEO_AUDIO_BITRATE},
    {"AudChannels", COL_FILEPROP_VIDEO_AUDIO_CHANNELS},
    {"COL_PERCENT", COL_PERCENT},
};

// Index of the {"Source", COL_SOURCE} entry in kFields, counting Inc as 0. It must move with that
// entry.
constexpr int kSourceField = 6;
constexpr std::string_view kItemMark = "<ITEM>";
// The longest tag name ("VidResolution").
constexpr qsizetype kLongestTag = 13;

// Opening and closing tag texts for each field, built once so that each written block only appends
// ready-made strings.
struct TagTexts {
    std::array<QString, kItemsListFields> open;   // "<Tag>"
    std::array<QString, kItemsListFields> close;  // "</Tag>"
    TagTexts() {
        for (int k = 0; k < kItemsListFields; ++k) {
            open[k] = QLatin1Char('<') + QLatin1String(kFields[k].tag) + QLatin1Char('>');
            close[k] = QLatin1String("</") + QLatin1String(kFields[k].tag) + QLatin1Char('>');
        }
    }
};

const TagTexts& tagTexts() {
    static const TagTexts texts;
    return texts;
}

// The field whose tag name is `name`, or -1. "ITEM" answers kItemsListFields.
template <typename Char>
int fieldOfName(const Char* name, qsizetype length) {
    // The block mark is tested first and answered with the index one past the last field. Callers
    // can then tell it apart from both a field and an unknown name (-1).
    if (length == 4 && name[0] == 'I' && name[1] == 'T' && name[2] == 'E' && name[3] == 'M')
        return kItemsListFields;
    for (int k = 0; k < kItemsListFields; ++k) {
        const char* tag = kFields[k].tag;
        if (static_cast<qsizetype>(std::strlen(tag)) != length)
            continue;
        // Each tag byte is widened to Char, so the same test works on the raw UTF-8 of a file and
        // on a QString's UTF-16.
        qsizetype i = 0;
        while (i < length && name[i] == static_cast<Char>(tag[i])) ++i;
        if (i == length)
            return k;
    }
    return -1;
}

// Whether a value of field `k` written as it stands would read back as
// something else: a lone CR or LF (lines are rejoined with CR LF), "<ITEM>"
// (the reader splits there), its own closing tag, or any tag of a later field
// (the reader would find that one first).
bool NeedsEscape(QStringView v, int k) {
    const QChar* p = v.data();
    const qsizetype n = v.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        // A CR followed by LF is already the form a read gives back, so both characters are
        // stepped over; only a lone CR needs escaping.
        if (c == u'\r') {
            if (i + 1 >= n || p[i + 1] != u'\n')
                return true;
            ++i;
        } else if (c == u'\n') {
            return true;
        } else if (c == u'<') {
            qsizetype j = i + 1;
            const bool closing = j < n && p[j] == u'/';
            if (closing)
                ++j;
            qsizetype end = j;
            while (end < n && end - j <= kLongestTag && p[end] != u'>') ++end;
            if (end >= n || p[end] != u'>')
                continue;
            const int field = fieldOfName(reinterpret_cast<const char16_t*>(p + j), end - j);
            // Only an opening "<ITEM>" clashes, since the reader splits at that mark alone. A tag
            // of an earlier field, or this field's own opening tag, is harmless: the reader keeps
            // the first hit of each tag, and that hit lies earlier in the block. Example: in
            // Source (k = 6), "<Inc>" passes, but "<Range>" or "</Source>" forces escaping.
            if (field == kItemsListFields) {
                if (!closing)
                    return true;
            } else if (field > k || (field == k && closing)) {
                return true;
            }
        }
    }
    return false;
}

// '%' is escaped too, so that Unescape can tell written percent signs from escapes. Since every
// '<' becomes %3C, the escaped text holds no '<', and FieldValue's search for the next '<' lands
// on the closing tag.
void AppendEscaped(QString& text, QStringView v) {
    for (QChar c : v) {
        switch (c.unicode()) {
            case u'%':
                text += QLatin1String("%25");
                break;
            case u'<':
                text += QLatin1String("%3C");
                break;
            case u'\r':
                text += QLatin1String("%0D");
                break;
            case u'\n':
                text += QLatin1String("%0A");
                break;
            default:
                text += c;
        }
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Each %XX is decoded into a single byte, and the whole run is then read as UTF-8, so escaped
// bytes of a multi-byte character join up again. A '%' without two hex digits after it stays as it
// is; for example, "a%3Cb%2" gives "a<b%2".
QString Unescape(const char* p, qsizetype n) {
    QByteArray bytes;
    bytes.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == '%' && i + 2 < n) {
            const int hi = hexDigit(p[i + 1]);
            const int lo = hexDigit(p[i + 2]);
            if (hi >= 0 && lo >= 0) {
                bytes += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        bytes += p[i];
    }
    return QString::fromUtf8(bytes);
}

// Lines of a list file are rejoined with CR LF when it is read, so a lone CR
// or LF inside a value reads as CR LF.
QString NormaliseLineEnds(const QString& s) {
    QString out;
    out.reserve(s.size() + 8);
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c == u'\r') {
            out += QLatin1String("\r\n");
            if (i + 1 < n && s[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += QLatin1String("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

// An empty part gives a null string. Line ends are rewritten only when the bytes hold a CR or LF,
// which spares most values the extra pass.
QString PlainValue(const char* p, qsizetype n) {
    if (n == 0)
        return QString();
    QString s = QString::fromUtf8(p, n);
    if (std::memchr(p, '\r', n) || std::memchr(p, '\n', n))
        s = NormaliseLineEnds(s);
    return s;
}

// The length of a part as the reader's text counts it (UTF-16 units, line
// ends as CR LF), computed only as far as needed to compare it with 4.
bool PartLongerThan4(const char* p, qsizetype n) {
    // More than 16 bytes of UTF-8 hold at least five code points, since each takes four bytes at
    // most, and so more than four units. Shorter parts are converted and measured.
    if (n > 16)
        return true;
    return NormaliseLineEnds(QString::fromUtf8(p, n)).size() > 4;
}

// A member left at -1 means that tag was not found in the part.
struct TagHit {
    qsizetype openEnd = -1;     // just after "<Tag>"
    qsizetype openStart = -1;   // at "<" of "<Tag>"
    qsizetype closeStart = -1;  // at "<" of "</Tag>"
    qsizetype closeEnd = -1;    // just after "</Tag>"
};

// Finds the first opening and closing tag of every field in data[begin, end).
void LocateTags(const char* data, qsizetype begin, qsizetype end,
                std::array<TagHit, kItemsListFields>& hits) {
    // Hits from the previous part are cleared first. The scan ends early once every field has both
    // tags, counted down in `missing`.
    hits.fill(TagHit{});
    int missing = 2 * kItemsListFields;
    qsizetype i = begin;
    while (i < end && missing > 0) {
        const void* lt = std::memchr(data + i, '<', static_cast<size_t>(end - i));
        if (!lt)
            break;
        i = static_cast<const char*>(lt) - data;
        qsizetype j = i + 1;
        const bool closing = j < end && data[j] == '/';
        if (closing)
            ++j;
        qsizetype gt = j;
        while (gt < end && gt - j <= kLongestTag && data[gt] != '>') ++gt;
        if (gt < end && data[gt] == '>') {
            const int field = fieldOfName(data + j, gt - j);
            // Names outside the table and "ITEM" tags are skipped. Only the first opening and the
            // first closing tag of a field are kept, so later copies inside values are ignored.
            if (field >= 0 && field < kItemsListFields) {
                TagHit& h = hits[field];
                if (closing && h.closeStart < 0) {
                    h.closeStart = i;
                    h.closeEnd = gt + 1;
                    --missing;
                } else if (!closing && h.openStart < 0) {
                    h.openStart = i;
                    h.openEnd = gt + 1;
                    --missing;
                }
            }
        }
        // The scan resumes just after this '<', whether or not it began a tag.
        ++i;
    }
}

// The value of field k in data[.., end) from its tag positions.
QString FieldValue(const char* data, qsizetype end, const TagHit& h) {
    // A missing tag, or a closing tag that comes before the opening one, reads as an empty value.
    if (h.openStart < 0 || h.closeStart < 0 || h.closeStart < h.openStart)
        return QString();
    // Text between the two tags is the value as written. A closing tag placed right at the end of
    // the opening one marks either an empty value or the escaped form.
    if (h.closeStart > h.openEnd)
        return PlainValue(data + h.openEnd, h.closeStart - h.openEnd);
    // "<Tag></Tag>" followed by text that is not a tag: the escaped form,
    // whose value runs to the next "</Tag>".
    const qsizetype after = h.closeEnd;
    // If the part ends right after "</Tag>", or another tag follows it at once, the value is
    // plainly empty.
    if (after >= end || data[after] == '<')
        return QString();
    const void* lt = std::memchr(data + after, '<', static_cast<size_t>(end - after));
    if (!lt)
        return QString();
    const qsizetype q = static_cast<const char*>(lt) - data;
    const std::string_view close = std::string_view(data + h.closeStart, h.closeEnd - h.closeStart);
    // The next '<' must begin the same closing tag. For example, "<Source></Source>a%3Cb</Source>"
    // reads as "a<b".
    if (end - q < static_cast<qsizetype>(close.size()) ||
        std::string_view(data + q, close.size()) != close)
        return QString();
    return Unescape(data + after, q - after);
}

}  // namespace

const ItemsListField* ItemsListTags() {
    return kFields;
}

// Inc and Type hold icon numbers rather than cell text and are written as decimal numbers. Every
// other cell goes through NeedsEscape, and an escaped value gets an extra closing tag before it,
// giving "<Tag></Tag>escaped</Tag>".
void AppendItemsListBlock(QString& text, const ItemRecord& item) {
    const TagTexts& tags = tagTexts();
    text += QLatin1String("<ITEM>");
    for (int k = 0; k < kItemsListFields; ++k) {
        const int column = kFields[k].column;
        text += tags.open[k];
        if (column == COL_INC || column == COL_TYPE) {
            text += QString::number(item.icon(column));
        } else {
            const QString& value = item.cell(column);
            if (NeedsEscape(value, k)) {
                text += tags.close[k];
                AppendEscaped(text, value);
            } else {
                text += value;
            }
        }
        text += tags.close[k];
    }
    text += QLatin1String("</ITEM>");
}

// Room is reserved from a sample of up to the first 16 rows (rows are numbered from 1): 600
// characters of tags per row plus the cell lengths, averaged and multiplied by the row count.
// Example: 100 rows averaging 200 characters of cells reserve 800 × 100 + 1024 = 81024.
QString ItemsListText(const ItemsGridModel& grid) {
    QString text;
    const int rows = grid.Rows();
    if (rows > 0) {
        qsizetype estimate = 0;
        const int sample = std::min(rows, 16);
        for (int r = 1; r <= sample; ++r) {
            estimate += 600;
            for (const QString& c : grid.item(r).cells) estimate += c.size();
        }
        text.reserve(estimate / sample * rows + 1024);
    }
    for (int r = 1; r <= rows; ++r) AppendItemsListBlock(text, grid.item(r));
    return text;
}

bool WriteItemsList(const ItemsGridModel& grid, const QString& path) {
    return WriteTextFile(ItemsListText(grid), path);
}

ItemsListContent ParseItemsList(QByteArrayView bytes, const ItemsListProgress& progress) {
    ItemsListContent result;
    const char* data = bytes.data();
    qsizetype size = bytes.size();
    // The last line end of the file is not part of its text (unless the file
    // is nothing but that line end).
    qsizetype lineEnd = 0;
    // Example: a file holding "x\r\n" is read as "x", while a file holding only "\r\n" keeps both
    // bytes.
    if (size >= 2 && data[size - 2] == '\r' && data[size - 1] == '\n')
        lineEnd = 2;
    else if (size >= 1 && (data[size - 1] == '\n' || data[size - 1] == '\r'))
        lineEnd = 1;
    if (lineEnd > 0 && lineEnd < size)
        size -= lineEnd;

    // The parts between the "<ITEM>" marks.
    std::vector<qsizetype> starts{0};
    {
        // starts holds 0 and the position of every "<ITEM>", so there is one more part than there
        // are marks. Part 0 is whatever precedes the first mark; each later part runs from just
        // after its mark to the next mark or to the end.
        const std::string_view text(data, static_cast<size_t>(size));
        size_t at = text.find(kItemMark);
        while (at != std::string_view::npos) {
            starts.push_back(static_cast<qsizetype>(at));
            at = text.find(kItemMark, at + kItemMark.size());
        }
    }
    const int parts = static_cast<int>(starts.size());
    // total counts marks, not items, and progress is reported against it. Short parts and dropped
    // blocks make the final item count smaller than total.
    const int total = parts - 1;
    result.items.reserve(static_cast<size_t>(std::max(total, 0)));

    QElapsedTimer clock;
    clock.start();
    if (progress)
        progress(0, total);

    const QString zero = QStringLiteral("0");
    std::array<TagHit, kItemsListFields> hits;
    for (int p = 0; p < parts; ++p) {
        const qsizetype begin = p == 0 ? 0 : starts[p] + static_cast<qsizetype>(kItemMark.size());
        const qsizetype end = p + 1 < parts ? starts[p + 1] : size;
        // A part of four characters or fewer, as the reader counts them, is not a block; examples
        // are a stray line end between blocks or an empty part 0. The byte-length test avoids
        // converting most parts.
        if (end - begin <= 4 || !PartLongerThan4(data + begin, end - begin))
            continue;
        ++result.blocks;
        LocateTags(data, begin, end, hits);

        // The source is read first. A block whose source FileExists does not find is counted in
        // dropped and never built.
        QString source = FieldValue(data, end, hits[kSourceField]);
        if (!FileExists(source)) {
            ++result.dropped;
            continue;
        }
        ItemRecord item;
        for (int k = 0; k < kItemsListFields; ++k) {
            const int column = kFields[k].column;
            if (k == kSourceField) {
                item.cell(column) = std::move(source);
                continue;
            }
            QString value = FieldValue(data, end, hits[k]);
            // Inc is marked only for the exact text "1". A Type that is not a number leaves the
            // record's default icon.
            if (column == COL_INC) {
                item.icon(COL_INC) = value == QLatin1String("1") ? ICON_MARKED : ICON_UNMARKED;
            } else if (column == COL_TYPE) {
                bool ok = false;
                const int icon = value.toInt(&ok);
                if (ok)
                    item.icon(COL_TYPE) = icon;
            } else {
                item.cell(column) = std::move(value);
            }
        }
        // As DrowProgress(row, Progress, false) leaves it: the last progress
        // text over an empty bar.
        item.format(COL_PROGRESS) = FMT_CENTER | FMT_SINGLE_LINE | FMT_END_ELLIPSIS;
        item.cell(COL_PERCENT) = zero;
        result.items.push_back(std::move(item));

        // Progress is reported at every 64th item, and only once 50 ms have passed since the last
        // report, so large files are not slowed by it. A last call after the loop always reports
        // the final count.
        if (progress && (result.items.size() & 63) == 0 && clock.elapsed() >= 50) {
            progress(static_cast<int>(result.items.size()), total);
            clock.restart();
        }
    }
    if (progress)
        progress(static_cast<int>(result.items.size()), total);
    return result;
}

ItemsListContent ReadItemsList(const QString& path, const ItemsListProgress& progress) {
    QFile file(path);
    // An unreadable or empty file reports 0 of 0 and gives empty content, so a caller's progress
    // display still reaches its end.
    if (!file.open(QIODevice::ReadOnly)) {
        if (progress)
            progress(0, 0);
        return {};
    }
    const qint64 size = file.size();
    if (size <= 0) {
        if (progress)
            progress(0, 0);
        return {};
    }
    // Mapped rather than read, so that an enormous file costs no copy.
    if (uchar* mapped = file.map(0, size))
        return ParseItemsList(QByteArrayView(reinterpret_cast<const char*>(mapped), size),
                              progress);
    // Used only when mapping fails: the whole file is then read into memory. A mapping lasts only
    // while `file` is open, and the parse has already copied every value into a QString before it
    // returns.
    const QByteArray all = file.readAll();
    return ParseItemsList(QByteArrayView(all), progress);
}

// This only looks for an "<ITEM>" mark. A file whose blocks are all too short or lack an existing
// source still answers true, even though ReadItemsList would give no items for it.
bool ItemsListHasItems(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0)
        return false;
    const qint64 size = file.size();
    if (uchar* mapped = file.map(0, size))
        return std::string_view(reinterpret_cast<const char*>(mapped), static_cast<size_t>(size))
                   .find(kItemMark) != std::string_view::npos;
    return file.readAll().contains(QByteArrayView(kItemMark.data(), kItemMark.size()));
}
