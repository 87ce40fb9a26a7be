#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

// One running program per application folder. The first start claims its
// folder before anything else: it locks a file and listens on a local socket,
// both in a folder that only this user can enter. A later start (the
// desktop's "Open with", or "vidtrove FILE...") finds the lock held, hands
// its files to the listener once it has made sure that the listener runs as
// this user, and ends instead of opening a second window; it waits while the
// first start is still starting. Programs with different application folders
// (--home) do not meet.
class InstanceLink : public QObject {
    Q_OBJECT
public:
    // The longest path handed over, in bytes of UTF-8: the system's own limit
    // on a path. A longer one names no file that could be opened.
    static constexpr int kMaxPathBytes = 4096;
    // How long a later start waits for the first one's answer by default: the
    // first may still be starting (installing, loading its window).
    static constexpr int kAnswerWaitMs = 60000;

    explicit InstanceLink(QObject* parent = nullptr);
    ~InstanceLink() override;

    // The folder of the locks and sockets, ending in "/": "vidtrove" in
    // $XDG_RUNTIME_DIR when that is this user's own (absolute, owned by the
    // user, closed to others), else "vidtrove-UID" in the temporary folder.
    // It is created with mode 0700; one that is not a folder, belongs to
    // another user or lets others in is never used: the answer is then empty,
    // with `why` set.
    static QString LinkFolder(QString* why = nullptr);

    // The socket's path for an application folder (empty without a usable
    // link folder).
    static QString ServerName(const QString& appFolder);

    enum ClaimResult {
        Claimed,  // this program is the one for the folder and listens
        Running,  // another program holds the folder: hand the files to it
        Alone,    // no link can be made (see `why`): this program works alone
    };
    // Claims the application folder: takes its lock and listens. Whatever
    // stands at the socket's name while the lock is ours is left over from a
    // program that died: a socket is removed, anything else moved aside.
    ClaimResult Claim(const QString& appFolder, QString* why = nullptr);

    // Stops listening and lets the folder go (a later start then opens a
    // window of its own). Also done when the link is destroyed.
    void Release();

    // Hands `files` (absolute paths; none only brings the window forward) to
    // the program running for `appFolder`, trying to reach its socket for up
    // to `connectWaitMs` and waiting up to `answerWaitMs` for its answer.
    // False when none answers, or when the socket is not this user's.
    static bool HandOver(const QString& appFolder, const QStringList& files, int connectWaitMs = 0,
                         int answerWaitMs = kAnswerWaitMs);

    // Sends `files` to the socket at `socketPath` only if the program
    // listening there runs as the user `listenerUser` (its peer credentials);
    // otherwise nothing is written. False without an "ok" answer in time.
    static bool SendFiles(const QString& socketPath, const QStringList& files, uint listenerUser,
                          int answerWaitMs = kAnswerWaitMs);

signals:
    // A later start handed these files over (possibly none). Emitted from the
    // event loop after the connection has been answered and closed, so that
    // a receiver may open dialogs.
    void FilesHandedOver(const QStringList& files);

private:
    void takeConnection();

    QLocalServer* m_server = nullptr;
    int m_lockFd = -1;
};

// The file arguments of a window start as absolute paths, resolved against
// the folder the program was started in. Paths longer than
// InstanceLink::kMaxPathBytes are left out and listed in `tooLong` as given.
QStringList AbsoluteFiles(const QStringList& files, QStringList* tooLong = nullptr);
