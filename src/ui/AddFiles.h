#pragma once

#include "AddItems.h"

#include <QString>
#include <QStringList>

class ItemsGrid;
class QWidget;
class VideoEngine;
struct Services;

// The add dialog: asks for files with the title "Add all supported media
// files" and the supported-formats filter. Returns the chosen files that
// exist and are longer than 0 bytes (none when cancelled).
QStringList ChooseFilesToAdd(Services& services, QWidget* owner);

// Adds paths to the items list a grid shows, as AddMediaFiles does, with the
// "Adding..." window (frmStat, owned by `owner`) and its Cancel; the window
// and the list's grid stay responsive meanwhile. At the end selects row 1,
// and shows the owner's empty-list panel (its descendant named "picEmptyMsg")
// when the grid has no rows and hides it otherwise. What was added before a
// Cancel stays, and the list is saved once.
//
// Adding to the main window's grid goes through MainWindowHost::AddFilesToList,
// which first opens a list when none is open.
void AddVideoFilesToList(const QStringList& paths, ItemsGrid* grid, QWidget* owner,
                         VideoEngine* engine, Services& services);
