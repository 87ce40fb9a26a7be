#include "InstanceLink.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {
constexpr int kWaitMs = 3000;
// Bounds what a connection may send: a list of paths.
constexpr qint64 kMaxMessageBytes = 4 * 1024 * 1024;
}  // namespace

InstanceLink::InstanceLink(QObject* parent) : QObject(parent) {}

InstanceLink::~InstanceLink() = default;

QString InstanceLink::ServerName(const QString& appFolder) {
    const QByteArray key = QDir::cleanPath(appFolder).toUtf8();
    const QByteArray hash =
        QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16);
    const QString name =
        QStringLiteral("vidtrove-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
    // The user's own runtime folder, which no other user can enter; the
    // shared temporary folder only where there is none.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable())
        return QDir::cleanPath(runtime) + QLatin1Char('/') + name;
    return name;
}

bool InstanceLink::HandOver(const QString& appFolder, const QStringList& files) {
    QLocalSocket socket;
    socket.connectToServer(ServerName(appFolder));
    if (!socket.waitForConnected(kWaitMs))
        return false;
    // Each path ends in a NUL (no path holds one); one more NUL ends the list.
    QByteArray message;
    for (const QString& file : files) message += file.toUtf8() + '\0';
    message += '\0';
    socket.write(message);
    if (!socket.waitForBytesWritten(kWaitMs))
        return false;
    // The running program answers once it has taken the list.
    return socket.waitForReadyRead(kWaitMs) && socket.readAll().startsWith("ok");
}

bool InstanceLink::Listen(const QString& appFolder) {
    const QString name = ServerName(appFolder);
    m_server = new QLocalServer(this);
    // Only this user may hand files over.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        // A socket file left by a program that died: nobody answers on it.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500))
            return false;
        QLocalServer::removeServer(name);
        if (!m_server->listen(name))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (m_server->hasPendingConnections()) takeConnection();
    });
    return true;
}

void InstanceLink::takeConnection() {
    QLocalSocket* socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
        *buffer += socket->readAll();
        if (buffer->size() > kMaxMessageBytes) {
            socket->abort();
            return;
        }
        if (*buffer != QByteArray(1, '\0') && !buffer->endsWith(QByteArray(2, '\0')))
            return;
        QStringList files;
        for (const QByteArray& line : buffer->split('\0'))
            if (!line.isEmpty())
                files << QString::fromUtf8(line);
        buffer->clear();
        socket->write("ok\n");
        socket->flush();
        emit FilesHandedOver(files);
    });
}

QStringList AbsoluteFiles(const QStringList& files) {
    QStringList result;
    for (const QString& file : files)
        result << QDir::cleanPath(QDir::current().absoluteFilePath(file));
    return result;
}
