/*
 * Reads files only when they are regular files within a size limit, and writes files by replacing
 * them whole. A writer resolves the real file behind a path with ResolveReplaceTarget,
 * LockedTemporary creates a hidden, uniquely named file in the same folder, and after writing and
 * syncing it renames that file over the target. On Unix each temporary is held under an exclusive
 * flock while it lives, so RemoveStaleTemporaries deletes only those whose writer is gone;
 * elsewhere there are no locks and leftovers stay. AtomicFile bundles open, write and commit.
 */
#include "SafeFiles.h"

#include "AppFolder.h"
#include "Helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// The longest file name the usual file systems take, in bytes.
constexpr int kLongestName = 255;
// Each letter is one of 36 symbols, so a name has 36^8 possible random parts, which keeps clashes
// in the create loop rare.
constexpr int kRandomLetters = 8;

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString randomLetters() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    for (int i = 0; i < kRandomLetters; ++i)
        text += QLatin1Char(letters[QRandomGenerator::global()->bounded(36)]);
    return text;
}

// The room left for the final name is 255 minus the two dots, the eight letters and the suffix, so
// the whole temporary name never exceeds the longest name the file systems take. The leading dot
// hides the file and is what isTemporaryName looks for.
QString temporaryNameFor(const QString& finalName) {
    const int room = kLongestName - 2 - kRandomLetters - int(sizeof kTemporarySuffix - 1);
    return QLatin1Char('.') + CutToBytes(finalName, room) + QLatin1Char('.') + randomLetters() +
           QLatin1String(kTemporarySuffix);
}

bool isTemporaryName(const QString& name) {
    return name.startsWith(QLatin1Char('.')) && name.endsWith(QLatin1String(kTemporarySuffix));
}

// The trailing slash lets callers append a file name directly.
QString folderOf(const QString& path) {
    return WithTrailingSlash(QFileInfo(path).absolutePath());
}
}  // namespace

QString FileReadResult::message(const QString& path) const {
    return QStringLiteral("The file %1 cannot be read: %2.").arg(path, reason);
}

// An empty result means the path names an existing regular file. QFileInfo follows symbolic links,
// so a link to a regular file passes.
QString RegularFileProblem(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return QStringLiteral("The file %1 does not exist.").arg(path);
    if (info.isDir())
        return QStringLiteral("The file %1 cannot be read: it is a folder.").arg(path);
    if (!info.isFile())
        return QStringLiteral("The file %1 cannot be read: it is not a regular file.").arg(path);
    return QString();
}

// Returns empty for anything that is not a file, leaving that case to RegularFileProblem. Reading
// one unbuffered byte brings out errors that opening alone may not; an empty file reads zero
// bytes, which is no error.
QString ReadFailure(const QString& path) {
    if (!QFileInfo(path).isFile())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return file.errorString();
    char byte = 0;
    if (file.read(&byte, 1) < 0)
        return file.errorString();
    return QString();
}

// Cuts at a character boundary. Example: "café" is 5 bytes, with é as bytes 3 and 4; for maxBytes
// 4, byte 4 is a continuation byte, so end drops to 3 and the result is "caf". A negative maxBytes
// gives an empty string.
QString CutToBytes(const QString& name, int maxBytes) {
    QByteArray utf8 = name.toUtf8();
    if (utf8.size() <= maxBytes)
        return name;
    qsizetype end = std::max(0, maxBytes);
    // Back to the first byte of a character (continuation bytes are 10xxxxxx).
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
    return QString::fromUtf8(utf8.left(end));
}

#ifdef Q_OS_UNIX

