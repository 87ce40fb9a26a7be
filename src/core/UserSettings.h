#pragma once

#include <QString>
#include <QVariant>

// The platform's per-user settings of the program, kept apart from the
// settings store: values by section and key in the user's configuration
// folder (Vidtrove/Vidtrove.conf). A missing value reads as `fallback`.
QVariant GetUserSetting(const QString& section, const QString& key, const QVariant& fallback);
void SaveUserSetting(const QString& section, const QString& key, const QVariant& value);
