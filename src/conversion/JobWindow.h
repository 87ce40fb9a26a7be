#pragma once

#include "RunQuestions.h"
#include "Scenario.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <vector>

class EndEvents;
class MainWindowHost;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QStackedWidget;
class QPushButton;
class QTabBar;
class QVBoxLayout;
class Run;
class RunChoices;
class VideoEngine;
class frmConvertProperites;
struct RunItem;
struct RunProgress;
struct Services;

// The one job window that the converter, the joiner, the splitter and the CD
// burner are: a title strip, the tabs "Properties" and "Log", the current and
// the overall progress bar with their captions, the time left, the frames
// per second, the hidden link to the last error, the "Events when done:"
// check boxes pre-set from the options, and the buttons Start, Abort and
// Exit; an engine of its own, the destination and scenario rows tied to the
// workspace, and the handling of its run: the start (refused while another
// run holds the items), Abort, the caption (the main window's too) and the
// run's end with the end-of-job events, whose "open destination folder"
// opens the folder that run wrote to. The window cannot be closed while a
// run goes on.
class JobWindow : public QDialog {
    Q_OBJECT
public:
    JobWindow(Services& services, MainWindowHost& host, const QString& title,
              QWidget* owner = nullptr);
    ~JobWindow() override;

    // The Properties page, which each window fills.
    QWidget* propertiesPage() const { return m_TabProperties; }
    // Shows a page by its tab caption ("Properties" or "Log").
    void ShowPage(const QString& caption);
    QString currentPage() const;

    // Appends "date time:text" and a line break to the log.
    void Log(const QString& text);
    QString logText() const;

    void setCurrentBar(int value, const QString& text);
    void setTotalBar(int value, int maximum, const QString& text);
    void setRunning(bool running);

    // Shows a progress record: the captions, both bars, the time left, the
    // frames per second and the window caption (also sent as captionShown).
    void ShowProgress(const RunProgress& progress);
    // The window as it stands between runs over `items` items: "Total
    // (0/n)", "Ready", no progress.
    void ShowIdle(int items);

    QLabel* lblProgressCurrent() const { return m_lblProgressCurrent; }
    QLabel* lblProgressTotal() const { return m_lblProgressTotal; }
    QLabel* lblTimeLeft() const { return m_lblTimeLeft; }
    QLabel* lblListTimeLeft() const { return m_lblListTimeLeft; }
    QLabel* lblFPS() const { return m_lblFPS; }
    QLabel* lblError() const { return m_lblError; }
    QProgressBar* currentBar() const { return m_XP_ProgressBarCurrent; }
    QProgressBar* totalBar() const { return m_XP_ProgressBar1; }
    QCheckBox* chkPlaySound() const { return m_chkPlaySound; }
    QCheckBox* chkOpenDestinationFolder() const { return m_chkOpenDestinationFolder; }
    QCheckBox* chkTurnOffComputer() const { return m_chkTurnOffComputer; }
    QPushButton* cmdStart() const { return m_cmdStart; }
    QPushButton* cmdAbort() const { return m_cmdAbort; }
    QPushButton* cmdExit() const { return m_cmdExit; }
    QComboBox* txtToPath() const { return m_txtToPath; }
    QComboBox* cboScens() const { return m_cboScens; }
    QLabel* lblSetAsDefaultFormat() const { return m_lblSetAsDefaultFormat; }
    VideoEngine* engine() const { return m_engine.get(); }
    EndEvents* endEvents() const { return m_endEvents.get(); }
    RunChoices* choices() const { return m_choices.get(); }
    // The folder the last run that started wrote to.
    QString runDestination() const { return m_runDestination; }
    // Whether the window's run goes on.
    bool running() const;

    // Abort (confirmed).
    void cmdAbort_Click();

    // The file the error link opens.
    static QString LastErrorFile();

    // Where the window's runs ask their questions: boxes in front of it.
    RunQuestions& runQuestions() { return m_runQuestions; }

signals:
    // The window's caption changed with a run's progress (the main window
    // shows it too).
    void captionShown(const QString& caption);
    // A run ended (after the end-of-job events).
    void runFinished(bool aborted);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    // The destination row, then the scenario row, on the Properties page's
    // grid from `row` on; answers the next free row. `editor` (may be null)
    // is the scenario editor the row's "Edit" opens.
    int addDestinationRow(QGridLayout* grid, int row, const QString& caption);
    int addScenarioRow(QGridLayout* grid, int row, const QString& caption, bool scenarioInfo,
                       frmConvertProperites* editor);
    // The one place a job window follows its run: its progress record in the
    // labels, the bars and the caption, its log lines, its error link, and
    // its end.
    void bindRun(Run* run);
    // A run is about to start on `items` of the open list, writing to
    // `destination`: refused (with the reason told) while another run holds
    // any of them; else the window and the main window show that a run goes
    // on, and the run is known by the window's title.
    bool beginRun(const std::vector<RunItem>& items, const QString& destination);
    // The scenario of that name for a run: one that does not read as written
    // is refused with the reason.
    std::optional<Scenario> scenarioForRun(const QString& name);
    // The destination the window shows, with its "/" (also in the box).
    QString takeDestination();
    // The second end-of-job event of a run that wrote to `destination`: the
    // folder is opened (the burner ejects its disc instead).
    virtual void folderEvent(const QString& destination);

    Services& m_services;
    MainWindowHost& m_host;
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

    BoxRunQuestions m_runQuestions;
    QString m_title;
    QString m_runDestination;
    QTabBar* m_tabs;
    QStackedWidget* m_pages;
    QWidget* m_TabProperties;
    QWidget* m_TabLog;
    QPlainTextEdit* m_txtLog;
    QLabel* m_lblProgressCurrent;
    QProgressBar* m_XP_ProgressBarCurrent;
    QLabel* m_lblTimeLeft;
    QLabel* m_lblListTimeLeft;
    QLabel* m_lblProgressTotal;
    QProgressBar* m_XP_ProgressBar1;
    QLabel* m_lblFPS;
    QLabel* m_lblError;
    QCheckBox* m_chkPlaySound;
    QCheckBox* m_chkOpenDestinationFolder;
    QCheckBox* m_chkTurnOffComputer;
    QPushButton* m_cmdStart;
    QPushButton* m_cmdAbort;
    QPushButton* m_cmdExit;
};
