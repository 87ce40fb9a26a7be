#pragma once

#include <QString>

class Dialogs;
class MainWindowHost;
class QComboBox;
class QLabel;
class QWidget;
class VideoEngine;
class frmConvertProperites;

// What a run takes from the main window: its items grid, its destination
// folder and its converting scenario, as the main window shows them when the
// run starts. A job window (the converter; the joiner and the splitter too)
// shows the destination and the scenario in boxes of its own. RunChoices ties
// those boxes to the main window so that there is one place that holds them:
// the boxes are filled from the main window every time the window is shown
// and again when a run starts from a hidden window, a destination typed or
// chosen in the window goes straight back to the main window, and the
// scenario is always found by its name, never by a list position.
class RunChoices {
public:
    RunChoices(MainWindowHost& host, QComboBox* txtToPath, QComboBox* cboScens);

    // The window's boxes take the main window's destination (the path history
    // as their list) and its scenario (the list read anew from the scenario
    // folder, the scenario selected by name).
    void ShowMainChoices();

    // The destination as the window shows it, ending in "/".
    QString Destination() const;
    // The scenario the window shows.
    QString ScenarioName() const;

    // A run starts: the destination goes to the top of the path history, and
    // the main window shows the destination and the scenario of the run.
    void KeepForRun();

    // Fills the window's scenario list again (after the editor created or
    // erased a scenario), keeping the scenario it shows when it still exists.
    void RefreshScenarios();

    // "Set as default": the window's scenario is stored as "MainScen" and
    // shown by the main window; then the link's state is brought up to date.
    void SetAsDefault();
    // The link "Set as default" is enabled only while the window's scenario
    // differs from the main window's.
    void SetDefaultFormatEna();
    void setSetAsDefaultLink(QLabel* link) { m_lblSetAsDefaultFormat = link; }
    // "...": a folder chosen in the folder browser becomes the destination,
    // at the top of the path history.
    void SelectPath(Dialogs& dialogs, QWidget* owner);
    // The destination scenario's "Edit": the editor opens modally on the
    // window's scenario; afterwards the list is read again and shows the main
    // window's scenario, which becomes the default.
    void EditScenario(frmConvertProperites& editor);

    // Opens the scenario editor modally on the scenario of that name.
    static void ShowEditorOn(frmConvertProperites& editor, const QString& name);

private:
    MainWindowHost& m_host;
    QComboBox* m_txtToPath;
    QComboBox* m_cboScens;
    QLabel* m_lblSetAsDefaultFormat = nullptr;
};

// Loads the scenario of that name into the editor's controls and hands every
// value to the engine. False when there is no such scenario or its file does
// not load: then nothing is handed over.
bool LoadScenarioForRun(frmConvertProperites& editor, const QString& name, VideoEngine& engine);

// The message for a run refused because its scenario could not be loaded.
QString ScenarioNotLoadedText(const QString& name);
