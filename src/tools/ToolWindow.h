#pragma once

#include "JobWindow.h"
#include "Scenario.h"

#include <optional>

#include <memory>

class EndEvents;
class MainWindowHost;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class RunChoices;
class Run;
class VideoEngine;
class frmConvertProperites;

// What the joiner's and the splitter's windows share beyond the job window's
// shape: the destination combo with "..." and "Open destination folder", the
// destination scenario with "Edit" and "Set as default" (both tied to the
// main window by RunChoices), an engine of their own, and their run.
class ToolWindow : public JobWindow {
    Q_OBJECT
public:
    ToolWindow(Services& services, MainWindowHost& host, frmConvertProperites& editor,
               const QString& title, QWidget* owner);
    ~ToolWindow() override;

    QComboBox* txtToPath() const { return m_txtToPath; }
    QComboBox* cboScens() const { return m_cboScens; }
    QLabel* lblSetAsDefaultFormat() const { return m_lblSetAsDefaultFormat; }
    VideoEngine* engine() const { return m_engine.get(); }
    EndEvents* endEvents() const { return m_endEvents.get(); }
    RunChoices* choices() const { return m_choices.get(); }

    void cmdAbort_Click();

signals:
    // A run ended (after the end-of-job events).
    void runFinished(bool aborted);

protected:
    // The destination row, then the scenario row, on the Properties page's
    // grid from `row` on; answers the next free row.
    int addDestinationRow(QGridLayout* grid, int row, const QString& caption);
    int addScenarioRow(QGridLayout* grid, int row, const QString& caption, bool scenarioInfo);
    // Binds the run's reports, once the subclass made it.
    void bindRun(Run* run);
    // The scenario of that name for a run: one that does not read as written
    // is refused with the reason.
    std::optional<Scenario> scenarioForRun(const QString& name);
    // The destination the window shows, with its "/" (also in the box).
    QString takeDestination();

    MainWindowHost& m_host;
    frmConvertProperites& m_editor;
    std::unique_ptr<VideoEngine> m_engine;
    std::unique_ptr<EndEvents> m_endEvents;
    std::unique_ptr<RunChoices> m_choices;
    Run* m_run = nullptr;

    QComboBox* m_txtToPath = nullptr;
    QPushButton* m_cmdSelectPath = nullptr;
    QLabel* m_lblOpenDestinationDestinationFolder = nullptr;
    QComboBox* m_cboScens = nullptr;
    QPushButton* m_cmdEditScen = nullptr;
    QLabel* m_lblScenInfo = nullptr;
    QLabel* m_lblSetAsDefaultFormat = nullptr;

private:
    void runEnded(bool aborted, bool endEvents);
};
