/*
 * Keeps registry-like settings in one text file made of section lines "[key path]" and value lines
 * "name=type:value". A read loads the file and makes one pass over it: readSettingsBytes fetches
 * the bytes, and lookUp stops at the first matching section and at the first matching value line
 * that parses. A write locks a ".lock" file beside the settings file, loads the file into RegFile,
 * changes or inserts one line and commits the whole file with WriteFileAtomically. RegFile's
 * findSection and findValue choose the same first matches as lookUp, so a write replaces exactly
 * the line a read would return. Lines that do not parse pass through unchanged.
 */
#include "SettingsStore.h"

#include "AppFolder.h"

#include "ProductIdentity.h"
#include "SafeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// How long each writer waits for the lock file before giving up and answering false.
constexpr int kLockTimeoutMs = 10000;

// Known hive codes get their names. Any other code is printed as eight hex digits, so 0x80000005
// gives "HKEY_80000005".
QString hiveName(int hkey) {
    switch (hkey) {
        case SettingsStore::HKEY_CLASSES_ROOT:
            return QStringLiteral("HKEY_CLASSES_ROOT");
        case SettingsStore::HKEY_CURRENT_USER:
            return QStringLiteral("HKEY_CURRENT_USER");
        case SettingsStore::HKEY_LOCAL_MACHINE:
            return QStringLiteral("HKEY_LOCAL_MACHINE");
        case SettingsStore::HKEY_USERS:
            return QStringLiteral("HKEY_USERS");
        default:
            return QStringLiteral("HKEY_%1").arg(static_cast<quint32>(hkey), 8, 16,
                                                 QLatin1Char('0'));
    }
}

// Key paths compare without case, with doubled and trailing backslashes folded.
QString normalisedKey(const QString& path) {
    // SkipEmptyParts drops the empty pieces between doubled backslashes and after a trailing one,
    // so "A\\B\" becomes "A\B". Case is kept; callers compare the result without case.
    QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('\\'));
}

// Escapes text so that it stays on one line and can be split again: backslash, line ends, tab and
// NUL become two-character escapes. "=" is escaped only in names, because the name ends at the
// first unescaped "=" while the value may hold any. Escaping works on UTF-8 bytes, and multi-byte
// characters pass through unchanged since none of their bytes is ASCII.
QByteArray escape(const QString& text, bool isName) {
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\0':
                out += "\\0";
                break;
            case '=':
                if (isName)
                    out += "\\=";
                else
                    out += c;
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Reverses escape: a backslash takes the next byte literally unless that byte is n, r, t or 0, so
// "\=" gives "=" and "\\" gives "\". A lone backslash at the very end is kept as it is.
QString unescape(QByteArrayView bytes) {
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\\' && i + 1 < bytes.size()) {
            char n = bytes[++i];
            switch (n) {
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case '0':
                    out += '\0';
                    break;
                default:
                    out += n;
            }
        } else {
            out += c;
        }
    }
    return QString::fromUtf8(out);
}

struct ValueLine {
    QString name;
    int type = 0;
    QByteArray rawValue;  // still escaped
};

// The position of the "=" that ends a value line's name (escaped ones are part
// of the name), or -1; `escaped` tells whether the name holds any escape.
qsizetype nameEnd(QByteArrayView line, bool* escaped = nullptr) {
    // A backslash skips the byte after it, so in "a\=b=1:x" the escaped "=" at index 2 is passed
    // over and 4 is returned.
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '\\') {
            if (escaped)
                *escaped = true;
            ++i;
            continue;
        }
        if (line[i] == '=')
            return i;
    }
    return -1;
}

