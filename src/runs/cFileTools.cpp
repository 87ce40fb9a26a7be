/*
 * Concatenates or copies files byte for byte. run checks the request, opens the destination (and,
 * for a copy, the source first), then hands each source in list order to appendSource.
 * appendSource moves the source in blocks of the buffer size: by the kernel while copy_file_range
 * works, and through m_buffer after that. Progress is emitted after every block, and the event
 * loop runs before each block, so an Abort or even the object's deletion can happen mid-run; both
 * loops watch m_abort and a QPointer to notice this. A failing step emits Error and stops with its
 * code or -1.
 */
#include "cFileTools.h"

#include "FileHandle.h"
#include "SafeFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

using namespace FileAccess;

namespace {
// The system's text for an errno value, decoded from the local 8-bit encoding.
QString systemText(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// Copies `count` bytes from the source's position to the destination's in
// the kernel (no round trip through our buffer). Answers the bytes copied,
// -1 on an error (errno set), or -2 when the system cannot copy between
// these files, so that the caller reads and writes instead.
qint64 copyInKernel(const FileHandle& source, const FileHandle& destination, qint64 count) {
    qint64 done = 0;
    // copy_file_range may move fewer bytes than asked, so it is called again for the rest; with
    // null offsets, both files' own positions advance.
    while (done < count) {
        const ssize_t n = ::copy_file_range(source.Handle, nullptr, destination.Handle, nullptr,
                                            static_cast<size_t>(count - done), 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // These errors mean the kernel cannot copy between this pair of files. They count only
            // while nothing of the block has moved yet; after a partial copy they are plain errors
            // (-1).
            if (done == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                              errno == EOPNOTSUPP || errno == EBADF))
                return -2;
            return -1;
        }
        if (n == 0)
            break;  // the source ended early
        done += n;
    }
    return done;
}
}  // namespace

// std::nearbyint under the default rounding mode: 1 of 8 bytes (12.5) gives 12, and 3 of 8 (37.5)
// gives 38.
qint32 FilePercent(qint64 done, qint64 size) {
    if (size <= 0)
        return 100;
    return static_cast<qint32>(
        std::nearbyint(static_cast<double>(done) * 100.0 / static_cast<double>(size)));
}

cFileTools::cFileTools(QObject* parent) : QObject(parent) {}

cFileTools::~cFileTools() = default;

// The key is ignored; the list is emptied and the answer is always 0.
qint32 cFileTools::ResetFiles(const QString& /*sKey*/) {
    m_files.clear();
    return 0;
}

qint32 cFileTools::FilesAdd(const QString& sFileName) {
    m_files << sFileName;
    return 0;
}

qint32 cFileTools::JoinFiles() {
    return run(m_files, m_destination, true);
}

qint32 cFileTools::CopyFile(const QString& sSource, const QString& sDestination) {
    return run({sSource}, sDestination, false);
}

