#pragma once

#include <QTime>
#include <QTimeEdit>

// The time picker of the item properties: a time of day shown as HH:mm:ss.
// Changed delivers every new value, typed or set.
class TimePicker : public QTimeEdit {
    Q_OBJECT
public:
    explicit TimePicker(QWidget* parent = nullptr);

    QTime Value() const { return time(); }
    void setValue(const QTime& value) { setTime(value); }

signals:
    void Changed(const QTime& value);
};
