/*
 * Helpers that place windows, with no state shared between calls: one keeps a window above others
 * without taking focus, one caps a combo box's drop-down rows, and one centres a window on its
 * owner's top-level window and then clamps it into the free area of the owner's screen.
 */
#include "WindowHelpers.h"

#include <QComboBox>
#include <QLayout>
#include <QScreen>
#include <QWidget>

void SetWindowOnTop(QWidget* window, bool on) {
    if (!window)
        return;
    // Returns early when the flag already matches, so a window is never hidden and re-shown for
    // nothing.
    const bool wasOn = window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (wasOn == on)
        return;
    // Visibility is read before the flag change; WA_ShowWithoutActivating is on only around the
    // re-show, so focus stays where it was.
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

void CentreOnOwner(QWidget* window, QWidget* owner) {
    if (!window || !owner)
        return;
    if (QLayout* layout = window->layout())
        layout->activate();
    // The owner's top-level window is used, so passing a child widget still centres on the whole
    // window.
    owner = owner->window();
    const QRect area = owner->frameGeometry();
    // A window not shown yet has no frame: it is taken to get one like its
    // owner's.
    QSize size = window->frameGeometry().size();
    if (!window->isVisible())
        size = window->size() + (area.size() - owner->size());
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(area.center());
    if (const QScreen* screen = owner->screen()) {
        const QRect free = screen->availableGeometry();
        // Clamps into the free area: with free.left 0, free.right 1919 and width 800, a left of
        // 1500 becomes min(1500, 1120) = 1120; the max keeps a window wider than the area at its
        // left edge.
        placed.moveLeft(
            std::max(free.left(), std::min(placed.left(), free.right() - size.width() + 1)));
        placed.moveTop(
            std::max(free.top(), std::min(placed.top(), free.bottom() - size.height() + 1)));
    }
    window->move(placed.topLeft());
}
