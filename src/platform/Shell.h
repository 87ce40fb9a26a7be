#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QUrl;

// The desktop's shell: opening documents, folders and web pages with their
// associated program, starting command lines, and the help pages.
//
// Opening never blocks: the desktop's opener runs as a process of its own and
// says only when it ends whether a program took the document, which can be
// many seconds later. The outcome reaches `done` (may be empty) once, on the
// user-interface thread: at once when it is known at once (a missing file,
// no opener), else when the opener ends. An opener that keeps running (its
// handler stays attached to it) never reports failure, as nothing failed.
class Shell {
public:
    using Opened = std::function<void(bool opened)>;

    virtual ~Shell() = default;

    // Opens a file, a folder (in the file manager) or an http(s)/mailto address.
    virtual void OpenDocument(const QString& pathOrUrl, Opened done) = 0;
    // Starts a command line without a shell: the text is split into program
    // and arguments the way a command line is (quotes group words). Not waited
    // for. False when nothing could be started.
    virtual bool RunCommandLine(const QString& commandLine) = 0;
    // Opens a help page by topic: "" for the start page, else a page name such
    // as "Camera%20Capture.html". A missing page is not opened.
    virtual void OpenHelpTopic(const QString& topic, Opened done) = 0;
    // Opens a text file in the user's text editor.
    virtual void OpenTextFile(const QString& path, Opened done) = 0;
};

// The help page file for a topic in the application folder's "help/" folder.
QString HelpPagePath(const QString& topic);

class DesktopShell : public Shell {
public:
    // `opener`: the program handed each document or address as its one
    // argument, which exits with 0 when a program took it; empty: the
    // desktop's xdg-open.
    explicit DesktopShell(const QString& opener = QString());
    ~DesktopShell() override;

    void OpenDocument(const QString& pathOrUrl, Opened done) override;
    bool RunCommandLine(const QString& commandLine) override;
    void OpenHelpTopic(const QString& topic, Opened done) override;
    void OpenTextFile(const QString& path, Opened done) override;

private:
    void openUrl(const QUrl& url, Opened done);

    QString m_opener;
    // Parent of the openers still running, so that they are let go (not
    // killed, and no longer reported) when the shell goes.
    QObject m_pending;
};
