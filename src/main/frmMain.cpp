/*
 * Builds, wires and closes down the main window. The constructor only makes the video engine; Load
 * then creates every panel in a fixed order, because later steps read members made by earlier
 * ones. The grid must exist before the status bar and preview panel, the bottom panel before the
 * workspace binding and the control toolbar, and the tree host before ItemsLists. Toolbar buttons,
 * menu entries and list actions all pass a string key to RunCommand. Closing goes through
 * closeEvent, which asks the user, stops a running conversion, saves the list and then runs Unload
 * once; m_unloaded keeps the destructor from shutting the engine down a second time.
 */
#include "frmMain.h"

#include "Workspace.h"

#include "AppFolder.h"
#include "ConversionRun.h"
#include "DropDownButton.h"
#include "EmptyListPanel.h"
#include "GradientFill.h"
#include "Helpers.h"
#include "ImageLists.h"
#include "ItemsGrid.h"
#include "ItemsListModel.h"
#include "ItemsLists.h"
#include "MainMenus.h"
#include "Messages.h"
#include "Options.h"
#include "PreviewPanel.h"
#include "ProductIdentity.h"
#include "ProgressDelegate.h"
#include "Services.h"
#include "SettingsStore.h"
#include "Splash.h"
#include "Twips.h"
#include "VideoEngine.h"
#include "WidgetHelpers.h"
#include "WindowHelpers.h"
#include "frmConvertProperites.h"
#include "frmNotes.h"
#include "frmVideoConverter.h"
#include "mdlScens.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// One entry of the top toolbar table. A null key marks a separator, and dropDown selects a
// DropDownButton, which also reports clicks on its arrow.
struct TopButton {
    const char* key;
    const char* caption;
    const char* tooltip;
    int image;
    bool dropDown;
};

// Index = position on the toolbar; separators count.
const TopButton kTopButtons[] = {
    {"Add", "   Add", "Add Files", 0, true},
    {"Edit", "   Edit", "Edit", 1, true},
    {"Remove", "   Remove", "Remove", 2, true},
    {nullptr, nullptr, nullptr, -1, false},
    {"Tools", "   Tools", "Additional Tools", 8, true},
    {nullptr, nullptr, nullptr, -1, false},
    {"Notes", "   Notes", "General Notes", 3, false},
    {nullptr, nullptr, nullptr, -1, false},
    {"Options", "   Options", "Options", 6, false},
    {nullptr, nullptr, nullptr, -1, false},
    {"Help", "   Help", "Help", 9, true},
};

// One icon-only button of a small toolbar. The key is both the command passed to RunCommand and
// the object name suffix, and image indexes ImageLists::imgMenu. A null key marks a separator.
struct KeyButton {
    const char* key;
    const char* tooltip;
    int image;
};

// The items-list toolbar in the bottom panel. A key only acts if the menus define a command for
// it, because the click handler checks m_cMenu->hasCommand first.
const KeyButton kListButtons[] = {
    {"AddFromLocal", "Add File(s)", 2},
    {nullptr, nullptr, -1},
    {"MarkUnmark All", "Mark/Unmark All", 74},
    {nullptr, nullptr, -1},
    {"Move Up", "Move Item Up", 0},
    {"Move Down", "Move Item Down", 1},
    {nullptr, nullptr, -1},
    {"Move To First", "Move Item To First", 80},
    {"Move To Last", "Move Item To Last", 81},
    {nullptr, nullptr, -1},
    {"Rename Item", "Edit Item", 32},
    {nullptr, nullptr, -1},
    {"Play", "Play Item", 38},
};

// Wraps the HTML-escaped text in an anchor to "#" so the label emits linkActivated when clicked;
// callers connect that signal instead of following a URL.
QLabel* makeLink(const QString& text, QWidget* parent, const char* name) {
    auto* link =
        new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), parent);
    link->setObjectName(QLatin1String(name));
    link->setTextFormat(Qt::RichText);
    link->setCursor(Qt::PointingHandCursor);
    return link;
}
}  // namespace

// Only the engine is created here, and only when Services provides a factory, so m_engine may stay
// null. No widget exists until Load runs.
frmMain::frmMain(Services& services, QWidget* parent) : QMainWindow(parent), m_services(services) {
    setObjectName(QStringLiteral("frmMain"));
    if (m_services.createEngine)
        m_engine = m_services.createEngine();
}

// Unload has already shut the engine down on a confirmed close. This covers a window that is
// destroyed without being unloaded.
frmMain::~frmMain() {
    if (!m_unloaded && m_engine)
        m_engine->Shutdown();
}

