#include "InstanceLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <future>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The link folder in a temporary folder of the test's own: no runtime
// folder, the temporary folder moved.
class LinkFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_runtime = qgetenv("XDG_RUNTIME_DIR");
        m_tmp = qgetenv("TMPDIR");
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
    }
    void TearDown() override {
        restore("XDG_RUNTIME_DIR", m_runtime);
        restore("TMPDIR", m_tmp);
    }
    static void restore(const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Where the link folder goes without a runtime folder.
    QString linkFolder() const {
        return m_dir.path() + QStringLiteral("/vidtrove-") + QString::number(::getuid());
    }
    QString appFolder() const { return m_dir.path() + QStringLiteral("/app"); }
    // Hands the files over from another thread while this one runs the event
    // loop for the link (a start of its own would do the same).
    static bool handOverWhileServing(const QString& app, const QStringList& files) {
        auto done = std::async(std::launch::async,
                               [&] { return InstanceLink::HandOver(app, files, 2000, 10000); });
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            15000));
        return done.get();
    }

    QTemporaryDir m_dir;
    QByteArray m_runtime, m_tmp;
};

TEST_F(LinkFolderTest, TheFolderIsTheUsersOwnOrNotUsed) {
    // Made on first use, closed to others.
    const QString folder = InstanceLink::LinkFolder();
    EXPECT_EQ(folder, linkFolder() + "/");
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(linkFolder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());

    // A runtime folder that is relative or open to others is not the user's
    // own: the temporary folder's is taken instead.
    QTemporaryDir runtime;
    ASSERT_TRUE(QFile::setPermissions(
        runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther));
    for (const QByteArray& value : {QByteArray("run/user"), QFile::encodeName(runtime.path())}) {
        qputenv("XDG_RUNTIME_DIR", value);
        EXPECT_EQ(InstanceLink::LinkFolder(), linkFolder() + "/") << value.constData();
    }
    ASSERT_TRUE(QFile::setPermissions(runtime.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_EQ(InstanceLink::LinkFolder(), runtime.path() + "/vidtrove/");
    qunsetenv("XDG_RUNTIME_DIR");

    const QString socketName = QFileInfo(InstanceLink::ServerName(appFolder())).fileName();
    ASSERT_FALSE(socketName.isEmpty());

    // Someone else's folder at the name (here: one that others may enter,
    // and a link to a folder elsewhere), with a socket listening in it: no
    // path reaches that socket and the program works alone, saying why.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::setPermissions(elsewhere.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const struct {
        const char* what;
        std::function<void()> make;
        QString listenIn;
        const char* says;
    } cases[] = {
        {"open folder",
         [&] { ASSERT_EQ(::chmod(QFile::encodeName(linkFolder()).constData(), 0755), 0); },
         linkFolder(), "may be entered by other users"},
        {"link",
         [&] {
             ASSERT_TRUE(QDir(linkFolder()).removeRecursively());
             ASSERT_TRUE(QFile::link(elsewhere.path(), linkFolder()));
         },
         elsewhere.path(), "is not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        QLocalServer planted;
        const QString name = c.listenIn + "/" + socketName;
        ASSERT_TRUE(planted.listen(name)) << planted.errorString().toStdString();
        QString why;
        EXPECT_TRUE(InstanceLink::LinkFolder(&why).isEmpty());
        EXPECT_TRUE(why.contains(c.says)) << why.toStdString();
        EXPECT_TRUE(InstanceLink::ServerName(appFolder()).isEmpty());
        EXPECT_FALSE(InstanceLink::HandOver(appFolder(), {"/secret/path.avi"}, 500, 500));
        InstanceLink link;
        EXPECT_EQ(link.Claim(appFolder(), &why), InstanceLink::Alone);
        EXPECT_TRUE(why.contains(c.says)) << why.toStdString();
        QTest::qWait(50);
        EXPECT_FALSE(planted.hasPendingConnections());
    }
}

TEST_F(LinkFolderTest, PathsGoOnlyToAListenerOfThisUser) {
    const QString name = InstanceLink::ServerName(appFolder());
    ASSERT_FALSE(name.isEmpty());
    QLocalServer listener;
    ASSERT_TRUE(listener.listen(name));
    QByteArray received;
    QObject::connect(&listener, &QLocalServer::newConnection, [&] {
        QLocalSocket* s = listener.nextPendingConnection();
        QObject::connect(s, &QLocalSocket::readyRead, [&received, s] { received += s->readAll(); });
    });
    // Its credentials say another user: nothing is written.
    EXPECT_FALSE(InstanceLink::SendFiles(name, {"/secret/path.avi"}, ::getuid() + 1, 500));
    QTest::qWait(200);
    EXPECT_TRUE(received.isEmpty()) << received.constData();

    // The same listener as this user's gets the list (and, as it never
    // answers, the hand-over fails).
    EXPECT_FALSE(InstanceLink::SendFiles(name, {"/a.avi"}, ::getuid(), 300));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 2000));
    EXPECT_EQ(received, QByteArray("/a.avi\0\0", 8));
}

