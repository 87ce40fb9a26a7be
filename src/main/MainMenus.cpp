/*
 * Builds the main window's menu bar menus and popup menus from a fixed sequence of calls, and
 * turns entries on or off by the ProductIdentity flags. createMenu registers each QMenu under a
 * key, and add and separator append to the menu with that key, so a menu must be created before
 * its entries. Every entry, separators included, goes into m_entries in build order, and that
 * position is the number the Click signal carries with the key. find, hasCommand and
 * setEffectsEntriesVisible look entries up by key after Build.
 */
#include "MainMenus.h"

#include "ImageLists.h"
#include "ProductIdentity.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

// The owner is the QObject parent and also the parent of every QMenu made later, so the menus live
// as long as the owner.
MainMenus::MainMenus(QWidget* owner) : QObject(owner), m_owner(owner) {}

QMenu* MainMenus::createMenu(const QString& key, const QString& caption) {
    auto* menu = new QMenu(caption, m_owner);
    menu->setObjectName(key);
    m_menus.insert(key, menu);
    return menu;
}

// An icon number of -1 leaves the action without an image; zero or more is looked up in
// ImageLists::imgMenu.
void MainMenus::add(const QString& menuKey, const QString& caption, const QString& key, int icon) {
    QMenu* menu = m_menus.value(menuKey);
    Entry e{menuKey, caption, key, icon, nullptr};
    e.action = menu->addAction(caption);
    e.action->setObjectName(key);
    e.action->setData(key);
    if (icon >= 0)
        e.action->setIcon(ImageLists::imgMenu(icon));
    // The number is the entry's index in m_entries, separators counted; in the File menu, for
    // example, AddFile gets 0, Remove 1, the separator 2 and Exit 3.
    const int number = static_cast<int>(m_entries.size());
    connect(e.action, &QAction::triggered, this, [this, number, key] { emit Click(number, key); });
    m_entries.append(e);
}

void MainMenus::separator(const QString& menuKey, const QString& key) {
    QMenu* menu = m_menus.value(menuKey);
    // The caption "-" is what lets find skip separators; a key becomes the object name only when
    // one is given.
    Entry e{menuKey, QStringLiteral("-"), key, -1, menu->addSeparator()};
    if (!key.isEmpty())
        e.action->setObjectName(key);
    m_entries.append(e);
}

