#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

struct FileHandle;

// The program's own byte-level file tool: appends a list of files, whole and
// in list order, to one destination (JoinFiles), or copies one file
// (CopyFile), in blocks of BufferSize bytes. Nothing is interpreted: the
// result is the exact concatenation of the sources. Between blocks the loop
// lets the event loop run, so that an Abort click (or any other event) is
// seen; it has no thread of its own.
//
// Sizes and positions are 64-bit: sources of any size join whole. Each block
// is copied by the kernel (copy_file_range) where the file systems allow it,
// else read and written through a buffer.
//
// A block that cannot be read or written in full (an input/output error, a
// full disk, a source that shrank while it was read) ends the run with Error
// carrying the system's error number and its text followed by the file's
// path; the result is -1 and neither Aborted nor Done follows, so nobody
// takes a short file for a whole one.
class cFileTools : public QObject {
    Q_OBJECT
public:
    // The failures of the run, with the texts of their Error events.
    enum Code : qint32 {
        kNoDestination = -1,  // "Destination file is not deaclered"
        kNothingToJoin = -2,  // "Nothing to join"
        kNoBufferSize = -3,   // "Buffer size has not set. Set to 8192" (a warning)
        kDestinationNotOpened = -4,
        kSourceNotOpened = -5,
    };
    static constexpr qint32 kDefaultBufferSize = 8192;

    explicit cFileTools(QObject* parent = nullptr);
    ~cFileTools() override;

    // The join list.
    qint32 ResetFiles(const QString& sKey = QString());
    qint32 FilesAdd(const QString& sFileName);
    qint32 FilesCounter() const { return static_cast<qint32>(m_files.size()); }

    void setBufferSize(qint32 lVal) { m_bufferSize = lVal; }
    qint32 BufferSize() const { return m_bufferSize; }
    void setDestinationFile(const QString& sVal) { m_destination = sVal; }
    QString DestinationFile() const { return m_destination; }

    // Seen by the running loop before its next block.
    void Abort() { m_abort = true; }
    bool aborted() const { return m_abort; }
    bool running() const { return m_running; }
    // The source that could not be opened (Error -5) in the last run.
    QString failedSource() const { return m_failedSource; }

    // 0 after a completed or aborted run, else the failure's code.
    qint32 JoinFiles();
    qint32 CopyFile(const QString& sSource, const QString& sDestination);

signals:
    void ProgressFileJoin(const QString& sFile, qint32 lFile, qint32 lPercent, qint64 lPosition);
    void Done();
    void Aborted();
    void Error(qint32 lErrNum, const QString& sErrDescription);
    void ProgressFileCopy(const QString& sSource, qint32 lPercent, qint64 lPosition);

private:
    qint32 run(const QStringList& sources, const QString& destination, bool join);
    // Appends one open source to the destination; 0, or -1 after an Error.
    qint32 appendSource(FileHandle& source, FileHandle& destination, const QString& path,
                        qint32 position, bool join);

    QStringList m_files;
    QString m_destination;
    QString m_failedSource;
    qint32 m_bufferSize = 0;
    bool m_abort = false;
    bool m_running = false;
    // Blocks are copied by the kernel where it can (copy_file_range).
    bool m_inKernel = true;
    QByteArray m_buffer;
};

// The percentage of `done` in `size`, rounded to the nearest whole number with
// halves to even (100 for an empty size).
qint32 FilePercent(qint64 done, qint64 size);