// Checks the name with stat before opening, then checks the opened descriptor again with fstat,
// because the name may point at something else by the time it is opened. Returns -1 with r filled
// in on any refusal, otherwise a descriptor the caller must close.
int OpenRegularFileDescriptor(const QString& path, qint64 maxBytes, FileReadResult& r) {
    r = FileReadResult{};
    const QByteArray native = QFile::encodeName(path);
    struct stat before {};
    if (path.isEmpty() || ::stat(native.constData(), &before) != 0) {
        // An empty path counts as missing, and so does ENOTDIR, where a leading part of the path
        // is a file.
        const int error = path.isEmpty() ? ENOENT : errno;
        r.status = error == ENOENT || error == ENOTDIR ? FileReadResult::Missing
                                                       : FileReadResult::Unreadable;
        r.reason = systemError(error);
        return -1;
    }
    auto notRegular = [&r](const struct stat& st) {
        r.status = FileReadResult::NotRegular;
        r.reason = S_ISDIR(st.st_mode) ? QStringLiteral("it is a folder")
                                       : QStringLiteral("it is not a regular file");
        return -1;
    };
    if (!S_ISREG(before.st_mode))
        return notRegular(before);
    // This size check uses the size before opening; ReadRegularFile checks again while reading,
    // since the file may grow.
    if (before.st_size > maxBytes) {
        r.status = FileReadResult::TooLarge;
        r.reason = QStringLiteral("it holds %1, more than the %2 a file of its kind may hold")
                       .arg(SizeAsText(double(before.st_size)), SizeAsText(double(maxBytes)));
        return -1;
    }
    // Without blocking, in case another program put something else there
    // meanwhile.
    int fd;
    do {
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        r.status = errno == ENOENT ? FileReadResult::Missing : FileReadResult::Unreadable;
        r.reason = systemError(errno);
        return -1;
    }
    struct stat st {};
    // If fstat fails, st stays zeroed and the reason reads "not a regular file".
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return notRegular(st);
    }
    // A regular file: reads wait for the disk as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    r.status = FileReadResult::Ok;
    return fd;
}

// The descriptor is handed to the QFile with AutoCloseHandle, so the QFile closes it from then on;
// only when QFile cannot take it is it closed here.
FileReadResult OpenRegularFile(const QString& path, qint64 maxBytes, QFile& file) {
    FileReadResult r;
    const int fd = OpenRegularFileDescriptor(path, maxBytes, r);
    if (fd < 0)
        return r;
    file.setFileName(path);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        r.status = FileReadResult::Unreadable;
        r.reason = file.errorString();
    }
    return r;
}

// The buffer starts one byte above the expected size, capped at maxBytes + 1, so filling it shows
// the file grew. Example: maxBytes 1000, file grown from 600 to 700 bytes: the 601-byte buffer
// fills, is enlarged to min(601·2+4096, 1001) = 1001, then 700 bytes read fit. Filling all 1001
// bytes means TooLarge.
FileReadResult ReadRegularFile(const QString& path, qint64 maxBytes) {
    FileReadResult r;
    const int fd = OpenRegularFileDescriptor(path, maxBytes, r);
    if (fd < 0)
        return r;
    auto tooLarge = [&r, maxBytes](qint64 size) {
        r.status = FileReadResult::TooLarge;
        r.reason = QStringLiteral("it holds %1, more than the %2 a file of its kind may hold")
                       .arg(SizeAsText(double(size)), SizeAsText(double(maxBytes)));
        return r;
    };
    struct stat st {};
    ::fstat(fd, &st);
    QByteArray bytes;
    bytes.resize(qsizetype(std::min<qint64>(st.st_size, maxBytes)) + 1);
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > maxBytes)
                break;
            bytes.resize(qsizetype(std::min<qint64>(total * 2 + 4096, maxBytes + 1)));
        }
        const ssize_t n = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            r.status = FileReadResult::Unreadable;
            r.reason = systemError(error);
            return r;
        }
        if (n == 0)
            break;
        total += n;
    }
    ::close(fd);
    // Total can exceed maxBytes only when the full maxBytes + 1 buffer was filled.
    if (total > maxBytes)
        return tooLarge(total);
    bytes.truncate(qsizetype(total));
    r.status = FileReadResult::Ok;
    r.bytes = std::move(bytes);
    return r;
}

bool LockedTemporary::isOpen() const {
    return m_fd >= 0;
}