// The steps must keep their order because each one reads widgets that earlier steps created. For
// example, buildStatusBar reads m_grid, and buildControlToolBar places its host inside
// m_picButtom.
void frmMain::Load(Splash* splash) {
    // Lets Load run without a splash screen: with a null splash the status texts are dropped.
    auto status = [splash](const char* text) {
        if (splash)
            splash->SetStatus(QLatin1String(text));
    };

    // 1. The scenarios folder comes first.
    if (!IsFolder(AppFolder() + QStringLiteral("Scens")))
        MakeFolder(AppFolder() + QStringLiteral("Scens/"));

    // 2. The options were read by start-up before the main window loads.

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("frmMainClient"));
    setCentralWidget(m_client);
    // Lets eventFilter call Form_Resize whenever the client area changes size.
    m_client->installEventFilter(this);

    // 3. Icon and view.
    SetFormIcon(this, QStringLiteral("AAA"), true);

    // 4. Caption and title label.
    setWindowTitle(AppTitle());
    buildTitleStrips();
    m_lblTitle->setText(AppTitle());

    // 5. Destination combo from the path history. The open list's items and
    // the workspace the windows share come first: the bottom panel's boxes
    // show it.
    m_items = new ItemsListModel(this);
    // The workspace wraps the items model and must exist before bindWorkspace connects the bottom
    // panel's boxes to it.
    m_workspace = new Workspace(*m_items, this);
    buildBottomPanel();
    bindWorkspace();
    // bindWorkspace has already connected editTextChanged, so the default destination set just
    // below also reaches the workspace.
    FillCombInLast(m_txtToPath);
    if (m_txtToPath->currentText().isEmpty())
        m_txtToPath->setEditText(DefaultDestination());

    // 6. The main window's own settings store.
    m_store = std::make_unique<SettingsStore>();
    // Settings go under the program root in the "General" subkey. "MainScen" is read from here in
    // step 11 and written back in Unload.
    m_store->KeyRoot = SettingsStore::ProgramKeyRoot();
    m_store->Subkey = QStringLiteral("General");

    // 7. Grid, information panel and status bar.
    status("Loading GUI...");
    // The open list's items: the grid only shows them.
    connect(m_items, &ItemsListModel::saveFailed, this, &frmMain::ShowListSaveFailure);
    // While a run holds items of the list, no second run starts on them.
    connect(m_items, &ItemsListModel::heldChanged, this,
            [this](bool held) { m_cmdConvert->setEnabled(!held); });
    m_grid = new ItemsGrid(*m_items, m_client);
    m_grid->setObjectName(QStringLiteral("cGrid1"));
    m_grid->gridModel()->setImageList(ImageLists::imgGridList());
    m_grid->AddItemColumns();
    // A double-click in the range column opens the "Range" page; any other column opens
    // "Information". The row argument is ignored because OpenItemProperties acts on the selected
    // item.
    connect(m_grid, &ItemsGrid::cellDoubleClicked, this, [this](int, int col) {
        OpenItemProperties(col == COL_RANGE ? QStringLiteral("Range")
                                            : QStringLiteral("Information"));
    });
    // No menu pops up over an empty list. m_cMenu is created further down, but this lambda only
    // runs on a later user click, after Load has finished.
    connect(m_grid, &ItemsGrid::rightButtonReleased, this, [this](const QPoint& at) {
        if (!listEmpty()) {
            m_lastDroppedMenu = QStringLiteral("mnuFilesList");
            m_cMenu->menu(QStringLiteral("mnuFilesList"))->popup(at);
        }
    });
    buildRightPanel();
    // Must follow the grid's creation because buildStatusBar writes the starting item count from
    // m_grid->Rows().
    buildStatusBar();

    // 8. Menus and the top toolbar.
    m_cMenu = new MainMenus(this);
    m_cMenu->Build(menuBar());
    // Every menu click goes to RunCommand by key; the menu index is not used.
    connect(m_cMenu, &MainMenus::Click, this, [this](int, const QString& key) { RunCommand(key); });
    buildTopToolbar();

    // 9. The lists toolbar and the items-list toolbar.
    status("Loading bars...");
    buildTreeColumn();

    // 10. The player buttons and the tool-button bar.
    status("Loading player...");
    buildControlToolBar();

    // 11. Scenario combo.
    status("Loading scenarios...");
    // The combo is filled before the stored scenario is selected, with "A General" as the default.
    // Because bindWorkspace already connected currentTextChanged, the choice reaches the
    // workspace.
    mdlScens::ListScenarios(m_cboScens, 0);
    m_cboScens->setCurrentText(
        m_store->GetRegistryValue(QStringLiteral("MainScen"), QStringLiteral("A General"))
            .toString());

    // 12. Scenario editor; the scenario combo shows 50 rows.
    status("Loading properties...");
    m_editor = std::make_unique<frmConvertProperites>(m_services, this, this);
    connect(m_editor.get(), &frmConvertProperites::scenariosChanged, this,
            [this] { mdlScens::RefreshScenarios(m_cboScens); });
    // Shows up to 50 scenario rows in the drop-down list.
    SetComboListHeight(m_picButtom, m_cboScens, 50);

    // 13. Lists tree in its host, the empty-list hint over the grid, drops
    // on the grid; the first list is opened.
    m_lists = new ItemsLists(m_services, *this, *m_grid, this, m_client, this);
    m_lists->setStatusProgress(m_statusProgress);
    m_lists->setListNameLabel(m_lblListName);
    auto* treeLayout = new QVBoxLayout(m_cTreeView1);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(m_lists->cTreeView1());
    m_picEmptyMsg = m_lists->picEmptyMsg();
    connect(m_grid, &ItemsGrid::filesDropped, m_lists, &ItemsLists::DropFiles);
    // When a list opens, the status totals are refreshed and the preview is reloaded with true; a
    // change of selected row passes false instead.
    connect(m_lists, &ItemsLists::listOpened, this, [this] {
        DisplayGridInfoStatusBar();
        m_PicControl->GetFileInfoToGridInfo(true);
    });
    connect(m_lists, &ItemsLists::itemsAdded, this, &frmMain::DisplayGridInfoStatusBar);
    // The tree is set up before the first list is opened from it.
    m_lists->setTree();
    m_lists->OpenFirstList();

    // 14. Status bar totals (of the list just opened); the list-name strip
    // only with the switch.
    DisplayGridInfoStatusBar();
    // The list-name strip is kept only when ShowListTitle is exactly 1.
    if (ProductIdentity.ShowListTitle != 1)
        m_picTitleProject->hide();

    // Layout and colours are applied last, once every widget they touch exists.
    SetAppView();
    ApplyOptionsView();
    Form_Resize();
}

