/*
 * The job window: a dialog with a title strip, a Properties and a Log page in one stack, the
 * progress labels and bars, an error link, the end-of-job check boxes and Start, Abort and Exit
 * buttons. Its owner places destination and scenario rows with addDestinationRow and
 * addScenarioRow, which show the combos that RunChoices works on. After bindRun, the run's
 * progressChanged, log, errorLinkShown and ended signals drive ShowProgress, Log, the error label
 * and runEnded. beginRun checks that no other run holds the items, then disables the main window's
 * Convert command and calls setRunning(true); runEnded restores both. While Exit is disabled,
 * closeEvent and reject refuse to close.
 */
#include "JobWindow.h"

#include "AppFolder.h"
#include "EndEvents.h"
#include "GradientFill.h"
#include "ImageLists.h"
#include "ItemsListModel.h"
#include "MainWindowHost.h"
#include "Messages.h"
#include "Options.h"
#include "PowerOff.h"
#include "ProductIdentity.h"
#include "Run.h"
#include "RunChoices.h"
#include "RunProgress.h"
#include "Services.h"
#include "Shell.h"
#include "TitleStrip.h"
#include "VideoEngine.h"
#include "WidgetHelpers.h"
#include "WindowHelpers.h"
#include "Workspace.h"
#include "frmConvertProperites.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

// The run writes the full text of the last engine error to this file (bindRun hands it over), and
// the error link opens the same file.
QString JobWindow::LastErrorFile() {
    return AppFolder() + QStringLiteral("last_error.txt");
}

