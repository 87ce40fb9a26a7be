#pragma once

#include "JobWindow.h"

class QLineEdit;
class QRadioButton;
class SplitRun;

// The splitter window (g_frmVideoSplitter): cuts the item selected in the
// main window's list into parts, by a number of parts or a number of seconds
// each (SplitRun).
class frmVideoSplitter : public JobWindow {
    Q_OBJECT
public:
    frmVideoSplitter(Services& services, MainWindowHost& host, frmConvertProperites& editor,
                     QWidget* owner = nullptr);
    ~frmVideoSplitter() override;

    QRadioButton* ptnSplitByParts() const { return m_ptnSplitByParts; }
    QRadioButton* ptnSplitBySecs() const { return m_ptnSplitBySecs; }
    QLineEdit* txtSplitParts() const { return m_txtSplitParts; }
    QLineEdit* txtSplitSecs() const { return m_txtSplitSecs; }
    SplitRun* run() const { return m_split.get(); }

    void cmdStart_Click();

private:
    frmConvertProperites& m_editor;
    std::unique_ptr<SplitRun> m_split;
    QRadioButton* m_ptnSplitByParts = nullptr;
    QRadioButton* m_ptnSplitBySecs = nullptr;
    QLineEdit* m_txtSplitParts = nullptr;
    QLineEdit* m_txtSplitSecs = nullptr;
};