// Both title labels share one bold copy of the title label's font and sit at (8, 4) inside their
// strips.
void frmMain::buildTitleStrips() {
    m_picTitle = new QWidget(m_client);
    m_picTitle->setObjectName(QStringLiteral("picTitle"));
    m_picTitle->setAutoFillBackground(true);
    m_lblTitle = new QLabel(m_picTitle);
    m_lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = m_lblTitle->font();
    bold.setBold(true);
    m_lblTitle->setFont(bold);
    m_lblTitle->move(8, 4);

    m_picTitleProject = new QWidget(m_client);
    m_picTitleProject->setObjectName(QStringLiteral("picTitleProject"));
    m_picTitleProject->setAutoFillBackground(true);
    m_lblListName = new QLabel(m_picTitleProject);
    m_lblListName->setObjectName(QStringLiteral("lblListName"));
    m_lblListName->setFont(bold);
    m_lblListName->move(8, 4);
}

// kTopButtons is walked in order. Each separator also appends nullptr to m_topButtons, so list
// positions match table indices. For example, "Notes" is index 6, which is what
// tlbrTop_ButtonClick(6) and topButton(6) receive.
void frmMain::buildTopToolbar() {
    m_cToolbarHost1 = new QWidget(m_client);
    m_cToolbarHost1->setObjectName(QStringLiteral("cToolbarHost1"));
    m_tlbrTop = new QToolBar(m_cToolbarHost1);
    m_tlbrTop->setObjectName(QStringLiteral("tlbrTop"));
    const bool compact = ProductIdentity.CompactToolbar == 1;
    // Compact mode uses 22-pixel icons; otherwise icons are 28 pixels and captions get three extra
    // trailing spaces.
    const int buttonSize = compact ? 22 : 28;
    m_tlbrTop->setIconSize(QSize(buttonSize, buttonSize));
    m_tlbrTop->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_tlbrTop->setMovable(false);
    for (int i = 0; i < static_cast<int>(std::size(kTopButtons)); ++i) {
        const TopButton& b = kTopButtons[i];
        if (!b.key) {
            m_tlbrTop->addSeparator();
            m_topButtons << nullptr;
            continue;
        }
        QToolButton* button =
            b.dropDown ? new DropDownButton(m_tlbrTop) : new QToolButton(m_tlbrTop);
        button->setObjectName(QStringLiteral("tlbrTop_") + QLatin1String(b.key));
        QString caption = QLatin1String(b.caption);
        if (!compact)
            caption += QStringLiteral("   ");
        button->setText(caption);
        button->setToolTip(QLatin1String(b.tooltip));
        button->setIcon(ImageLists::imgControl(b.image));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setProperty("key", QLatin1String(b.key));
        m_tlbrTop->addWidget(button);
        m_topButtons << button;
        // The lambda captures the table index, not the key, so reordering kTopButtons changes what
        // each index means in tlbrTop_ButtonClick.
        connect(button, &QToolButton::clicked, this, [this, i] { tlbrTop_ButtonClick(i); });
        if (auto* drop = qobject_cast<DropDownButton*>(button))
            connect(drop, &DropDownButton::arrowClicked, this,
                    [this, i] { tlbrTop_ButtonDropDown(i); });
    }
    // The host height is given in twips: 600 in compact mode, 900 otherwise.
    m_cToolbarHost1->setFixedHeight(TwipsToPixelsY(compact ? 600 : 900));
    m_tlbrTop->adjustSize();
}

