/*
 * Builds the shared part of a job window that has a destination and a scenario. The constructor
 * makes the engine, the end-of-job events, both combos and the RunChoices that ties them to the
 * main window. Subclasses then place those combos with addDestinationRow and addScenarioRow, which
 * also wire their buttons and links to RunChoices. Once a subclass has made its Run it must call
 * bindRun, so that the run's end reaches runEnded. runEnded returns the window and the main window
 * to idle, fires the end events when asked, and emits runFinished last.
 */
#include "ToolWindow.h"

#include "AppFolder.h"
#include "EndEvents.h"
#include "Helpers.h"
#include "MainWindowHost.h"
#include "Messages.h"
#include "ProductIdentity.h"
#include "Run.h"
#include "RunChoices.h"
#include "Services.h"
#include "TitleStrip.h"
#include "VideoEngine.h"
#include "WidgetHelpers.h"
#include "WindowHelpers.h"
#include "frmConvertProperites.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

ToolWindow::ToolWindow(Services& services, MainWindowHost& host, frmConvertProperites& editor,
                       const QString& title, QWidget* owner)
    : JobWindow(services, title, owner), m_host(host), m_editor(editor) {
    setWindowTitle(QStringLiteral("(0 %) ") + AppTitle());
    // The engine factory is optional: without it m_engine stays null, the destructor skips
    // Shutdown, and anything that makes a run from engine() must check for null first.
    if (m_services.createEngine)
        m_engine = m_services.createEngine();
    m_endEvents = std::make_unique<EndEvents>(m_services, &m_host);
    // Both combos are made here, before any grid row exists, because RunChoices takes them when it
    // is built; the add...Row methods only place them.
    m_txtToPath = new QComboBox(propertiesPage());
    m_txtToPath->setObjectName(QStringLiteral("txtToPath"));
    m_txtToPath->setEditable(true);
    m_txtToPath->setInsertPolicy(QComboBox::NoInsert);
    m_cboScens = new QComboBox(propertiesPage());
    m_cboScens->setObjectName(QStringLiteral("cboScens"));
    m_choices = std::make_unique<RunChoices>(m_host, m_txtToPath, m_cboScens);
    connect(cmdAbort(), &QPushButton::clicked, this, &ToolWindow::cmdAbort_Click);
    // A scenario created or erased in the editor shows in this list at once.
    connect(&m_editor, &frmConvertProperites::scenariosChanged, this,
            [this] { m_choices->RefreshScenarios(); });
}

ToolWindow::~ToolWindow() {
    if (m_engine)
        m_engine->Shutdown();
}

// Lays out three rows from row: the caption across both columns, the combo beside the "..."
// button, and the folder link aligned right. It answers the next free row, so row 1 gives 4.
int ToolWindow::addDestinationRow(QGridLayout* grid, int row, const QString& caption) {
    QWidget* page = propertiesPage();
    grid->addWidget(new QLabel(caption, page), row, 0, 1, 2);
    m_cmdSelectPath = new QPushButton(QStringLiteral("..."), page);
    m_cmdSelectPath->setObjectName(QStringLiteral("cmdSelectPath"));
    m_cmdSelectPath->setToolTip(QStringLiteral("Select a new directory"));
    m_lblOpenDestinationDestinationFolder =
        MakeLinkLabel(QStringLiteral("Open destination folder"),
                      QStringLiteral("lblOpenDestinationDestinationFolder"), page);
    grid->addWidget(m_txtToPath, row + 1, 0);
    grid->addWidget(m_cmdSelectPath, row + 1, 1);
    grid->addWidget(m_lblOpenDestinationDestinationFolder, row + 2, 0, Qt::AlignRight);
    connect(m_cmdSelectPath, &QPushButton::clicked, this,
            [this] { m_choices->SelectPath(*m_services.dialogs, this); });
    // The link opens the folder the combo shows now; the given text finishes the question asked
    // when that folder does not exist.
    connect(m_lblOpenDestinationDestinationFolder, &QLabel::linkActivated, this, [this] {
        OpenFolderOfCombo(m_services, m_txtToPath, this,
                          QStringLiteral(" does not exist.\r\n\r\nWould you like to create it?"));
    });
    return row + 3;
}

