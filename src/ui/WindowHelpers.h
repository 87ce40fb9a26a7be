#pragma once

class QComboBox;
class QWidget;

// Keeps a window above all others (on) or puts it back among them (off),
// without moving or activating it.
void SetWindowOnTop(QWidget* window, bool on);

// Makes a combo box's drop-down list show `rows` entries at a time.
void SetComboListHeight(QWidget* container, QComboBox* combo, int rows);

// Places a window so that its centre is its owner's centre, frames included
// where the window system has told them, and keeps it on the owner's screen.
// Call it before showing the window (its layout gives its size then) and
// again when it is shown.
void CentreOnOwner(QWidget* window, QWidget* owner);