// Returns nullptr for out-of-range indices and also for separator slots such as 3, 5, 7 and 9,
// because those hold nullptr.
QToolButton* frmMain::topButton(int index) const {
    return index >= 0 && index < m_topButtons.size() ? m_topButtons.at(index) : nullptr;
}

// Builds the lists toolbar and the splitter bar, and sets the starting tree position and width
// that the layout uses.
void frmMain::buildTreeColumn() {
    // The lists tree stands on the left; this edition keeps it hidden.
    m_cTreeView1 = new QWidget(m_client);
    m_cTreeView1->setObjectName(QStringLiteral("cTreeView1Host"));
    m_froTreeControl = new QWidget(m_client);
    m_froTreeControl->setObjectName(QStringLiteral("froTreeControl"));
    m_tlbrProjects = new QToolBar(m_froTreeControl);
    m_tlbrProjects->setObjectName(QStringLiteral("tlbrProjects"));
    m_tlbrProjects->setIconSize(QSize(16, 16));
    // These actions take the bare key as their object name, unlike the "tlbrList_" and
    // "cControlToolBar_" prefixes used on the other bars.
    const KeyButton projectButtons[] = {{"New Items List", "New Items List", 48},
                                        {"Rename Items List", "Rename Items List", 49},
                                        {"Remove Items List", "Remove Items List", 50},
                                        {nullptr, nullptr, -1},
                                        {"Items List Properties", "Items List Properties", 51}};
    for (const KeyButton& b : projectButtons) {
        if (!b.key) {
            m_tlbrProjects->addSeparator();
            continue;
        }
        const QString key = QLatin1String(b.key);
        QAction* a = m_tlbrProjects->addAction(ImageLists::imgMenu(b.image), QString());
        a->setToolTip(QLatin1String(b.tooltip));
        a->setObjectName(key);
        connect(a, &QAction::triggered, this, [this, key] {
            // The menus are built in step 8, before this step, so m_cMenu is valid whenever this
            // runs. A key with no command does nothing.
            if (m_cMenu->hasCommand(key))
                RunCommand(key);
        });
    }
    m_picResizer = new QWidget(m_client);
    m_picResizer->setObjectName(QStringLiteral("picResizer"));
    m_picResizer->setCursor(Qt::SizeHorCursor);
    // Dragged and dropped on the tree, the grid or the bottom panel.
    m_picResizer->installEventFilter(this);
    m_treeLeft = 0;
    m_treeWidth = 2535;
    m_treeVisible = true;
}

// When the grid's selected row changes, the grid is redrawn and the preview is reloaded with
// false.
void frmMain::buildRightPanel() {
    m_PicControl = new PreviewPanel(m_grid, m_services, m_client);
    m_PicControl->setImgPlayer(ImageLists::imgPlayerList());
    connect(m_grid, &ItemsGrid::selectedRowChanged, this, [this] {
        m_grid->setRedraw(true);
        m_PicControl->GetFileInfoToGridInfo(false);
    });
}

