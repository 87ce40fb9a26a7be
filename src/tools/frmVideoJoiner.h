#pragma once

#include "JobWindow.h"

class JoinRun;
class QLineEdit;

// The joiner window (g_frmVideoJoiner): joins every item of the main window's
// list into one file, through the bridge scenario, the byte join and the
// destination scenario (JoinRun). The temporary folder's files go when the
// window closes.
class frmVideoJoiner : public JobWindow {
    Q_OBJECT
public:
    frmVideoJoiner(Services& services, MainWindowHost& host, frmConvertProperites& editor,
                   QWidget* owner = nullptr);
    ~frmVideoJoiner() override;

    QComboBox* cboBridges() const { return m_cboBridges; }
    QLineEdit* txtJoinedFileName() const { return m_txtJoinedFileName; }
    QLabel* phaseLabel(int phase) const;  // 1 Bridging, 2 Joining, 3 Converting
    JoinRun* run() const { return m_join.get(); }

    void cmdStart_Click();
    void cmdEditBridge_Click();

    // Selects the first entry from the second on whose text contains `text`
    // (case-sensitive), else the second entry; the first is never examined.
    static void SelectCbo(QComboBox* combo, const QString& text);

    static constexpr char kDefaultPattern[] = "Joined_File-[date]-[time].[dest_extension]";

public slots:
    void done(int result) override;

private:
    frmConvertProperites& m_editor;
    void showPhase(int phase);

    std::unique_ptr<JoinRun> m_join;
    QComboBox* m_cboBridges = nullptr;
    QPushButton* m_cmdEditBridge = nullptr;
    QLineEdit* m_txtJoinedFileName = nullptr;
    QLabel* m_lblPhase[3] = {nullptr, nullptr, nullptr};
};
