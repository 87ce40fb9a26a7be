/*
 * Keeps the tree of items lists beside the grid: one root node, plus one child per list file in
 * the lists folder. Each node's key is stored under kKeyRole: the file's path for a list, or the
 * main-node key for the root. Choosing a node opens its list through m_items, which fills the
 * grid. Selection changes made by the code itself go through m_selecting, so they do not reopen
 * lists. The commands create list files, rename them through the properties dialog and remove
 * them. The empty-list panel shows while the open list has no rows and passes files dropped on it
 * to the add path.
 */
#include "ItemsLists.h"

#include "Workspace.h"

#include "WidgetHelpers.h"

#include "AddFiles.h"
#include "AppFolder.h"
#include "EmptyListPanel.h"
#include "Helpers.h"
#include "ImageLists.h"
#include "ItemsGrid.h"
#include "ItemsListFile.h"
#include "ItemsListModel.h"
#include "ItemsListsFolder.h"
#include "MainWindowHost.h"
#include "Messages.h"
#include "Options.h"
#include "Services.h"
#include "Shell.h"
#include "WindowHelpers.h"
#include "frmDirProperties.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTreeWidget>

namespace {
// Role under which each node keeps its key; nodes are never found by their displayed text.
constexpr int kKeyRole = Qt::UserRole + 1;
// Indices passed to ImageLists::imgMenu for the root node and for list nodes in normal and
// selected state.
constexpr int kRootImage = 17;
constexpr int kListImage = 42;
constexpr int kListSelectedImage = 43;
// Text of the root node. A list node with this same text gets no properties dialog.
const char kRootText[] = "Items Lists";

// The hourglass for the length of a scope.
class WaitCursor {
public:
    // The override cursor is restored when the scope ends, early returns included.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
}  // namespace

ItemsLists::ItemsLists(Services& services, MainWindowHost& host, ItemsGrid& grid, QWidget* window,
                       QWidget* widgetParent, QObject* parent)
    : QObject(parent),
      m_services(services),
      m_host(host),
      m_window(window),
      m_grid(&grid),
      m_items(*grid.items()) {
    // Widgets go under widgetParent when one is given; m_window remains the window used for
    // message boxes and dialogs.
    window = widgetParent ? widgetParent : window;
    m_tree = new QTreeWidget(window);
    m_tree->setObjectName(QStringLiteral("cTreeView1"));
    m_tree->setColumnCount(1);
    m_tree->header()->hide();
    m_tree->setRootIsDecorated(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
                // A selection made by the code sets m_selecting and opens no list; a user's click
                // does open one.
                if (!m_selecting && current)
                    OpenList(current);
            });

    m_picEmptyMsg = new EmptyListPanel(window);
    m_picEmptyMsg->hide();
    connect(m_picEmptyMsg, &EmptyListPanel::filesDropped, this, &ItemsLists::DropFiles);
}

ItemsLists::~ItemsLists() {
    if (m_properties)
        delete m_properties.data();
}

void ItemsLists::ApplyIcons(QTreeWidgetItem* node) const {
    if (!node)
        return;
    if (IsMainNode(NodeKey(node))) {
        node->setIcon(0, ImageLists::imgMenu(kRootImage));
        return;
    }
    const QIcon normal = ImageLists::imgMenu(kListImage);
    const QIcon selected = ImageLists::imgMenu(kListSelectedImage);
    QIcon icon;
    // The list icon combines two images: the normal image's pixmaps in Normal mode and the other
    // image's pixmaps in Selected mode, so the tree switches image when the node is selected.
    for (const QSize& size : normal.availableSizes())
        icon.addPixmap(normal.pixmap(size), QIcon::Normal);
    for (const QSize& size : selected.availableSizes())
        icon.addPixmap(selected.pixmap(size), QIcon::Selected);
    node->setIcon(0, icon);
}

QString ItemsLists::ListsFolder() {
    return WithTrailingSlash(g_Options.General.txtToPath);
}

QString ItemsLists::OpenListPath() const {
    return m_items.path();
}

void ItemsLists::refused(const QString& why) {
    m_services.messages->Information(why, QString(), m_window);
}

QString ItemsLists::NodeKey(const QTreeWidgetItem* node) {
    return node ? node->data(0, kKeyRole).toString() : QString();
}

// The root is the tree's one top-level item. This returns null before setTree has built it.
QTreeWidgetItem* ItemsLists::root() const {
    return m_tree->topLevelItemCount() > 0 ? m_tree->topLevelItem(0) : nullptr;
}