// The engine is made only when the services supply a factory; the destructor shuts it down only
// when one exists.
JobWindow::JobWindow(Services& services, MainWindowHost& host, const QString& title, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_services(services),
      m_host(host),
      m_runQuestions(*services.messages, this),
      m_title(title) {
    // This is the same "(0 %) " form that ShowIdle puts back after a run.
    setWindowTitle(QStringLiteral("(0 %) ") + AppTitle());
    if (m_services.createEngine)
        m_engine = m_services.createEngine();
    m_endEvents = std::make_unique<EndEvents>(m_services, &m_host);
    SetFormIcon(this, QStringLiteral("replace2"), true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);

    // The title strip in the title colours.
    auto* picTitle = new QWidget(this);
    picTitle->setObjectName(QStringLiteral("picTitle"));
    picTitle->setAutoFillBackground(true);
    QPalette strip = picTitle->palette();
    strip.setColor(QPalette::Window, ColourFromNumber(g_Options.View.picColor));
    picTitle->setPalette(strip);
    auto* lblTitle = new QLabel(title, picTitle);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    lblTitle->setFont(bold);
    QPalette text = lblTitle->palette();
    // When the text colour equals the strip colour, white is used instead, so the title never
    // vanishes into its background.
    text.setColor(QPalette::WindowText, g_Options.View.picTextColor == g_Options.View.picColor
                                            ? QColor(Qt::white)
                                            : ColourFromNumber(g_Options.View.picTextColor));
    lblTitle->setPalette(text);
    auto* titleLayout = new QHBoxLayout(picTitle);
    titleLayout->setContentsMargins(12, 8, 12, 8);
    titleLayout->addWidget(lblTitle);
    layout->addWidget(picTitle);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 6, 10, 0);
    layout->addLayout(body, 1);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("cTabControl1"));
    m_tabs->addTab(QStringLiteral("Properties"));
    m_tabs->addTab(QStringLiteral("Log"));
    body->addWidget(m_tabs);
    m_TabProperties = new QWidget(this);
    m_TabProperties->setObjectName(QStringLiteral("TabProperties"));
    m_TabLog = new QWidget(this);
    m_TabLog->setObjectName(QStringLiteral("TabLog"));
    auto* logLayout = new QVBoxLayout(m_TabLog);
    logLayout->setContentsMargins(0, 0, 0, 0);
    m_txtLog = new QPlainTextEdit(m_TabLog);
    m_txtLog->setObjectName(QStringLiteral("txtLog"));
    m_txtLog->setReadOnly(true);
    m_txtLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_txtLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logLayout->addWidget(m_txtLog);
    // One stack holds both pages, so the window keeps its size whichever
    // page is shown.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(m_TabProperties);
    m_pages->addWidget(m_TabLog);
    body->addWidget(m_pages, 1);
    // tabBarClicked gives the clicked index, but ShowPage chooses by the tab's text, so "Log"
    // shows the log and any other caption shows Properties.
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int i) { ShowPage(m_tabs->tabText(i)); });

    // Progress.
    auto* progress = new QGridLayout;
    m_lblProgressCurrent = new QLabel(QStringLiteral("Ready"), this);
    m_lblProgressCurrent->setObjectName(QStringLiteral("lblProgressCurrent"));
    m_lblProgressCurrent->setMinimumWidth(10);
    m_XP_ProgressBarCurrent = new QProgressBar(this);
    m_XP_ProgressBarCurrent->setObjectName(QStringLiteral("XP_ProgressBarCurrent"));
    m_lblTimeLeft = new QLabel(QStringLiteral("Time Left: 00:00:00"), this);
    m_lblTimeLeft->setObjectName(QStringLiteral("lblTimeLeft"));
    m_lblProgressTotal = new QLabel(this);
    m_lblProgressTotal->setObjectName(QStringLiteral("lblProgressTotal"));
    m_lblListTimeLeft = new QLabel(this);
    m_lblListTimeLeft->setObjectName(QStringLiteral("lblListTimeLeft"));
    m_lblListTimeLeft->setToolTip(
        QStringLiteral("Time left for the whole list at the speed of this run"));
    m_XP_ProgressBar1 = new QProgressBar(this);
    m_XP_ProgressBar1->setObjectName(QStringLiteral("XP_ProgressBar1"));
    m_lblFPS = new QLabel(QStringLiteral("FPS:0"), this);
    m_lblFPS->setObjectName(QStringLiteral("lblFPS"));
    progress->addWidget(m_lblProgressCurrent, 0, 0, 1, 2);
    progress->addWidget(m_XP_ProgressBarCurrent, 1, 0, 1, 2);
    progress->addWidget(m_lblTimeLeft, 2, 1, Qt::AlignRight);
    progress->addWidget(m_lblProgressTotal, 3, 0);
    progress->addWidget(m_lblListTimeLeft, 3, 1, Qt::AlignRight);
    progress->addWidget(m_XP_ProgressBar1, 4, 0, 1, 2);
    progress->addWidget(m_lblFPS, 5, 1, Qt::AlignRight);
    progress->setColumnStretch(0, 1);
    body->addLayout(progress);
    // The bars start at zero with "0 %" before any run has reported progress.
    setCurrentBar(0, QStringLiteral("0 %"));
    setTotalBar(0, 100, QStringLiteral("0 %"));

    m_lblError = new QLabel(
        QStringLiteral("<a href=\"#\">An error appears, click here for more details.</a>"), this);
    m_lblError->setObjectName(QStringLiteral("lblError"));
    m_lblError->hide();
    // The link's href is not used: any activation opens the last error file.
    connect(m_lblError, &QLabel::linkActivated, this,
            [this] { OpenTextFileOrTell(m_services, this, LastErrorFile()); });
    body->addWidget(m_lblError);

    // Events when done.
    auto* events = new QHBoxLayout;
    auto* lblEvents = new QLabel(QStringLiteral("Events when done:"), this);
    QFont boldLabel = lblEvents->font();
    boldLabel.setBold(true);
    lblEvents->setFont(boldLabel);
    m_chkPlaySound = new QCheckBox(QStringLiteral("Play sound"), this);
    m_chkPlaySound->setObjectName(QStringLiteral("chkPlaySound"));
    m_chkOpenDestinationFolder = new QCheckBox(QStringLiteral("Open destination folder"), this);
    m_chkOpenDestinationFolder->setObjectName(QStringLiteral("chkOpenDestinationFolder"));
    m_chkTurnOffComputer = new QCheckBox(QStringLiteral("Turn off computer"), this);
    m_chkTurnOffComputer->setObjectName(QStringLiteral("chkTurnOffComputer"));
    events->addWidget(lblEvents);
    events->addWidget(m_chkPlaySound);
    events->addWidget(m_chkOpenDestinationFolder);
    events->addWidget(m_chkTurnOffComputer);
    events->addStretch(1);
    body->addLayout(events);
    // The boxes are preset by EndEvents, which also receives the powerOff service.
    EndEvents::PresetCheckBoxes(m_chkPlaySound, m_chkOpenDestinationFolder, m_chkTurnOffComputer,
                                m_services.powerOff);

    // Buttons.
    m_cmdStart = new QPushButton(QStringLiteral("Start"), this);
    m_cmdStart->setObjectName(QStringLiteral("cmdStart"));
    m_cmdStart->setDefault(true);
    m_cmdStart->setFont(boldLabel);
    m_cmdAbort = new QPushButton(QStringLiteral("Abort"), this);
    m_cmdAbort->setObjectName(QStringLiteral("cmdAbort"));
    m_cmdAbort->setEnabled(false);
    m_cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdStart);
    buttons->addWidget(m_cmdAbort);
    buttons->addWidget(m_cmdExit);
    body->addLayout(buttons);
    // Exit goes through close(), so closeEvent's check on Exit applies to it as well.
    connect(m_cmdExit, &QPushButton::clicked, this, &JobWindow::close);
    connect(m_cmdAbort, &QPushButton::clicked, this, &JobWindow::cmdAbort_Click);

    // The destination and the scenario: the workspace's, in boxes of the
    // window's own that the window's rows place (a window without those rows
    // keeps them hidden).
    m_txtToPath = new QComboBox(m_TabProperties);
    m_txtToPath->setObjectName(QStringLiteral("txtToPath"));
    m_txtToPath->setEditable(true);
    m_txtToPath->setInsertPolicy(QComboBox::NoInsert);
    m_txtToPath->hide();
    m_cboScens = new QComboBox(m_TabProperties);
    m_cboScens->setObjectName(QStringLiteral("cboScens"));
    m_cboScens->hide();
    // RunChoices works on both combos from the start; they stay hidden until a row method places
    // them in the Properties page.
    m_choices = std::make_unique<RunChoices>(m_host.workspace(), m_txtToPath, m_cboScens);
    // The caption shows the run's progress in the main window too.
    connect(this, &JobWindow::captionShown, this,
            [this](const QString& caption) { m_host.setCaption(caption); });
}

