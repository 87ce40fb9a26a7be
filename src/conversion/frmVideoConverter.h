#pragma once

#include "JobWindow.h"

#include <memory>

class ConversionRun;
class frmConvertProperites;

// The conversion window (g_frmVideoConverter): converts every item of the
// open list with one converting scenario, using an engine of its own. The
// main window either shows it (Converter, Wizard) or keeps it hidden and
// presses Start itself (Convert). Start takes the list, the scenario (by
// name, from its file) and the destination as they are at that moment; the
// run works from that copy.
class frmVideoConverter : public JobWindow {
    Q_OBJECT
public:
    // `editor` (may be null) is asked about unsaved changes when a run starts.
    frmVideoConverter(Services& services, MainWindowHost& host, frmConvertProperites* editor,
                      QWidget* owner = nullptr);
    ~frmVideoConverter() override;

    ConversionRun* run() const { return m_run.get(); }

    void cmdStart_Click();

    // The window as it stands between runs: the workspace's list, destination
    // and scenario, the totals of that list and no progress. Runs whenever
    // the window is shown while no run goes on.
    void ShowCurrentList();

protected:
    void showEvent(QShowEvent* event) override;

private:
    frmConvertProperites* m_editor;
    std::unique_ptr<ConversionRun> m_run;
    // The number of items the log last announced (-1: announce again).
    int m_announcedRows = -1;
};
