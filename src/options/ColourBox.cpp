/*
 * Shows a stored colour number as its palette background and turns a left click into clicked().
 */
#include "ColourBox.h"

#include "GradientFill.h"

#include <QMouseEvent>

ColourBox::ColourBox(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    // Starting from 0 makes the palette agree with m_colour from construction on.
    setColour(0);
}

void ColourBox::setColour(qint32 colour) {
    m_colour = colour;
    QPalette p = palette();
    p.setColor(QPalette::Window, ColourFromNumber(colour));
    setPalette(p);
}

void ColourBox::mouseReleaseEvent(QMouseEvent* event) {
    // The release must happen inside the box, so dragging out before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QFrame::mouseReleaseEvent(event);
}
