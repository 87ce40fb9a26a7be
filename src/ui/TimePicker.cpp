/*
 * A time editor that starts at midnight and re-emits every change.
 */
#include "TimePicker.h"

TimePicker::TimePicker(QWidget* parent) : QTimeEdit(parent) {
    setDisplayFormat(QStringLiteral("HH:mm:ss"));
    setTime(QTime(0, 0, 0));
    connect(this, &QTimeEdit::timeChanged, this, &TimePicker::Changed);
}
