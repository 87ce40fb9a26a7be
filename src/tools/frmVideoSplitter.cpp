/*
 * Builds a window that splits one item of the main window's list, the one selected there, either
 * into a given number of parts or into pieces of a given number of seconds. The constructor lays
 * out the two mode options with their number boxes, then the inherited scenario and destination
 * rows. It creates a SplitRun only when the inherited engine exists. cmdStart_Click checks the
 * selection, the destination folder and the scenario in turn, then hands a SplitRun::Setup and the
 * items list to that run.
 */
#include "frmVideoSplitter.h"

#include "Workspace.h"

#include "ItemRecord.h"
#include "ItemsGrid.h"
#include "ItemsListModel.h"
#include "MainWindowHost.h"
#include "Messages.h"
#include "RunChoices.h"
#include "Services.h"
#include "SplitRun.h"
#include "WidgetHelpers.h"
#include "frmConvertProperites.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
// An option button with its number box in the gap of its caption.
QHBoxLayout* optionWithBox(QRadioButton* option, QLineEdit* box, const QString& after,
                           QWidget* page) {
    // Puts the option, its box, the trailing caption and a stretch in one row, so the box reads as
    // part of the sentence, e.g. Split to [6] parts; the box is fixed at 60 pixels and gets
    // NumbersOnlyFilter.
    auto* row = new QHBoxLayout;
    row->addWidget(option);
    box->setFixedWidth(60);
    row->addWidget(box);
    row->addWidget(new QLabel(after, page));
    row->addStretch(1);
    NumbersOnlyFilter::Install(box);
    return row;
}
}  // namespace

frmVideoSplitter::frmVideoSplitter(Services& services, MainWindowHost& host,
                                   frmConvertProperites& editor, QWidget* owner)
    : JobWindow(services, host, QStringLiteral("Video Splitter"), owner), m_editor(editor) {
    setObjectName(QStringLiteral("g_frmVideoSplitter"));
    QWidget* page = propertiesPage();
    auto* grid = new QGridLayout(page);
    auto* mode = new QLabel(QStringLiteral("Splitter Mode:"), page);
    QFont bold = mode->font();
    bold.setBold(true);
    mode->setFont(bold);
    grid->addWidget(mode, 0, 0, 1, 2);
    // The captions keep their gap, where the box sits.
    m_ptnSplitByParts = new QRadioButton(QStringLiteral("Split to"), page);
    m_ptnSplitByParts->setObjectName(QStringLiteral("ptnSplitByParts"));
    m_ptnSplitByParts->setAccessibleName(QStringLiteral("Split to                         parts"));
    // Parts is the mode checked at start, and the boxes start at 6 parts and 60 seconds.
    m_ptnSplitByParts->setChecked(true);
    m_txtSplitParts = new QLineEdit(QStringLiteral("6"), page);
    m_txtSplitParts->setObjectName(QStringLiteral("txtSplitParts"));
    m_ptnSplitBySecs = new QRadioButton(QStringLiteral("Split each"), page);
    m_ptnSplitBySecs->setObjectName(QStringLiteral("ptnSplitBySecs"));
    m_ptnSplitBySecs->setAccessibleName(QStringLiteral("Split each                    seconds"));
    m_txtSplitSecs = new QLineEdit(QStringLiteral("60"), page);
    m_txtSplitSecs->setObjectName(QStringLiteral("txtSplitSecs"));
    grid->addLayout(
        optionWithBox(m_ptnSplitByParts, m_txtSplitParts, QStringLiteral("parts"), page), 1, 0, 1,
        2);
    grid->addLayout(
        optionWithBox(m_ptnSplitBySecs, m_txtSplitSecs, QStringLiteral("seconds"), page), 2, 0, 1,
        2);
    // Each row helper takes the first free grid row and yields the next one; the stretch on that
    // final row keeps the controls packed at the top.
    int row = addScenarioRow(grid, 3, QStringLiteral("Destination Format:"), true, &m_editor);
    row = addDestinationRow(grid, row, QStringLiteral("Destination Path:"));
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(row, 1);

    connect(cmdStart(), &QPushButton::clicked, this, &frmVideoSplitter::cmdStart_Click);

    Log(QStringLiteral("Loading properties..."));
    m_choices->ShowMainChoices();
    m_choices->SetDefaultFormatEna();
    ShowIdle(0);
    Log(QStringLiteral("Ready."));
    Log(QString::number(m_host.workspace().items().count()) + QStringLiteral(" items to convert."));

    // Without an engine no SplitRun is made, and cmdStart_Click then returns at once.
    if (m_engine) {
        m_split = std::make_unique<SplitRun>(*m_engine, runQuestions());
        bindRun(m_split.get());
    }
}

frmVideoSplitter::~frmVideoSplitter() = default;

void frmVideoSplitter::cmdStart_Click() {
    if (!m_split || running())
        return;
    ItemsListModel& list = m_host.workspace().items();
    // The item split is the one selected in the main window's list.
    const int row = m_host.selectedRow();
    // The host's row is 1-based, so 0 (no selection) and anything past the list's count are
    // refused with a message.
    if (row < 1 || row > list.count()) {
        m_services.messages->Information(QStringLiteral("Select the item to split."), QString(),
                                         this);
        return;
    }
    // Each step below returns without starting when it fails: creating a missing folder is
    // declined, scenario edits are not confirmed, or no scenario is found for the chosen name.
    const QString path = takeDestination();
    if (!AskToCreateFolder(*m_services.messages, this, path,
                           QStringLiteral(" not exist.\r\nWould you like to create it?")))
        return;
    if (!ConfirmScenarioEdits(&m_editor, {m_choices->ScenarioName()}))
        return;
    std::optional<Scenario> scenario = scenarioForRun(m_choices->ScenarioName());
    if (!scenario)
        return;
    const RunItem item{list.idAt(row), list.at(row)};
    // The choices are stored as defaults only after beginRun accepts the item, so a refused start
    // leaves the saved choices untouched.
    if (!beginRun({item}, path))
        return;
    m_choices->SetAsDefault();
    m_choices->KeepForRun();
    const bool byParts = m_ptnSplitByParts->isChecked();
    SplitRun::Setup setup;
    setup.item = item;
    setup.index = row;
    setup.destination = path;
    setup.scenario = std::move(*scenario);
    setup.mode = byParts ? SplitMode::Parts : SplitMode::Seconds;
    // Only the checked mode's box is sent, as raw text; e.g. with Split each checked and 60 typed,
    // mode is Seconds and numberText is 60.
    setup.numberText = byParts ? m_txtSplitParts->text() : m_txtSplitSecs->text();
    m_split->Start(std::move(setup), &list);
}
