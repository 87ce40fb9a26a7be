#include "RunChoices.h"

#include "AppFolder.h"
#include "Dialogs.h"
#include "Helpers.h"
#include "MainWindowHost.h"
#include "Messages.h"
#include "SettingsStore.h"
#include "WidgetHelpers.h"
#include "frmConvertProperites.h"
#include "mdlScens.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>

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
    // What was typed, made absolute: "~/Videos/out" and "out" are below the
    // home folder, never below the program's working folder.
    return WithTrailingSlash(AbsoluteUserPath(m_txtToPath->currentText(), QDir::homePath()));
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

void RunChoices::SetAsDefault() {
    const QString name = m_cboScens->currentText();
    SettingsStore store;
    store.KeyRoot = SettingsStore::ProgramKeyRoot();
    store.Subkey = QStringLiteral("General");
    store.SetRegistryValue(QStringLiteral("MainScen"), name, SettingsStore::REG_SZ);
    if (QComboBox* main = m_host.mainScenarioCombo()) {
        if (!mdlScens::SelectScenario(main, name)) {
            mdlScens::RefreshScenarios(main);
            mdlScens::SelectScenario(main, name);
        }
    }
    SetDefaultFormatEna();
}

void RunChoices::SetDefaultFormatEna() {
    if (!m_lblSetAsDefaultFormat)
        return;
    QComboBox* main = m_host.mainScenarioCombo();
    m_lblSetAsDefaultFormat->setEnabled(!main || m_cboScens->currentText() != main->currentText());
}

void RunChoices::SelectPath(Dialogs& dialogs, QWidget* owner) {
    const QString folder = dialogs.BrowseForFolder(QStringLiteral("Select a new directory"),
                                                   m_txtToPath->currentText(), owner);
    if (folder.isEmpty())
        return;
    m_txtToPath->setEditText(WithTrailingSlash(folder));
    RangeComboLast(m_txtToPath);
    FillCombInLast(m_txtToPath);
}

void RunChoices::ShowEditorOn(frmConvertProperites& editor, const QString& name) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    editor.LoadScenarioNamed(name);
    QApplication::restoreOverrideCursor();
    editor.setWindowModality(Qt::ApplicationModal);
    editor.exec();
    editor.setWindowModality(Qt::NonModal);
}

void RunChoices::EditScenario(frmConvertProperites& editor) {
    ShowEditorOn(editor, m_cboScens->currentText());
    // The list again, on the main window's scenario (which the editor's OK
    // may have changed).
    RefreshScenarios();
    if (QComboBox* main = m_host.mainScenarioCombo())
        mdlScens::SelectScenario(m_cboScens, main->currentText());
    SetAsDefault();
}

bool ConfirmScenarioEdits(frmConvertProperites* editor, const QStringList& runScenarios) {
    if (!editor || !editor->isVisible() || !editor->UnsavedChanges())
        return true;
    // Changes to a scenario the run does not use are none of its business.
    if (!runScenarios.isEmpty() && !runScenarios.contains(editor->cboScens()->currentText()))
        return true;
    return editor->AskToSaveChanges() != Messages::Cancel;
}

std::optional<Scenario> ScenarioForRun(const QString& name, Messages& messages, QWidget* owner) {
    if (!Scenarios::Exists(name)) {
        messages.Information(Scenarios::NotLoadedText(name), QString(), owner);
        return std::nullopt;
    }
    if (const QString problem = Scenarios::Problem(name); !problem.isEmpty()) {
        messages.Information(problem, QString(), owner);
        return std::nullopt;
    }
    QString error;
    std::optional<Scenario> scenario = Scenarios::Find(name, &error);
    if (!scenario)
        messages.Information(error, QString(), owner);
    return scenario;
}
