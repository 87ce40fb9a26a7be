#include "InstanceLink.h"

#include "Helpers.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kWriteWaitMs = 3000;
// Bounds what a connection may send (a list of paths) and for how long.
constexpr qint64 kMaxMessageBytes = 4 * 1024 * 1024;
constexpr int kConnectionMs = 10000;

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString nameFor(const QString& appFolder) {
    const QByteArray key = QDir::cleanPath(appFolder).toUtf8();
    return QString::fromLatin1(
        QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
}

// Why `path` is not a folder of this user's own that nobody else may enter,
// or the empty text.
QString privateFolderProblem(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("%1: %2").arg(path, systemError(errno));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("%1 is not a folder").arg(path);
    if (st.st_uid != ::getuid())
        return QStringLiteral("%1 belongs to another user").arg(path);
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        return QStringLiteral("%1 may be entered by other users").arg(path);
    return QString();
}

// The user the program at the other end of a connected socket runs as, or -1.
qint64 peerUser(const QLocalSocket& socket) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials,
                     &size) != 0 ||
        size != sizeof credentials)
        return -1;
    return credentials.uid;
}
}  // namespace

InstanceLink::InstanceLink(QObject* parent) : QObject(parent) {}

InstanceLink::~InstanceLink() {
    Release();
}

QString InstanceLink::LinkFolder(QString* why) {
    // The user's own runtime folder, which no other user can enter; a folder
    // of the shared temporary folder only where there is none.
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString folder;
    if (!base.isEmpty() && QDir::isAbsolutePath(base) && privateFolderProblem(base).isEmpty())
        folder = QDir::cleanPath(base) + QStringLiteral("/vidtrove");
    else
        folder = QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/vidtrove-") +
                 QString::number(::getuid());
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        if (why)
            *why = QStringLiteral("%1: %2").arg(folder, systemError(errno));
        return QString();
    }
    const QString problem = privateFolderProblem(folder);
    if (!problem.isEmpty()) {
        if (why)
            *why = problem;
        return QString();
    }
    return folder + QLatin1Char('/');
}

QString InstanceLink::ServerName(const QString& appFolder) {
    const QString folder = LinkFolder();
    return folder.isEmpty() ? QString() : folder + nameFor(appFolder);
}

InstanceLink::ClaimResult InstanceLink::Claim(const QString& appFolder, QString* why) {
    Release();
    auto alone = [why](const QString& reason) {
        if (why)
            *why = reason;
        return Alone;
    };
    QString problem;
    const QString folder = LinkFolder(&problem);
    if (folder.isEmpty())
        return alone(problem);
    const QString name = folder + nameFor(appFolder);
    const QByteArray lockPath = QFile::encodeName(name + QStringLiteral(".lock"));
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return alone(QStringLiteral("%1.lock: %2").arg(name, systemError(errno)));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        return alone(QStringLiteral("%1.lock is not a file of this user's own").arg(name));
    }
    // The lock lasts as long as the program (the system lets it go when the
    // program dies), so whoever holds it is alive.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Running;
        return alone(QStringLiteral("%1.lock: %2").arg(name, systemError(error)));
    }
    m_lockFd = fd;

    // The name is ours: what stands there was left by a program that died,
    // or put there by this user. A socket goes; anything else is moved aside
    // rather than removed, since it is not ours to delete.
    const QByteArray native = QFile::encodeName(name);
    if (::lstat(native.constData(), &st) == 0) {
        if (S_ISSOCK(st.st_mode))
            ::unlink(native.constData());
        else
            ::rename(native.constData(), QFile::encodeName(name + QStringLiteral(".in-the-way-") +
                                                           QString::number(::getpid()))
                                             .constData());
    }
    m_server = new QLocalServer(this);
    // Only this user may hand files over.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        const QString error = QStringLiteral("%1: %2").arg(name, m_server->errorString());
        Release();
        return alone(error);
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (m_server && m_server->hasPendingConnections()) takeConnection();
    });
    return Claimed;
}

void InstanceLink::Release() {
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

bool InstanceLink::HandOver(const QString& appFolder, const QStringList& files, int connectWaitMs,
                            int answerWaitMs) {
    const QString name = ServerName(appFolder);
    if (name.isEmpty())
        return false;
    // The first start may have taken the lock and not be listening yet.
    const QDeadlineTimer deadline(connectWaitMs);
    for (;;) {
        struct stat st {};
        if (::lstat(QFile::encodeName(name).constData(), &st) == 0 && S_ISSOCK(st.st_mode) &&
            st.st_uid == ::getuid())
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return SendFiles(name, files, ::getuid(), answerWaitMs);
}

bool InstanceLink::SendFiles(const QString& socketPath, const QStringList& files, uint listenerUser,
                             int answerWaitMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(kWriteWaitMs))
        return false;
    // Paths go only to a program of this user's own.
    if (peerUser(socket) != qint64(listenerUser)) {
        socket.abort();
        return false;
    }
    // Each path ends in a NUL (no path holds one); one more NUL ends the list.
    QByteArray message;
    for (const QString& file : files) {
        const QByteArray path = file.toUtf8();
        if (!path.isEmpty() && path.size() <= InstanceLink::kMaxPathBytes)
            message += path + '\0';
    }
    message += '\0';
    socket.write(message);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(kWriteWaitMs))
            return false;
    // The running program answers once it has taken the list.
    QByteArray answer;
    const QDeadlineTimer deadline(answerWaitMs);
    while (!answer.contains('\n')) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        answer += socket.readAll();
    }
    return answer.startsWith("ok\n");
}

void InstanceLink::takeConnection() {
    QLocalSocket* socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto drop = [socket] {
        socket->abort();
        socket->deleteLater();
    };
    // The folder keeps other users out; their credentials are checked anyway.
    if (peerUser(*socket) != qint64(::getuid())) {
        drop();
        return;
    }
    // A client that never finishes its message is not waited for.
    QTimer::singleShot(kConnectionMs, socket, drop);
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer, drop] {
        *buffer += socket->readAll();
        if (buffer->size() > kMaxMessageBytes) {
            drop();
            return;
        }
        if (*buffer != QByteArray(1, '\0') && !buffer->endsWith(QByteArray(2, '\0')))
            return;
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
        QStringList files;
        for (const QByteArray& path : buffer->split('\0'))
            if (!path.isEmpty() && path.size() <= kMaxPathBytes)
                files << QString::fromUtf8(path);
        buffer->clear();
        // Answered and closed before anything is done with the files: adding
        // them opens windows and boxes, whose event loops must not see this
        // connection (it is deleted once it has closed).
        socket->write("ok\n");
        socket->disconnectFromServer();
        QMetaObject::invokeMethod(
            this, [this, files] { emit FilesHandedOver(files); }, Qt::QueuedConnection);
    });
}

QStringList AbsoluteFiles(const QStringList& files, QStringList* tooLong) {
    QStringList result;
    for (const QString& file : files) {
        const QString path = SystemPath(QDir::current().absoluteFilePath(file));
        if (path.toUtf8().size() > InstanceLink::kMaxPathBytes) {
            if (tooLong)
                *tooLong << file;
            continue;
        }
        result << path;
    }
    return result;
}
