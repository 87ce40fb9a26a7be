/*
 * Text and path helpers used across the program: byte sizes and h:mm:ss times as text, path parts
 * split on "/", folder creation and file identity, decoding of file bytes as UTF-8 or else
 * Windows-1252, text files read and written with CR LF line ends, and the destination history in
 * the application folder. ReadTextFile and the history read through ReadRegularFile; WriteTextFile
 * and SavePathHistory write through WriteFileAtomically. The history is read again before each
 * save, so a save starts from the file as it is then, not from an earlier load.
 */
#include "Helpers.h"

#include "AppFolder.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include "SafeFiles.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

QString SizeAsText(double n) {
    const QLocale locale;
    if (n <= 999)
        return locale.toString(n, 'f', 0) + QStringLiteral(" bytes");
    static const char* const units[] = {" KB", " MB", " GB", " TB", " PB", " EB", " ZB", " YB"};
    int k = 1;
    double scale = 1024.0;
    // The unit moves up once the value would show more than 999 of the current one: 1000 stays at
    // k = 1 ("0.98 KB"), while 1048576 passes 999 * 1024 and becomes "1.00 MB". At k = 8 the loop
    // stops, so a YB value may pass 999.
    while (k < 8 && n > 999.0 * scale) {
        ++k;
        scale *= 1024.0;
    }
    const double v = n / scale;
    QString value;
    if (v >= 100)
        value = locale.toString(std::nearbyint(v), 'f', 0);
    else if (v >= 10)
        value = locale.toString(v, 'f', 1);
    else
        value = locale.toString(v, 'f', 2);
    // Below the YB cap v is at most 999, so a group separator can only appear in YB values past
    // 999; removing it keeps such a value one number.
    value.remove(locale.groupSeparator());
    return value + QLatin1String(units[k - 1]);
}

// Hours are not wrapped at 24, and minutes are what is left after whole hours: 3725 gives h = 1, m
// = 62 - 60 = 2, s = 5, so "1:02:05".
QString SecondsAsTimeString(qint32 n) {
    const qint32 h = n / 3600;
    const qint32 m = n / 60 - 60 * h;
    const qint32 s = n % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(h)
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
}

qint32 TimeStringAsSeconds(const QString& text) {
    QString t = text.trimmed();
    // A valid time of day is first brought to HH:mm:ss ("1:2" is 01:02:00).
    for (const char* format : {"H:m:s", "H:m"}) {
        // A valid time of day with two fields is rewritten as HH:mm:ss, so "1:2" counts as hours
        // and minutes (3720 seconds), not minutes and seconds.
        const QTime time = QTime::fromString(t, QLatin1String(format));
        if (time.isValid()) {
            t = time.toString(QStringLiteral("HH:mm:ss"));
            break;
        }
    }
    // Texts that are not times of day keep their fields, so "25:01:01" splits into 25, 01 and 01.
    // Fewer than three fields give 0, and fields past the third are ignored.
    const QStringList parts = t.split(QLatin1Char(':'));
    if (parts.size() < 3)
        return 0;
    double total = 0;
    const int weights[] = {3600, 60, 1};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // Fields are read as doubles, so "1.5:0:0" counts 5400 seconds; one unreadable field makes
        // the whole result 0.
        const double v = parts.at(i).trimmed().toDouble(&ok);
        if (!ok)
            return 0;
        total += v * weights[i];
    }
    // The range test comes before the cast, because converting a double outside qint32's range to
    // qint32 is undefined.
    if (total > INT32_MAX || total < INT32_MIN)
        return 0;
    return static_cast<qint32>(std::nearbyint(total));
}

QString GetFileName(const QString& path) {
    const qsizetype i = path.lastIndexOf(QLatin1Char('/'));
    return i < 0 ? path : path.mid(i + 1);
}

QString GetExtension(const QString& name) {
    const qsizetype i = name.lastIndexOf(QLatin1Char('.'));
    return i < 0 ? name : name.mid(i + 1);
}

// A name without a dot, like the empty name, gives the empty text, since only its last part is
// removed.
QString GetBaseName(const QString& name) {
    QStringList parts = name.split(QLatin1Char('.'));
    parts.removeLast();
    return parts.join(QString());
}

// The trailing "/" is kept, so GetFolder(p) + GetFileName(p) gives p back.
QString GetFolder(const QString& path) {
    const qsizetype i = path.lastIndexOf(QLatin1Char('/'));
    return i < 0 ? QString() : path.left(i + 1);
}