// Builds the destination row, the scenario row, the items-list toolbar and the action buttons. The
// panel height comes from bottomRows().
void frmMain::buildBottomPanel() {
    m_picButtom = new QWidget(m_client);
    m_picButtom->setObjectName(QStringLiteral("picButtom"));
    QWidget* pb = m_picButtom;

    auto* lblDestination = new QLabel(QStringLiteral("Destination:"), pb);
    lblDestination->setObjectName(QStringLiteral("lblDestination"));
    m_txtToPath = new QComboBox(pb);
    m_txtToPath->setObjectName(QStringLiteral("txtToPath"));
    m_txtToPath->setEditable(true);
    // Typed paths are not added to the drop-down list; its entries come only from FillCombInLast.
    m_txtToPath->setInsertPolicy(QComboBox::NoInsert);
    m_cmdSelectPath = new QPushButton(QStringLiteral("..."), pb);
    m_cmdSelectPath->setObjectName(QStringLiteral("cmdSelectPath"));
    m_cmdSelectPath->setToolTip(QStringLiteral("Select a new directory"));
    m_lblOpenDestinationFolder =
        makeLink(QStringLiteral("Open destination folder"), pb, "lblOpenDestinationFolder");
    m_picOpenDestinationFolder = new QLabel(pb);
    m_picOpenDestinationFolder->setObjectName(QStringLiteral("picOpenDestinationFolder"));
    m_picOpenDestinationFolder->setPixmap(ImageLists::imgMenu(12).pixmap(16, 16));

    auto* lblScenario = new QLabel(QStringLiteral("Converting Scenario:"), pb);
    lblScenario->setObjectName(QStringLiteral("lblScenario"));
    m_cboScens = new QComboBox(pb);
    m_cboScens->setObjectName(QStringLiteral("cboScens"));
    m_cmdEditScen = new QPushButton(QStringLiteral("Edit"), pb);
    m_cmdEditScen->setObjectName(QStringLiteral("cmdEditScen"));
    m_cmdEditScen->setToolTip(QStringLiteral("Converting scenario editor"));
    m_lblScenInfo = makeLink(QStringLiteral("Scenario Properties"), pb, "lblScenInfo");
    m_picScenInfo = new QLabel(pb);
    m_picScenInfo->setObjectName(QStringLiteral("picScenInfo"));
    m_picScenInfo->setPixmap(ImageLists::imgMenu(7).pixmap(16, 16));

    m_tlbrList = new QToolBar(pb);
    m_tlbrList->setObjectName(QStringLiteral("tlbrList"));
    m_tlbrList->setIconSize(QSize(16, 16));
    for (const KeyButton& b : kListButtons) {
        if (!b.key) {
            m_tlbrList->addSeparator();
            continue;
        }
        const QString key = QLatin1String(b.key);
        QAction* a = m_tlbrList->addAction(ImageLists::imgMenu(b.image), QString());
        a->setToolTip(QLatin1String(b.tooltip));
        a->setObjectName(QStringLiteral("tlbrList_") + key);
        connect(a, &QAction::triggered, this, [this, key] {
            if (m_cMenu->hasCommand(key))
                RunCommand(key);
        });
    }

    m_cmdConvert = new QPushButton(QStringLiteral("Convert"), pb);
    m_cmdConvert->setObjectName(QStringLiteral("cmdConvert"));
    QFont bold = m_cmdConvert->font();
    bold.setBold(true);
    m_cmdConvert->setFont(bold);
    m_cmdConvert->setToolTip(QStringLiteral("Convert the video list to selected scenario"));
    m_cmdConvert->setDefault(true);
    m_cmdAbort = new QPushButton(QStringLiteral("Abort"), pb);
    m_cmdAbort->setObjectName(QStringLiteral("cmdAbort"));
    m_cmdWizard = new QPushButton(QStringLiteral("Wizard"), pb);
    m_cmdWizard->setObjectName(QStringLiteral("cmdWizard"));
    // Three decoration buttons using icons 8, 4 and 46. They are flat, disabled and have no
    // connections, so they never act.
    const int decorations[] = {8, 4, 46};
    for (int i = 0; i < 3; ++i) {
        auto* deco = new QPushButton(pb);
        deco->setObjectName(QStringLiteral("cmdToolsIcon%1").arg(i + 1));
        deco->setIcon(ImageLists::imgMenu(decorations[i]));
        deco->setEnabled(false);
        deco->setFlat(true);
        deco->setStyleSheet(QStringLiteral("background: white; border: 1px solid #c8c8c8;"));
        deco->setFixedSize(26, 26);
    }

    connect(m_cmdSelectPath, &QPushButton::clicked, this, &frmMain::cmdSelectPath_Click);
    connect(m_lblOpenDestinationFolder, &QLabel::linkActivated, this,
            &frmMain::OpenDestinationFolder);
    connect(m_cmdEditScen, &QPushButton::clicked, this, &frmMain::cmdEditScen_Click);
    // The "Scenario Properties" link and the Edit button open the same editor.
    connect(m_lblScenInfo, &QLabel::linkActivated, this, &frmMain::cmdEditScen_Click);
    connect(m_cmdConvert, &QPushButton::clicked, this, &frmMain::cmdConvert_Click);
    connect(m_cmdAbort, &QPushButton::clicked, this, &frmMain::cmdAbort_Click);
    connect(m_cmdWizard, &QPushButton::clicked, this,
            [this] { OpenConversionTool(QStringLiteral("Converter")); });
    m_picButtom->setFixedHeight(bottomRows().height);
}