// The engine is shut down only when the constructor could create one.
JobWindow::~JobWindow() {
    if (m_engine)
        m_engine->Shutdown();
}

// This is false until bindRun has given the window a run, and afterwards it follows that run.
bool JobWindow::running() const {
    return m_run && m_run->running();
}

// Uses three grid rows: the caption, then the combo with the "..." button, then the open-folder
// link. It returns the next free row, for example 0 gives 3.
int JobWindow::addDestinationRow(QGridLayout* grid, int row, const QString& caption) {
    QWidget* page = propertiesPage();
    grid->addWidget(new QLabel(caption, page), row, 0, 1, 2);
    m_cmdSelectPath = new QPushButton(QStringLiteral("..."), page);
    m_cmdSelectPath->setObjectName(QStringLiteral("cmdSelectPath"));
    m_cmdSelectPath->setToolTip(QStringLiteral("Select a new directory"));
    m_lblOpenDestinationDestinationFolder =
        MakeLinkLabel(QStringLiteral("Open destination folder"),
                      QStringLiteral("lblOpenDestinationDestinationFolder"), page);
    m_txtToPath->show();
    grid->addWidget(m_txtToPath, row + 1, 0);
    grid->addWidget(m_cmdSelectPath, row + 1, 1);
    grid->addWidget(m_lblOpenDestinationDestinationFolder, row + 2, 0, Qt::AlignRight);
    connect(m_cmdSelectPath, &QPushButton::clicked, this,
            [this] { m_choices->SelectPath(*m_services.dialogs, this); });
    connect(m_lblOpenDestinationDestinationFolder, &QLabel::linkActivated, this, [this] {
        OpenFolderOfCombo(m_services, m_txtToPath, this,
                          QStringLiteral(" does not exist.\r\n\r\nWould you like to create it?"));
    });
    return row + 3;
}

