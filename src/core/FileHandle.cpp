/*
 * Implements the file-handle calls over POSIX descriptors. It takes Windows-style access,
 * disposition and seek constants from FileAccess and maps them to open flags and lseek whences. A
 * FileHandle carries a descriptor and the path, and a negative descriptor marks a handle that is
 * not open. The calls that take a handle check that first and return -1 or 0 without touching the
 * system. Reads and writes loop until the full count is done, retrying calls that a signal
 * interrupted.
 */
#include "FileHandle.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

using namespace FileAccess;

// The share mode is ignored, since POSIX open has none. An access with neither read nor write
// opens read-only, and an unknown disposition returns a handle that was never opened.
FileHandle FileOpen(const QString& path, quint32 access, quint32 /*shareMode*/, int disposition) {
    FileHandle f;
    int flags = O_CLOEXEC;
    const bool read = access & GENERIC_READ;
    const bool write = access & GENERIC_WRITE;
    flags |= (read && write) ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    switch (disposition) {
        // O_EXCL makes CREATE_NEW fail when the file already exists.
        case CREATE_NEW:
            flags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            flags |= O_CREAT | O_TRUNC;
            break;
        case OPEN_EXISTING:
            break;
        case OPEN_ALWAYS:
            flags |= O_CREAT;
            break;
        case TRUNCATE_EXISTING:
            flags |= O_TRUNC;
            break;
        default:
            return f;
    }
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do {
        // New files get 0666 narrowed by the process umask, and an open interrupted by a signal is
        // retried.
        fd = ::open(name.constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return f;
    f.Handle = fd;
    // The handle and path are set only on success.
    f.Path = path;
    return f;
}

void FileClose(FileHandle& file) {
    if (file.Handle >= 0)
        ::close(file.Handle);
    // The handle is reset even when it was already closed, so a second call finds -1 and only
    // clears it again.
    file.Handle = -1;
    file.Path.clear();
}

qint64 FileSize(const FileHandle& file) {
    struct stat st;
    if (file.Handle < 0 || ::fstat(file.Handle, &st) != 0)
        return -1;
    return st.st_size;
}

qint64 FilePosition(const FileHandle& file) {
    // Seeking by 0 from the current position reports the offset without moving it.
    return FileSeek(file, 0, FILE_CURRENT);
}

qint64 FileSeek(const FileHandle& file, qint64 distance, int moveMethod) {
    if (file.Handle < 0)
        return -1;
    // Any method other than FILE_BEGIN or FILE_END is treated as relative to the current position.
    const int whence = moveMethod == FILE_BEGIN ? SEEK_SET
                       : moveMethod == FILE_END ? SEEK_END
                                                : SEEK_CUR;
    const off_t pos = ::lseek(file.Handle, static_cast<off_t>(distance), whence);
    return pos < 0 ? -1 : static_cast<qint64>(pos);
}

qint64 FileRead(const FileHandle& file, char* buffer, qint64 count) {
    if (file.Handle < 0)
        return 0;
    qint64 done = 0;
    while (done < count) {
        // read may return fewer bytes than asked for, so the loop continues from where it stopped.
        const ssize_t n = ::read(file.Handle, buffer + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        // Zero means end of file, so the result can be less than count. An error returns -1 even
        // after some bytes were read.
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

qint64 FileWrite(const FileHandle& file, const char* buffer, qint64 count) {
    if (file.Handle < 0)
        return 0;
    qint64 done = 0;
    while (done < count) {
        // A short write continues with the bytes that remain.
        const ssize_t n = ::write(file.Handle, buffer + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += n;
    }
    return done;
}

bool FileCanOpen(const QString& path) {
    // The file is opened only to test that it can be; the handle is closed right away.
    FileHandle f = FileOpen(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (f.Handle < 0)
        return false;
    FileClose(f);
    return true;
}