// Only tools whose ProductIdentity flag equals 1 get an action. Each enabled tool adds 1000 twips
// to the host width: with three tools the host is 3000 by 760 twips.
void frmMain::buildControlToolBar() {
    m_cControlHost = new QWidget(m_picButtom);
    m_cControlHost->setObjectName(QStringLiteral("cControlHost"));
    m_cControlToolBar = new QToolBar(m_cControlHost);
    m_cControlToolBar->setObjectName(QStringLiteral("cControlToolBar"));
    m_cControlToolBar->setIconSize(QSize(26, 26));
    m_cControlToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    struct ToolButton {
        bool on;
        const char* key;
        const char* caption;
        const char* tooltip;
        int image;
    };
    const ProductIdentityRecord& p = ProductIdentity;
    const ToolButton buttons[] = {
        {p.EnableConverter == 1, "Converter", "Video Convert", "Video Converter", 11},
        {p.EnableJoiner == 1, "Joiner", "Video Joiner", "Video Joiner", 12},
        {p.EnableSplitter == 1, "Splitter", "Video Splitter", "Video Splitter", 13},
        {p.EnableEffects == 1, "Video Effects (AVS Creator)", "Video Effects", "Video Effects", 14},
        {p.EnableCamera == 1, "Camera Capture", "Camera Capture", "Camera Capture", 15},
        {p.EnableRecorder == 1, "Audio Recorder", "Audio Recorder", "Audio Recorder", 16},
    };
    int width = 0;
    for (const ToolButton& b : buttons) {
        if (!b.on)
            continue;
        const QString key = QLatin1String(b.key);
        QAction* a =
            m_cControlToolBar->addAction(ImageLists::imgControl(b.image), QLatin1String(b.caption));
        a->setToolTip(QLatin1String(b.tooltip));
        a->setObjectName(QStringLiteral("cControlToolBar_") + key);
        connect(a, &QAction::triggered, this, [this, key] {
            if (m_cMenu->hasCommand(key))
                RunCommand(key);
        });
        // Each action is followed by a separator, so the last enabled tool also has one after it.
        m_cControlToolBar->addSeparator();
        width += 1000;
    }
    m_cControlHost->setFixedSize(TwipsToPixelsX(width), TwipsToPixelsY(760));
    // This edition's layout does not show the tool-button bar.
    m_cControlHost->hide();
}

// Panel widths are 150 and 300 pixels; the third panel has no fixed width and stretches (factor
// 1). The progress bar is permanent and starts hidden; ItemsLists receives it in Load.
void frmMain::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("cStatusBar1"));
    const int widths[3] = {150, 300, 0};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(bar);
        m_panels[i]->setObjectName(QStringLiteral("panel%1").arg(i + 1));
        if (widths[i] > 0)
            m_panels[i]->setFixedWidth(widths[i]);
        bar->addWidget(m_panels[i], i == 2 ? 1 : 0);
    }
    m_statusProgress = new QProgressBar(bar);
    m_statusProgress->setObjectName(QStringLiteral("statusProgress"));
    m_statusProgress->setMaximumWidth(200);
    m_statusProgress->hide();
    bar->addPermanentWidget(m_statusProgress);
    // The starting count; DisplayGridInfoStatusBar replaces it once a list is open.
    m_panels[0]->setText(QString::number(m_grid->Rows()) + QStringLiteral(" Items."));
    m_panels[2]->setText(QStringLiteral("Ready."));
}

// Panels are numbered from 1: panel 1 is m_panels[0]. A value of 0 or 4 returns nullptr.
QLabel* frmMain::statusPanel(int panel) const {
    return panel >= 1 && panel <= 3 ? m_panels[panel - 1] : nullptr;
}

// A missing grid counts as empty, so this is safe to call before Load creates the grid.
bool frmMain::listEmpty() const {
    return !m_grid || m_grid->Rows() == 0;
}