QTreeWidgetItem* ItemsLists::selectedNode() const {
    return m_tree->currentItem();
}

bool ItemsLists::IsRootSelected() const {
    QTreeWidgetItem* node = selectedNode();
    // Having no current node counts as having the root selected.
    return !node || IsMainNode(NodeKey(node));
}

QTreeWidgetItem* ItemsLists::FindNode(const QString& key) const {
    QTreeWidgetItem* r = root();
    if (!r)
        return nullptr;
    if (NodeKey(r) == key)
        return r;
    // Only the root's direct children are searched, because lists are never nested.
    for (int i = 0; i < r->childCount(); ++i) {
        if (NodeKey(r->child(i)) == key)
            return r->child(i);
    }
    return nullptr;
}

void ItemsLists::SelectNode(QTreeWidgetItem* node) {
    // The previous flag is restored rather than cleared, so a call made inside another guarded
    // step keeps that step's guard.
    const bool was = m_selecting;
    m_selecting = true;
    m_tree->setCurrentItem(node);
    m_selecting = was;
}

QTreeWidgetItem* ItemsLists::AddListNode(const QString& fileName) {
    QTreeWidgetItem* r = root();
    if (!r)
        return nullptr;
    auto* node = new QTreeWidgetItem(r);
    node->setText(0, ListNodeText(fileName));
    // The key is the list file's full path: the folder plus the file name.
    node->setData(0, kKeyRole, ListsFolder() + fileName);
    ApplyIcons(node);
    return node;
}

void ItemsLists::setTree() {
    // Nothing is saved until a list is opened again.
    m_items.setPath(QString());
    const QString folder = ListsFolder();
    {
        const bool was = m_selecting;
        m_selecting = true;
        // Clearing moves the current item, which would otherwise open a list through
        // currentItemChanged.
        m_tree->clear();
        m_selecting = was;
    }
    PrepareListsFolder(folder);

    auto* r = new QTreeWidgetItem(m_tree);
    r->setText(0, QLatin1String(kRootText));
    r->setData(0, kKeyRole, MainNodeKey(folder));
    ApplyIcons(r);

    for (const QString& name : ListFileNames(folder)) AddListNode(name);

    // When lists exist, the first one is only selected, not opened, because SelectNode suppresses
    // opening. When there are none, a new empty list is created and opened.
    if (r->childCount() > 0) {
        r->setExpanded(true);
        SelectNode(r->child(0));
    } else {
        NewItemsList();
    }
}

void ItemsLists::Rebuild() {
    setTree();
    // The selected list is opened when setTree left no open list path, as happens when it only
    // selected the first child.
    if (OpenListPath().isEmpty())
        OpenList(selectedNode());
}

void ItemsLists::OpenFirstList() {
    QTreeWidgetItem* r = root();
    if (r && r->childCount() > 0)
        OpenList(r->child(0));
}

void ItemsLists::EnsureListOpen() {
    // Adding needs a list, so the first list is opened when none is open or the root is selected.
    if (OpenListPath().isEmpty() || IsRootSelected())
        OpenFirstList();
}

void ItemsLists::OpenList(QTreeWidgetItem* node) {
    if (!node)
        return;
    const QString key = NodeKey(node);
    // While a run holds items of the open list, that list stays.
    if (m_items.anyHeld() && key != m_items.path()) {
        if (QTreeWidgetItem* open = FindNode(m_items.path()))
            SelectNode(open);
        refused(
            QStringLiteral("The list cannot be changed while its items are being "
                           "converted. Open another list when the run has ended."));
        return;
    }
    // The root has no file: m_items is closed, and listOpened is still emitted so listeners see
    // the change.
    if (IsMainNode(key)) {
        SelectNode(node);
        m_items.close();
        emit listOpened();
        return;
    }

    SelectNode(node);
    if (m_lblListName)
        m_lblListName->setText(node->text(0));
    m_host.workspace().setListName(node->text(0));
    WaitCursor wait;
    if (m_progress) {
        m_progress->setMinimum(0);
        m_progress->setMaximum(1);
        m_progress->setValue(0);
        m_progress->show();
    }
    // Redraw stays off while the list loads and is turned back on in both branches below.
    m_grid->setRedraw(false);

    QProgressBar* bar = m_progress;
    ItemsListContent content;
    m_items.open(key, &content, [bar](int done, int total) {
        if (!bar)
            return;
        // A total of 0 (an empty file) still gives a 0..1 range, since a 0..0 range turns a
        // QProgressBar into a busy indicator. repaint draws the bar at once because no events are
        // handled during the load.
        bar->setMaximum(std::max(total, 1));
        bar->setValue(std::min(done, std::max(total, 1)));
        bar->repaint();
    });

    if (m_grid->Rows() > 0) {
        m_picEmptyMsg->hide();
        // The panel's second line depends on whether the opened list has rows. The text is set
        // even while the panel is hidden, so it is ready when UpdateEmptyPanel shows the panel
        // later.
        m_picEmptyMsg->lblAddorDrag()->setText(
            QStringLiteral("Add or Drag and Drop files to here."));
        m_grid->setRedraw(true);
        m_grid->setSelectedRow(1);
        m_grid->setSelectedCol(COL_TYPE);
    } else {
        m_grid->setRedraw(true);
        m_picEmptyMsg->lblAddorDrag()->setText(
            QStringLiteral("Add or Drag and Drop audio items to here."));
        m_picEmptyMsg->show();
    }
    if (m_progress)
        m_progress->hide();
    if (!content.error.isEmpty())
        m_services.messages->Information(content.error, QString(), m_window);
    emit listOpened();
}

