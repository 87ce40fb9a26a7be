/*
 * Builds the joiner window on the job window: the phase strip, the destination rows, the bridge
 * scenario combo, the destination scenario rows and the file name pattern. With an engine present
 * it makes a JoinRun, whose phaseChanged bolds the matching phase mark. cmdStart_Click checks the
 * list, confirms and reads both scenarios, snapshots the items and hands everything to
 * JoinRun::Join. The run's written files are deleted when the window is done, or when it is
 * destroyed while no run goes on.
 */
#include "frmVideoJoiner.h"

#include "Workspace.h"

#include "ItemRecord.h"
#include "ItemsGrid.h"
#include "ItemsListModel.h"
#include "JoinRun.h"
#include "MainWindowHost.h"
#include "Messages.h"
#include "RunChoices.h"
#include "Services.h"
#include "WindowHelpers.h"
#include "frmConvertProperites.h"
#include "mdlScens.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmVideoJoiner::frmVideoJoiner(Services& services, MainWindowHost& host,
                               frmConvertProperites& editor, QWidget* owner)
    : JobWindow(services, host, QStringLiteral("Video Joiner"), owner), m_editor(editor) {
    setObjectName(QStringLiteral("g_frmVideoJoiner"));
    cmdStart()->setText(QStringLiteral("Join"));
    QWidget* page = propertiesPage();

    // The phase marks: the running phase is bold.
    auto* phases = new QHBoxLayout;
    // names and texts pair by index; the arrow goes only between marks, so three marks get two
    // arrows.
    const char* names[3] = {"lblBridge", "lblJoining", "lblConverting"};
    const char* texts[3] = {"Bridging", "Joining", "Converting"};
    for (int i = 0; i < 3; ++i) {
        m_lblPhase[i] = new QLabel(QLatin1String(texts[i]), page);
        m_lblPhase[i]->setObjectName(QLatin1String(names[i]));
        phases->addWidget(m_lblPhase[i]);
        if (i < 2)
            phases->addWidget(new QLabel(QStringLiteral("\u2192"), page));
    }
    phases->addStretch(1);

    auto* grid = new QGridLayout(page);
    grid->addLayout(phases, 0, 0, 1, 2);
    int row = addDestinationRow(grid, 1, QStringLiteral("Destination:"));
    grid->addWidget(
        new QLabel(QStringLiteral("Bridging Scenario - This should be an MPEG format:"), page), row,
        0, 1, 2);
    m_cboBridges = new QComboBox(page);
    m_cboBridges->setObjectName(QStringLiteral("cboBridges"));
    // The bridge combo stays disabled, so the bridge is the one SelectCbo picks while loading.
    m_cboBridges->setEnabled(false);
    m_cmdEditBridge = new QPushButton(QStringLiteral("Edit"), page);
    m_cmdEditBridge->setObjectName(QStringLiteral("cmdEditBridge"));
    m_cmdEditBridge->setToolTip(QStringLiteral("Converting scenario editor"));
    grid->addWidget(m_cboBridges, row + 1, 0);
    grid->addWidget(m_cmdEditBridge, row + 1, 1);
    row = addScenarioRow(grid, row + 2, QStringLiteral("Destination Format:"), false, &m_editor);
    grid->addWidget(new QLabel(QStringLiteral("File Name Format:"), page), row, 0, 1, 2);
    m_txtJoinedFileName = new QLineEdit(QLatin1String(kDefaultPattern), page);
    m_txtJoinedFileName->setObjectName(QStringLiteral("txtJoinedFileName"));
    grid->addWidget(m_txtJoinedFileName, row + 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(row + 2, 1);

    connect(cmdStart(), &QPushButton::clicked, this, &frmVideoJoiner::cmdStart_Click);
    connect(m_cmdEditBridge, &QPushButton::clicked, this, &frmVideoJoiner::cmdEditBridge_Click);

    // Loading.
    Log(QStringLiteral("Loading properties..."));
    m_choices->ShowMainChoices();
    m_choices->SetDefaultFormatEna();
    mdlScens::ListScenarios(m_cboBridges, 0);
    SetComboListHeight(page, m_cboBridges, 50);
    const int n = m_host.workspace().items().count();
    ShowIdle(n);
    Log(QStringLiteral("Ready."));
    Log(QString::number(n) + QStringLiteral(" items to convert."));
    SelectCbo(m_cboBridges, QStringLiteral("Joining Bridge"));
    // Phase marks are numbered 1 to 3, so phase 0 clears the bold from all three.
    showPhase(0);

    if (m_engine) {
        m_join = std::make_unique<JoinRun>(*m_engine, runQuestions());
        bindRun(m_join.get());
        connect(m_join.get(), &JoinRun::phaseChanged, this,
                [this](JoinRun::Phase phase) { showPhase(static_cast<int>(phase)); });
    }
}

frmVideoJoiner::~frmVideoJoiner() {
    // Files are left alone while a run is still going.
    if (m_join && !running())
        m_join->DeleteWrittenFiles();
}

QLabel* frmVideoJoiner::phaseLabel(int phase) const {
    // Phases are 1-based; any other number answers null.
    return phase >= 1 && phase <= 3 ? m_lblPhase[phase - 1] : nullptr;
}

void frmVideoJoiner::showPhase(int phase) {
    for (int i = 0; i < 3; ++i) {
        QFont f = m_lblPhase[i]->font();
        f.setBold(i + 1 == phase);
        m_lblPhase[i]->setFont(f);
    }
}

void frmVideoJoiner::SelectCbo(QComboBox* combo, const QString& text) {
    // The search starts at index 1. With entries [x, A, "B Joining Bridge"] it selects index 2;
    // with no match it selects index 1. With fewer than two entries the selection is left as it
    // is.
    for (int i = 1; i < combo->count(); ++i) {
        if (combo->itemText(i).contains(text, Qt::CaseSensitive)) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    if (combo->count() > 1)
        combo->setCurrentIndex(1);
}

void frmVideoJoiner::cmdStart_Click() {
    if (!m_join || running())
        return;
    // The destination is taken and shown in the box before any check, so a refused start still
    // leaves it displayed.
    const QString destination = takeDestination();
    ItemsListModel& items = m_host.workspace().items();
    const int n = items.count();
    // Fewer than two items is refused with a message naming the main window's list.
    if (n < 2) {
        m_services.messages->Information(
            QStringLiteral("Nothing to join.\r\n\r\nAdd more then one file to the '") +
                m_host.workspace().listName() + QStringLiteral("' items list.             "),
            QString(), this);
        return;
    }
    // Both scenarios are taken by name now and must read as written.
    if (!ConfirmScenarioEdits(&m_editor, {m_cboBridges->currentText(), m_choices->ScenarioName()}))
        return;
    // Each scenario read may refuse with its reason, and then nothing has started.
    std::optional<Scenario> bridge = scenarioForRun(m_cboBridges->currentText());
    if (!bridge)
        return;
    std::optional<Scenario> scenario = scenarioForRun(m_choices->ScenarioName());
    if (!scenario)
        return;
    std::vector<RunItem> snapshot = SnapshotItems(items);
    if (!beginRun(snapshot, destination))
        return;
    // Only after beginRun accepts is the scenario saved as default and kept. Join then gets the
    // snapshot, the destination, both scenarios (moved), the name pattern as typed, and the live
    // list.
    m_choices->SetAsDefault();
    m_choices->KeepForRun();
    m_join->Join({std::move(snapshot), destination, std::move(*bridge), std::move(*scenario),
                  m_txtJoinedFileName->text()},
                 &items);
}

void frmVideoJoiner::cmdEditBridge_Click() {
    // The editor opens on the current bridge. Then the bridge list is rebuilt with that same name
    // selected, and RunChoices refreshes the destination scenario list.
    RunChoices::ShowEditorOn(m_editor, m_cboBridges->currentText());
    const QString bridge = m_cboBridges->currentText();
    mdlScens::RefreshScenarios(m_cboBridges, bridge);
    m_choices->RefreshScenarios();
}

void frmVideoJoiner::done(int result) {
    // While a run goes on, done is ignored and the window stays open.
    if (running())
        return;
    // The intermediates and the joined file it wrote go with the window.
    if (m_join)
        m_join->DeleteWrittenFiles();
    JobWindow::done(result);
}
