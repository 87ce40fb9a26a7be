#pragma once

#include <QObject>

class QComboBox;
class QLineEdit;

// Saves the combo box's current text at the top of the destination history.
void RangeComboLast(QComboBox* combo);
// Fills the combo box's list from the destination history and selects the
// first entry when there is one.
void FillCombInLast(QComboBox* combo);

// The key filter of number boxes: digits, Backspace (8) and the minus sign
// (45) pass; every other key is swallowed (key becomes 0) and a balloon
// "Numbers only." is shown at the box.
void NumbersOnlyKeyFilter(QLineEdit* box, int& key);

// Installs NumbersOnlyKeyFilter on a box's typed characters.
class NumbersOnlyFilter : public QObject {
    Q_OBJECT
public:
    explicit NumbersOnlyFilter(QLineEdit* box);
    static void Install(QLineEdit* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_box;
};
