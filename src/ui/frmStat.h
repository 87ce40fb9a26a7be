#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The small "Adding..." window shown while files are added to an items grid:
// a label, a progress bar and Cancel. Cancel, Escape and closing the window
// set its cancel flag. The window stays until its owner destroys it, so the
// file being examined is finished first.
class frmStat : public QDialog {
    Q_OBJECT
public:
    explicit frmStat(QWidget* owner = nullptr);
    ~frmStat() override;

    QLabel* lblStat() const { return m_lblStat; }
    QProgressBar* cProgressBar1() const { return m_bar; }
    QPushButton* cmdCancel() const { return m_cmdCancel; }

    // Whether the user asked to stop adding.
    bool cancelled() const { return m_cancel; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_cancel = false;
    QLabel* m_lblStat;
    QProgressBar* m_bar;
    QPushButton* m_cmdCancel;
};