// Any earlier temporary of this object is removed first, and leftovers of ended writers in the
// target folder are cleaned before a new one is made. O_EXCL makes each attempt create a new file,
// so an existing name only costs another try; any error other than EEXIST ends the attempts.
bool LockedTemporary::create(const QString& finalPath) {
    remove();
    m_error.clear();
    const QString folder = folderOf(finalPath);
    RemoveStaleTemporaries(folder);
    const QString finalName = QFileInfo(finalPath).fileName();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = folder + temporaryNameFor(finalName);
        const QByteArray native = QFile::encodeName(path);
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            m_error = systemError(errno);
            return false;
        }
        // Locked, and still the file of that name: a cleaner of another
        // process may have taken it for a leftover in between.
        struct stat mine {
        }, named{};
        // A failed lock or a changed inode or device means this descriptor no longer owns the
        // name, so another random name is tried.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &mine) != 0 ||
            ::stat(native.constData(), &named) != 0 || mine.st_ino != named.st_ino ||
            mine.st_dev != named.st_dev) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_path = path;
        return true;
    }
    m_error = QStringLiteral("no temporary name is free in ") + folder;
    return false;
}

// Loops over partial writes and retries on EINTR. A write that returns zero is reported as ENOSPC.
bool LockedTemporary::write(const char* data, qint64 size) {
    if (m_fd < 0)
        return false;
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_error = systemError(n < 0 ? errno : ENOSPC);
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Returns false without setting an error when nothing is open.
bool LockedTemporary::sync() {
    if (m_fd < 0 || ::fdatasync(m_fd) == 0)
        return m_fd >= 0;
    m_error = systemError(errno);
    return false;
}

// lstat inspects the name itself, so a missing target or a symbolic link is accepted and rename
// replaces the name. The path is cleared before close so that a later remove or the destructor
// never unlinks the file now under the target's name.
bool LockedTemporary::renameTo(const QString& target) {
    if (m_fd < 0)
        return false;
    // The rename replaces the name itself (a link is replaced, not followed);
    // what it must never replace is a device, a pipe, a socket or a folder.
    struct stat there {};
    const QByteArray nativeTarget = QFile::encodeName(target);
    if (::lstat(nativeTarget.constData(), &there) == 0 && !S_ISREG(there.st_mode) &&
        !S_ISLNK(there.st_mode)) {
        m_error = S_ISDIR(there.st_mode) ? QStringLiteral("it is a folder")
                                         : QStringLiteral("it is not a regular file");
        return false;
    }
    if (::rename(QFile::encodeName(m_path).constData(), nativeTarget.constData()) != 0) {
        m_error = systemError(errno);
        return false;
    }
    m_path.clear();
    close();
    return true;
}

// RENAME_NOREPLACE fails with EEXIST when the target exists; m_taken tells the caller that case
// apart from other failures.
bool LockedTemporary::renameToFreeName(const QString& target) {
    m_taken = false;
    if (m_fd < 0)
        return false;
    const QByteArray from = QFile::encodeName(m_path);
    const QByteArray to = QFile::encodeName(target);
    int result =
        ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the flag: a second link never replaces
        // anything either.
        result = ::link(from.constData(), to.constData());
        // The temporary name is unlinked only after the second link exists, so the data always has
        // at least one name.
        if (result == 0)
            ::unlink(from.constData());
    }
    if (result != 0) {
        m_taken = errno == EEXIST;
        m_error =
            m_taken ? QStringLiteral("a file of that name has come meanwhile") : systemError(errno);
        return false;
    }
    m_path.clear();
    close();
    return true;
}

// Unlinks only while the file is still held open by this object.
void LockedTemporary::remove() {
    if (!m_path.isEmpty() && m_fd >= 0)
        ::unlink(QFile::encodeName(m_path).constData());
    m_path.clear();
    close();
}

void LockedTemporary::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// O_NOFOLLOW keeps a symbolic link with a temporary-looking name from being opened, so such a link
// is skipped. A file is unlinked only if it is regular, its lock can be taken, and the name still
// refers to the same inode; closing the descriptor releases the lock.
void RemoveStaleTemporaries(const QString& folder) {
    const QString dirPath = WithTrailingSlash(folder);
    DIR* dir = ::opendir(QFile::encodeName(dirPath).constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (!isTemporaryName(name))
            continue;
        const QByteArray native = QFile::encodeName(dirPath + name);
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // A writer holds its lock until it lets the file go; a lock that can be
        // taken means the writer is gone.
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::stat(native.constData(), &named) == 0 &&
            held.st_ino == named.st_ino && held.st_dev == named.st_dev)
            ::unlink(native.constData());
        ::close(fd);
    }
    ::closedir(dir);
}

