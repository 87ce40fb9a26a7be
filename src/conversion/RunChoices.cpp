/*
 * RunChoices keeps a job window's destination box and scenario list in step with the workspace.
 * ShowMainChoices fills both boxes from the workspace, and every edit of the destination text is
 * written back as it is typed. KeepForRun and SelectPath put the chosen folder at the top of the
 * path history. Scenarios are always picked by name through mdlScens. The two free functions guard
 * the start of a run: one offers to save the scenario editor's unsaved changes, the other checks a
 * named scenario and tells the user why it cannot be used.
 */
#include "RunChoices.h"

#include "AppFolder.h"
#include "Dialogs.h"
#include "Helpers.h"
#include "Messages.h"
#include "SettingsStore.h"
#include "WidgetHelpers.h"
#include "Workspace.h"
#include "frmConvertProperites.h"
#include "mdlScens.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>

// The connection's context object is the box itself, so it ends when the box is destroyed; the
// lambda holds this, so this object must live at least as long as the box.
RunChoices::RunChoices(Workspace& workspace, QComboBox* txtToPath, QComboBox* cboScens)
    : m_workspace(workspace), m_txtToPath(txtToPath), m_cboScens(cboScens) {
    // What the user types or chooses in the window is the workspace's.
    QObject::connect(m_txtToPath, &QComboBox::editTextChanged, m_txtToPath,
                     [this](const QString& text) { m_workspace.setDestination(text); });
}

void RunChoices::ShowMainChoices() {
    // A workspace without a destination falls back to DefaultDestination.
    const QString destination =
        !m_workspace.destination().isEmpty() ? m_workspace.destination() : DefaultDestination();
    FillCombInLast(m_txtToPath);
    // setEditText emits editTextChanged, so the constructor's lambda writes this text back; a
    // window shown while the workspace had no destination makes the default destination the
    // workspace's.
    m_txtToPath->setEditText(destination);

    // The name is read first; an empty one selects nothing and leaves whatever RefreshScenarios
    // shows.
    const QString scenario = m_workspace.scenario();
    mdlScens::RefreshScenarios(m_cboScens);
    if (!scenario.isEmpty())
        mdlScens::SelectScenario(m_cboScens, scenario);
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
    // Both values are taken before the history list is refilled, and the edit text is set again
    // after the refill.
    const QString destination = Destination();
    const QString scenario = ScenarioName();
    m_workspace.keepDestination(destination);
    FillCombInLast(m_txtToPath);
    // Through editTextChanged this also sets the workspace's destination to the absolute path
    // ending in "/".
    m_txtToPath->setEditText(destination);
    m_workspace.setScenario(scenario);
}

void RunChoices::RefreshScenarios() {
    mdlScens::RefreshScenarios(m_cboScens);
}

void RunChoices::SetAsDefault() {
    const QString name = m_cboScens->currentText();
    SettingsStore store;
    store.KeyRoot = SettingsStore::ProgramKeyRoot();
    store.Subkey = QStringLiteral("General");
    // The name is stored as a string value "MainScen" under the program's "General" key.
    store.SetRegistryValue(QStringLiteral("MainScen"), name, SettingsStore::REG_SZ);
    m_workspace.setScenario(name);
    SetDefaultFormatEna();
}

void RunChoices::SetDefaultFormatEna() {
    if (!m_lblSetAsDefaultFormat)
        return;
    // Right after SetAsDefault both names match, so the link is disabled until another scenario is
    // chosen.
    m_lblSetAsDefaultFormat->setEnabled(m_cboScens->currentText() != m_workspace.scenario());
}

void RunChoices::SelectPath(Dialogs& dialogs, QWidget* owner) {
    const QString folder = dialogs.BrowseForFolder(QStringLiteral("Select a new directory"),
                                                   m_txtToPath->currentText(), owner);
    // An empty answer from the browser leaves the box, the workspace and the history untouched.
    if (folder.isEmpty())
        return;
    m_txtToPath->setEditText(WithTrailingSlash(folder));
    // keepDestination comes before FillCombInLast so the refilled list already has the folder at
    // its top.
    m_workspace.keepDestination(WithTrailingSlash(folder));
    FillCombInLast(m_txtToPath);
}

void RunChoices::ShowEditorOn(frmConvertProperites& editor, const QString& name) {
    // The wait cursor covers only the loading; it is restored before exec so the modal editor
    // shows the normal cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    editor.LoadScenarioNamed(name);
    QApplication::restoreOverrideCursor();
    editor.setWindowModality(Qt::ApplicationModal);
    editor.exec();
    // Back to non-modal after exec, so a later plain show of the same editor does not block other
    // windows.
    editor.setWindowModality(Qt::NonModal);
}

void RunChoices::EditScenario(frmConvertProperites& editor) {
    ShowEditorOn(editor, m_cboScens->currentText());
    // The list again, on the main window's scenario (which the editor's OK
    // may have changed).
    RefreshScenarios();
    mdlScens::SelectScenario(m_cboScens, m_workspace.scenario());
    // SetAsDefault stores the workspace's scenario as "MainScen" each time the editor closes this
    // way.
    SetAsDefault();
}

bool ConfirmScenarioEdits(frmConvertProperites* editor, const QStringList& runScenarios) {
    // Nothing to ask when there is no editor, it is hidden, or its fields match the saved
    // scenario; an empty runScenarios counts every scenario.
    if (!editor || !editor->isVisible() || !editor->UnsavedChanges())
        return true;
    // Changes to a scenario the run does not use are none of its business.
    if (!runScenarios.isEmpty() && !runScenarios.contains(editor->cboScens()->currentText()))
        return true;
    // Any answer other than Cancel lets the run go on.
    return editor->AskToSaveChanges() != Messages::Cancel;
}

std::optional<Scenario> ScenarioForRun(const QString& name, Messages& messages, QWidget* owner) {
    // Three checks in order: the scenario exists, Problem reports nothing, and Find reads it; each
    // failure shows one message and returns no scenario.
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
