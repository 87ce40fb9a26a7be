#include "ItemsListFile.h"

#include "Helpers.h"
#include "PathLinks.h"
#include "SafeFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#ifdef Q_OS_UNIX
#include <dirent.h>
#endif
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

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

constexpr int kSourceField = 6;
constexpr std::string_view kItemMark = "<ITEM>";
// The longest tag name ("VidResolution").
constexpr qsizetype kLongestTag = 13;

struct TagTexts {
    std::array<std::string, kItemsListFields> open;   // "<Tag>"
    std::array<std::string, kItemsListFields> close;  // "</Tag>"
    TagTexts() {
        for (int k = 0; k < kItemsListFields; ++k) {
            open[k] = std::string("<") + kFields[k].tag + ">";
            close[k] = std::string("</") + kFields[k].tag + ">";
        }
    }
};

const TagTexts& tagTexts() {
    static const TagTexts texts;
    return texts;
}

// The field whose tag name is `name`, or -1. "ITEM" answers kItemsListFields.
constexpr qsizetype tagLength(const char* tag) {
    qsizetype n = 0;
    while (tag[n]) ++n;
    return n;
}

// The length of every tag name, and the first field of each length.
struct TagLengths {
    std::array<qsizetype, kItemsListFields> length{};
    constexpr TagLengths() {
        for (int k = 0; k < kItemsListFields; ++k) length[k] = tagLength(kFields[k].tag);
    }
};
constexpr TagLengths kTagLengths;

// The field whose tag name is `name`, or -1. "ITEM" answers kItemsListFields.
// `hint` is the field most likely meant (the one after the last found).
template <typename Char>
int fieldOfName(const Char* name, qsizetype length, int hint = 0) {
    if (length == 4 && name[0] == 'I' && name[1] == 'T' && name[2] == 'E' && name[3] == 'M')
        return kItemsListFields;
    for (int n = 0; n < kItemsListFields; ++n) {
        const int k = (hint + n) % kItemsListFields;
        if (kTagLengths.length[k] != length)
            continue;
        const char* tag = kFields[k].tag;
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
// Whether a text holds a "<", a CR or an LF (looked at eight characters at a
// time): most values hold none and are written as they are.
bool HoldsTagOrLineEnd(QStringView v) {
    const char16_t* p = v.utf16();
    const qsizetype n = v.size();
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i lt = _mm_set1_epi16('<'), cr = _mm_set1_epi16('\r'), lf = _mm_set1_epi16('\n');
    for (; i + 8 <= n; i += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i hit = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(c, lt), _mm_cmpeq_epi16(c, cr)), _mm_cmpeq_epi16(c, lf));
        if (_mm_movemask_epi8(hit) != 0)
            return true;
    }
#endif
    for (; i < n; ++i)
        if (p[i] == u'<' || p[i] == u'\r' || p[i] == u'\n')
            return true;
    return false;
}

bool NeedsEscape(QStringView v, int k) {
    if (!HoldsTagOrLineEnd(v))
        return false;
    const QChar* p = v.data();
    const qsizetype n = v.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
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

QString Escaped(QStringView v) {
    QString text;
    text.reserve(v.size() + 16);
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
    return text;
}

// The same for a path's bytes that are not UTF-8 text: they stay as they are.
QByteArray EscapedBytes(QByteArrayView v) {
    QByteArray bytes;
    bytes.reserve(v.size() + 16);
    for (char c : v) {
        switch (c) {
            case '%':
                bytes += "%25";
                break;
            case '<':
                bytes += "%3C";
                break;
            case '\r':
                bytes += "%0D";
                break;
            case '\n':
                bytes += "%0A";
                break;
            default:
                bytes += c;
        }
    }
    return bytes;
}

// Appends UTF-8 to a byte buffer, ASCII without the encoder.
class Utf8Writer {
public:
    std::string bytes;

    void append(const std::string& ascii) { bytes += ascii; }
    // Bytes as they are (a path that is not UTF-8 text).
    void appendBytes(QByteArrayView raw) {
        bytes.append(raw.data(), static_cast<size_t>(raw.size()));
    }
    void append(QStringView text) {
        const char16_t* p = text.utf16();
        const qsizetype n = text.size();
        const size_t at = bytes.size();
        bytes.resize(at + static_cast<size_t>(n));
        char* out = bytes.data() + at;
        qsizetype i = 0;
#ifdef __SSE2__
        // Eight characters at a time while they are ASCII.
        const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
        for (; i + 8 <= n; i += 8) {
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(c, high), _mm_setzero_si128())) !=
                0xFFFF)
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(c, c));
        }
