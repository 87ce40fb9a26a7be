#pragma once

class QComboBox;
class QWidget;

// Keeps a window above all others (on) or puts it back among them (off),
// without moving or activating it.
void SetWindowOnTop(QWidget* window, bool on);

// Makes a combo box's drop-down list show `rows` entries at a time.
void SetComboListHeight(QWidget* container, QComboBox* combo, int rows);
