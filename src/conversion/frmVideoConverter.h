#pragma once

#include "JobWindow.h"

#include <memory>

class ConversionRun;
class EndEvents;
class MainWindowHost;
class QComboBox;
class RunChoices;
class QLabel;
class QPushButton;
class SettingsStore;
class VideoEngine;
class frmConvertProperites;

// The conversion window (g_frmVideoConverter): converts every item of the
// main window's list with one converting scenario, using an engine of its
// own. The main window either shows it (Converter, Wizard) or keeps it hidden
// and presses Start itself (Convert). Start takes the list, the scenario (by
// name, from its file) and the destination as they are at that moment; the
// run works from that copy.
class frmVideoConverter : public JobWindow {
    Q_OBJECT
public:
    // `editor` (may be null) is asked about unsaved changes when a run starts.
    frmVideoConverter(Services& services, MainWindowHost& host, frmConvertProperites* editor,
                      QWidget* owner = nullptr);
    ~frmVideoConverter() override;

    QComboBox* txtToPath() const { return m_txtToPath; }
    QComboBox* cboScens() const { return m_cboScens; }
    QLabel* lblSetAsDefaultFormat() const { return m_lblSetAsDefaultFormat; }
    ConversionRun* run() const { return m_run.get(); }
    VideoEngine* engine() const { return m_engine.get(); }
    EndEvents* endEvents() const { return m_endEvents.get(); }
    bool running() const;

    // The window's handlers.
    void cmdStart_Click();
    void cmdAbort_Click();
    void cmdSelectPath_Click();
    void OpenDestinationFolder();
    void SetAsDefault();
    void SetDefaultFormatEna();
    void EditScenarios();

    // The window as it stands between runs: the main window's list, its
    // destination and its scenario, the totals of that list and no progress.
    // Runs whenever the window is shown while no run goes on.
    void ShowCurrentList();

signals:
    // A run ended (after the end-of-job events).
    void runFinished(bool aborted);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void runEnded(bool aborted, bool endEvents);

    MainWindowHost& m_host;
    frmConvertProperites* m_editor;
    std::unique_ptr<VideoEngine> m_engine;
    std::unique_ptr<ConversionRun> m_run;
    std::unique_ptr<EndEvents> m_endEvents;
    std::unique_ptr<RunChoices> m_choices;
    // The number of items the log last announced (-1: announce again).
    int m_announcedRows = -1;

    QComboBox* m_txtToPath = nullptr;
    QPushButton* m_cmdSelectPath = nullptr;
    QLabel* m_lblOpenDestinationDestinationFolder = nullptr;
    QComboBox* m_cboScens = nullptr;
    QPushButton* m_cmdEditScen = nullptr;
    QLabel* m_lblScenInfo = nullptr;
    QLabel* m_lblSetAsDefaultFormat = nullptr;
};
