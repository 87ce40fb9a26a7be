#pragma once

#include "frmDirProperties.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QStringList>

class EmptyListPanel;
class ItemsGrid;
class ItemsListModel;
class MainWindowHost;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
struct Services;

// The items lists of the main window: the tree of list files (cTreeView1)
// under the root "Items Lists", the open list (the one whose file the grid is
// saved to), the list commands (new, rename, remove, properties), the
// empty-list panel over the grid and the ways files are added to the open
// list (add dialog, drops, other windows).
//
// Exactly one list is open at a time, and only a list that was opened
// receives saves: after the tree is rebuilt nothing is saved until a list is
// opened again, so no list file ever receives the items of another. The open
// list's items are the main window's ItemsListModel; while a run holds some
// of them, no other list is opened and the open one is not removed.
class ItemsLists : public QObject {
    Q_OBJECT
public:
    // `grid` shows the open list in `window` (the main window), where the
    // lists' boxes and dialogs open. The tree and the empty-list panel are
    // created as children of `widgetParent` (`window` when null); their owner
    // places them.
    ItemsLists(Services& services, MainWindowHost& host, ItemsGrid& grid, QWidget* window,
               QWidget* widgetParent = nullptr, QObject* parent = nullptr);
    ~ItemsLists() override;

    QTreeWidget* cTreeView1() const { return m_tree; }
    EmptyListPanel* picEmptyMsg() const { return m_picEmptyMsg; }
    // The label that shows the open list's name (the title strip above the
    // tree); may be null.
    QLabel* lblListName() const { return m_lblListName; }
    void setListNameLabel(QLabel* label) { m_lblListName = label; }
    // The properties dialog while it is loaded, else null.
    frmDirProperties* g_frmDirProperties() const { return m_properties; }

    // The status bar's progress bar, shown while a list is read (may be null).
    void setStatusProgress(QProgressBar* bar) { m_progress = bar; }

    // The lists folder (the main folder option), ending in "/".
    static QString ListsFolder();

    // Builds the tree from the lists folder and selects its first list,
    // without opening it (a folder without lists gets "New Items List 1").
    void setTree();
    // setTree, then opens the selected list.
    void Rebuild();

    // Opens a node as a click on it does: the root empties the grid and
    // closes the open list; a list node fills the grid from its file.
    void OpenList(QTreeWidgetItem* node);
    void OpenFirstList();
    // When no list is open, selects and opens the first list.
    void EnsureListOpen();

    QTreeWidgetItem* root() const;
    QTreeWidgetItem* selectedNode() const;
    bool IsRootSelected() const;
    // The open list's file, or the empty text when none is open.
    QString OpenListPath() const;
    static QString NodeKey(const QTreeWidgetItem* node);

    // Writes the open list's file now (nothing when none is open).
    void SaveGridToFile();

    // The list commands, by their keys: "New Items List", "Rename Items
    // List", "Remove Items List", "Items List Properties". RunCommand answers
    // whether the key was one of them.
    bool RunCommand(const QString& key);
    void NewItemsList();
    void RenameItemsList();
    void RemoveItemsList();
    void ItemsListProperties();

    // Adds paths to the open list (opening the first list when none is open)
    // through the add routine, with the main window's engine.
    void AddFiles(const QStringList& paths);
    // Files dropped on the grid or the empty-list panel: only existing files
    // longer than 0 bytes are added; folders are dropped out silently.
    void DropFiles(const QStringList& paths);
    // The add dialog ("AddFromLocal").
    void AddFromLocal();

    // Shows the empty-list panel when the grid has no rows, hides it otherwise.
    void UpdateEmptyPanel();

signals:
    // A list was opened (also the root: then no list is open).
    void listOpened();
    // The grid's items changed through an addition.
    void itemsAdded();

private:
    // Tells the user why a change of the lists was refused.
    void refused(const QString& why);
    QTreeWidgetItem* AddListNode(const QString& fileName);
    void SelectNode(QTreeWidgetItem* node);
    QTreeWidgetItem* FindNode(const QString& key) const;
    void ApplyIcons(QTreeWidgetItem* node) const;
    void PropertiesOk();
    void PropertiesOpenFolder();
    int ItemsInList(const QString& path) const;

    Services& m_services;
    MainWindowHost& m_host;
    QWidget* m_window;
    ItemsGrid* m_grid;
    ItemsListModel& m_items;
    QTreeWidget* m_tree;
    QPointer<QLabel> m_lblListName;
    EmptyListPanel* m_picEmptyMsg;
    QPointer<QProgressBar> m_progress;
    QPointer<frmDirProperties> m_properties;
    QString m_propertiesKey;
    bool m_selecting = false;
};
