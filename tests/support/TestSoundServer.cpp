/*
 * Starts a private pulseaudio process with a null sink and a unix socket in a fresh temporary
 * folder. It waits for the socket to appear and only then points PULSE_SERVER at it. Any failure
 * leaves running() false and a reason in error(). The earlier PULSE_SERVER is saved first, so the
 * destructor can stop the server and restore or unset the variable, whichever way startup ended.
 */
#include "TestSoundServer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>

TestSoundServer::TestSoundServer() : m_dir(QStringLiteral("/tmp/vidtrove-pulse-XXXXXX")) {
    // The old value is saved before any early return, so the destructor restores it even when
    // startup failed.
    m_hadServer = qEnvironmentVariableIsSet("PULSE_SERVER");
    m_oldServer = qgetenv("PULSE_SERVER");
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    const QString dir = m_dir.path();
    const QString socket = dir + QStringLiteral("/native");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The home, runtime, config and state folders all point at the private folder, so the server
    // keeps no files elsewhere. The session bus and display are removed from its environment, and
    // so is any inherited PULSE_SERVER.
    for (const char* name :
         {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH"})
        env.insert(QString::fromLatin1(name), dir);
    env.remove(QStringLiteral("PULSE_SERVER"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("DISPLAY"));
    m_server.setProcessEnvironment(env);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // -n skips the default startup script, so the only modules are the two loaded here: the null
    // sink and the anonymous native protocol on the private socket. The server exits after 30 idle
    // seconds.
    m_server.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                    QStringLiteral("--system=no"), QStringLiteral("--use-pid-file=no"),
                    QStringLiteral("--exit-idle-time=30"), QStringLiteral("--high-priority=no"),
                    QStringLiteral("--realtime=no"), QStringLiteral("--log-level=error"),
                    QStringLiteral("--load=module-null-sink sink_name=%1 rate=44100")
                        .arg(QLatin1String(kSinkName)),
                    QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=%1")
                        .arg(socket)});
    if (!m_server.waitForStarted(5000)) {
        m_error = QStringLiteral("pulseaudio could not be started: ") + m_server.errorString();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // Polls every 20 ms for up to 10 seconds. A server that exits early ends the wait at the next
    // check rather than after the full 10 seconds.
    while (!QFileInfo::exists(socket) && clock.elapsed() < 10000 &&
           m_server.state() == QProcess::Running)
        QThread::msleep(20);
    if (!QFileInfo::exists(socket)) {
        m_server.kill();
        m_server.waitForFinished(2000);
        m_error = QStringLiteral("pulseaudio did not open its socket: ") +
                  QString::fromLocal8Bit(m_server.readAll());
        return;
    }
    // The variable is set only after the socket exists, so a failed start never redirects this
    // process's sound.
    qputenv("PULSE_SERVER", address().toLocal8Bit());
    m_running = true;
}

TestSoundServer::~TestSoundServer() {
    // Asks the server to stop, and kills it only if it has not ended within 3 seconds.
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(3000)) {
            m_server.kill();
            m_server.waitForFinished(2000);
        }
    }
    if (m_hadServer)
        qputenv("PULSE_SERVER", m_oldServer);
    else
        qunsetenv("PULSE_SERVER");
}

QString TestSoundServer::address() const {
    return QStringLiteral("unix:") + m_dir.path() + QStringLiteral("/native");
}
