#pragma once

#include "Scenario.h"

#include <QString>

#include <optional>

class Dialogs;
class Messages;
class Workspace;
class QComboBox;
class QLabel;
class QWidget;
class VideoEngine;
class frmConvertProperites;

// What a run takes from the workspace: the open list, the destination folder
// and the converting scenario, as they are when the run starts. A job window
// (the converter; the joiner and the splitter too) shows the destination and
// the scenario in boxes of its own. RunChoices ties those boxes to the
// workspace so that there is one place that holds them: the boxes are filled
// from it every time the window is shown and again when a run starts from a
// hidden window, a destination typed or chosen in the window goes straight
// back to it, and the scenario is always found by its name, never by a list
// position.
class RunChoices {
public:
    RunChoices(Workspace& workspace, QComboBox* txtToPath, QComboBox* cboScens);

    // The window's boxes take the workspace's destination (the path history
    // as their list) and its scenario (the list read anew from the scenario
    // folder, the scenario selected by name).
    void ShowMainChoices();

    // The destination as the window shows it, ending in "/".
    QString Destination() const;
    // The scenario the window shows.
    QString ScenarioName() const;

    // A run starts: the destination goes to the top of the path history, and
    // the workspace holds the destination and the scenario of the run.
    void KeepForRun();

    // Fills the window's scenario list again (after the editor created or
    // erased a scenario), keeping the scenario it shows when it still exists.
    void RefreshScenarios();

    // "Set as default": the window's scenario is stored as "MainScen" and
    // becomes the workspace's; then the link's state is brought up to date.
    void SetAsDefault();
    // The link "Set as default" is enabled only while the window's scenario
    // differs from the workspace's.
    void SetDefaultFormatEna();
    void setSetAsDefaultLink(QLabel* link) { m_lblSetAsDefaultFormat = link; }
    // "...": a folder chosen in the folder browser becomes the destination,
    // at the top of the path history.
    void SelectPath(Dialogs& dialogs, QWidget* owner);
    // The destination scenario's "Edit": the editor opens modally on the
    // window's scenario; afterwards the list is read again and shows the
    // workspace's scenario, which becomes the default.
    void EditScenario(frmConvertProperites& editor);

    // Opens the scenario editor modally on the scenario of that name.
    static void ShowEditorOn(frmConvertProperites& editor, const QString& name);

private:
    Workspace& m_workspace;
    QComboBox* m_txtToPath;
    QComboBox* m_cboScens;
    QLabel* m_lblSetAsDefaultFormat = nullptr;
};

// Before a run takes its scenarios (`runScenarios`, by name; empty: any):
// when the scenario editor (may be null) is open with unsaved changes to one
// of them, asks whether to save them. False when the user cancelled (the run
// does not start).
bool ConfirmScenarioEdits(frmConvertProperites* editor, const QStringList& runScenarios = {});

// The scenario of that name for a run, checked: one that does not exist,
// does not read as written or cannot be read is refused with the reason
// shown to the user.
std::optional<Scenario> ScenarioForRun(const QString& name, Messages& messages, QWidget* owner);
