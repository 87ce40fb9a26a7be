/*
 * Reads and writes per-user values through QSettings under a fixed organisation and application
 * name, addressing each value as "section/key".
 */
#include "UserSettings.h"

#include <QSettings>

namespace {
QString SettingKey(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

QSettings UserSettingsFile() {
    return QSettings(QStringLiteral("Vidtrove"), QStringLiteral("Vidtrove"));
}
}  // namespace

QVariant GetUserSetting(const QString& section, const QString& key, const QVariant& fallback) {
    return UserSettingsFile().value(SettingKey(section, key), fallback);
}

// The value reaches the file at the latest when this QSettings object is destroyed at the end of
// the call.
void SaveUserSetting(const QString& section, const QString& key, const QVariant& value) {
    QSettings settings = UserSettingsFile();
    settings.setValue(SettingKey(section, key), value);
}