#else  // other systems: no locks, so leftovers are left for the user

FileReadResult OpenRegularFile(const QString& path, qint64 maxBytes, QFile& file) {
    FileReadResult r;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        r.reason = QStringLiteral("it does not exist");
        return r;
    }
    if (!info.isFile()) {
        r.status = FileReadResult::NotRegular;
        r.reason = info.isDir() ? QStringLiteral("it is a folder")
                                : QStringLiteral("it is not a regular file");
        return r;
    }
    if (info.size() > maxBytes) {
        r.status = FileReadResult::TooLarge;
        r.reason = QStringLiteral("it holds more than the %1 a file of its kind may hold")
                       .arg(SizeAsText(double(maxBytes)));
        return r;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        r.status = FileReadResult::Unreadable;
        r.reason = file.errorString();
        return r;
    }
    r.status = FileReadResult::Ok;
    return r;
}

FileReadResult ReadRegularFile(const QString& path, qint64 maxBytes) {
    FileReadResult r;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        r.reason = QStringLiteral("it does not exist");
        return r;
    }
    if (!info.isFile()) {
        r.status = FileReadResult::NotRegular;
        r.reason = info.isDir() ? QStringLiteral("it is a folder")
                                : QStringLiteral("it is not a regular file");
        return r;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        r.status = FileReadResult::Unreadable;
        r.reason = file.errorString();
        return r;
    }
    // Reading one byte past maxBytes shows whether the file holds more than allowed.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) {
        r.status = FileReadResult::TooLarge;
        r.reason = QStringLiteral("it holds more than the %1 a file of its kind may hold")
                       .arg(SizeAsText(double(maxBytes)));
        return r;
    }
    r.status = FileReadResult::Ok;
    r.bytes = std::move(bytes);
    return r;
}

bool LockedTemporary::isOpen() const {
    return m_file && m_file->isOpen();
}

// NewOnly refuses an existing name, so each attempt makes a new file; m_error keeps the last
// failure after 100 attempts. Nothing locks the file or cleans leftovers first.
bool LockedTemporary::create(const QString& finalPath) {
    remove();
    const QString folder = folderOf(finalPath);
    const QString finalName = QFileInfo(finalPath).fileName();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto file = std::make_unique<QFile>(folder + temporaryNameFor(finalName));
        if (file->open(QIODevice::ReadWrite | QIODevice::NewOnly)) {
            m_path = file->fileName();
            m_file = std::move(file);
            return true;
        }
        m_error = file->errorString();
    }
    return false;
}

bool LockedTemporary::write(const char* data, qint64 size) {
    if (!m_file || m_file->write(data, size) != size) {
        m_error = m_file ? m_file->errorString() : QString();
        return false;
    }
    return true;
}

bool LockedTemporary::sync() {
    return m_file && m_file->flush();
}

// The file is closed before renaming and reopened on failure, so isOpen stays true and a later
// remove still deletes the temporary.
bool LockedTemporary::renameTo(const QString& target) {
    if (!m_file)
        return false;
    m_file->close();
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(m_path.toStdWString()),
                            std::filesystem::path(target.toStdWString()), ec);
    if (ec) {
        m_error = QString::fromStdString(ec.message());
        m_file->open(QIODevice::ReadWrite);
        return false;
    }
    m_path.clear();
    m_file.reset();
    return true;
}

bool LockedTemporary::renameToFreeName(const QString& target) {
    m_taken = false;
    if (!m_file)
        return false;
    m_file->close();
    // QFile::rename never replaces an existing file.
    if (QFileInfo::exists(target) || !QFile::rename(m_path, target)) {
        m_taken = QFileInfo::exists(target);
        m_error = m_taken ? QStringLiteral("a file of that name has come meanwhile")
                          : QStringLiteral("the file could not be renamed");
        m_file->open(QIODevice::ReadWrite);
        return false;
    }
    m_path.clear();
    m_file.reset();
    return true;
}