// Uses the same three-row shape as the destination: caption, scenario combo beside Edit, and a
// right-aligned link strip. The Scenario Properties link is made only when scenarioInfo is true,
// so m_lblScenInfo stays null otherwise.
int ToolWindow::addScenarioRow(QGridLayout* grid, int row, const QString& caption,
                               bool scenarioInfo) {
    QWidget* page = propertiesPage();
    grid->addWidget(new QLabel(caption, page), row, 0, 1, 2);
    m_cmdEditScen = new QPushButton(QStringLiteral("Edit"), page);
    m_cmdEditScen->setObjectName(QStringLiteral("cmdEditScen"));
    m_cmdEditScen->setToolTip(QStringLiteral("Converting scenario editor"));
    grid->addWidget(m_cboScens, row + 1, 0);
    grid->addWidget(m_cmdEditScen, row + 1, 1);
    auto* links = new QHBoxLayout;
    links->addStretch(1);
    if (scenarioInfo) {
        m_lblScenInfo =
            MakeLinkLabel(QStringLiteral("Scenario Properties"), QStringLiteral("lblScenInfo"),
                          page, QStringLiteral("Scenario properties"));
        links->addWidget(m_lblScenInfo);
        links->addSpacing(12);
        connect(m_lblScenInfo, &QLabel::linkActivated, this,
                [this] { m_choices->EditScenario(m_editor); });
    }
    m_lblSetAsDefaultFormat =
        MakeLinkLabel(QStringLiteral("Set as default"), QStringLiteral("lblSetAsDefaultFormat"),
                      page, QStringLiteral("Set as default format"));
    links->addWidget(m_lblSetAsDefaultFormat);
    grid->addLayout(links, row + 2, 0);
    // RunChoices keeps this link; each change of the scenario combo then calls SetDefaultFormatEna
    // on it.
    m_choices->setSetAsDefaultLink(m_lblSetAsDefaultFormat);
    connect(m_lblSetAsDefaultFormat, &QLabel::linkActivated, this,
            [this] { m_choices->SetAsDefault(); });
    connect(m_cmdEditScen, &QPushButton::clicked, this,
            [this] { m_choices->EditScenario(m_editor); });
    connect(m_cboScens, &QComboBox::currentIndexChanged, this,
            [this] { m_choices->SetDefaultFormatEna(); });
    SetComboListHeight(page, m_cboScens, 50);
    return row + 3;
}

// JobWindow's binding comes first. Then captions this window shows are echoed to the main window,
// and the run's end reaches runEnded. A second call would connect both signals again and so
// deliver each report twice.
void ToolWindow::bindRun(Run* run) {
    m_run = run;
    BindRun(run);
    connect(this, &JobWindow::captionShown, this,
            [this](const QString& caption) { m_host.setCaption(caption); });
    connect(run, &Run::ended, this, &ToolWindow::runEnded);
}

std::optional<Scenario> ToolWindow::scenarioForRun(const QString& name) {
    return ScenarioForRun(name, *m_services.messages, this);
}

// RunChoices decides the destination; it is written back into the editable combo, so the box shows
// what the run will use.
QString ToolWindow::takeDestination() {
    const QString path = m_choices->Destination();
    m_txtToPath->setEditText(path);
    return path;
}

// Does nothing without a run or while none is running. Exit is re-enabled only when the user
// confirms the abort.
void ToolWindow::cmdAbort_Click() {
    if (!m_run || !m_run->running())
        return;
    if (m_run->AskAbort())
        cmdExit()->setEnabled(true);
}

// A minimized window is restored first. The end events use the folder in the combo at this moment,
// captured by value for the open-folder callback. The fifth argument is always false here, and the
// last tells whether the run reported an error (false without a run). runFinished comes after all
// of this.
void ToolWindow::runEnded(bool aborted, bool endEvents) {
    if (windowState() & Qt::WindowMinimized)
        setWindowState(Qt::WindowNoState);
    setRunning(false);
    m_host.setConvertEnabled(true);
    m_host.setCaption(AppTitle());
    if (endEvents) {
        const QString folder = m_txtToPath->currentText();
        m_endEvents->DoEndEvents(
            chkPlaySound()->isChecked(), chkOpenDestinationFolder()->isChecked(),
            chkTurnOffComputer()->isChecked(),
            [this, folder] { OpenOrTell(m_services, this, folder); }, false,
            m_run && m_run->errorReported());
    }
    emit runFinished(aborted);
}
