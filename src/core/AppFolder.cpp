/*
 * Decides where the process keeps its files and holds that decision for the rest of the run. The
 * Resolve functions each look first for an explicit home, a "--home" argument and then the
 * VIDTROVE_HOME variable, and otherwise fall back to the desktop's base folders, so a given home
 * puts the application folder, the settings file and the per-user settings in one place.
 * InstallAppPaths stores the chosen paths in one file-local record that AppFolder,
 * InstalledAppPaths and DefaultDestination then only read. Before it runs, AppFolder gives the
 * empty text.
 */
#include "AppFolder.h"

#include "ProductIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Written by InstallAppPaths only.
AppPaths g_paths;

// Scanning starts at index 1 to skip the program's own name, and the first "--home" form found
// wins. A bare "--home" as the last argument has no value and is passed over, so {"prog",
// "--home"} gives the empty text.
QString homeFromArguments(const QStringList& arguments) {
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--home") && i + 1 < arguments.size())
            return arguments.at(i + 1);
        if (a.startsWith(QLatin1String("--home=")))
            return a.mid(7);
    }
    return {};
}

// A base folder of the desktop's rules ($XDG_DATA_HOME, $XDG_CONFIG_HOME):
// the variable's value when it is an absolute path, else (unset, empty or
// relative, which the rules say to ignore) `fallback` below the home folder.
QString xdgBaseFolder(const char* variable, const char* fallback) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + QLatin1Char('/') + QLatin1String(fallback);
}

QString explicitHome(const QStringList& arguments) {
    QString home = homeFromArguments(arguments);
    if (home.isEmpty())
        home = qEnvironmentVariable("VIDTROVE_HOME");
    if (home.isEmpty())
        return {};
    // A relative home is taken against the current working folder, so "data" given while running
    // in /tmp becomes "/tmp/data/".
    return WithTrailingSlash(QDir::cleanPath(QDir::current().absoluteFilePath(home)));
}
}  // namespace

QString WithTrailingSlash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

void InstallAppPaths(const AppPaths& paths) {
    // Only the two folders get the trailing slash; settingsFile names a file and is stored as
    // given.
    g_paths = {WithTrailingSlash(paths.folder), paths.settingsFile,
               WithTrailingSlash(paths.defaultDestination)};
}

const AppPaths& InstalledAppPaths() {
    return g_paths;
}

QString AppFolder() {
    return g_paths.folder;
}

QString ResolveAppFolder(const QStringList& arguments) {
    const QString home = explicitHome(arguments);
    if (!home.isEmpty())
        return home;
    return WithTrailingSlash(xdgBaseFolder("XDG_DATA_HOME", ".local/share") +
                             QStringLiteral("/Vidtrove"));
}

QString ResolveSettingsFile(const QStringList& arguments) {
    const QString home = explicitHome(arguments);
    if (!home.isEmpty())
        return home + QStringLiteral("settings.reg");
    return xdgBaseFolder("XDG_CONFIG_HOME", ".config") + QLatin1Char('/') +
           ProductIdentity.MakerKey + QStringLiteral("/Vidtrove.reg");
}

QString ResolveUserSettingsFolder(const QStringList& arguments) {
    const QString home = explicitHome(arguments);
    if (!home.isEmpty())
        return home;
    // The toolkit would take a relative $XDG_CONFIG_HOME as it stands.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!config.isEmpty() && !QDir::isAbsolutePath(config))
        return xdgBaseFolder("XDG_CONFIG_HOME", ".config");
    return QString();
}

QString ShippedFilesFolder() {
    // applicationDirPath needs an application object, so without one the compiled-in copy is used.
    if (QCoreApplication::instance()) {
        const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                                  QStringLiteral("/" VIDTROVE_SHIPPED_FROM_BIN));
        // A Scens folder is what marks the installed share folder as usable; without it, for
        // example in a build tree, the resource copy is chosen.
        if (QFileInfo(installed + QStringLiteral("/Scens")).isDir())
            return WithTrailingSlash(installed);
    }
    return QStringLiteral(":/shipped/");
}

QString DefaultDestination() {
    // A destination installed by InstallAppPaths wins; only an empty one falls through to the
    // Videos folder.
    if (!g_paths.defaultDestination.isEmpty())
        return g_paths.defaultDestination;
    QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // MoviesLocation can come back empty, and then ~/Videos is used instead.
    if (videos.isEmpty())
        videos = QDir::homePath() + QStringLiteral("/Videos");
    return WithTrailingSlash(videos);
}