// Index 0 is the "Add" button of kTopButtons. The list is checked again afterwards because the
// user may cancel the add dialog.
bool frmMain::askForItemsIfEmpty() {
    if (!listEmpty())
        return true;
    m_services.messages->Information(QStringLiteral("The video files list is empty."), QString(),
                                     this);
    tlbrTop_ButtonClick(0);
    return !listEmpty();
}

void frmMain::ReplaceRow(int lMove) {
    m_grid->ReplaceRow(lMove);
}

// The binding goes both ways. Each direction checks for a real change first, because setEditText
// emits editTextChanged again and would otherwise feed the same value back into the workspace.
void frmMain::bindWorkspace() {
    // What is typed or chosen in the boxes is the workspace's; what another
    // window changes in it shows in the boxes.
    connect(m_txtToPath, &QComboBox::editTextChanged, m_workspace, &Workspace::setDestination);
    connect(m_workspace, &Workspace::destinationChanged, this, [this](const QString& folder) {
        if (m_txtToPath->currentText() != folder)
            m_txtToPath->setEditText(folder);
    });
    // Refilling the combo can replace its edit text, so the workspace destination is read before
    // FillCombInLast and put back afterwards.
    connect(m_workspace, &Workspace::historyChanged, this, [this] {
        const QString folder = m_workspace->destination();
        FillCombInLast(m_txtToPath);
        m_txtToPath->setEditText(folder);
    });
    connect(m_cboScens, &QComboBox::currentTextChanged, m_workspace, &Workspace::setScenario);
    // A name missing from the combo triggers one refresh of the scenario list and one more
    // attempt. If it is still missing, the combo keeps its current text.
    connect(m_workspace, &Workspace::scenarioChanged, this, [this](const QString& name) {
        if (m_cboScens->currentText() == name)
            return;
        if (!mdlScens::SelectScenario(m_cboScens, name)) {
            mdlScens::RefreshScenarios(m_cboScens);
            mdlScens::SelectScenario(m_cboScens, name);
        }
    });
}

void frmMain::setConvertEnabled(bool enabled) {
    m_cmdConvert->setEnabled(enabled);
}

bool frmMain::convertEnabled() const {
    return m_cmdConvert->isEnabled();
}

void frmMain::setCaption(const QString& caption) {
    setWindowTitle(caption);
}

// Returns an empty string until ItemsLists exists or while no tree node is selected.
QString frmMain::currentListName() const {
    const QTreeWidgetItem* node = m_lists ? m_lists->selectedNode() : nullptr;
    return node ? node->text(0) : QString();
}

// Returns 0 until the grid exists.
int frmMain::selectedRow() const {
    return m_grid ? m_grid->SelectedRow() : 0;
}

// The close is queued with a zero-delay timer so the caller finishes first; closeEvent still asks
// the user before closing.
void frmMain::CloseMainWindow() {
    QTimer::singleShot(0, this, [this] { close(); });
}

// The option colour picColor is used for the title strip backgrounds, the two links and the grid's
// progress bars. picTextColor is used for the title labels. The method does nothing if called
// before the grid exists.
void frmMain::ApplyOptionsView() {
    if (!m_grid)
        return;
    const QColor back = ColourFromNumber(g_Options.View.picColor);
    const QColor text = ColourFromNumber(g_Options.View.picTextColor);
    for (QWidget* strip : {m_picTitle, m_picTitleProject}) {
        QPalette p = strip->palette();
        p.setColor(QPalette::Window, back);
        strip->setPalette(p);
    }
    for (QLabel* label : {m_lblTitle, m_lblListName}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, text);
        label->setPalette(p);
    }
    for (QLabel* link : {m_lblOpenDestinationFolder, m_lblScenInfo}) {
        QPalette p = link->palette();
        p.setColor(QPalette::Link, back);
        link->setPalette(p);
    }
    m_grid->setShowGrid(g_Options.View.chkDisplayGridLine);
    m_grid->setMouseTracking(g_Options.View.chkDisplayGridHotTrack);
    m_grid->setProperty("hotTrack", g_Options.View.chkDisplayGridHotTrack);
    m_grid->progressDelegate()->setBarColour(back);
    m_grid->viewport()->update();
}

void frmMain::SetTitleTextColour(qint32 colour) {
    QPalette p = m_lblTitle->palette();
    p.setColor(QPalette::WindowText, ColourFromNumber(colour));
    m_lblTitle->setPalette(p);
}

void frmMain::RebuildListsTree() {
    if (m_lists)
        m_lists->Rebuild();
}

void frmMain::AddFilesToList(const QStringList& paths) {
    if (m_lists)
        m_lists->AddFiles(paths);
}