// A value line is  name=type:value  with "=" in the name escaped.
std::optional<ValueLine> parseValueLine(QByteArrayView line) {
    const qsizetype eq = nameEnd(line);
    if (eq < 0)
        return std::nullopt;
    const QByteArrayView rest = line.sliced(eq + 1);
    const qsizetype colon = rest.indexOf(':');
    // colon <= 0 refuses an empty type as well as a missing colon, so "Name=:x" is no value line.
    if (colon <= 0)
        return std::nullopt;
    bool ok = false;
    const int type = rest.first(colon).toByteArray().toInt(&ok);
    if (!ok)
        return std::nullopt;
    // "Width=4:640" gives name "Width", type 4 and raw value "640". A type that is not a whole
    // number refuses the line.
    ValueLine v;
    v.name = unescape(line.first(eq));
    v.type = type;
    v.rawValue = rest.sliced(colon + 1).toByteArray();
    return v;
}

bool isSectionLine(QByteArrayView line, QString* key) {
    // A section line is the whole line in brackets. Its key is normalised, so "[A\\B\]" matches
    // the key "A\B".
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return false;
    if (key)
        *key = normalisedKey(QString::fromUtf8(line.sliced(1, line.size() - 2)));
    return true;
}

// A line of the file without its line end (a trailing "\r" is ignored).
QByteArrayView content(QByteArrayView line) {
    // Lets CRLF files parse like LF files, while RegFile keeps the "\r" for rewriting.
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// The lines of a file's bytes, one after the other, without copying them.
class LineScanner {
public:
    explicit LineScanner(QByteArrayView bytes) : m_bytes(bytes) {}
    // Gives each piece between "\n"s. When the bytes end with "\n", m_at passes the end and no
    // empty last line is produced, so RegFile writes such a file back byte for byte.
    bool next(QByteArrayView& line) {
        if (m_at >= m_bytes.size())
            return false;
        const qsizetype nl = m_bytes.indexOf('\n', m_at);
        const qsizetype end = nl < 0 ? m_bytes.size() : nl;
        line = m_bytes.sliced(m_at, end - m_at);
        m_at = end + 1;
        return true;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
};

// Whether a value line's name (still escaped) is `name`, letters' case
// ignored, without unescaping lines that cannot match.
bool lineNamed(QByteArrayView line, const QByteArray& utf8Name, const QString& name) {
    bool escaped = false;
    const qsizetype eq = nameEnd(line, &escaped);
    if (eq < 0)
        return false;
    // Plain ASCII on both sides compares byte for byte.
    auto isAscii = [](QByteArrayView bytes) {
        return std::all_of(bytes.begin(), bytes.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    // Bytes are compared directly only when neither side holds an escape or a non-ASCII byte,
    // because there byte case folding equals letter case folding. Otherwise the name is unescaped
    // and compared as text.
    const bool ascii = !escaped && isAscii(utf8Name) && isAscii(line.first(eq));
    if (ascii)
        return eq == utf8Name.size() &&
               QByteArrayView(utf8Name).compare(line.first(eq), Qt::CaseInsensitive) == 0;
    return unescape(line.first(eq)).compare(name, Qt::CaseInsensitive) == 0;
}

// What a read finds: whether the key exists and the first value of the name
// in the key's first section.
struct Lookup {
    bool keyFound = false;
    std::optional<ValueLine> value;
};

// One pass over the file's bytes: linear in its size whatever it holds.
Lookup lookUp(QByteArrayView bytes, const QString& key, const QString* name) {
    Lookup found;
    const QByteArray utf8Name = name ? name->toUtf8() : QByteArray();
    LineScanner lines(bytes);
    QByteArrayView raw;
    QString k;
    while (lines.next(raw)) {
        const QByteArrayView line = content(raw);
        // The cheap startsWith test skips value lines before any bracket parsing.
        if (!line.startsWith('['))
            continue;
        if (isSectionLine(line, &k) && k.compare(key, Qt::CaseInsensitive) == 0) {
            found.keyFound = true;
            break;
        }
    }
    // Without a name, finding the section is all that KeyExists needs.
    if (!found.keyFound || !name)
        return found;
    // Only that first section is scanned, up to the next section line. A line with a matching name
    // that does not parse is passed over, as findValue does.
    while (lines.next(raw)) {
        const QByteArrayView line = content(raw);
        if (isSectionLine(line, nullptr))
            break;
        if (lineNamed(line, utf8Name, *name)) {
            found.value = parseValueLine(line);
            if (found.value)
                break;
        }
    }
    return found;
}

// The settings file's bytes, or nothing when it is missing or refused.
std::optional<QByteArray> readSettingsBytes(const QString& path) {
    // A missing file, one refused (not regular, larger than FileLimits::Settings) and an
    // unreadable one all come back empty. Reads then fall back to defaults, and writes give up
    // rather than rebuild the file.
    FileReadResult read = ReadRegularFile(path, FileLimits::Settings);
    if (!read.ok())
        return std::nullopt;
    return std::move(read.bytes);
}

// The file split into lines (without "\n"; a trailing "\r" is kept in the raw
// bytes and ignored when parsing), for rewriting it.
struct RegFile {
    std::vector<QByteArray> lines;
    bool exists = false;

    // A file that cannot be read leaves exists false. The writers then answer false, because
    // writing would replace content they could not read.
    static RegFile read(const QString& path) {
        RegFile f;
        const std::optional<QByteArray> all = readSettingsBytes(path);
        if (!all)
            return f;
        f.exists = true;
        LineScanner scanner(*all);
        QByteArrayView line;
        while (scanner.next(line)) f.lines.emplace_back(line.toByteArray());
        return f;
    }

    // Index of the section line of `key`, or -1.
    qsizetype findSection(const QString& key) const {
        QString k;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (isSectionLine(content(lines[i]), &k) && k.compare(key, Qt::CaseInsensitive) == 0)
                return static_cast<qsizetype>(i);
        }
        return -1;
    }

    // One past the last line of the section that starts at `section`.
    qsizetype sectionEnd(qsizetype section) const {
        // A section runs to the next section line or to the end of the file. Blank and unparseable
        // lines inside it belong to it, so new values are inserted after them.
        qsizetype i = section + 1;
        while (i < static_cast<qsizetype>(lines.size()) &&
               !isSectionLine(content(lines[i]), nullptr))
            ++i;
        return i;
    }

    qsizetype findValue(qsizetype section, const QString& name) const {
        const qsizetype end = sectionEnd(section);
        const QByteArray utf8Name = name.toUtf8();
        for (qsizetype i = section + 1; i < end; ++i) {
            const QByteArrayView line = content(lines[i]);
            // The line must also parse, as in lookUp, so the line replaced is the one
            // GetRegistryValue reads.
            if (lineNamed(line, utf8Name, name) && parseValueLine(line))
                return i;
        }
        return -1;
    }

    // Each line gets its "\n" back, so a file that lacked a final line end gains one.
    QByteArray serialise() const {
        QByteArray out;
        for (const QByteArray& l : lines) {
            out += l;
            out += '\n';
        }
        return out;
    }
};

// Replaces each %NAME% with that environment variable when it is set and keeps the text "%NAME%"
// otherwise. For example, "%TEMP%\x" with TEMP=/tmp gives "/tmp\x". "%%" holds no name and is
// kept.
QString expandEnvironment(const QString& text) {
    static const QRegularExpression var(QStringLiteral("%([^%]+)%"));
    QString out;
    qsizetype last = 0;
    auto it = var.globalMatch(text);
    while (it.hasNext()) {
        auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        const QByteArray name = m.captured(1).toLocal8Bit();
        if (qEnvironmentVariableIsSet(name.constData()))
            out += qEnvironmentVariable(name.constData());
        else
            out += m.captured(0);
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

}  // namespace

SettingsStore::SettingsStore() : m_file(InstalledAppPaths().settingsFile) {}

SettingsStore::SettingsStore(const QString& file) : m_file(file) {}

QString SettingsStore::DefaultFile() {
    return InstalledAppPaths().settingsFile;
}

QString SettingsStore::ProgramKeyRoot() {
    return QStringLiteral("SOFTWARE\\") + ProductIdentity.MakerKey + QLatin1Char('\\') +
           ProductIdentity.ProductName;
}

QString SettingsStore::keyPath() const {
    // The hive name, KeyRoot and Subkey are joined and normalised, so an empty Subkey or a
    // trailing backslash does not change the path.
    return normalisedKey(hiveName(hkey) + QLatin1Char('\\') + KeyRoot + QLatin1Char('\\') + Subkey);
}

bool SettingsStore::KeyExists() const {
    const std::optional<QByteArray> bytes = readSettingsBytes(m_file);
    // The file is read again on each call; there is no cache.
    return bytes && lookUp(*bytes, keyPath(), nullptr).keyFound;
}

QString SettingsStore::FileProblem(const QString& file) {
    const FileReadResult read = ReadRegularFile(file, FileLimits::Settings);
    // A missing file is no problem: it only means the installation step has not run yet.
    if (read.ok() || read.status == FileReadResult::Missing)
        return QString();
    return QStringLiteral("The settings file %1 cannot be read: %2.").arg(file, read.reason);
}

QVariant SettingsStore::GetRegistryValue(const QString& name, const QVariant& defaultValue) const {
    const std::optional<QByteArray> bytes = readSettingsBytes(m_file);
    if (!bytes)
        return defaultValue;
    const Lookup found = lookUp(*bytes, keyPath(), &name);
    if (!found.value)
        return defaultValue;
    const ValueLine& v = *found.value;
    switch (v.type) {
        case REG_SZ:
            return unescape(v.rawValue);
        case REG_EXPAND_SZ:
            return expandEnvironment(unescape(v.rawValue));
        case REG_BINARY:
            return QByteArray::fromHex(v.rawValue);
        case REG_DWORD: {
            bool ok = false;
            // The number is parsed wide and cut to 32 bits, so a stored "4294967295" reads as -1.
            // Text that is not a number gives the default.
            const qint64 n = v.rawValue.trimmed().toLongLong(&ok);
            return ok ? QVariant(static_cast<qint32>(n)) : defaultValue;
        }
        case REG_MULTI_SZ: {
            const QString block = unescape(v.rawValue);
            // An empty list, or one whose first entry is empty (it begins with NUL), reads as
            // missing.
            if (block.isEmpty() || block.front() == QChar(0))
                return defaultValue;
            return block;
        }
        // Unknown type codes read as unescaped text.
        default:
            return unescape(v.rawValue);
    }
}

bool SettingsStore::SetRegistryValue(const QString& name, const QVariant& value, int type) {
    QByteArray encoded;
    // The value is encoded before the file is touched, so a refused value or an unknown type never
    // takes the lock.
    switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ:
        case REG_MULTI_SZ:
            encoded = escape(value.toString(), false);
            break;
        case REG_BINARY:
            // Binary values are stored as hex: of the byte array itself, or of the UTF-8 of any
            // other value's text.
            encoded = (value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                               : value.toString().toUtf8())
                          .toHex();
            break;
        case REG_DWORD: {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            // Both the signed and the unsigned 32-bit ranges are accepted. 4294967295 is stored as
            // "-1" and reads back as -1.
            if (!ok || n < INT32_MIN || n > UINT32_MAX)
                return false;
            encoded = QByteArray::number(static_cast<qint32>(static_cast<quint32>(n)));
            break;
        }
        default:
            return true;
    }
    if (m_file.isEmpty())
        return false;

    // The lock file serialises read-modify-write cycles between processes, so two writers cannot
    // each rebuild the file from the same old content. A lock older than 30 s counts as stale.
    QLockFile lock(m_file + QStringLiteral(".lock"));
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(kLockTimeoutMs))
        return false;

    // The file is read under the lock, so the change applies to the latest content.
    RegFile f = RegFile::read(m_file);
    if (!f.exists)
        return false;
    const qsizetype section = f.findSection(keyPath());
    // Writes never create keys: a missing section answers false.
    if (section < 0)
        return false;
    QByteArray line = escape(name, true) + '=' + QByteArray::number(type) + ':' + encoded;
    const qsizetype at = f.findValue(section, name);
    if (at >= 0) {
        // A replaced line keeps its "\r", so a CRLF file keeps its line ends.
        if (f.lines[at].endsWith('\r'))
            line += '\r';
        f.lines[at] = line;
    } else {
        // A new value goes at the end of its section, before the next section line.
        f.lines.insert(f.lines.begin() + f.sectionEnd(section), line);
    }
    return WriteFileAtomically(m_file, f.serialise());
}

namespace {
QByteArray sectionLine(const QString& key) {
    // Installed keys always lie below HKEY_LOCAL_MACHINE, so "SOFTWARE\A" gives
    // "[HKEY_LOCAL_MACHINE\SOFTWARE\A]".
    return '[' + normalisedKey(QStringLiteral("HKEY_LOCAL_MACHINE\\") + key).toUtf8() + ']';
}

QByteArray valueLine(const SettingsStore::InstalledValue& v) {
    return escape(v.name, true) + '=' + QByteArray::number(v.type) + ':' + escape(v.value, false);
}
}  // namespace

bool SettingsStore::InstallSettingsFile(const QString& file, const QStringList& keys,
                                        const QList<InstalledValue>& values) {
    // Existence is checked here and again after the lock is taken, because another process may
    // create the file while this one waits.
    if (QFileInfo::exists(file))
        return false;
    // The folder must exist before the lock file can be created in it.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QLockFile lock(file + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockTimeoutMs))
        return false;
    if (QFileInfo::exists(file))
        return false;
    QByteArray text = "; " + ProductIdentity.ProductName.toUtf8() + " settings\n";
    // Each key's values are found by comparing normalised paths without case. A value whose key is
    // not in `keys` is never written.
    for (const QString& key : keys) {
        text += sectionLine(key) + '\n';
        const QString normalised = normalisedKey(QStringLiteral("HKEY_LOCAL_MACHINE\\") + key);
        for (const InstalledValue& v : values)
            if (normalisedKey(QStringLiteral("HKEY_LOCAL_MACHINE\\") + v.key)
                    .compare(normalised, Qt::CaseInsensitive) == 0)
                text += valueLine(v) + '\n';
    }
    // The whole text goes out in one atomic write, so a kill leaves either no file or all of it.
    return WriteFileAtomically(file, text);
}

bool SettingsStore::CompleteInstallation(const QString& file, const QStringList& keys,
                                         const QList<InstalledValue>& values) {
    QLockFile lock(file + QStringLiteral(".lock"));
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(kLockTimeoutMs))
        return false;
    RegFile f = RegFile::read(file);
    if (!f.exists)
        return false;
    bool changed = false;
    // Missing keys are appended at the end of the file before the values are placed, so values of
    // a key added here are inserted too.
    for (const QString& key : keys) {
        if (f.findSection(normalisedKey(QStringLiteral("HKEY_LOCAL_MACHINE\\") + key)) >= 0)
            continue;
        f.lines.push_back(sectionLine(key));
        changed = true;
    }
    for (const InstalledValue& v : values) {
        const qsizetype section =
            f.findSection(normalisedKey(QStringLiteral("HKEY_LOCAL_MACHINE\\") + v.key));
        // A value already present is left alone even if its content differs. A value whose key is
        // still missing is skipped.
        if (section < 0 || f.findValue(section, v.name) >= 0)
            continue;
        f.lines.insert(f.lines.begin() + f.sectionEnd(section), valueLine(v));
        changed = true;
    }
    // Nothing is written when nothing was added, and that case answers true.
    return !changed || WriteFileAtomically(file, f.serialise());
}
