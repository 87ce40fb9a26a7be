#pragma once

#include <QIcon>
#include <QList>
#include <QString>

class QWidget;

// The program's image lists and window icons, compiled in from
// resources/icons/. Each list image carries a double-size version for
// high-density screens; the plain dark-grey images are shown in the desktop's
// text colour when the desktop is dark. An index outside a list gives a null
// icon. For use on the user-interface thread.
namespace ImageLists {

// The main window's menu list: menus, the items-list and lists toolbars, the
// lists tree, the item properties and about tabs, the options tree.
constexpr int kImgMenuCount = 83;
constexpr int kImgMenuSize = 16;
QIcon imgMenu(int index);
QList<QIcon> imgMenuList();

// The effects-script creator's menu list: the main menu list except for its
// own toolbar images (17 AudioDub, 19 Run, 20 Effects) and the effect kinds
// (21 Rotates to 30 Fade).
constexpr int kImgEffectsMenuCount = kImgMenuCount;
QIcon imgEffectsMenu(int index);
QList<QIcon> imgEffectsMenuList();

// The top toolbar (0 Add, 1 Edit, 2 Remove, 3 Notes, 6 Options, 8 Tools,
// 9 Help) and the tool-button bar (11 Video Convert to 16 Audio Recorder).
constexpr int kImgControlCount = 17;
constexpr int kImgControlSize = 32;
QIcon imgControl(int index);
QList<QIcon> imgControlList();

// The preview player's toolbar: 0 Play, 1 Pause, 2 Stop, 3 External Player.
constexpr int kImgPlayerCount = 4;
constexpr int kImgPlayerSize = 24;
QIcon imgPlayer(int index);
QList<QIcon> imgPlayerList();

// The items grid's icons: 0 not marked, 1 marked, 2 video, 3 audio only.
constexpr int kImgGridCount = 4;
constexpr int kImgGridSize = 16;
QIcon imgGrid(int index);
QList<QIcon> imgGridList();

// The scenario editor's toolbar: 0 Save Scenario, 1 New Scenario,
// 2 Erase Scenario.
constexpr int kImgScensCount = 3;
constexpr int kImgScensSize = 24;
QIcon imgScens(int index);
QList<QIcon> imgScensList();

// A window icon resource ("AAA" the program, "replace2" the conversion tools,
// "gears" the options) with every size it ships in, from 16 to 256 pixels; a
// null icon for any other name.
QIcon AppIcon(const QString& name);

}  // namespace ImageLists

// Gives `window` (or the window that holds it) the named icon resource, large
// and small sizes alike. With `owner` set, the icon also goes to the window's
// top-level owner: every chain of owners ends at the program itself, so that
// is the application's icon, the one the desktop shows for the program and
// for windows that have no icon of their own. An unknown name changes nothing.
void SetFormIcon(QWidget* window, const QString& resourceName, bool owner);
