#include "frmVideoConverter.h"

#include "AppFolder.h"
#include "ConversionJob.h"
#include "DestinationNaming.h"
#include "Dialogs.h"
#include "EndEvents.h"
#include "Helpers.h"
#include "ItemsGrid.h"
#include "MainWindowHost.h"
#include "Messages.h"
#include "ProductIdentity.h"
#include "RunChoices.h"
#include "Services.h"
#include "SettingsStore.h"
#include "SettingsTransfer.h"
#include "Shell.h"
#include "VideoEngine.h"
#include "WidgetHelpers.h"
#include "WindowHelpers.h"
#include "frmConvertProperites.h"
#include "mdlScens.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {
QLabel* link(const QString& text, const char* name, QWidget* parent,
             const QString& tip = QString()) {
    auto* l = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), parent);
    l->setObjectName(QLatin1String(name));
    l->setCursor(Qt::PointingHandCursor);
    if (!tip.isEmpty())
        l->setToolTip(tip);
    return l;
}
}  // namespace

frmVideoConverter::frmVideoConverter(Services& services, MainWindowHost& host,
                                     frmConvertProperites& editor, QWidget* owner)
    : JobWindow(services, QStringLiteral("Video Converter"), owner),
      m_host(host),
      m_editor(editor) {
    setObjectName(QStringLiteral("g_frmVideoConverter"));
    setWindowTitle(QStringLiteral("(0 %) ") + AppTitle());
    if (m_services.createEngine)
        m_engine = m_services.createEngine();
    m_endEvents = std::make_unique<EndEvents>(m_services, &m_host);

    // The Properties page.
    QWidget* page = propertiesPage();
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Destination Path:"), page), 0, 0, 1, 2);
    m_txtToPath = new QComboBox(page);
    m_txtToPath->setObjectName(QStringLiteral("txtToPath"));
    m_txtToPath->setEditable(true);
    m_txtToPath->setInsertPolicy(QComboBox::NoInsert);
    m_cmdSelectPath = new QPushButton(QStringLiteral("..."), page);
    m_cmdSelectPath->setObjectName(QStringLiteral("cmdSelectPath"));
    m_cmdSelectPath->setToolTip(QStringLiteral("Select a new directory"));
    m_lblOpenDestinationDestinationFolder = link(QStringLiteral("Open destination folder"),
                                                 "lblOpenDestinationDestinationFolder", page);
    grid->addWidget(m_txtToPath, 1, 0);
    grid->addWidget(m_cmdSelectPath, 1, 1);
    grid->addWidget(m_lblOpenDestinationDestinationFolder, 2, 0, Qt::AlignRight);
    grid->addWidget(new QLabel(QStringLiteral("Converting Scenario:"), page), 3, 0, 1, 2);
    m_cboScens = new QComboBox(page);
    m_cboScens->setObjectName(QStringLiteral("cboScens"));
    m_cmdEditScen = new QPushButton(QStringLiteral("Edit"), page);
    m_cmdEditScen->setObjectName(QStringLiteral("cmdEditScen"));
    m_cmdEditScen->setToolTip(QStringLiteral("Converting scenario editor"));
    grid->addWidget(m_cboScens, 4, 0);
    grid->addWidget(m_cmdEditScen, 4, 1);
    auto* links = new QHBoxLayout;
    m_lblScenInfo = link(QStringLiteral("Scenario Properties"), "lblScenInfo", page,
                         QStringLiteral("Scenario properties"));
    m_lblSetAsDefaultFormat = link(QStringLiteral("Set as default"), "lblSetAsDefaultFormat", page,
                                   QStringLiteral("Set as default format"));
    links->addStretch(1);
    links->addWidget(m_lblScenInfo);
    links->addSpacing(12);
    links->addWidget(m_lblSetAsDefaultFormat);
    grid->addLayout(links, 5, 0);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(6, 1);

    connect(cmdStart(), &QPushButton::clicked, this, &frmVideoConverter::cmdStart_Click);
    connect(cmdAbort(), &QPushButton::clicked, this, &frmVideoConverter::cmdAbort_Click);
    connect(m_cmdSelectPath, &QPushButton::clicked, this, &frmVideoConverter::cmdSelectPath_Click);
    connect(m_lblOpenDestinationDestinationFolder, &QLabel::linkActivated, this,
            &frmVideoConverter::OpenDestinationFolder);
    connect(m_lblSetAsDefaultFormat, &QLabel::linkActivated, this,
            &frmVideoConverter::SetAsDefault);
    connect(m_cmdEditScen, &QPushButton::clicked, this, &frmVideoConverter::EditScenarios);
    connect(m_lblScenInfo, &QLabel::linkActivated, this, &frmVideoConverter::EditScenarios);
    connect(m_cboScens, &QComboBox::currentIndexChanged, this,
            &frmVideoConverter::SetDefaultFormatEna);
    // A scenario created or erased in the editor shows in this list at once.
    connect(&m_editor, &frmConvertProperites::scenariosChanged, this,
            [this] { m_choices->RefreshScenarios(); });

    // Loading: the destination and the scenario are the main window's.
    Log(QStringLiteral("Loading properties..."));
    m_choices = std::make_unique<RunChoices>(m_host, m_txtToPath, m_cboScens);
    m_choices->setSetAsDefaultLink(m_lblSetAsDefaultFormat);
    SetComboListHeight(page, m_cboScens, 50);
    ShowCurrentList();

    if (m_engine) {
        m_job = std::make_unique<ConversionJob>(*m_host.cGrid1(), *m_engine, *m_services.messages);
        m_job->lastErrorFile = LastErrorFile();
        ConversionJob* job = m_job.get();
        connect(job, &ConversionJob::log, this, &JobWindow::Log);
        connect(job, &ConversionJob::totalCaptionChanged, lblProgressTotal(), &QLabel::setText);
        connect(job, &ConversionJob::currentCaptionChanged, lblProgressCurrent(), &QLabel::setText);
        connect(job, &ConversionJob::currentBarChanged, this, &JobWindow::setCurrentBar);
        connect(job, &ConversionJob::totalBarChanged, this, &JobWindow::setTotalBar);
        connect(job, &ConversionJob::timeLeftChanged, lblTimeLeft(), &QLabel::setText);
        connect(job, &ConversionJob::listTimeLeftChanged, this, [this](const QString& left) {
            lblListTimeLeft()->setText(left.isEmpty() ? QString()
                                                      : QStringLiteral("List: ") + left +
                                                            QStringLiteral(" left"));
        });
        connect(job, &ConversionJob::fpsChanged, lblFPS(), &QLabel::setText);
        connect(job, &ConversionJob::errorLinkShown, lblError(), &QLabel::show);
        connect(job, &ConversionJob::captionChanged, this, [this](const QString& caption) {
            setWindowTitle(caption);
            m_host.setCaption(caption);
        });
        connect(job, &ConversionJob::runEnded, this, &frmVideoConverter::runEnded);
    }
}

