#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The title strip of a tool window (picTitle): the title in bold (lblTitle),
// a line that says what the window does (lblTitleDesc) and, when asked for, a
// "Help" button (cmdHelp) at its right. It takes the title colours of the
// view options (picColor, picTextColor) and the skin's title picture when
// one is named.
class TitleStrip : public QWidget {
    Q_OBJECT
public:
    TitleStrip(const QString& title, const QString& description, bool withHelp, QWidget* parent);

    QLabel* lblTitle() const { return m_lblTitle; }
    QLabel* lblTitleDesc() const { return m_lblTitleDesc; }
    QPushButton* cmdHelp() const { return m_cmdHelp; }

private:
    QLabel* m_lblTitle;
    QLabel* m_lblTitleDesc;
    QPushButton* m_cmdHelp = nullptr;
};

// A link label (a QLabel showing `text` as a link) named `name`; its
// linkActivated signal is the click. Disabled, it shows `text` in grey.
QLabel* MakeLinkLabel(const QString& text, const QString& name, QWidget* parent,
                      const QString& toolTip = QString());

// Gives a window the program's look: the back colour FormBackColor and the
// skin's background picture when one is named.
void ApplyFormView(QWidget* window);
