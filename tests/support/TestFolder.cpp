#include "TestFolder.h"

#include "AppFolder.h"
#include "Options.h"
#include "ProductIdentity.h"
#include "SettingsStore.h"

#include <QLocale>
#include <QSettings>

TestFolder::TestFolder(bool install) {
    QLocale::setDefault(QLocale::c());
    FillProductIdentity();
    // The user's Videos folder lies in the test's folder too.
    InstallAppPaths({folder(), settingsFile(), path(QStringLiteral("Videos"))});
    // The per-user settings live in the test's folder too.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    if (install) {
        const QString root = SettingsStore::ProgramKeyRoot();
        SettingsStore::InstallSettingsFile(
            settingsFile(),
            {root, root + QStringLiteral("\\General"), root + QStringLiteral("\\Events"),
             root + QStringLiteral("\\IDv Tags"), root + QStringLiteral("\\Display")});
    }
    g_Options = ReadOptionsFromStore();
}

TestFolder::~TestFolder() {
    InstallAppPaths({});
}

QString TestFolder::folder() const {
    return WithTrailingSlash(m_dir.path());
}

QString TestFolder::settingsFile() const {
    return folder() + QStringLiteral("settings.reg");
}

QString TestFolder::path(const QString& relative) const {
    return folder() + relative;
}
