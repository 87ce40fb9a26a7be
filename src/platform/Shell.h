#pragma once

#include <QString>

// The desktop's shell: opening documents, folders and web pages with their
// associated program, starting command lines, and the help pages.
class Shell {
public:
    virtual ~Shell() = default;

    // Opens a file, a folder (in the file manager) or an http(s)/mailto address.
    // False when nothing could be asked to open it (no desktop opener).
    virtual bool OpenDocument(const QString& pathOrUrl) = 0;
    // Starts a command line without a shell: the text is split into program
    // and arguments the way a command line is (quotes group words). Not waited
    // for. False when nothing could be started.
    virtual bool RunCommandLine(const QString& commandLine) = 0;
    // Opens a help page by topic: "" for the start page, else a page name such
    // as "Camera%20Capture.html". False when the page is missing or cannot be
    // opened.
    virtual bool OpenHelpTopic(const QString& topic) = 0;
    // Opens a text file in the user's text editor; false when it cannot.
    virtual bool OpenTextFile(const QString& path) = 0;
};

// The help page file for a topic in the application folder's "help/" folder.
QString HelpPagePath(const QString& topic);

class DesktopShell : public Shell {
public:
    bool OpenDocument(const QString& pathOrUrl) override;
    bool RunCommandLine(const QString& commandLine) override;
    bool OpenHelpTopic(const QString& topic) override;
    bool OpenTextFile(const QString& path) override;
};