#endif
        while (i < n && p[i] < 0x80) {
            out[i] = static_cast<char>(p[i]);
            ++i;
        }
        if (i == n)
            return;
        bytes.resize(at + static_cast<size_t>(i));
        const size_t rest = bytes.size();
        bytes.resize(rest + static_cast<size_t>(m_encoder.requiredSpace(n - i)));
        char* end = m_encoder.appendToBuffer(bytes.data() + rest, text.sliced(i));
        bytes.resize(static_cast<size_t>(end - bytes.data()));
    }

private:
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};

void AppendBlock(Utf8Writer& out, const ItemRecord& item) {
    const TagTexts& tags = tagTexts();
    out.append(std::string("<ITEM>"));
    for (int k = 0; k < kItemsListFields; ++k) {
        const int column = kFields[k].column;
        out.append(tags.open[k]);
        if (column == COL_INC || column == COL_TYPE) {
            out.append(std::to_string(item.icon(column)));
        } else {
            const QString& field = item.*ItemRecord::TextField(column);
            const QString& value = column == COL_PROGRESS && item.sourceMissing &&
                                           field == QLatin1String(kSourceNotFound)
                                       ? item.heldProgress
                                       : field;
            // A path read from a list in bytes that are not UTF-8 text is
            // written back as those bytes (the very file's name).
            if (column == COL_SOURCE && PathLinks::Any()) {
                const QByteArray original = PathLinks::Original(value);
                if (!IsValidUtf8(original)) {
                    if (NeedsEscape(DecodeText(original), k)) {
                        out.append(tags.close[k]);
                        out.appendBytes(EscapedBytes(original));
                    } else {
                        out.appendBytes(original);
                    }
                    out.append(tags.close[k]);
                    continue;
                }
            }
            if (NeedsEscape(value, k)) {
                out.append(tags.close[k]);
                out.append(Escaped(value));
            } else {
                out.append(value);
            }
        }
        out.append(tags.close[k]);
    }
    out.append(std::string("</ITEM>"));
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

QByteArray UnescapeBytes(const char* p, qsizetype n) {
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
    return bytes;
}

QString Unescape(const char* p, qsizetype n) {
    return DecodeText(UnescapeBytes(p, n));
}

// Whether the n bytes at `a` and `b` are the same; the short texts of tags
// and common values are compared in two overlapping words, not by a call.
inline bool SameBytes(const char* a, const char* b, size_t n) {
    if (n >= 8 && n <= 16) {
        std::uint64_t x, y, z, w;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        std::memcpy(&z, a + n - 8, 8);
        std::memcpy(&w, b + n - 8, 8);
        return x == y && z == w;
    }
    if (n >= 4 && n < 8) {
        std::uint32_t x, y, z, w;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        std::memcpy(&z, a + n - 4, 4);
        std::memcpy(&w, b + n - 4, 4);
        return x == y && z == w;
    }
    return std::memcmp(a, b, n) == 0;
}

// The position of the next "<ITEM>" in data[from, size), or -1. Sixteen
// places are looked at together for "<IT", which no tag of a field begins
// with; a general search does the rest.
qsizetype FindItemMark(const char* data, qsizetype from, qsizetype size) {
    if (from >= size)
        return -1;
#ifdef __SSE2__
    const __m128i lt = _mm_set1_epi8('<'), i = _mm_set1_epi8('I'), t = _mm_set1_epi8('T');
    for (; from + 18 <= size; from += 16) {
        const auto* at = reinterpret_cast<const __m128i*>(data + from);
        const __m128i first = _mm_cmpeq_epi8(_mm_loadu_si128(at), lt);
        const __m128i second =
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from + 1)), i);
        const __m128i third =
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from + 2)), t);
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(first, second), third)));
        while (mask != 0) {
            const qsizetype p = from + __builtin_ctz(mask);
            if (size - p >= static_cast<qsizetype>(kItemMark.size()) &&
                std::memcmp(data + p, kItemMark.data(), kItemMark.size()) == 0)
                return p;
            mask &= mask - 1;
        }
    }
    if (from >= size)
        return -1;
