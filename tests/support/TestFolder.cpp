#include "TestFolder.h"

#include "AppFolder.h"
#include "Options.h"
#include "ProductIdentity.h"
#include "SettingsStore.h"

#include <QFile>
#include <QLocale>
#include <QSettings>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int removeEntry(const char* path, const struct stat*, int kind, struct FTW*) {
    return kind == FTW_DP ? ::rmdir(path) : ::unlink(path);
}
}  // namespace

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
    // The folder goes by its bytes: names that are not UTF-8 text (the tests
    // of 8-bit names) are out of the toolkit's reach. Links are removed, not
    // followed.
    ::nftw(QFile::encodeName(m_dir.path()).constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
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
