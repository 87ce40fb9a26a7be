#include "RunChoices.h"

#include "AppFolder.h"
#include "MainWindowHost.h"
#include "SettingsTransfer.h"
#include "WidgetHelpers.h"
#include "frmConvertProperites.h"
#include "mdlScens.h"

#include <QComboBox>

RunChoices::RunChoices(MainWindowHost& host, QComboBox* txtToPath, QComboBox* cboScens)
    : m_host(host), m_txtToPath(txtToPath), m_cboScens(cboScens) {
    // What the user types or chooses in the window is what the main window
    // holds.
    QObject::connect(m_txtToPath, &QComboBox::editTextChanged, m_txtToPath,
                     [this](const QString& text) {
                         QComboBox* main = m_host.mainDestinationCombo();
                         if (main && main != m_txtToPath && main->currentText() != text)
                             main->setEditText(text);
                     });
}

void RunChoices::ShowMainChoices() {
    QComboBox* mainDestination = m_host.mainDestinationCombo();
    const QString destination = mainDestination && !mainDestination->currentText().isEmpty()
                                    ? mainDestination->currentText()
                                    : DefaultDestination();
    FillCombInLast(m_txtToPath);
    m_txtToPath->setEditText(destination);

    QComboBox* mainScenario = m_host.mainScenarioCombo();
    mdlScens::RefreshScenarios(m_cboScens);
    if (mainScenario && !mainScenario->currentText().isEmpty())
        mdlScens::SelectScenario(m_cboScens, mainScenario->currentText());
}

QString RunChoices::Destination() const {
    return WithTrailingSlash(m_txtToPath->currentText());
}

QString RunChoices::ScenarioName() const {
    return m_cboScens->currentText();
}

void RunChoices::KeepForRun() {
    const QString destination = Destination();
    const QString scenario = ScenarioName();
    m_txtToPath->setEditText(destination);
    RangeComboLast(m_txtToPath);
    FillCombInLast(m_txtToPath);
    m_txtToPath->setEditText(destination);
    if (QComboBox* main = m_host.mainDestinationCombo(); main && main != m_txtToPath) {
        FillCombInLast(main);
        main->setEditText(destination);
    }
    if (QComboBox* main = m_host.mainScenarioCombo(); main && main->currentText() != scenario) {
        if (!mdlScens::SelectScenario(main, scenario)) {
            mdlScens::RefreshScenarios(main);
            mdlScens::SelectScenario(main, scenario);
        }
    }
}

void RunChoices::RefreshScenarios() {
    mdlScens::RefreshScenarios(m_cboScens);
}

bool LoadScenarioForRun(frmConvertProperites& editor, const QString& name, VideoEngine& engine) {
    if (name.isEmpty() || !editor.LoadScenarioNamed(name))
        return false;
    TransferScenarioSettings(editor, engine);
    return true;
}

QString ScenarioNotLoadedText(const QString& name) {
    return QStringLiteral("The converting scenario '") + name +
           QStringLiteral("' cannot be loaded. Choose another scenario.");
}