QString SystemPath(const QString& path) {
    const QStringList parts = path.split(QLatin1Char('/'));
    qsizetype last = -1;
    // Only the last ".." matters. Everything up to and including it goes to realpath, which
    // resolves links and any earlier "..", and the parts after it are appended: for
    // "/a/link/../b", realpath gets "/a/link/.." and "b" is added to its answer.
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (parts[i] == QLatin1String(".."))
            last = i;
    if (last < 0)
        return QDir::cleanPath(path);
    // "link/.." is the folder above the link's target, as the system reads
    // it, not the folder that holds the link.
    char* real =
        ::realpath(QFile::encodeName(parts.mid(0, last + 1).join(QLatin1Char('/'))), nullptr);
    // realpath fails when a level up to the last ".." does not exist; the path is then only
    // cleaned as text, where ".." drops the part before it.
    if (!real)
        return QDir::cleanPath(path);
    const QString resolved = QFile::decodeName(real);
    // realpath with a null buffer allocates its answer with malloc, so the answer is released with
    // free once decoded.
    std::free(real);
    const QString rest = parts.mid(last + 1).join(QLatin1Char('/'));
    return QDir::cleanPath(rest.isEmpty() ? resolved : resolved + QLatin1Char('/') + rest);
}

QString AbsoluteUserPath(const QString& typed, const QString& base) {
    if (typed.isEmpty())
        return typed;
    QString path = typed;
    // Only "~" alone or before "/" means the home folder; "~name" stays a relative name taken from
    // base.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    // cleanPath inside SystemPath drops a trailing "/", which the next step puts back.
    path = SystemPath(QDir(base).absoluteFilePath(path));
    if (typed.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// Only the listed characters are refused; the empty name and "." pass.
bool IsValidFolderName(const QString& name) {
    static const QString forbidden = QStringLiteral("?*:><|\\\"/");
    for (QChar c : name) {
        if (forbidden.contains(c))
            return false;
    }
    return true;
}

// Levels are walked from the first: "/a/b/" becomes "/a/b", split into "", "a" and "b", and
// checked as "/", "/a/" and "/a/b/". Existing folders are skipped, so a folder that is already
// there answers 0 and nothing changes.
int MakeFolder(const QString& path) {
    QString p = path;
    if (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    const QStringList parts = p.split(QLatin1Char('/'));
    QString growing;
    for (const QString& part : parts) {
        growing += part + QLatin1Char('/');
        const std::filesystem::path level(growing.toStdString());
        std::error_code ec;
        if (std::filesystem::is_directory(level, ec))
            continue;
        std::filesystem::create_directory(level, ec);
        if (ec)
            return ec.value();
        // When create_directory reports no error yet the level is still no folder, the walk stops
        // with ENOTDIR.
        if (!std::filesystem::is_directory(level, ec))
            return ENOTDIR;
    }
    return 0;
}

bool IsFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool FileExists(const QString& path) {
    // A folder is no file.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString FileIdentity(const QString& path) {
    if (path.isEmpty())
        return QString();
#ifdef Q_OS_UNIX
    // On Unix the device and inode numbers name the file. stat follows links, so a link and its
    // target give the same text, and a missing file or a dangling link gives the empty text.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return QString::number(quint64(st.st_dev)) + QLatin1Char(':') +
           QString::number(quint64(st.st_ino));
#else
    // canonicalFilePath resolves links and is empty for a missing file; case folding makes paths
    // that differ only in case equal.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.toCaseFolded();
#endif
}

QString ReadTextFile(const QString& path, QString* problem, qint64 maxBytes) {
    // Cleared first, so an earlier message never outlives a successful read or a missing file.
    if (problem)
        problem->clear();
    const FileReadResult read = ReadRegularFile(path, maxBytes);
    if (!read.ok()) {
        if (problem && read.status != FileReadResult::Missing)
            *problem = read.message(path);
        return QString();
    }
    const QString raw = DecodeText(read.bytes);
    QString text;
    text.reserve(raw.size() + raw.size() / 32 + 2);
    // Every line (ended by CR LF, CR or LF, or by the end of the file) is
    // followed by CR LF.
    qsizetype i = 0;
    const qsizetype n = raw.size();
    // Each pass copies one line and skips one line end, with CR LF counted as one end: "a\nb\r\nc"
    // becomes "a\r\nb\r\nc\r\n" before the last CR LF is cut.
    while (i < n) {
        qsizetype j = i;
        while (j < n && raw[j] != QLatin1Char('\r') && raw[j] != QLatin1Char('\n')) ++j;
        text += QStringView(raw).sliced(i, j - i);
        text += QLatin1String("\r\n");
        if (j < n && raw[j] == QLatin1Char('\r') && j + 1 < n && raw[j + 1] == QLatin1Char('\n'))
            j += 2;
        else if (j < n)
            j += 1;
        i = j;
    }
    // A file holding only "\n" becomes "\r\n" (2 characters) and keeps it, while "x\n" becomes
    // "x\r\n" and then "x".
    if (text.size() >= 3)
        text.chop(2);
    return text;
}

bool IsValidUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // Runs of ASCII, 32 bytes at a time, then eight.
        while (i + 32 <= n) {
            // memcpy into 64-bit words reads the bytes without aligned addresses. The mask holds
            // the top bit of each of the eight bytes, so any byte of 0x80 or above ends the fast
            // run at the block holding it, and the byte steps below find it.
            quint64 words[4];
            std::memcpy(words, p + i, 32);
            if ((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ULL)
                break;
            i += 32;
        }
        while (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            if (word & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more;
        quint32 code;
        // The lead byte gives the count of continuation bytes. 0xC0, 0xC1 and 0xF5 to 0xFF are
        // refused here, and with them every overlong two-byte form, so the two-byte case needs no
        // later range test.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= more; ++k) {
            // A sequence cut off by the end of the bytes or broken by a byte outside 0x80 to 0xBF
            // fails: E2 82 at the very end, or E2 41 82, answers false.
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((more == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (more == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += more + 1;
    }
    return true;
}

namespace {
// Windows-1252's characters at 0x80 to 0x9F (0 where it has none: those bytes
// keep their Latin-1 meaning).
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

QString FromWindows1252(QByteArrayView bytes) {
    // Every byte becomes exactly one UTF-16 unit, so the text is allocated at the byte count and
    // filled in place.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        char16_t u = c;
        // Only bytes 0x80 to 0x9F with a non-zero table entry change; every other byte keeps its
        // own value as the character.
        if (c >= 0x80 && c <= 0x9F && kWindows1252High[c - 0x80])
            u = kWindows1252High[c - 0x80];
        out[i] = QChar(u);
    }
    return text;
}
}  // namespace

QByteArray Utf8FromEightBit(QByteArrayView bytes) {
    if (IsValidUtf8(bytes))
        return bytes.toByteArray();
    return FromWindows1252(bytes).toUtf8();
}

QString DecodeText(QByteArrayView bytes) {
    // The whole buffer decides: one invalid sequence anywhere makes every byte read as
    // Windows-1252, including bytes that formed good UTF-8.
    if (IsValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return FromWindows1252(bytes);
}

bool WriteTextFile(const QString& text, const QString& path) {
    // ReadTextFile cuts this CR LF again, and readPathHistory drops it as an empty last line.
    return WriteFileAtomically(path, text.toUtf8() + "\r\n");
}

namespace {
QString pathHistoryFile() {
    return AppFolder() + QStringLiteral("PathHistory");
}

constexpr int kHistoryLines = 16;
}  // namespace

namespace {
// The history's lines, or nothing when the file is there but cannot be read
// (it is then left as it is).
std::optional<QStringList> readPathHistory() {
    const QString file = pathHistoryFile();
    const FileReadResult read = ReadRegularFile(file, FileLimits::Text);
    // The history is created only when it is missing and its name is not a symbolic link; NewOnly
    // refuses to replace a file that appeared meanwhile. A failed create is ignored, since the
    // empty list is answered either way.
    if (read.status == FileReadResult::Missing) {
        if (!QFileInfo(file).isSymLink()) {
            QFile create(file);
            create.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        }
        return QStringList();
    }
    if (!read.ok())
        return std::nullopt;
    // One entry per line; a last line without its line break counts too.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    // The alternation tries "\r\n" first, so a CR LF pair is one break, not two with an empty line
    // between. The bytes are read as UTF-8 only, without the Windows-1252 fallback.
    QStringList lines = QString::fromUtf8(read.bytes).split(lineEnd);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
}  // namespace

QStringList LoadPathHistory() {
    return readPathHistory().value_or(QStringList());
}

void SavePathHistory(const QString& current) {
    std::optional<QStringList> read = readPathHistory();
    if (!read)
        return;
    // ["/b", "/a", "/c"] saved with "/a" becomes ["/a", "/b", "/c"]; a new path goes first, and a
    // seventeenth line is dropped.
    QStringList lines = std::move(*read);
    lines.removeAll(current);
    lines.prepend(current);
    while (lines.size() > kHistoryLines) lines.removeLast();
    WriteTextFile(lines.join(QStringLiteral("\r\n")), pathHistoryFile());
}

bool IsAviSynthInstalled() {
    SettingsStore store;
    store.hkey = SettingsStore::HKEY_LOCAL_MACHINE;
    store.KeyRoot = QStringLiteral("SOFTWARE\\AviSynth");
    store.Subkey = QString();
    return !store.GetRegistryValue(QString()).toString().isEmpty();
}
