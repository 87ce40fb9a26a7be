#pragma once

#include <QStringList>

#include <memory>

class InstanceLink;
class frmMain;
struct Services;

// The program entry's start-up sequence.
// The settings value (under General) that marks a finished installation step.
inline constexpr char kInstalledValue[] = "Installed";

class Startup {
public:
    explicit Startup(Services& services);
    ~Startup();

    // Runs the sequence for the command line `arguments` (program name first).
    // Answers the main window, or null when the program must end (the
    // settings root is missing, or the program holding the application folder
    // does not answer: exitCode() is then 2; or the files of the
    // command line went to the program already running, or still starting,
    // for the same application folder: exit code 0). The folder is claimed
    // first of all. Files on the command line are added to the open items
    // list; later starts hand theirs over to this one.
    frmMain* Run(const QStringList& arguments);

    int exitCode() const { return m_exitCode; }
    frmMain* mainWindow() const { return m_main.get(); }

    // The program's own command line without the options that only choose
    // folders and the edition ("--home DIR", "--full-edition") and the
    // toolkit's own ("-platform offscreen"), joined by blanks as the system
    // passes it.
    static QString CommandLine(const QStringList& arguments);

    // Points the application folder and the settings file at their places and
    // performs the installation step on a first start (no settings file):
    // the settings keys and the shipped files (scenarios, help, sound) copied
    // into the application folder where missing.
    static void PrepareEnvironment(const QStringList& arguments);

    // The installation step on the settings file: on a first start (no file)
    // the keys and the installation's values in one write; after a start that
    // was cut short (no General\Installed value) whatever of them is missing,
    // without changing what the file holds. Each installation ends by writing
    // General\Installed (the build version).
    static void InstallSettings(const QString& settingsFile);

    // Copies the shipped read-only files into the application folder where a
    // file of that name is missing; a user's file is never replaced.
    static void InstallShippedFiles();

private:
    // Claims the application folder for this program; false (with the exit
    // code set) when the files went to the program that holds it, or it does
    // not answer.
    bool claimAppFolder(const QString& appFolder, const QStringList& files);
    // Files handed over by a later start: added when the window has loaded
    // and no dialog is open.
    void TakeFiles(const QStringList& files);

    Services& m_services;
    std::unique_ptr<frmMain> m_main;
    std::unique_ptr<InstanceLink> m_link;
    bool m_ready = false;  // the main window has loaded
    QList<QStringList> m_pending;
    int m_exitCode = 0;
};
