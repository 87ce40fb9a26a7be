#include "frmVideoConverter.h"

#include "AppFolder.h"
#include "ConversionRun.h"
#include "DestinationNaming.h"
#include "Dialogs.h"
#include "EndEvents.h"
#include "Helpers.h"
#include "ItemsGrid.h"
#include "ItemsListModel.h"
#include "MainWindowHost.h"
#include "Messages.h"
#include "Options.h"
#include "ProductIdentity.h"
#include "RunChoices.h"
#include "Services.h"
#include "SettingsStore.h"
#include "Shell.h"
#include "TitleStrip.h"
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
    return MakeLinkLabel(text, QLatin1String(name), parent, tip);
}
}  // namespace

frmVideoConverter::frmVideoConverter(Services& services, MainWindowHost& host,
                                     frmConvertProperites* editor, QWidget* owner)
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
    if (m_editor)
        connect(m_editor, &frmConvertProperites::scenariosChanged, this,
                [this] { m_choices->RefreshScenarios(); });

    // Loading: the destination and the scenario are the main window's.
    Log(QStringLiteral("Loading properties..."));
    m_choices = std::make_unique<RunChoices>(m_host, m_txtToPath, m_cboScens);
    m_choices->setSetAsDefaultLink(m_lblSetAsDefaultFormat);
    SetComboListHeight(page, m_cboScens, 50);
    ShowCurrentList();

    if (m_engine) {
        m_run = std::make_unique<ConversionRun>(*m_engine, *m_services.messages);
        BindRun(m_run.get());
        connect(m_run.get(), &Run::ended, this, &frmVideoConverter::runEnded);
    }
    connect(this, &JobWindow::captionShown, this,
            [this](const QString& caption) { m_host.setCaption(caption); });
}

frmVideoConverter::~frmVideoConverter() {
    if (m_engine)
        m_engine->Shutdown();
}

bool frmVideoConverter::running() const {
    return m_run && m_run->running();
}

void frmVideoConverter::ShowCurrentList() {
    m_choices->ShowMainChoices();
    SetDefaultFormatEna();
    const int rows = m_host.cGrid1()->Rows();
    ShowIdle(rows);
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
    if (!m_run || running())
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
    // Changes waiting in the open editor to the run's scenario are saved or
    // left, as the user says.
    if (!ConfirmScenarioEdits(m_editor, {m_choices->ScenarioName()}))
        return;
    // 3-4. The scenario, found by its name and read as its file holds it; one
    // that does not read as written is refused: a run never converts with
    // other settings than the scenario's. It becomes the default, and the main
    // window shows what runs.
    const QString name = m_choices->ScenarioName();
    const std::optional<Scenario> scenario = ScenarioForRun(name, *m_services.messages, this);
    if (!scenario)
        return;
    SetAsDefault();
    m_choices->KeepForRun();
    // 5-8. The run, on the list as it is now.
    m_host.setConvertEnabled(false);
    setRunning(true);
    ItemsListModel& items = *m_host.cGrid1()->items();
    // "Convert up to N items at once": an engine for every runner beside the
    // run's own.
    const int atOnce = qBound(1, g_Options.General.ItemsAtOnce, kMaxItemsAtOnce);
    if (m_run->runners() != atOnce && m_services.createEngine) {
        std::vector<std::unique_ptr<VideoEngine>> engines;
        for (int k = 1; k < atOnce; ++k) engines.push_back(m_services.createEngine());
        m_run->SetRunners(std::move(engines));
    }
    m_run->Start(ConversionRun::ForScenario(ConversionRun::Snapshot(items), *scenario, path),
                 &items);
}

void frmVideoConverter::cmdAbort_Click() {
    if (!running())
        return;
    if (m_run->AskAbort(this))
        cmdExit()->setEnabled(true);
}

void frmVideoConverter::runEnded(bool aborted, bool endEvents) {
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        setWindowState(Qt::WindowNoState);
    setRunning(false);
    m_host.setConvertEnabled(true);
    m_host.setCaption(AppTitle());
    m_announcedRows = -1;
    if (endEvents) {
        const QString folder = m_txtToPath->currentText();
        m_endEvents->DoEndEvents(
            chkPlaySound()->isChecked(), chkOpenDestinationFolder()->isChecked(),
            chkTurnOffComputer()->isChecked(),
            [this, folder] { OpenOrTell(m_services, this, folder); }, false,
            m_run->errorReported());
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
    if (m_editor)
        m_choices->EditScenario(*m_editor);
}