#endif
#ifdef __GLIBC__
    const void* at =
        memmem(data + from, static_cast<size_t>(size - from), kItemMark.data(), kItemMark.size());
    return at ? static_cast<const char*>(at) - data : -1;
#else
    const std::string_view text(data, static_cast<size_t>(size));
    const size_t at = text.find(kItemMark, static_cast<size_t>(from));
    return at == std::string_view::npos ? -1 : static_cast<qsizetype>(at);
#endif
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

// A value of a list that is UTF-8 text as a whole, or else of one in an
// 8-bit code page (or one whose paths are kept in their bytes): each value is
// read as UTF-8 where it is that and in the code page where not.
QString PlainValue(const char* p, qsizetype n, bool eightBit) {
    if (n == 0)
        return QString();
    QString s = eightBit ? DecodeText(QByteArrayView(p, n)) : QString::fromUtf8(p, n);
    if (std::memchr(p, '\r', n) || std::memchr(p, '\n', n))
        s = NormaliseLineEnds(s);
    return s;
}

// Values that repeat from item to item ("All", codecs, sizes, tags) share one
// string instead of every item holding a copy of its own. Keys point into the
// file's bytes, which outlive the cache.
class ValueCache {
public:
    bool eightBit = false;

    QString get(const char* p, qsizetype n) {
        if (n == 0)
            return QString();
        // Most often the value of the item before.
        if (n == m_lastLength && SameBytes(p, m_lastData, static_cast<size_t>(n)))
            return m_last;
        QString value;
        if (n > kLongestShared) {
            value = PlainValue(p, n, eightBit);
        } else {
            const std::string_view key(p, static_cast<size_t>(n));
            const auto found = m_values.find(key);
            if (found != m_values.end()) {
                value = found->second;
            } else {
                value = PlainValue(p, n, eightBit);
                if (m_values.size() < kMostShared)
                    m_values.emplace(key, value);
            }
        }
        m_lastData = p;
        m_lastLength = n;
        m_last = value;
        return value;
    }

private:
    const char* m_lastData = nullptr;
    qsizetype m_lastLength = -1;
    QString m_last;
    static constexpr qsizetype kLongestShared = 96;
    static constexpr size_t kMostShared = 512;
    std::unordered_map<std::string_view, QString> m_values;
};

// The length of a part as the reader's text counts it (UTF-16 units, line
// ends as CR LF), computed only as far as needed to compare it with 4.
bool PartLongerThan4(const char* p, qsizetype n) {
    if (n > 16)
        return true;
    return NormaliseLineEnds(DecodeText(QByteArrayView(p, n))).size() > 4;
}