qint32 cFileTools::run(const QStringList& sources, const QString& destination, bool join) {
    // Every run clears the abort flag first, so an Abort from before the run has no effect on it.
    m_abort = false;
    if (destination.isEmpty()) {
        emit Error(kNoDestination, QStringLiteral("Destination file is not deaclered"));
        return kNoDestination;
    }
    if (join && sources.isEmpty()) {
        emit Error(kNothingToJoin, QStringLiteral("Nothing to join"));
        return kNothingToJoin;
    }
    // A missing buffer size is only a warning: Error is emitted with kNoBufferSize, and the run
    // goes on with 8192 bytes.
    if (m_bufferSize <= 0) {
        emit Error(kNoBufferSize, QStringLiteral("Buffer size has not set. Set to 8192"));
        m_bufferSize = kDefaultBufferSize;
    }
    m_failedSource.clear();
    auto sourceFailed = [this]() {
        emit Error(kSourceNotOpened, QStringLiteral("Cannot open source file:-1"));
        return kSourceNotOpened;
    };
    // Only regular files are read: a pipe or a device would never end. They
    // are opened without blocking, whatever came to the name since a check.
    auto openSource = [](const QString& path) {
        FileHandle f;
        FileReadResult why;
        const int fd = OpenRegularFileDescriptor(path, FileLimits::Media, why);
        if (fd >= 0) {
            f.Handle = fd;
            f.Path = path;
        }
        return f;
    };
    // A copy whose source is missing leaves an existing destination alone.
    FileHandle source;
    if (!join) {
        source = openSource(sources.first());
        if (source.Handle < 0) {
            m_failedSource = sources.first();
            return sourceFailed();
        }
    }
    const QFileInfo target(destination);
    FileHandle out;
    // Only an absent name or a regular file is opened. CREATE_ALWAYS empties an existing file, so
    // in a join, a later source that fails to open leaves the destination holding only the sources
    // before it.
    if (!target.exists() || target.isFile())
        out = FileOpen(destination, GENERIC_WRITE, FILE_SHARE_WRITE, CREATE_ALWAYS);
    if (out.Handle < 0) {
        FileClose(source);
        emit Error(kDestinationNotOpened, QStringLiteral("Cannot open detination file:-1"));
        return kDestinationNotOpened;
    }
    m_running = true;
    QPointer<cFileTools> self(this);
    qint32 result = 0;
    // The count is taken once, before the loop.
    const qint32 n = static_cast<qint32>(sources.size());
    // For a copy, the list holds one path and the source opened above is reused; for a join, each
    // path is opened in turn. The loop stops at the first non-zero result or at an abort.
    for (qint32 i = 1; i <= n && result == 0 && !m_abort; ++i) {
        const QString& path = sources.at(i - 1);
        if (join)
            source = openSource(path);
        if (source.Handle < 0) {
            FileClose(out);
            m_running = false;
            m_failedSource = path;
            return sourceFailed();
        }
        result = appendSource(source, out, path, i, join);
        FileClose(source);
        // The object was deleted while events ran inside appendSource, so no member is touched
        // again.
        if (!self) {
            FileClose(out);
            return -1;
        }
    }
    FileClose(out);
    m_running = false;
    if (result != 0)
        return result;
    // An aborted run emits Aborted and then Done as well, and answers 0.
    if (m_abort)
        emit Aborted();
    emit Done();
    return 0;
}

qint32 cFileTools::appendSource(FileHandle& source, FileHandle& destination, const QString& path,
                                qint32 position, bool join) {
    const qint64 size = FileSize(source);
    // Reading starts at the file's beginning, whatever the handle's position.
    FileSeek(source, 0, FILE_BEGIN);
    if (m_buffer.size() != m_bufferSize)
        m_buffer.resize(m_bufferSize);
    // Every source tries the kernel copy again, even when an earlier source fell back to the
    // buffer.
    m_inKernel = true;
    QPointer<cFileTools> self(this);
    auto failed = [this](int code, const QString& file) {
        emit Error(code, systemText(code) + QStringLiteral(": ") + file);
        return -1;
    };
    qint64 done = 0;
    while (done < size && !m_abort) {
        // Pending events run here: an Abort click is seen before the block.
        QCoreApplication::processEvents();
        if (!self)
            return -1;
        if (m_abort)
            break;
        const qint64 block = qMin<qint64>(m_bufferSize, size - done);
        // errno is cleared so that a short count without a system error is reported as EIO, not
        // with a stale number.
        errno = 0;
        if (m_inKernel) {
            const qint64 copied = copyInKernel(source, destination, block);
            if (copied == block) {
                done += block;
                if (join)
                    emit ProgressFileJoin(path, position, FilePercent(done, size), done);
                else
                    emit ProgressFileCopy(path, FilePercent(done, size), done);
                continue;
            }
            // Any short copy other than -2 (the source ended early, or an error) ends the append.
            // A -2 switches this source to buffered reads and writes for the rest of it.
            if (copied != -2)
                return failed(copied < 0 && errno != 0 ? errno : EIO, path);
            m_inKernel = false;  // read and write from here on
        }
        // FileRead must deliver the whole block; a source that shrank gives fewer bytes, and the
        // append ends with EIO.
        const qint64 got = FileRead(source, m_buffer.data(), block);
        if (got != block)
            return failed(got < 0 && errno != 0 ? errno : EIO, path);
        errno = 0;
        const qint64 put = FileWrite(destination, m_buffer.constData(), block);
        if (put != block)
            return failed(put < 0 && errno != 0 ? errno : EIO, destination.Path);
        done += block;
        if (join)
            emit ProgressFileJoin(path, position, FilePercent(done, size), done);
        else
            emit ProgressFileCopy(path, FilePercent(done, size), done);
    }
    return 0;
}
