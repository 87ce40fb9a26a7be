#include "WindowHelpers.h"

#include <QComboBox>
#include <QWidget>

void SetWindowOnTop(QWidget* window, bool on) {
    if (!window)
        return;
    const bool wasOn = window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (wasOn == on)
        return;
    const bool visible = window->isVisible();
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing the flags hides a window; bring it back where it was.
    if (visible)
        window->show();
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void SetComboListHeight(QWidget* /*container*/, QComboBox* combo, int rows) {
    if (combo)
        combo->setMaxVisibleItems(rows);
}
