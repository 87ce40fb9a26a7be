#pragma once

// Temporary stand-in until the real image lists land.
#include <QIcon>
#include <QList>
#include <QString>

namespace ImageLists {
inline QIcon imgMenu(int) {
    return QIcon();
}
inline QIcon imgControl(int) {
    return QIcon();
}
inline QIcon imgPlayer(int) {
    return QIcon();
}
inline QIcon imgGrid(int) {
    return QIcon();
}
inline QList<QIcon> imgGridList() {
    return {};
}
inline QIcon AppIcon(const QString&) {
    return QIcon(QStringLiteral(":/icons/AAA.png"));
}
}  // namespace ImageLists