void frmMain::ShowListSaveFailure(const QString& message) {
    // Said at once; the items stay here and the save is tried again with the
    // next change and at exit.
    m_services.messages->Information(
        message + QStringLiteral("\r\n\r\nThe items stay in the window; the list is saved "
                                 "again with the next change."),
        QString(), this);
}

// QSignalBlocker stops m_items from emitting signals during this save, so a failure here does not
// also show ShowListSaveFailure through saveFailed. Only the single Yes/No question about exiting
// appears.
bool frmMain::ConfirmUnsavedList() {
    if (!m_items || !m_items->unsaved())
        return true;
    // A run's progress waits for the next save; a save that failed before
    // may go through now.
    {
        const QSignalBlocker quiet(m_items);
        if (m_items->save())
            return true;
    }
    return m_services.messages->YesNo(
               m_items->saveError() +
                   QStringLiteral("\r\n\r\nExit anyway? The changes to the list that could not "
                                  "be saved will be lost."),
               QString(), this) == Messages::Yes;
}

void frmMain::ShowRefusal(const QString& why) {
    m_services.messages->Information(why, QString(), this);
}

// After Unload the close is accepted without asking again.
void frmMain::closeEvent(QCloseEvent* event) {
    if (m_unloaded) {
        event->accept();
        return;
    }
    // A conversion under way is named: exiting stops it.
    const bool converting = m_converter && m_converter->running();
    const QString question =
        converting ? QStringLiteral("A conversion is running. Exiting '") + AppTitle() +
                         QStringLiteral(
                             "' stops it: the item under way is not converted, and the items "
                             "after it are not reached.\r\n\r\nExit anyway?")
                   : QStringLiteral("Are you sure you want to exit '") + AppTitle() +
                         QStringLiteral("' ?");
    // Answering No keeps the window open and leaves quitting() false.
    if (m_services.messages->YesNo(question, QString(), this) == Messages::No) {
        m_quitting = false;
        event->ignore();
        return;
    }
    // running() is checked again because the conversion may have ended while the question was
    // open.
    if (converting && m_converter->running()) {
        m_converter->run()->Abort();
        m_converter->engine()->Shutdown();
    }
    if (!ConfirmUnsavedList()) {
        m_quitting = false;
        event->ignore();
        return;
    }
    // m_quitting is already true while Unload closes the other windows.
    m_quitting = true;
    Unload();
    event->accept();
}

// The size is stored in twips and only when the window is in its normal state, so a maximised size
// never becomes the next start size. The other top-level windows close before the editor and the
// engine.
void frmMain::Unload() {
    // 1. The size is kept only from the normal window state.
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        SaveWidthHeight(PixelsToTwipsX(width()), PixelsToTwipsY(height()));
    // 2. The chosen scenario.
    if (m_store)
        m_store->SetRegistryValue(QStringLiteral("MainScen"), m_cboScens->currentText(),
                                  SettingsStore::REG_SZ);
    // 4. Every other window.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Popup menus are top-level widgets too and are skipped here.
        if (w != this && w->isVisible() && !qobject_cast<QMenu*>(w))
            w->close();
    }
    // The scenario editor closes for real now.
    if (m_editor) {
        // setClosesForGood(true) comes before close(), so the editor really closes rather than
        // staying loaded; reset() then destroys it.
        m_editor->setClosesForGood(true);
        m_editor->close();
        m_editor.reset();
    }
    // 5. The engine.
    if (m_engine)
        m_engine->Shutdown();
    // From here on closeEvent accepts at once and the destructor skips Shutdown.
    m_unloaded = true;
}

// Client resizes are relayouted. A release of the splitter bar is mapped from global to client
// coordinates and tested against the tree, the grid and the bottom panel, in that order. For
// example, a release at client x 300 over a grid whose left edge is at x 200 calls
// SplitterDropped(grid, twips of 100 pixels). The event is always passed on to QMainWindow.
bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_client && event->type() == QEvent::Resize)
        Form_Resize();
    if (watched == m_picResizer && event->type() == QEvent::MouseButtonRelease) {
        // The splitter bar is dropped where the button comes up: on the
        // tree, the grid or the bottom panel, at x inside that control.
        const QPoint at =
            m_client->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        for (QWidget* target : {m_cTreeView1, static_cast<QWidget*>(m_grid), m_picButtom}) {
            if (target && target->isVisible() && target->geometry().contains(at)) {
                SplitterDropped(target, PixelsToTwipsX(at.x() - target->x()));
                break;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