void ItemsLists::SaveGridToFile() {
    m_items.save();
}

bool ItemsLists::RunCommand(const QString& key) {
    // Commands are matched by their exact text. A false result tells the caller the key was none
    // of these four.
    if (key == QLatin1String("New Items List"))
        NewItemsList();
    else if (key == QLatin1String("Rename Items List"))
        RenameItemsList();
    else if (key == QLatin1String("Remove Items List"))
        RemoveItemsList();
    else if (key == QLatin1String("Items List Properties"))
        ItemsListProperties();
    else
        return false;
    return true;
}

void ItemsLists::NewItemsList() {
    if (!root())
        return;
    const QString folder = ListsFolder();
    // NextNewListName picks the name in the lists folder. The file is created empty and then
    // opened like any other list.
    const QString name = NextNewListName(folder);
    CreateEmptyListFile(folder + name);
    QTreeWidgetItem* node = AddListNode(name);
    root()->setExpanded(true);
    OpenList(node);
}

void ItemsLists::RenameItemsList() {
    QTreeWidgetItem* node = selectedNode();
    // Renaming happens in the properties dialog, and the root cannot be renamed.
    if (!node || IsMainNode(NodeKey(node)) || node->text(0) == QLatin1String(kRootText))
        return;
    ItemsListProperties();
}

void ItemsLists::RemoveItemsList() {
    QTreeWidgetItem* node = selectedNode();
    QTreeWidgetItem* r = root();
    // The last remaining list is never removed: at least two children are required.
    if (!node || !r || IsMainNode(NodeKey(node)) || r->childCount() < 2)
        return;
    const QString path = NodeKey(node);
    if (path == m_items.path() && m_items.anyHeld()) {
        refused(ItemsListModel::HeldItemsText());
        return;
    }
    // The user is asked first only when the file holds an "<ITEM>" mark; a list without one is
    // removed without asking.
    if (ItemsListHasItems(path)) {
        const Messages::Answer answer =
            m_services.messages->YesNo(QStringLiteral("This operation will erase the '") +
                                           GetFileName(path) + QStringLiteral("', are you sure?"),
                                       QString(), m_window);
        if (answer == Messages::No)
            return;
    }
    QFile::remove(path);
    // If the removed list was the open one, its path is cleared so nothing is saved back to the
    // deleted file.
    if (m_items.path() == path)
        m_items.setPath(QString());
    {
        const bool was = m_selecting;
        m_selecting = true;
        // Deleting the current node changes the current item, which must not open a list by
        // itself. The last remaining list is opened explicitly afterwards.
        delete node;
        m_selecting = was;
    }
    if (r->childCount() > 0)
        OpenList(r->child(r->childCount() - 1));
}

int ItemsLists::ItemsInList(const QString& path) const {
    // The open list is counted from the model, unsaved changes included. Any other list is read
    // from disk, where ReadItemsList leaves out items whose source file is missing.
    if (path == m_items.path())
        return m_items.count();
    return static_cast<int>(ReadItemsList(path).items.size());
}

