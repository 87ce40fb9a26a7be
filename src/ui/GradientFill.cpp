/*
 * Paints two-colour linear gradients and turns stored colour numbers into QColor values, either
 * packed RGB or palette colours.
 */
#include "GradientFill.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>

void GradientFill(QPainter& painter, const QRect& rect, const QColor& first, const QColor& second,
                  int direction) {
    if (!rect.isValid())
        return;
    // With either colour invalid, no gradient is drawn: the rect gets second when it is valid,
    // otherwise black.
    if (!first.isValid() || !second.isValid()) {
        painter.fillRect(rect, second.isValid() ? second : Qt::black);
        return;
    }
    // QRect::right() and bottom() sit one pixel inside the edge, so the +1 ends the gradient at
    // the far edge; any direction other than 0 runs vertically.
    QLinearGradient gradient(rect.topLeft(), direction == 0
                                                 ? QPointF(rect.right() + 1, rect.top())
                                                 : QPointF(rect.left(), rect.bottom() + 1));
    gradient.setColorAt(0, first);
    gradient.setColorAt(1, second);
    painter.fillRect(rect, gradient);
}

QColor ColourFromNumber(qint64 number) {
    // The cast keeps the low 32 bits, so -2147483633 becomes 0x8000000F, index 15, the button
    // face; 0x000000FF gives pure red.
    const quint32 n = static_cast<quint32>(number);
    if (n & 0x80000000u) {
        // System colours by their Windows index.
        const QPalette p = QApplication::palette();
        switch (n & 0xFFu) {
            case 5:
                return p.color(QPalette::Base);  // window background
            case 8:
                return p.color(QPalette::Text);  // window text
            case 13:
                return p.color(QPalette::Highlight);  // highlight
            case 14:
                return p.color(QPalette::HighlightedText);  // highlight text
            case 15:
                return p.color(QPalette::Button);  // button face
            case 18:
                return p.color(QPalette::ButtonText);  // button text
            default:
                return p.color(QPalette::Window);
        }
    }
    return QColor(n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF);
}