TEST_F(LinkFolderTest, WhateverStandsAtTheSocketsNameDoesNotStopTheLink) {
    const QString name = InstanceLink::ServerName(appFolder());
    ASSERT_FALSE(name.isEmpty());
    ASSERT_TRUE(QDir().mkpath(name + "/inside"));  // a folder, not even empty
    {
        InstanceLink first;
        QStringList handed;
        QObject::connect(&first, &InstanceLink::FilesHandedOver,
                         [&](const QStringList& files) { handed = files; });
        ASSERT_EQ(first.Claim(appFolder()), InstanceLink::Claimed);
        EXPECT_TRUE(QDir(name + ".in-the-way-" + QString::number(::getpid()) + "/inside").exists());

        // A second claim finds the folder held.
        InstanceLink second;
        EXPECT_EQ(second.Claim(appFolder()), InstanceLink::Running);

        // A path longer than a file system takes is not handed over (from
        // either side); the others are.
        const QString huge = "/" + QString(InstanceLink::kMaxPathBytes, 'x');
        EXPECT_TRUE(handOverWhileServing(appFolder(), {"/a b.avi", huge, "/c.avi"}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !handed.isEmpty(); }, 2000));
        EXPECT_EQ(handed, (QStringList{"/a b.avi", "/c.avi"}));
    }
    // Released: the next start holds the folder itself, over a stale socket.
    InstanceLink again;
    EXPECT_EQ(again.Claim(appFolder()), InstanceLink::Claimed);
    again.Release();
    EXPECT_FALSE(QFileInfo::exists(name));
    EXPECT_FALSE(InstanceLink::HandOver(appFolder(), {}));
}

// A client that sends 3.9 MB as one path (no start would: the system's
// arguments are shorter) is answered at once; the path is dropped.
TEST_F(LinkFolderTest, AHugeHandedPathIsDroppedAtOnce) {
    InstanceLink link;
    QSignalSpy spy(&link, &InstanceLink::FilesHandedOver);
    ASSERT_EQ(link.Claim(appFolder()), InstanceLink::Claimed);
    const QString name = InstanceLink::ServerName(appFolder());
    auto answer = std::async(std::launch::async, [name] {
        QLocalSocket s;
        s.connectToServer(name);
        if (!s.waitForConnected(2000))
            return QByteArray("no connection");
        s.write("/" + QByteArray(3900 * 1024, 'y') + '\0' + "/d.avi" + '\0' + '\0');
        while (s.bytesToWrite() > 0 && s.waitForBytesWritten(5000)) {
        }
        s.waitForReadyRead(10000);
        return s.readAll();
    });
    ASSERT_TRUE(spy.wait(15000));
    EXPECT_EQ(spy.first().first().toStringList(), QStringList{"/d.avi"});
    EXPECT_EQ(answer.get(), "ok\n");
}

TEST(AbsoluteFiles, LongPathsAreLeftOut) {
    QStringList tooLong;
    const QString huge = QString(InstanceLink::kMaxPathBytes, 'x');
    const QStringList files = AbsoluteFiles({"/a/../b.avi", huge, "c.avi"}, &tooLong);
    EXPECT_EQ(files, (QStringList{"/b.avi", QDir::current().absoluteFilePath("c.avi")}));
    EXPECT_EQ(tooLong, QStringList{huge});
}

}  // namespace
