#pragma once

#include <QColor>
#include <QRect>

class QPainter;

// Fills `rect` with a two-colour gradient from `first` at the top-left to
// `second` at the bottom-right: horizontally (direction 0) or vertically (1).
void GradientFill(QPainter& painter, const QRect& rect, const QColor& first, const QColor& second,
                  int direction);

// A colour as the program stores it: 0x00BBGGRR, or a system colour number
// (0x80000000 | index, as in "-2147483633" for button faces).
QColor ColourFromNumber(qint64 number);
