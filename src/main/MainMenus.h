#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The main window's command menus: five menus of the menu bar and five popup
// menus, every entry identified by its key. Built once from the table in
// MainMenus.cpp with the edition switches applied; toolbar buttons run the
// entry whose key equals theirs.
class MainMenus : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QString menuKey;  // the menu that holds it
        QString caption;  // "-" for a separator
        QString key;
        int icon = -1;  // index in imgMenu
        QAction* action = nullptr;
    };

    explicit MainMenus(QWidget* owner);

    // Builds the menus; the first five go into `bar`.
    void Build(QMenuBar* bar);

    // The entry with this key (menus and separators with keys included), or
    // null when this edition has none.
    const Entry* find(const QString& key) const;
    bool hasCommand(const QString& key) const;
    const QList<Entry>& entries() const { return m_entries; }

    QMenu* menu(const QString& menuKey) const { return m_menus.value(menuKey); }

    // Shows or hides the two effects entries of the item menu.
    void setEffectsEntriesVisible(bool visible);

signals:
    // An entry was chosen; the handler runs the command of its key.
    void Click(int itemNumber, const QString& key);

private:
    void add(const QString& menuKey, const QString& caption, const QString& key, int icon);
    void separator(const QString& menuKey, const QString& key = QString());
    QMenu* createMenu(const QString& key, const QString& caption);

    QWidget* m_owner;
    QList<Entry> m_entries;
    QHash<QString, QMenu*> m_menus;
};
