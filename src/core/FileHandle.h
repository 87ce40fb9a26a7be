#pragma once

#include <QString>
#include <QtGlobal>

// Raw block access to a file, for the file joiner. Handle is -1 while not open.
// Sizes and positions are 64-bit, so files of any size work.
struct FileHandle {
    int Handle = -1;
    QString Path;
};

namespace FileAccess {
constexpr quint32 GENERIC_READ = 0x80000000u;
constexpr quint32 GENERIC_WRITE = 0x40000000u;
constexpr quint32 FILE_SHARE_READ = 1;
constexpr quint32 FILE_SHARE_WRITE = 2;
constexpr int CREATE_NEW = 1;
constexpr int CREATE_ALWAYS = 2;
constexpr int OPEN_EXISTING = 3;
constexpr int OPEN_ALWAYS = 4;
constexpr int TRUNCATE_EXISTING = 5;
constexpr int FILE_BEGIN = 0;
constexpr int FILE_CURRENT = 1;
constexpr int FILE_END = 2;
}  // namespace FileAccess

// Opens `path` with the access flags (GENERIC_READ / GENERIC_WRITE) and the
// creation disposition; Handle is -1 on failure. The share mode is accepted
// for the callers' sake; POSIX files are always shared.
FileHandle FileOpen(const QString& path, quint32 access, quint32 shareMode, int disposition);
void FileClose(FileHandle& file);
// The size in bytes, or -1.
qint64 FileSize(const FileHandle& file);
// The current position, or -1.
qint64 FilePosition(const FileHandle& file);
// Moves by `distance` from the start, the current position or the end; answers
// the new position, or -1.
qint64 FileSeek(const FileHandle& file, qint64 distance, int moveMethod);
// Bytes done; -1 when the system call fails; 0 when the file is not open.
qint64 FileRead(const FileHandle& file, char* buffer, qint64 count);
qint64 FileWrite(const FileHandle& file, const char* buffer, qint64 count);
// True when an existing file can be opened for reading.
bool FileCanOpen(const QString& path);
