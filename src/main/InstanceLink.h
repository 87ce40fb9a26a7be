#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

// One running program per application folder: the first start listens on a
// local socket named after the user and the folder; a later start (from the
// desktop's "Open with", or "vidtrove FILE...") hands its files to it and
// ends instead of opening a second window. Programs with different
// application folders (--home) do not meet.
class InstanceLink : public QObject {
    Q_OBJECT
public:
    explicit InstanceLink(QObject* parent = nullptr);
    ~InstanceLink() override;

    // The socket's name for an application folder: in $XDG_RUNTIME_DIR when
    // there is one, else in the temporary folder.
    static QString ServerName(const QString& appFolder);

    // Hands `files` (absolute paths; none only brings the window forward) to
    // the program running for `appFolder`. False when none runs there.
    static bool HandOver(const QString& appFolder, const QStringList& files);

    // Starts listening for later starts; a socket left by a program that died
    // is replaced. False when it could not listen (the program then works
    // alone).
    bool Listen(const QString& appFolder);

signals:
    // A later start handed these files over (possibly none).
    void FilesHandedOver(const QStringList& files);

private:
    void takeConnection();
    QLocalServer* m_server = nullptr;
};

// The file arguments of a window start as absolute paths, resolved against
// the folder the program was started in.
QStringList AbsoluteFiles(const QStringList& files);
