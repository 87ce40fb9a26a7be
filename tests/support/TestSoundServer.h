#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private PulseAudio server for one test: a null output named
// "vidtrove_null" whose monitor is the default input, in a runtime folder of
// its own, so that suites running side by side never share a server. While
// the object lives PULSE_SERVER points this process (and the programs it
// starts) at it; the server is stopped and the variable restored at the end.
// A server left behind by a crashed test exits after half a minute without
// clients.
class TestSoundServer {
public:
    TestSoundServer();
    ~TestSoundServer();
    TestSoundServer(const TestSoundServer&) = delete;
    TestSoundServer& operator=(const TestSoundServer&) = delete;

    bool running() const { return m_running; }
    // Why it did not start (with the server's own output).
    QString error() const { return m_error; }
    // "unix:" + the socket path.
    QString address() const;
    // The server's process id (to stop and continue it).
    qint64 processId() const { return m_server.processId(); }

    static constexpr const char* kSinkName = "vidtrove_null";

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    bool m_running = false;
    QString m_error;
    bool m_hadServer = false;
    QByteArray m_oldServer;
};
