#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QFile;

// Reading and writing the program's own files so that nothing hangs and
// nothing is lost:
// - a file is read only when it is a regular file (never a FIFO, a device or a
//   folder, which could block or never end) and only up to a size that fits
//   its kind;
// - a file is replaced atomically through a hidden temporary file beside it,
//   which its writer keeps locked; a temporary file whose writer is gone (the
//   program was killed) is removed the next time the program writes in that
//   folder.

// The most bytes read from each kind of file: far beyond any real one.
namespace FileLimits {
constexpr qint64 Settings = 1 << 20;             // the settings file
constexpr qint64 Scenario = 256 << 10;           // one converting scenario
constexpr qint64 ItemsList = qint64(512) << 20;  // an items list
constexpr qint64 Text = 16 << 20;                // notes, credits, path history
constexpr qint64 Script = 1 << 20;               // an effects script
constexpr qint64 Wave = qint64(4) << 30;         // a WAV file (its sizes are 32-bit)
constexpr qint64 Media = qint64(1) << 50;        // a media file made by the program
}  // namespace FileLimits

struct FileReadResult {
    enum Status { Ok, Missing, NotRegular, TooLarge, Unreadable };
    Status status = Missing;
    QByteArray bytes;  // what the file held (Ok only)
    QString reason;    // why it was not read, for the messages

    bool ok() const { return status == Ok; }
    // "The file <path> cannot be read: <reason>."
    QString message(const QString& path) const;
};

// Reads the whole file when it is a regular file of at most `maxBytes` bytes.
// A file that shrinks while it is read gives what it held; one that grows
// past the limit meanwhile is refused.
FileReadResult ReadRegularFile(const QString& path, qint64 maxBytes);

// Opens a regular file of at most `maxBytes` bytes for reading (the same
// checks as ReadRegularFile, without blocking on a pipe or a device) into
// `file`, for readers that read a large file piece by piece. The answer says
// why it was not opened (its bytes stay empty); on success `file` is open.
FileReadResult OpenRegularFile(const QString& path, qint64 maxBytes, QFile& file);
#ifdef Q_OS_UNIX
// The same as an open file descriptor that the caller closes; -1 when the
// file was not opened (`result` says why).
int OpenRegularFileDescriptor(const QString& path, qint64 maxBytes, FileReadResult& result);
#endif

// Why `path` is no regular file to read ("it is a folder", "it is not a
// regular file", the system's reason), or the empty text when it is one. For
// readers that open a file through a library of their own.
QString RegularFileProblem(const QString& path);

// Why the first bytes of a regular file cannot be read (the system's reason:
// "Permission denied", "Input/output error"), or the empty text when they can
// (an empty file included) or the path is no regular file.
QString ReadFailure(const QString& path);

// The name part of the program's temporary files: ".<name>.<random>" followed
// by this suffix.
inline constexpr char kTemporarySuffix[] = ".vidtrove-tmp";

// A file name cut to at most `maxBytes` bytes of UTF-8 without splitting a
// character.
QString CutToBytes(const QString& name, int maxBytes);

// A hidden temporary file beside a final path, created empty and locked by
// this process until it is released or removed. Creating one first removes
// the stale temporary files of the folder (see above). Its name keeps within
// the file system's 255 bytes whatever the length of the final name.
class LockedTemporary {
public:
    LockedTemporary() = default;
    ~LockedTemporary();
    LockedTemporary(const LockedTemporary&) = delete;
    LockedTemporary& operator=(const LockedTemporary&) = delete;

    // Creates the file; false (with errorString()) when the folder cannot be
    // written.
    bool create(const QString& finalPath);
    bool isOpen() const;
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }
    // Appends bytes to the file (false with errorString() on failure).
    bool write(const char* data, qint64 size);
    // Flushes what was written to the disk.
    bool sync();

    // Renames the file over `target` and lets it go. False (with
    // errorString()) when the rename failed or `target` is something other
    // than a regular file, a symbolic link (replaced, not followed) or
    // nothing; the file is then still held.
    bool renameTo(const QString& target);
    // Gives the file `target`'s name only while that name is free: nothing
    // that has come to that name meanwhile is ever replaced. False (with
    // nameTaken() true) when the name is taken; the file is then still held.
    bool renameToFreeName(const QString& target);
    bool nameTaken() const { return m_taken; }
    // Deletes the file and lets it go.
    void remove();

private:
    void close();

#ifdef Q_OS_UNIX
    int m_fd = -1;
#else
    std::unique_ptr<QFile> m_file;
#endif
    QString m_path;
    QString m_error;
    bool m_taken = false;
};

// Removes the folder's temporary files (names as above) whose writer is gone.
void RemoveStaleTemporaries(const QString& folder);

// The file that replacing `path` replaces: `path` itself, or, when it is a
// symbolic link to a file of the same folder, that file. False (with `error`
// set) when the path is a link that leads out of its folder, or names
// something other than a regular file or nothing (a device, a pipe, a
// folder): nothing may be written there.
bool ResolveReplaceTarget(const QString& path, QString& target, QString* error = nullptr);

// Replaces a file atomically: a crash or a kill leaves the old or the new
// content, never a part. The permissions of a file that is replaced are kept;
// a symbolic link to a file of the same folder is followed and its target
// replaced; anything ResolveReplaceTarget refuses is left alone (open fails).
class AtomicFile {
public:
    explicit AtomicFile(const QString& path);
    ~AtomicFile();  // cancels unless committed

    bool open();
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Makes the written content the file's. False when anything failed.
    bool commit();
    void cancel();
    // Why open, write or commit failed.
    QString errorString() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    LockedTemporary m_temporary;
    bool m_failed = false;
};

// The whole of `bytes` as the new content of `path`, atomically.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);