// Answers as FileExists does. For a folder that many items come from, the
// folder's listing is read once: a name listed there as a file exists, and
// only the other names are asked of the file system one by one.
class ExistenceCheck {
public:
    // `utf8` is the path as the file holds it, when it is at hand (saves
    // encoding it again).
    bool exists(const QString& path, QByteArrayView utf8 = {}) {
#ifdef Q_OS_UNIX
        QByteArray encoded;
        if (utf8.isEmpty()) {
            encoded = path.toUtf8();
            utf8 = encoded;
        }
        qsizetype slash = utf8.size() - 1;
        while (slash >= 0 && utf8[slash] != '/') --slash;
        if (slash >= 0 && slash + 1 < utf8.size()) {
            // Most often the folder of the item before.
            if (m_last == nullptr || m_lastKey.size() != slash + 1 ||
                !std::equal(m_lastKey.begin(), m_lastKey.end(), utf8.data())) {
                const QByteArray key = QByteArray::fromRawData(utf8.data(), slash + 1);
                auto found = m_folders.find(key);
                if (found == m_folders.end())
                    found = m_folders.insert(QByteArray(utf8.data(), slash + 1), Folder{});
                m_lastKey = found.key();
                m_last = &found.value();
            }
            Folder& folder = *m_last;
            if (!folder.listed && ++folder.asked >= kBusyFolder) {
                folder.listed = true;
                List(m_lastKey, folder.names);
            }
            if (!folder.names.isEmpty() && folder.names.contains(QByteArray::fromRawData(
                                               utf8.data() + slash + 1, utf8.size() - slash - 1)))
                return true;
        }
#endif
        return FileExists(path);
    }

private:
    static constexpr int kBusyFolder = 32;
    struct Folder {
        int asked = 0;
        bool listed = false;
        QSet<QByteArray> names;  // files, not folders or links
    };

#ifdef Q_OS_UNIX
    static void List(const QByteArray& folder, QSet<QByteArray>& names) {
        DIR* dir = opendir(folder.constData());
        if (!dir)
            return;
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_type == DT_REG)
                names.insert(QByteArray(entry->d_name));
        }
        closedir(dir);
    }
#endif

    QHash<QByteArray, Folder> m_folders;
    // The folder looked up last (valid until the next insertion, which sets
    // it anew).
    QByteArray m_lastKey;
    Folder* m_last = nullptr;
};

struct TagHit {
    qsizetype openEnd = -1;     // just after "<Tag>"
    qsizetype openStart = -1;   // at "<" of "<Tag>"
    qsizetype closeStart = -1;  // at "<" of "</Tag>"
    qsizetype closeEnd = -1;    // just after "</Tag>"
};

