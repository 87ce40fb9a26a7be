#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class frmConvertProperites;

// Asks for the name of a new converting scenario and saves the editor's
// current values under it.
class frmNewScenario : public QDialog {
    Q_OBJECT
public:
    explicit frmNewScenario(frmConvertProperites& editor, QWidget* parent = nullptr);

    QLineEdit* txtScenarioName() const { return m_txtScenarioName; }
    QPushButton* cmdOK() const { return m_cmdOK; }
    QPushButton* cmdCancel() const { return m_cmdCancel; }

    // Refuses an empty name, one that cannot name a file in the scenario
    // folder, and the name of an existing scenario; otherwise saves the
    // editor's values under the name (selecting it in the editor's list) and
    // closes.
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    frmConvertProperites& m_editor;
    QLineEdit* m_txtScenarioName;
    QPushButton* m_cmdOK;
    QPushButton* m_cmdCancel;
};