frmVideoConverter::~frmVideoConverter() {
    if (m_engine)
        m_engine->Shutdown();
}

bool frmVideoConverter::running() const {
    return m_job && m_job->running();
}

void frmVideoConverter::ShowCurrentList() {
    m_choices->ShowMainChoices();
    SetDefaultFormatEna();
    const int rows = m_host.cGrid1()->Rows();
    lblProgressTotal()->setText(QStringLiteral("Total (0/%1)").arg(rows));
    lblProgressCurrent()->setText(QStringLiteral("Ready"));
    lblTimeLeft()->setText(QStringLiteral("Time Left: ") + SecondsAsTimeString(0));
    lblListTimeLeft()->clear();
    lblFPS()->setText(QStringLiteral("FPS:0"));
    setCurrentBar(0, QStringLiteral("0 %"));
    setTotalBar(0, 100, QStringLiteral("0 %"));
    setWindowTitle(QStringLiteral("(0 %) ") + AppTitle());
    if (rows != m_announcedRows) {
        Log(QStringLiteral("Ready."));
        Log(QString::number(rows) + QStringLiteral(" items to convert."));
        m_announcedRows = rows;
    }
}

void frmVideoConverter::showEvent(QShowEvent* event) {
    if (!running())
        ShowCurrentList();
    JobWindow::showEvent(event);
}

