/*
 * Makes a tool button whose menu arrow is a separate target: a press on the arrow area emits
 * arrowClicked instead of opening a menu, and any other press behaves as usual.
 */
#include "DropDownButton.h"

#include <QMouseEvent>
#include <QStyleOptionToolButton>

DropDownButton::DropDownButton(QWidget* parent) : QToolButton(parent) {
    setPopupMode(QToolButton::MenuButtonPopup);
}

void DropDownButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        const QRect arrow =
            style()->subControlRect(QStyle::CC_ToolButton, &opt, QStyle::SC_ToolButtonMenu, this);
        if (arrow.isValid() && arrow.contains(event->position().toPoint())) {
            emit arrowClicked();
            return;
        }
    }
    QToolButton::mousePressEvent(event);
}
