#include "AppFolder.h"

#include "ProductIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString g_appFolder;
QString g_defaultDestination;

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

QString explicitHome(const QStringList& arguments) {
    QString home = homeFromArguments(arguments);
    if (home.isEmpty())
        home = qEnvironmentVariable("VIDTROVE_HOME");
    if (home.isEmpty())
        return {};
    return WithTrailingSlash(QDir::cleanPath(QDir::current().absoluteFilePath(home)));
}
}  // namespace

QString WithTrailingSlash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString AppFolder() {
    return g_appFolder;
}

void SetAppFolder(const QString& folder) {
    g_appFolder = WithTrailingSlash(folder);
}

QString ResolveAppFolder(const QStringList& arguments) {
    const QString home = explicitHome(arguments);
    if (!home.isEmpty())
        return home;
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return WithTrailingSlash(data + QStringLiteral("/Vidtrove"));
}

QString ResolveSettingsFile(const QStringList& arguments) {
    const QString home = explicitHome(arguments);
    if (!home.isEmpty())
        return home + QStringLiteral("settings.reg");
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QLatin1Char('/') + ProductIdentity.MakerKey + QStringLiteral("/Vidtrove.reg");
}

QString ResolveUserSettingsFolder(const QStringList& arguments) {
    return explicitHome(arguments);
}

QString ShippedFilesFolder() {
    if (QCoreApplication::instance()) {
        const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                                  QStringLiteral("/" VIDTROVE_SHIPPED_FROM_BIN));
        if (QFileInfo(installed + QStringLiteral("/Scens")).isDir())
            return WithTrailingSlash(installed);
    }
    return QStringLiteral(":/shipped/");
}

void SetDefaultDestination(const QString& folder) {
    g_defaultDestination = WithTrailingSlash(folder);
}

QString DefaultDestination() {
    if (!g_defaultDestination.isEmpty())
        return g_defaultDestination;
    QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (videos.isEmpty())
        videos = QDir::homePath() + QStringLiteral("/Videos");
    return WithTrailingSlash(videos);
}
