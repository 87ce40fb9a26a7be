#pragma once

#include <QString>
#include <QStringList>

// The application folder: where the program keeps Scens, Main, PathHistory,
// Notes, last_error.txt, sound/ and help/. Always ends in "/".
QString AppFolder();

// Sets the application folder for this process (a trailing "/" is added).
void SetAppFolder(const QString& folder);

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

// Where converted files go until the user chooses another folder: the user's
// Videos folder (QStandardPaths::MoviesLocation), ending in "/". It is made
// without asking when a run or the folder link first needs it.
QString DefaultDestination();
// Puts the default destination elsewhere for this process (tests); the empty
// text returns to the Videos folder.
void SetDefaultDestination(const QString& folder);
