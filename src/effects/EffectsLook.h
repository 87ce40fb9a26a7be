#pragma once

#include <QList>
#include <QString>

class QLabel;
class QWidget;

// The look the effects windows share with the program's other windows: the
// window colour (and the skin's background picture when the edition names
// one) and the title strip in the title colours of the view options.
void ApplyWindowLook(QWidget* window);
void ApplyTitleLook(QWidget* strip, const QList<QLabel*>& labels);

// A bold label ("Video List:").
QLabel* BoldLabel(const QString& text, QWidget* parent, const QString& name = QString(),
                  double pointSize = 0);