void ItemsLists::ItemsListProperties() {
    QTreeWidgetItem* node = selectedNode();
    if (!node || IsMainNode(NodeKey(node)))
        return;
    // The dialog is created and its signals connected only once; later calls just refill it.
    if (!m_properties) {
        m_properties = new frmDirProperties(m_window);
        connect(m_properties, &frmDirProperties::okClicked, this, &ItemsLists::PropertiesOk);
        connect(m_properties, &frmDirProperties::openFolderClicked, this,
                &ItemsLists::PropertiesOpenFolder);
    }
    // The key is kept rather than the node: PropertiesOk looks the node up again and gives up if
    // it has gone.
    m_propertiesKey = NodeKey(node);
    m_properties->txtFolderName()->setText(node->text(0));
    m_properties->txtPath()->setPlainText(m_propertiesKey);
    m_properties->lblContains()->setText(QString::number(ItemsInList(m_propertiesKey)) +
                                         QStringLiteral(" Items."));
    // A list node whose text equals the root's text gets no dialog. The dialog is deleted here and
    // created again on the next call.
    if (node->text(0) == QLatin1String(kRootText)) {
        delete m_properties.data();
        return;
    }
    m_properties->txtFolderName()->setEnabled(true);
    m_properties->bEditFolderName = true;
    m_properties->show();
    m_properties->raise();
    m_properties->activateWindow();
}

void ItemsLists::PropertiesOk() {
    frmDirProperties* dialog = m_properties;
    if (!dialog)
        return;
    // When name editing is off, OK only closes the dialog.
    if (!dialog->bEditFolderName) {
        dialog->close();
        return;
    }
    QTreeWidgetItem* node = FindNode(m_propertiesKey);
    if (!node) {
        dialog->close();
        return;
    }
    const ListRenameCheck check =
        CheckListRename(dialog->txtFolderName()->text(), m_propertiesKey, node->text(0));
    // A name problem keeps the dialog open with focus on the name field; an unchanged name just
    // closes the dialog.
    switch (check.outcome) {
        case ListRenameCheck::EmptyName:
        case ListRenameCheck::IllegalName:
        case ListRenameCheck::NameExists:
            m_services.messages->Information(check.message(), QString(), dialog);
            dialog->txtFolderName()->setFocus();
            return;
        case ListRenameCheck::SameName:
            dialog->close();
            return;
        case ListRenameCheck::Rename:
            break;
    }
    // A rename that fails is passed over; the tree follows the new name.
    QFile::rename(m_propertiesKey, check.newPath);
    // The model follows the new path, so later saves go to the renamed file. The workspace name
    // changes only when the renamed list is the open one.
    if (m_items.path() == m_propertiesKey)
        m_items.setPath(check.newPath);
    node->setData(0, kKeyRole, check.newPath);
    node->setText(0, check.name);
    if (m_lblListName)
        m_lblListName->setText(check.name);
    if (m_items.path() == check.newPath)
        m_host.workspace().setListName(check.name);
    // Keeping the new path lets a further OK in the same dialog find the node again.
    m_propertiesKey = check.newPath;
    dialog->close();
}

void ItemsLists::PropertiesOpenFolder() {
    frmDirProperties* dialog = m_properties;
    if (!dialog)
        return;
    // The link opens the folder that holds the list.
    const QString folder = WithTrailingSlash(GetFolder(dialog->txtPath()->toPlainText()));
    // If no folder can be taken from the path text, nothing is opened.
    if (folder.isEmpty())
        return;
    OpenFolderAsking(m_services, dialog, folder,
                     QStringLiteral(" does not exist.\n\nWould you like to create it?"));
}

void ItemsLists::UpdateEmptyPanel() {
    m_picEmptyMsg->setVisible(m_grid->Rows() == 0);
}

void ItemsLists::AddFiles(const QStringList& paths) {
    // itemsAdded is emitted once the add call returns, whatever it added.
    EnsureListOpen();
    AddVideoFilesToList(paths, m_grid, m_window, m_host.mainEngine(), m_services);
    emit itemsAdded();
}

void ItemsLists::DropFiles(const QStringList& paths) {
    // Drops are filtered by UsableFilesToAdd. If nothing remains, nothing is added and no list is
    // opened.
    const QStringList usable = UsableFilesToAdd(paths);
    if (usable.isEmpty())
        return;
    AddFiles(usable);
}

void ItemsLists::AddFromLocal() {
    // The panel is hidden while the file chooser is open. If nothing is chosen, UpdateEmptyPanel
    // shows it again only for a list with no rows.
    m_picEmptyMsg->hide();
    QWidget* window = m_window;
    SetWindowOnTop(window, false);
    const QStringList paths = ChooseFilesToAdd(m_services, window);
    if (paths.isEmpty()) {
        UpdateEmptyPanel();
        return;
    }
    AddFiles(paths);
}