void frmVideoConverter::cmdStart_Click() {
    if (!m_job || running())
        return;
    // A hidden window (the main window's Convert) runs with what the main
    // window shows now; a shown one was filled from it when it opened.
    if (!isVisible())
        m_choices->ShowMainChoices();
    // 1-2. The destination folder, created after asking.
    const QString path = m_choices->Destination();
    m_txtToPath->setEditText(path);
    if (!AskToCreateFolder(*m_services.messages, this, path,
                           QStringLiteral(" not exist.\r\nWould you like to create it?")))
        return;
    // 3. The scenario becomes the default; the main window shows what runs.
    // One that does not read as written is refused first: a run never
    // converts with other settings than the scenario's.
    const QString scenario = m_choices->ScenarioName();
    if (mdlScens::ScenarioExists(scenario)) {
        const QString problem = mdlScens::ScenarioProblem(scenario);
        if (!problem.isEmpty()) {
            m_services.messages->Information(problem, QString(), this);
            return;
        }
    }
    SetAsDefault();
    m_choices->KeepForRun();
    // 4, 7. The editor's controls take the chosen scenario, found by its
    // name, and every value goes to the engine.
    if (!LoadScenarioForRun(m_editor, scenario, *m_engine)) {
        if (!mdlScens::ScenarioExists(scenario))
            m_services.messages->Information(ScenarioNotLoadedText(scenario), QString(), this);
        return;
    }
    // 6. Buttons.
    m_host.setConvertEnabled(false);
    setRunning(true);
    const QString pattern = m_editor.cboPrefix()->currentText();
    const QString format = m_editor.cboConvertTo()->currentText();
    ItemsGrid* grid = m_host.cGrid1();
    m_job->destination = path;
    m_job->destinationName = [grid, pattern, format](int row) {
        return MakeDestinationName(pattern, row, grid->CellText(row, COL_FILE), format);
    };
    m_job->expandTokens = [grid, format](const QString& text, int row) {
        return ExpandNameTokens(text, row, grid->CellText(row, COL_FILE), format);
    };
    // 5, 8. The run.
    m_job->Run();
}

void frmVideoConverter::cmdAbort_Click() {
    if (!running())
        return;
    if (m_job->AskAbort(this))
        cmdExit()->setEnabled(true);
}

void frmVideoConverter::runEnded(bool aborted) {
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        setWindowState(Qt::WindowNoState);
    setRunning(false);
    m_host.setConvertEnabled(true);
    m_host.setCaption(AppTitle());
    // Each item's outcome is kept in the list's file.
    m_host.SaveGridToFile();
    m_announcedRows = -1;
    if (!aborted) {
        const QString folder = m_txtToPath->currentText();
        m_endEvents->DoEndEvents(chkPlaySound()->isChecked(),
                                 chkOpenDestinationFolder()->isChecked(),
                                 chkTurnOffComputer()->isChecked(),
                                 [this, folder] { OpenOrTell(m_services, this, folder); });
    }
    emit runFinished(aborted);
}

void frmVideoConverter::cmdSelectPath_Click() {
    m_choices->SelectPath(*m_services.dialogs, this);
}

void frmVideoConverter::OpenDestinationFolder() {
    OpenFolderOfCombo(m_services, m_txtToPath, this,
                      QStringLiteral(" does not exist.\r\n\r\nWould you like to create it?"));
}

void frmVideoConverter::SetAsDefault() {
    m_choices->SetAsDefault();
}

void frmVideoConverter::SetDefaultFormatEna() {
    m_choices->SetDefaultFormatEna();
}

void frmVideoConverter::EditScenarios() {
    m_choices->EditScenario(m_editor);
}
