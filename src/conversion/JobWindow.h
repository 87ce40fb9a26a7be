#pragma once

#include "RunQuestions.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QStackedWidget;
class QPushButton;
class QTabBar;
class QVBoxLayout;
class Run;
struct RunProgress;
struct Services;

// The shape every job window shares (converter, joiner, splitter, CD burner):
// a title strip, the tabs "Properties" and "Log", the current and the overall
// progress bar with their captions, the time left, the frames per second,
// the hidden link to the last error, the "Events when done:" check boxes
// pre-set from the options, and the buttons Start, Abort and Exit. The
// window cannot be closed while Exit is disabled (a job is running).
class JobWindow : public QDialog {
    Q_OBJECT
public:
    JobWindow(Services& services, const QString& title, QWidget* owner = nullptr);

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

    // The one place a job window follows a run: its progress record in the
    // labels, the bars and the caption, its log lines, its error link.
    void BindRun(Run* run);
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

    // The file the error link opens.
    static QString LastErrorFile();

    // Where the window's runs ask their questions: boxes in front of it.
    RunQuestions& runQuestions() { return m_runQuestions; }

signals:
    // The window's caption changed with a run's progress (the main window
    // shows it too).
    void captionShown(const QString& caption);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    Services& m_services;

private:
    BoxRunQuestions m_runQuestions;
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