// Finds the first opening and closing tag of every field in data[begin, end).
void LocateTags(const char* data, qsizetype begin, qsizetype end,
                std::array<TagHit, kItemsListFields>& hits) {
    hits.fill(TagHit{});
    int missing = 2 * kItemsListFields;
    int hint = 0;
    qsizetype i = begin;
    while (i < end && missing > 0) {
        // Tags stand a few bytes apart: a plain loop beats a call per tag.
        while (i < end && data[i] != '<') ++i;
        if (i >= end)
            break;
        qsizetype j = i + 1;
        const bool closing = j < end && data[j] == '/';
        if (closing)
            ++j;
        qsizetype gt = j;
        while (gt < end && gt - j <= kLongestTag && data[gt] != '>') ++gt;
        if (gt < end && data[gt] == '>') {
            const int field = fieldOfName(data + j, gt - j, hint);
            if (field >= 0 && field < kItemsListFields) {
                hint = closing ? field + 1 : field;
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
        ++i;
    }
}

// The part as the writer lays it out: every field's opening tag, a value
// without "<", its closing tag, in the order of the fields. Fills `hits` and
// answers true when the part begins so; the hits are then what LocateTags
// finds, since no other "<" stands before the last closing tag. A value
// runs to the next "<" (found a machine word at a time), so a list is read
// without looking at every byte by hand.
bool LocateTagsInOrder(const char* data, qsizetype begin, qsizetype end,
                       std::array<TagHit, kItemsListFields>& hits) {
    const TagTexts& tags = tagTexts();
    qsizetype i = begin;
    for (int k = 0; k < kItemsListFields; ++k) {
        const std::string& open = tags.open[k];
        const qsizetype openLength = static_cast<qsizetype>(open.size());
        if (end - i < openLength || !SameBytes(data + i, open.data(), open.size()))
            return false;
        TagHit& h = hits[k];
        h.openStart = i;
        h.openEnd = i + openLength;
        const void* lt = std::memchr(data + h.openEnd, '<', static_cast<size_t>(end - h.openEnd));
        if (!lt)
            return false;
        const qsizetype at = static_cast<const char*>(lt) - data;
        const std::string& close = tags.close[k];
        const qsizetype closeLength = static_cast<qsizetype>(close.size());
        if (end - at < closeLength || !SameBytes(data + at, close.data(), close.size()))
            return false;
        h.closeStart = at;
        h.closeEnd = at + closeLength;
        i = h.closeEnd;
    }
    return true;
}

// The value of field k in data[.., end) from its tag positions.
QString FieldValue(const char* data, qsizetype end, const TagHit& h, ValueCache& cache) {
    if (h.openStart < 0 || h.closeStart < 0 || h.closeStart < h.openStart)
        return QString();
    if (h.closeStart > h.openEnd)
        return cache.get(data + h.openEnd, h.closeStart - h.openEnd);
    // "<Tag></Tag>" followed by text that is not a tag: the escaped form,
    // whose value runs to the next "</Tag>".
    const qsizetype after = h.closeEnd;
    if (after >= end || data[after] == '<')
        return QString();
    const void* lt = std::memchr(data + after, '<', static_cast<size_t>(end - after));
    if (!lt)
        return QString();
    const qsizetype q = static_cast<const char*>(lt) - data;
    const std::string_view close = std::string_view(data + h.closeStart, h.closeEnd - h.closeStart);
    if (end - q < static_cast<qsizetype>(close.size()) ||
        std::string_view(data + q, close.size()) != close)
        return QString();
    return Unescape(data + after, q - after);
}

// The bytes of a field's value, plain (its line ends read as CR LF) or
// escaped, as FieldValue finds it.
QByteArray FieldBytes(const char* data, qsizetype end, const TagHit& h) {
    if (h.openStart < 0 || h.closeStart < 0 || h.closeStart < h.openEnd)
        return QByteArray();
    if (h.closeStart > h.openEnd) {
        const QByteArrayView plain(data + h.openEnd, h.closeStart - h.openEnd);
        if (!plain.contains('\r') && !plain.contains('\n'))
            return plain.toByteArray();
        QByteArray bytes;
        for (qsizetype i = 0; i < plain.size(); ++i) {
            if (plain[i] == '\r' || plain[i] == '\n') {
                bytes += "\r\n";
                if (plain[i] == '\r' && i + 1 < plain.size() && plain[i + 1] == '\n')
                    ++i;
            } else {
                bytes += plain[i];
            }
        }
        return bytes;
    }
    const qsizetype after = h.closeEnd;
    if (after >= end || data[after] == '<')
        return QByteArray();
    const void* lt = std::memchr(data + after, '<', static_cast<size_t>(end - after));
    if (!lt)
        return QByteArray();
    const qsizetype q = static_cast<const char*>(lt) - data;
    const std::string_view close = std::string_view(data + h.closeStart, h.closeEnd - h.closeStart);
    if (end - q < static_cast<qsizetype>(close.size()) ||
        std::string_view(data + q, close.size()) != close)
        return QByteArray();
    return UnescapeBytes(data + after, q - after);
}

// A source path whose bytes are not UTF-8 text (a list of a program of an
// 8-bit code page, or the name of an old archive's file): the very file,
// reached through a link that keeps the bytes, so that a save writes them
// back as they were. A file since renamed to the name's text in UTF-8 (by
// convmv, say) is that file.
QString EightBitSource(const QByteArray& bytes) {
    // A list's paths are absolute; anything else is only text.
    if (!bytes.startsWith('/'))
        return DecodeText(bytes);
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(bytes.constData(), &st) != 0) {
        const QString text = DecodeText(bytes);
        if (FileExists(text))
            return text;
    }
#endif
    const QString reached = PathLinks::Reach(bytes, PathLinks::Missing::Link);
    return reached.isEmpty() ? DecodeText(bytes) : reached;
}

ItemsListContent Parse(QByteArrayView bytes, bool eightBit, const ItemsListProgress& progress);

}  // namespace

const ItemsListField* ItemsListTags() {
    return kFields;
}

