#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The small "Adding..." window shown while files are added to an items grid:
// a label, a progress bar and Cancel. Creating it clears the program-wide
// cancel flag; Cancel, Escape and closing the window set it. The window stays
// until its owner destroys it, so the file being examined is finished first.
class frmStat : public QDialog {
    Q_OBJECT
public:
    explicit frmStat(QWidget* owner = nullptr);
    ~frmStat() override;

    QLabel* lblStat() const { return m_lblStat; }
    QProgressBar* cProgressBar1() const { return m_bar; }
    QPushButton* cmdCancel() const { return m_cmdCancel; }

    // The cancel flag, shared by every add window of the program.
    static bool Cancelled() { return s_cancel; }
    static void setCancelled(bool cancelled) { s_cancel = cancelled; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static bool s_cancel;
    QLabel* m_lblStat;
    QProgressBar* m_bar;
    QPushButton* m_cmdCancel;
};
