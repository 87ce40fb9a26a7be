#include "Shell.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A stand-in for the desktop's opener: writes down its arguments, then runs
// `body` (how long it takes and how it ends).
class FakeOpener {
public:
    explicit FakeOpener(const QByteArray& body) {
        QFile script(program());
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + argsFile().toUtf8() + "\"\n" + body);
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString program() const { return m_dir.filePath(QStringLiteral("xdg-open")); }
    QString argsFile() const { return m_dir.filePath(QStringLiteral("args")); }
    QString args() const {
        QFile f(argsFile());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).trimmed();
    }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// What the shell reported, and when.
struct Outcome {
    std::optional<bool> opened;
    qint64 afterMs = -1;
};

Outcome Open(Shell& shell, const QString& what, qint64* returnedAfterMs = nullptr) {
    auto outcome = std::make_shared<Outcome>();
    QElapsedTimer timer;
    timer.start();
    shell.OpenDocument(what, [outcome, timer](bool opened) {
        outcome->opened = opened;
        outcome->afterMs = timer.elapsed();
    });
    if (returnedAfterMs)
        *returnedAfterMs = timer.elapsed();
    QTest::qWaitFor([&] { return outcome->opened.has_value(); }, 10000);
    return *outcome;
}

TEST(DesktopShell, TheOpenersExitStatusDecidesWheneverItEnds) {
    const struct {
        const char* opener;
        bool opened;
        int atLeastMs;
    } cases[] = {
        {"exit 0\n", true, 0},
        {"echo 'xdg-open: no method available' >&2\nexit 3\n", false, 0},
        {"exit 4\n", false, 0},
        // A desktop whose opener takes its time to fail: still a failure.
        {"sleep 3\nexit 4\n", false, 3000},
        {"sleep 3\nexit 0\n", true, 3000},
    };
    for (const auto& c : cases) {
        FakeOpener fake(c.opener);
        DesktopShell shell(fake.program());
        qint64 returned = -1;
        const Outcome outcome = Open(shell, fake.folder(), &returned);
        EXPECT_LT(returned, 500) << c.opener;  // the caller is never held up
        ASSERT_TRUE(outcome.opened.has_value()) << c.opener;
        EXPECT_EQ(*outcome.opened, c.opened) << c.opener;
        EXPECT_GE(outcome.afterMs, c.atLeastMs) << c.opener;
        EXPECT_EQ(fake.args(), "file://" + fake.folder()) << c.opener;
    }
}

TEST(DesktopShell, AddressesFilesHelpAndTheDesktopsOwnOpener) {
    FakeOpener fake("exit 0\n");
    DesktopShell shell(fake.program());
    // A web address goes as it is; a missing file is not handed on and is
    // said at once.
    EXPECT_EQ(Open(shell, QStringLiteral("https://example.org/a b")).opened, true);
    EXPECT_EQ(fake.args(), "https://example.org/a%20b");
    const Outcome missing = Open(shell, fake.folder() + QStringLiteral("/missing.html"));
    EXPECT_EQ(missing.opened, false);
    EXPECT_LT(missing.afterMs, 100);
    std::optional<bool> help;
    shell.OpenHelpTopic(QStringLiteral("No%20Such%20Page.html"), [&](bool ok) { help = ok; });
    EXPECT_EQ(help, false);

    // Without a program of its own the shell uses xdg-open from the PATH.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", fake.folder().toUtf8() + ':' + path);
    DesktopShell desktop;
    QFile::remove(fake.argsFile());
    const Outcome outcome = Open(desktop, fake.folder());
    qputenv("PATH", path);
    EXPECT_EQ(outcome.opened, true);
    EXPECT_EQ(fake.args(), "file://" + fake.folder());
}

TEST(DesktopShell, AnOpenerStillRunningWhenTheShellGoesIsLeftAlone) {
    FakeOpener fake("sleep 1\ntouch \"$0.done\"\nexit 4\n");
    bool reported = false;
    {
        DesktopShell shell(fake.program());
        shell.OpenDocument(fake.folder(), [&](bool) { reported = true; });
        QTest::qWait(200);
    }
    // Not killed: it ends by itself, and nobody is told.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(fake.program() + ".done"); }, 5000));
    QTest::qWait(200);
    EXPECT_FALSE(reported);
}

}  // namespace