QByteArray ItemsListBytes(const std::vector<ItemRecord>& items) {
    Utf8Writer out;
    for (const ItemRecord& item : items) AppendBlock(out, item);
    out.append(std::string("\r\n"));
    return QByteArray(out.bytes.data(), static_cast<qsizetype>(out.bytes.size()));
}

bool WriteItemsList(const std::vector<ItemRecord>& items, const QString& path, QString* error) {
    constexpr size_t kPiece = 1 << 20;
    AtomicFile file(path);
    auto fail = [&] {
        if (error)
            *error = file.errorString();
        return false;
    };
    if (!file.open())
        return fail();
    Utf8Writer out;
    out.bytes.reserve(kPiece + 64 * 1024);
    auto flush = [&] {
        const qint64 size = static_cast<qint64>(out.bytes.size());
        const bool written = file.write(out.bytes.data(), size);
        out.bytes.clear();
        return written;
    };
    for (const ItemRecord& item : items) {
        AppendBlock(out, item);
        if (out.bytes.size() >= kPiece && !flush())
            return fail();
    }
    out.append(std::string("\r\n"));
    if (!flush() || !file.commit())
        return fail();
    return true;
}

ItemsListContent ParseItemsList(QByteArrayView bytes, const ItemsListProgress& progress) {
    return Parse(bytes, !IsValidUtf8(bytes), progress);
}

namespace {

ItemsListContent Parse(QByteArrayView bytes, bool eightBit, const ItemsListProgress& progress) {
    ItemsListContent result;
    const char* data = bytes.data();
    qsizetype size = bytes.size();
    // The last line end of the file is not part of its text (unless the file
    // is nothing but that line end).
    qsizetype lineEnd = 0;
    if (size >= 2 && data[size - 2] == '\r' && data[size - 1] == '\n')
        lineEnd = 2;
    else if (size >= 1 && (data[size - 1] == '\n' || data[size - 1] == '\r'))
        lineEnd = 1;
    if (lineEnd > 0 && lineEnd < size)
        size -= lineEnd;

    // The parts between the "<ITEM>" marks.
    std::vector<qsizetype> starts{0};
    for (qsizetype at = FindItemMark(data, 0, size); at >= 0;
         at = FindItemMark(data, at + static_cast<qsizetype>(kItemMark.size()), size))
        starts.push_back(at);
    const int parts = static_cast<int>(starts.size());
    const int total = parts - 1;
    // Room for the items added to it before long (a list grows by doubling:
    // the first item more would move all of them).
    result.items.reserve(static_cast<size_t>(std::max(total, 0)) * 9 / 8 + 16);

    QElapsedTimer clock;
    clock.start();
    if (progress)
        progress(0, total);

    // The cell each text field goes to.
    static const std::array<QString ItemRecord::*, kItemsListFields> kCells = [] {
        std::array<QString ItemRecord::*, kItemsListFields> cells{};
        for (int k = 0; k < kItemsListFields; ++k)
            cells[k] = ItemRecord::TextField(kFields[k].column);
        return cells;
    }();
    const QString zero = QStringLiteral("0");
    const QString sourceNotFound = QLatin1String(kSourceNotFound);
    std::array<TagHit, kItemsListFields> hits;
    std::array<ValueCache, kItemsListFields> caches;
    for (ValueCache& cache : caches) cache.eightBit = eightBit;
    ExistenceCheck existence;
    for (int p = 0; p < parts; ++p) {
        const qsizetype begin = p == 0 ? 0 : starts[p] + static_cast<qsizetype>(kItemMark.size());
        const qsizetype end = p + 1 < parts ? starts[p + 1] : size;
        if (end - begin <= 4 || !PartLongerThan4(data + begin, end - begin))
            continue;
        ++result.blocks;
        if (!LocateTagsInOrder(data, begin, end, hits))
            LocateTags(data, begin, end, hits);

        const TagHit& sourceTags = hits[kSourceField];
        const bool plainSource =
            sourceTags.openStart >= 0 && sourceTags.closeStart > sourceTags.openEnd;
        QString source;
        if (plainSource && !eightBit) {
            source = FieldValue(data, end, sourceTags, caches[kSourceField]);
        } else {
            const QByteArray raw = FieldBytes(data, end, sourceTags);
            source = IsValidUtf8(raw) ? FieldValue(data, end, sourceTags, caches[kSourceField])
                                      : EightBitSource(raw);
        }
        // A plain value without line ends is the path as UTF-8 already.
        QByteArrayView sourceBytes;
        if (plainSource && !eightBit) {
            sourceBytes = QByteArrayView(data + sourceTags.openEnd,
                                         sourceTags.closeStart - sourceTags.openEnd);
            if (std::memchr(sourceBytes.data(), '\r', static_cast<size_t>(sourceBytes.size())) ||
                std::memchr(sourceBytes.data(), '\n', static_cast<size_t>(sourceBytes.size())))
                sourceBytes = {};
        }
        // A part that names no source at all is no item.
        if (source.isEmpty())
            continue;
        const bool missing = !existence.exists(source, sourceBytes);
        ItemRecord& item = result.items.emplace_back();
        for (int k = 0; k < kItemsListFields; ++k) {
            const int column = kFields[k].column;
            if (k == kSourceField) {
                item.source = std::move(source);
                continue;
            }
            if (column == COL_PERCENT)
                continue;  // a loaded item starts again at zero
            QString value = FieldValue(data, end, hits[k], caches[k]);
            if (column == COL_INC) {
                item.mark = value == QLatin1String("1") ? ICON_MARKED : ICON_UNMARKED;
            } else if (column == COL_TYPE) {
                bool ok = false;
                // One digit as a rule.
                const bool digit = value.size() == 1 && value[0] >= u'0' && value[0] <= u'9';
                const int icon = digit ? (ok = true, value[0].unicode() - u'0') : value.toInt(&ok);
                if (ok)
                    item.type = icon;
            } else {
                item.*kCells[k] = std::move(value);
            }
        }
        // As DrowProgress(row, Progress, false) leaves it: the last progress
        // text over an empty bar.
        item.percent = zero;
        // Kept, shown as missing, and saved back as it was.
        if (missing) {
            ++result.missing;
            item.sourceMissing = true;
            item.heldProgress = std::exchange(item.progress, sourceNotFound);
        }

        if (progress && (result.items.size() & 63) == 0 && clock.elapsed() >= 50) {
            progress(static_cast<int>(result.items.size()), total);
            clock.restart();
        }
    }
    if (progress)
        progress(static_cast<int>(result.items.size()), total);
    return result;
}

}  // namespace