// Uses the same three rows as the destination row. With a null editor, the Edit button and the
// properties link do nothing. The properties link is made only when scenarioInfo is set.
int JobWindow::addScenarioRow(QGridLayout* grid, int row, const QString& caption, bool scenarioInfo,
                              frmConvertProperites* editor) {
    QWidget* page = propertiesPage();
    grid->addWidget(new QLabel(caption, page), row, 0, 1, 2);
    m_cmdEditScen = new QPushButton(QStringLiteral("Edit"), page);
    m_cmdEditScen->setObjectName(QStringLiteral("cmdEditScen"));
    m_cmdEditScen->setToolTip(QStringLiteral("Converting scenario editor"));
    m_cboScens->show();
    grid->addWidget(m_cboScens, row + 1, 0);
    grid->addWidget(m_cmdEditScen, row + 1, 1);
    auto* links = new QHBoxLayout;
    links->addStretch(1);
    auto edit = [this, editor] {
        if (editor)
            m_choices->EditScenario(*editor);
    };
    if (scenarioInfo) {
        m_lblScenInfo =
            MakeLinkLabel(QStringLiteral("Scenario Properties"), QStringLiteral("lblScenInfo"),
                          page, QStringLiteral("Scenario properties"));
        links->addWidget(m_lblScenInfo);
        links->addSpacing(12);
        connect(m_lblScenInfo, &QLabel::linkActivated, this, edit);
    }
    m_lblSetAsDefaultFormat =
        MakeLinkLabel(QStringLiteral("Set as default"), QStringLiteral("lblSetAsDefaultFormat"),
                      page, QStringLiteral("Set as default format"));
    links->addWidget(m_lblSetAsDefaultFormat);
    grid->addLayout(links, row + 2, 0);
    // RunChoices keeps this link, so SetDefaultFormatEna, which is called on every scenario change
    // below, can act on it.
    m_choices->setSetAsDefaultLink(m_lblSetAsDefaultFormat);
    connect(m_lblSetAsDefaultFormat, &QLabel::linkActivated, this,
            [this] { m_choices->SetAsDefault(); });
    connect(m_cmdEditScen, &QPushButton::clicked, this, edit);
    connect(m_cboScens, &QComboBox::currentIndexChanged, this,
            [this] { m_choices->SetDefaultFormatEna(); });
    // A scenario created or erased in the editor shows in this list at once.
    if (editor)
        connect(editor, &frmConvertProperites::scenariosChanged, this,
                [this] { m_choices->RefreshScenarios(); });
    SetComboListHeight(page, m_cboScens, 50);
    return row + 3;
}

// A null run is ignored. Otherwise the run gets the error file's path and its signals are wired to
// this window's display and end handling.
void JobWindow::bindRun(Run* run) {
    if (!run)
        return;
    m_run = run;
    run->lastErrorFile = LastErrorFile();
    connect(run, &Run::progressChanged, this, &JobWindow::ShowProgress);
    connect(run, &Run::log, this, &JobWindow::Log);
    connect(run, &Run::errorLinkShown, m_lblError, &QLabel::show);
    connect(run, &Run::ended, this, &JobWindow::runEnded);
}

// Only items with a non-zero id take part in the holder check. If another run holds any of them,
// the user is told that run's name and false is returned with nothing changed. Otherwise the
// window takes the items as its own and enters the running state.
bool JobWindow::beginRun(const std::vector<RunItem>& items, const QString& destination) {
    QList<ItemsListModel::ItemId> ids;
    for (const RunItem& item : items)
        if (item.id)
            ids << item.id;
    if (const std::optional<QString> holder = m_host.workspace().items().holderOf(ids)) {
        m_services.messages->Information(ItemsListModel::HeldByOtherRunText(*holder), QString(),
                                         this);
        return false;
    }
    // The title becomes the holder name that another window shows when it finds these items taken.
    // It is set only when a run is already bound.
    if (m_run)
        m_run->holderName = m_title;
    // This is kept for the open-folder end event in runEnded.
    m_runDestination = destination;
    m_host.setConvertEnabled(false);
    setRunning(true);
    return true;
}

std::optional<Scenario> JobWindow::scenarioForRun(const QString& name) {
    return ScenarioForRun(name, *m_services.messages, this);
}

// The path that RunChoices resolves is written back into the combo, so the box shows the folder
// the run will use.
QString JobWindow::takeDestination() {
    const QString path = m_choices->Destination();
    m_txtToPath->setEditText(path);
    return path;
}

// This does nothing while idle. When the abort is confirmed, Exit is enabled at once, so the
// window can close before runEnded arrives.
void JobWindow::cmdAbort_Click() {
    if (!running())
        return;
    if (m_run->AskAbort())
        cmdExit()->setEnabled(true);
}

void JobWindow::folderEvent(const QString& destination) {
    OpenOrTell(m_services, this, destination);
}

// A minimized or maximized window is restored so the finished job is visible. Start and Exit come
// back, Convert is enabled again and the main caption loses its percentage. runFinished is emitted
// in every case, after any end events.
void JobWindow::runEnded(bool aborted, bool endEvents) {
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        setWindowState(Qt::WindowNoState);
    setRunning(false);
    m_host.setConvertEnabled(true);
    m_host.setCaption(AppTitle());
    if (endEvents) {
        // The folder is copied so the lambda keeps the run's destination even if a later beginRun
        // changes the member.
        const QString folder = m_runDestination;
        // The last argument tells EndEvents whether the run reported an error. It is false when no
        // run is bound.
        m_endEvents->DoEndEvents(
            chkPlaySound()->isChecked(), chkOpenDestinationFolder()->isChecked(),
            chkTurnOffComputer()->isChecked(), [this, folder] { folderEvent(folder); }, false,
            m_run && m_run->errorReported());
    }
    emit runFinished(aborted);
}

