#pragma once

#include <QString>
#include <QStringList>

// Where this process keeps its files, decided once when it starts
// (Startup::PrepareEnvironment) or by a test for a folder of its own, and
// only read after that:
// - the application folder, where the program keeps Scens, Main,
//   PathHistory, Notes, last_error.txt, sound/ and help/;
// - the settings file that default-constructed SettingsStores use;
// - where converted files go until the user chooses another folder (empty:
//   the user's Videos folder).
struct AppPaths {
    QString folder;
    QString settingsFile;
    QString defaultDestination;
};
// Installs the paths for this process (trailing "/" added to the folders).
void InstallAppPaths(const AppPaths& paths);
const AppPaths& InstalledAppPaths();

// The application folder. Always ends in "/" (empty before one is installed).
QString AppFolder();

// Chooses the application folder from the command line ("--home DIR" or
// "--home=DIR"), else the VIDTROVE_HOME environment variable, else
// $XDG_DATA_HOME/Vidtrove. Returns it with a trailing "/". As the desktop's
// base-folder rules say, $XDG_DATA_HOME and $XDG_CONFIG_HOME count only when
// they hold absolute paths (else ~/.local/share and ~/.config).
QString ResolveAppFolder(const QStringList& arguments);

// The settings file: inside the application folder when one was given
// explicitly (--home, VIDTROVE_HOME), else $XDG_CONFIG_HOME/<MakerKey>/Vidtrove.reg.
QString ResolveSettingsFile(const QStringList& arguments);

// The folder of the per-user settings (the open dialog's last folder, the
// camera's file): the application folder when one was given explicitly, so
// that a portable or private home keeps everything in one place; else
// ~/.config when $XDG_CONFIG_HOME is relative; else empty (the platform's
// per-user configuration folder).
QString ResolveUserSettingsFolder(const QStringList& arguments);

// The read-only files shipped with the program (Scens, help, sound,
// credits.txt), which start-up copies into the application folder: the
// installed share/vidtrove/ beside the program's bin/ folder, found from the
// program's own place, or the copy compiled into the program (":/shipped/")
// when it runs from its build tree. Ends in "/".
QString ShippedFilesFolder();

// Ensures a folder path ends with "/" (the empty text stays empty).
QString WithTrailingSlash(const QString& folder);

// Where converted files go until the user chooses another folder: the
// installed default destination, else the user's Videos folder
// (QStandardPaths::MoviesLocation), ending in "/". It is made without asking
// when a run or the folder link first needs it.
QString DefaultDestination();