void MainMenus::Build(QMenuBar* bar) {
    const ProductIdentityRecord& p = ProductIdentity;

    createMenu(QStringLiteral("mnuFileTop"), QStringLiteral("&File"));
    add("mnuFileTop", QStringLiteral("&Add       "), "AddFile", 2);
    add("mnuFileTop", "&Remove", "Remove", 3);
    separator("mnuFileTop");
    add("mnuFileTop", QStringLiteral("&Exit       "), "Exit", -1);

    createMenu(QStringLiteral("mnuEditTop"), QStringLiteral("&Edit"));
    add("mnuEditTop", "&Convert", "mnuConvert", 16);
    separator("mnuEditTop");
    add("mnuEditTop", "&Info", "Edit", -1);
    add("mnuEditTop", "&Range", "Range", -1);

    createMenu(QStringLiteral("mnuTools"), QStringLiteral("Tools"));
    // Each edition switch adds its own Tools entry. The separator after Joiner and Splitter needs
    // one of them to be exactly 1, while Joiner shows for any nonzero value.
    if (p.EnableConverter == 1) {
        add("mnuTools", "Converter", "Converter", 7);
        separator("mnuTools");
    }
    if (p.EnableJoiner != 0)
        add("mnuTools", "Joiner", "Joiner", 64);
    if (p.EnableSplitter == 1)
        add("mnuTools", "Splitter", "Splitter", 23);
    if (p.EnableJoiner == 1 || p.EnableSplitter == 1)
        separator("mnuTools");
    if (p.EnableCamera == 1)
        add("mnuTools", "Camera Capture", "Camera Capture", 21);
    if (p.EnableRecorder == 1)
        add("mnuTools", "Audio Recorder", "Audio Recorder", 20);
    if (p.EnableCdBurner == 1)
        add("mnuTools", "Audio CD Burner", "Audio Burner", 66);
    if (p.EnableYouTube == 1) {
        separator("mnuTools");
        add("mnuTools", "Add from YouTube!", "Add from YouTube!", 26);
    }
    if (p.EnableEffects == 1) {
        separator("mnuTools");
        add("mnuTools", "Video Effects (AVS Creator)", "Video Effects (AVS Creator)", 19);
    }
    // This separator is added in every edition, whether or not Notes follows it.
    separator("mnuTools");
    if (p.EnableNotes == 1)
        add("mnuTools", "Notes", "Notes", 8);

    createMenu(QStringLiteral("mnuOptionsTop"), QStringLiteral("&Options"));
    add("mnuOptionsTop", "&General", "General", 7);
    separator("mnuOptionsTop");
    add("mnuOptionsTop", "&Events", "Events", 8);
    add("mnuOptionsTop", "&Destination", "Destination", 12);
    separator("mnuOptionsTop");
    add("mnuOptionsTop", "&View", "View", 10);

    createMenu(QStringLiteral("mnuHelpTop"), QStringLiteral("&Help"));
    add("mnuHelpTop", QStringLiteral("Help Topics     "), "HelpTopic", 12);
    add("mnuHelpTop", "Support", "Support", -1);
    separator("mnuHelpTop");
    add("mnuHelpTop", "&About", "About", 22);

    // The menus from here on have empty captions and stay out of the menu bar; callers reach them
    // through menu().
    createMenu(QStringLiteral("mnuItemEdit"), QString());
    add("mnuItemEdit", "Information", "Information", 24);
    separator("mnuItemEdit");
    add("mnuItemEdit", "Range To Convert", "Range To Convert", 23);
    add("mnuItemEdit", "IDv Tags", "IDv Tags", 14);
    if (p.EnableEffects == 1) {
        // This separator's key lets setEffectsEntriesVisible hide it together with Edit Effects,
        // and the next call starts both hidden.
        separator("mnuItemEdit", QStringLiteral("Edit Effects Line"));
        add("mnuItemEdit", "Edit Effects", "Edit Effects", 19);
        setEffectsEntriesVisible(false);
    }

    createMenu(QStringLiteral("mnuRemoveAll"), QString());
    add("mnuRemoveAll", "Remove All", "Remove All", 27);

    createMenu(QStringLiteral("mnuAddMenu"), QString());
    add("mnuAddMenu", "Add from Local...", "AddFromLocal", 4);
    separator("mnuAddMenu");
    if (p.EnableCamera == 1)
        add("mnuAddMenu", "Add from Camera", "AddFromCamera", 21);
    if (p.EnableRecorder == 1)
        add("mnuAddMenu", "Add from Microphone", "AddFromMic", 20);
    if (p.EnableYouTube == 1)
        add("mnuAddMenu", "Add from YouTube!", "AddFromYoutTube", 26);
    if (p.EnableEffects == 1) {
        separator("mnuAddMenu");
        add("mnuAddMenu", "Add with Effects", "AddWithEffects", 19);
    }

    createMenu(QStringLiteral("mnuFilesList"), QString());
    add("mnuFilesList", "Play", "Play", 38);
    separator("mnuFilesList");
    add("mnuFilesList", "Mark/Unmark All", "MarkUnmark All", 74);
    separator("mnuFilesList");
    add("mnuFilesList", "Move Up", "Move Up", 0);
    add("mnuFilesList", "Move Down", "Move Down", 1);
    separator("mnuFilesList");
    add("mnuFilesList", "Move To First", "Move To First", 80);
    add("mnuFilesList", "Move To Last", "Move To Last", 81);
    separator("mnuFilesList");
    add("mnuFilesList", "Edit", "Rename Item", 32);

    createMenu(QStringLiteral("mnuProjects"), QString());
    add("mnuProjects", "New Items List", "New Items List", 48);
    add("mnuProjects", "Rename Items List", "Rename Items List", 49);
    add("mnuProjects", "Remove Items List", "Remove Items List", 50);
    separator("mnuProjects");
    add("mnuProjects", "Items List Properties", "Items List Properties", 51);

    // A null bar builds every menu but places none. The object name goes on the QAction that
    // addMenu returns.
    if (bar) {
        for (const char* key :
             {"mnuFileTop", "mnuEditTop", "mnuTools", "mnuOptionsTop", "mnuHelpTop"}) {
            QMenu* m = m_menus.value(QLatin1String(key));
            bar->addMenu(m)->setObjectName(QLatin1String(key));
        }
    }
}

// Scans in build order and returns the first match. An empty key never matches and neither do
// separators, so hasCommand is false for them.
const MainMenus::Entry* MainMenus::find(const QString& key) const {
    for (const Entry& e : m_entries) {
        if (!key.isEmpty() && e.key == key && e.caption != QLatin1String("-"))
            return &e;
    }
    return nullptr;
}

bool MainMenus::hasCommand(const QString& key) const {
    return find(key) != nullptr;
}

// Both keys are matched over all entries, so the keyed separator and the Edit Effects action
// change together; without effects neither exists.
void MainMenus::setEffectsEntriesVisible(bool visible) {
    for (Entry& e : m_entries) {
        if (e.key == QLatin1String("Edit Effects") || e.key == QLatin1String("Edit Effects Line"))
            e.action->setVisible(visible);
    }
}
