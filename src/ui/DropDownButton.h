#pragma once

#include <QToolButton>

// A toolbar button with a separate drop-down arrow: a click on the button
// emits clicked(), a click on the arrow emits arrowClicked(); what drops down
// is the owner's choice.
class DropDownButton : public QToolButton {
    Q_OBJECT
public:
    explicit DropDownButton(QWidget* parent = nullptr);

signals:
    void arrowClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