void JobWindow::ShowPage(const QString& caption) {
    m_pages->setCurrentWidget(caption == QLatin1String("Log") ? m_TabLog : m_TabProperties);
    m_tabs->setCurrentIndex(caption == QLatin1String("Log") ? 1 : 0);
    if (caption == QLatin1String("Log"))
        m_txtLog->verticalScrollBar()->setValue(m_txtLog->verticalScrollBar()->maximum());
}

QString JobWindow::currentPage() const {
    return m_tabs->tabText(m_tabs->currentIndex());
}

// Each line reads "stamp:text" with the locale's short date and time. Moving the cursor to the end
// before inserting appends the line even when the user has clicked elsewhere, and moving it again
// afterwards keeps the view following the log.
void JobWindow::Log(const QString& text) {
    const QString stamp = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    m_txtLog->moveCursor(QTextCursor::End);
    m_txtLog->insertPlainText(stamp + QLatin1Char(':') + text + QLatin1Char('\n'));
    m_txtLog->moveCursor(QTextCursor::End);
}

QString JobWindow::logText() const {
    return m_txtLog->toPlainText();
}

// The value is clamped to 0..100, and the given text replaces the bar's format, so the bar shows
// the caller's wording.
void JobWindow::setCurrentBar(int value, const QString& text) {
    m_XP_ProgressBarCurrent->setMaximum(100);
    m_XP_ProgressBarCurrent->setValue(qBound(0, value, 100));
    m_XP_ProgressBarCurrent->setFormat(text);
}

void JobWindow::setTotalBar(int value, int maximum, const QString& text) {
    // The maximum is at least 1 and the value is clamped to it: a maximum of 0 with a value of 5
    // shows as 1 of 1.
    m_XP_ProgressBar1->setMaximum(qMax(1, maximum));
    m_XP_ProgressBar1->setValue(qBound(0, value, qMax(1, maximum)));
    m_XP_ProgressBar1->setFormat(text);
}

void JobWindow::setRunning(bool running) {
    // A new run hides the last run's error link; a run going from one phase
    // to the next (converting, then writing a disc) keeps it.
    if (running && m_cmdStart->isEnabled())
        m_lblError->hide();
    // Start and Exit are always the opposite of Abort. Exit's state is what closeEvent and reject
    // check.
    m_cmdStart->setEnabled(!running);
    m_cmdExit->setEnabled(!running);
    m_cmdAbort->setEnabled(running);
}

void JobWindow::ShowProgress(const RunProgress& p) {
    m_lblProgressCurrent->setText(RunTexts::CurrentCaption(p));
    m_lblProgressTotal->setText(RunTexts::TotalCaption(p));
    setCurrentBar(p.itemPercent, RunTexts::ItemBarText(p));
    setTotalBar(p.overallValue, p.overallMaximum, RunTexts::OverallBarText(p));
    m_lblTimeLeft->setText(RunTexts::TimeLeft(p));
    m_lblListTimeLeft->setText(RunTexts::ListTimeLeft(p));
    m_lblFPS->setText(RunTexts::Fps(p));
    // The caption is built from the progress and the current title. Only a change updates the
    // title and emits captionShown, which the constructor relays to the main window.
    const QString caption = RunTexts::Caption(p, windowTitle());
    if (caption != windowTitle()) {
        setWindowTitle(caption);
        emit captionShown(caption);
    }
}

// The idle progress carries only the item count and zero seconds left.
void JobWindow::ShowIdle(int items) {
    RunProgress idle;
    idle.items = items;
    idle.itemSecondsLeft = 0;
    ShowProgress(idle);
    // The title is set directly, without captionShown, so the main window's caption stays as
    // runEnded left it.
    setWindowTitle(QStringLiteral("(0 %) ") + AppTitle());
}

void JobWindow::closeEvent(QCloseEvent* event) {
    // A disabled Exit means a run is under way, so the close is refused. Once an abort is
    // confirmed, cmdAbort_Click enables Exit and closing is allowed.
    if (!m_cmdExit->isEnabled()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void JobWindow::reject() {
    // Escape and the close box go through here: refused while a job runs.
    if (!m_cmdExit->isEnabled())
        return;
    QDialog::reject();
}