ItemsListContent ReadItemsList(const QString& path, const ItemsListProgress& progress) {
    // Read, not mapped: another program may shorten the file meanwhile, and
    // what was read stays readable.
    const FileReadResult read = ReadRegularFile(path, FileLimits::ItemsList);
    if (!read.ok() || read.bytes.isEmpty()) {
        if (progress)
            progress(0, 0);
        ItemsListContent empty;
        if (read.status != FileReadResult::Missing && !read.ok())
            empty.error = read.message(path);
        return empty;
    }
    // A list written in an 8-bit code page is read as the text it holds (its
    // next save writes that text in UTF-8), never with characters replaced;
    // its source paths keep their bytes (EightBitSource).
    ItemsListContent content = ParseItemsList(QByteArrayView(read.bytes), progress);
    // Text without a single item block is no list this program wrote (a
    // list of no items is empty or a lone line end): it is left alone.
    if (content.items.empty() && !read.bytes.trimmed().isEmpty() &&
        !read.bytes.contains(QByteArrayView(kItemMark.data(), kItemMark.size())))
        content.error = QStringLiteral("The file %1 is not an items list: it holds no items.")
                            .arg(QDir::toNativeSeparators(path));
    return content;
}

bool ItemsListHasItems(const QString& path) {
    const FileReadResult read = ReadRegularFile(path, FileLimits::ItemsList);
    return read.ok() && read.bytes.contains(QByteArrayView(kItemMark.data(), kItemMark.size()));
}
