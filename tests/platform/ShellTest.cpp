#include "Shell.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Puts an xdg-open of our own first on PATH for the test's lifetime.
class FakeOpener {
public:
    explicit FakeOpener(const QByteArray& body) : m_oldPath(qgetenv("PATH")) {
        QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + argsFile().toUtf8() + "\"\n" + body);
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", m_dir.path().toUtf8() + ':' + m_oldPath);
    }
    ~FakeOpener() { qputenv("PATH", m_oldPath); }
    QString argsFile() const { return m_dir.filePath(QStringLiteral("args")); }
    QString args() const {
        QFile f(argsFile());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};

TEST(DesktopShell, OpeningSaysWhetherTheDesktopCouldOpenIt) {
    const struct {
        const char* opener;
        bool opened;
    } cases[] = {
        {"exit 0\n", true},
        {"echo 'xdg-open: no method available' >&2\nexit 3\n", false},
        {"exit 4\n", false},
        {"sleep 5\n", true},  // a handler that stays open counts as opened
    };
    for (const auto& c : cases) {
        FakeOpener fake(c.opener);
        DesktopShell shell;
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(shell.OpenDocument(fake.folder()), c.opened) << c.opener;
        EXPECT_LT(timer.elapsed(), 10000) << c.opener;
        EXPECT_EQ(fake.args().trimmed(), "file://" + fake.folder()) << c.opener;
    }
    // A web address goes as it is; a missing file is not handed on.
    FakeOpener fake("exit 0\n");
    DesktopShell shell;
    EXPECT_TRUE(shell.OpenDocument(QStringLiteral("https://example.org/a b")));
    EXPECT_EQ(fake.args().trimmed(), "https://example.org/a%20b");
    EXPECT_FALSE(shell.OpenDocument(fake.folder() + QStringLiteral("/missing.html")));
}

}  // namespace
