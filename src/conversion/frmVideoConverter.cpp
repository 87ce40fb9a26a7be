#include "frmVideoConverter.h"

#include "AppFolder.h"
#include "ConversionRun.h"
#include "DestinationNaming.h"
#include "Dialogs.h"
#include "EndEvents.h"
#include "Helpers.h"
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
#include "Workspace.h"
#include "frmConvertProperites.h"
#include "mdlScens.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

frmVideoConverter::frmVideoConverter(Services& services, MainWindowHost& host,
                                     frmConvertProperites* editor, QWidget* owner)
    : JobWindow(services, host, QStringLiteral("Video Converter"), owner), m_editor(editor) {
    setObjectName(QStringLiteral("g_frmVideoConverter"));

    // The Properties page.
    auto* grid = new QGridLayout(propertiesPage());
    const int row = addDestinationRow(grid, 0, QStringLiteral("Destination Path:"));
    const int end =
        addScenarioRow(grid, row, QStringLiteral("Converting Scenario:"), true, m_editor);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(end, 1);
    connect(cmdStart(), &QPushButton::clicked, this, &frmVideoConverter::cmdStart_Click);

    // Loading: the destination and the scenario are the workspace's.
    Log(QStringLiteral("Loading properties..."));
    ShowCurrentList();

    if (m_engine) {
        m_run = std::make_unique<ConversionRun>(*m_engine, runQuestions());
        bindRun(m_run.get());
        connect(m_run.get(), &Run::ended, this, [this] { m_announcedRows = -1; });
    }
}

frmVideoConverter::~frmVideoConverter() = default;

void frmVideoConverter::ShowCurrentList() {
    m_choices->ShowMainChoices();
    m_choices->SetDefaultFormatEna();
    const int rows = m_host.workspace().items().count();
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
    // A hidden window (the main window's Convert) runs with what the
    // workspace holds now; a shown one was filled from it when it opened.
    if (!isVisible())
        m_choices->ShowMainChoices();
    // 1-2. The destination folder, created after asking.
    const QString path = takeDestination();
    if (!AskToCreateFolder(*m_services.messages, this, path,
                           QStringLiteral(" not exist.\r\nWould you like to create it?")))
        return;
    // Changes waiting in the open editor to the run's scenario are saved or
    // left, as the user says.
    if (!ConfirmScenarioEdits(m_editor, {m_choices->ScenarioName()}))
        return;
    // 3-4. The scenario, found by its name and read as its file holds it; one
    // that does not read as written is refused: a run never converts with
    // other settings than the scenario's.
    const QString name = m_choices->ScenarioName();
    const std::optional<Scenario> scenario = scenarioForRun(name);
    if (!scenario)
        return;
    // 5-8. The run, on the list as it is now, unless another run holds it.
    ItemsListModel& items = m_host.workspace().items();
    std::vector<RunItem> snapshot = ConversionRun::Snapshot(items);
    if (!beginRun(snapshot, path))
        return;
    // It becomes the default, and the main window shows what runs.
    m_choices->SetAsDefault();
    m_choices->KeepForRun();
    // "Convert up to N items at once": an engine for every runner beside the
    // run's own.
    const int atOnce = qBound(1, g_Options.General.ItemsAtOnce, kMaxItemsAtOnce);
    if (m_run->runners() != atOnce && m_services.createEngine) {
        std::vector<std::unique_ptr<VideoEngine>> engines;
        for (int k = 1; k < atOnce; ++k) engines.push_back(m_services.createEngine());
        m_run->SetRunners(std::move(engines));
    }
    m_run->Start(ConversionRun::ForScenario(std::move(snapshot), *scenario, path), &items);
}