void LockedTemporary::remove() {
    if (m_file) {
        m_file->close();
        QFile::remove(m_path);
    }
    m_path.clear();
    m_file.reset();
}

void LockedTemporary::close() {
    m_file.reset();
}

void RemoveStaleTemporaries(const QString&) {}

#endif

// After a successful rename the path is empty, so only an uncommitted temporary is deleted here.
LockedTemporary::~LockedTemporary() {
    remove();
}

// Follows links one step at a time, up to 40, and accepts the end only if its folder is,
// canonically, the path's own folder and the end is missing or a regular file. target is written
// only at the end, so it may be the same string as path, as AtomicFile::open passes.
bool ResolveReplaceTarget(const QString& path, QString& target, QString* error) {
    auto refuse = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (path.isEmpty())
        return refuse(QStringLiteral("no file is named"));
    const QString folder = QFileInfo(path).absolutePath();
    QString at = QFileInfo(path).absoluteFilePath();
    // Links are followed one step at a time so that a dangling one is
    // followed too; the system's own limit on a chain of links is 40.
    for (int steps = 0;; ++steps) {
        const QFileInfo info(at);
        if (!info.isSymLink())
            break;
        if (steps == 40)
            return refuse(QStringLiteral("it is a chain of too many symbolic links"));
        at = info.symLinkTarget();
        if (at.isEmpty())
            return refuse(QStringLiteral("its symbolic link cannot be read"));
    }
    // A link may name another file of the folder (the rename below then
    // replaces that file), never one elsewhere: the writer would replace or
    // create a file in a folder it was not asked to write in.
    const QString targetFolder = QFileInfo(at).absolutePath();
    // Only when a link was followed; the canonical path is empty when the folder cannot be
    // resolved, which is refused.
    if (at != QFileInfo(path).absoluteFilePath()) {
        const QString real = QFileInfo(targetFolder).canonicalFilePath();
        if (real.isEmpty() || real != QFileInfo(folder).canonicalFilePath())
            return refuse(
                QStringLiteral("it is a symbolic link to %1, outside its folder").arg(at));
    }
    const QFileInfo end(at);
    if (end.exists() && !end.isFile())
        return refuse(end.isDir() ? QStringLiteral("it is a folder")
                                  : QStringLiteral("it is not a regular file"));
    target = at;
    return true;
}

AtomicFile::AtomicFile(const QString& path) : m_path(path) {}

AtomicFile::~AtomicFile() {
    cancel();
}

// m_path is replaced by the link's end, so commit renames onto the real file rather than over the
// link. The existing file's permissions are copied to the temporary so the replacement keeps them.
bool AtomicFile::open() {
    m_failed = false;
    QString why;
    if (!ResolveReplaceTarget(m_path, m_path, &why)) {
        m_error = why;
        return false;
    }
    if (!m_temporary.create(m_path)) {
        m_error = m_temporary.errorString();
        return false;
    }
    const QFileInfo existing(m_path);
    if (existing.exists())
        QFile::setPermissions(m_temporary.path(), existing.permissions());
    return true;
}

// Once a write fails, every later write fails too and the first error is kept.
bool AtomicFile::write(const char* data, qint64 size) {
    if (m_failed || !m_temporary.isOpen() || !m_temporary.write(data, size)) {
        if (!m_failed)
            m_error = m_temporary.errorString();
        m_failed = true;
        return false;
    }
    return true;
}

// Sync comes before rename so the new contents are on disk before the name points at them. On any
// failure the temporary is removed, and the existing file is left as it was.
bool AtomicFile::commit() {
    if (m_failed || !m_temporary.isOpen() || !m_temporary.sync() || !m_temporary.renameTo(m_path)) {
        if (m_error.isEmpty())
            m_error = m_temporary.errorString();
        cancel();
        return false;
    }
    return true;
}

void AtomicFile::cancel() {
    m_temporary.remove();
}

// Each step runs only if the one before succeeded; on failure the AtomicFile destructor removes
// the temporary.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes) {
    AtomicFile file(path);
    return file.open() && file.write(bytes) && file.commit();
}
