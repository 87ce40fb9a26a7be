#include "frmMain.h"

#include "AppFolder.h"
#include "Helpers.h"
#include "ItemsGrid.h"
#include "ItemsLists.h"
#include "Messages.h"
#include "Options.h"
#include "ProductIdentity.h"
#include "ProgressDelegate.h"
#include "Services.h"
#include "SettingsStore.h"
#include "Splash.h"
#include "Twips.h"
#include "VideoEngine.h"
#include "WidgetHelpers.h"
#include "GradientFill.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

frmMain::frmMain(Services& services, QWidget* parent) : QMainWindow(parent), m_services(services)
{
    setObjectName(QStringLiteral("frmMain"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (m_services.createEngine)
        m_engine = m_services.createEngine();
}

frmMain::~frmMain()
{
    if (!m_unloaded && m_engine)
        m_engine->Shutdown();
}

void frmMain::Load(Splash* splash)
{
    auto status = [splash](const char* text) {
        if (splash)
            splash->SetStatus(QLatin1String(text));
    };

    // 1. The scenarios folder comes first.
    if (!IsFolder(AppFolder() + QStringLiteral("Scens")))
        MakeFolder(AppFolder() + QStringLiteral("Scens/"));

    // 2. The options are read by start-up before the main window loads.
    // 3. Icon and view.
    setWindowIcon(QIcon(QStringLiteral(":/icons/AAA.png")));

    // 4. Caption.
    setWindowTitle(AppTitle());

    // 5. Destination combo from the path history.
    buildBottomPanel();
    FillCombInLast(m_txtToPath);
    if (m_txtToPath->currentText().isEmpty())
        m_txtToPath->setEditText(AppFolder());

    // 6. The main window's own settings store.
    m_store = std::make_unique<SettingsStore>();
    m_store->KeyRoot = SettingsStore::ProgramKeyRoot();
    m_store->Subkey = QStringLiteral("General");

    // 7. Grid and status bar.
    status("Loading GUI...");
    m_grid = new ItemsGrid(this);
    m_grid->setObjectName(QStringLiteral("cGrid1"));
    m_grid->AddItemColumns();
    buildStatusBar();

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_picButtom);
    setCentralWidget(central);

    // 8-10. Menus, toolbars and the player are built by their own parts.
    status("Loading bars...");
    status("Loading player...");

    // 11. Scenario combo.
    status("Loading scenarios...");
    m_cboScens->setCurrentText(
        m_store->GetRegistryValue(QStringLiteral("MainScen"), QStringLiteral("A General")).toString());

    // 12. Scenario editor.
    status("Loading properties...");

    // 13. Lists tree beside the grid; its first list is opened.
    m_lists = new ItemsLists(m_services, *this, this);
    m_lists->setStatusProgress(m_statusProgress);
    {
        auto* treeColumn = new QVBoxLayout;
        treeColumn->addWidget(m_lists->lblListName());
        treeColumn->addWidget(m_lists->cTreeView1(), 1);
        auto* row = new QHBoxLayout;
        row->addLayout(treeColumn);
        row->addWidget(m_grid, 1);
        layout->insertLayout(layout->indexOf(m_grid), row, 1);
        m_lists->cTreeView1()->setFixedWidth(TwipsToPixelsX(2500));
    }
    connect(m_grid, &ItemsGrid::filesDropped, m_lists, &ItemsLists::DropFiles);
    auto countItems = [this] {
        m_panels[0]->setText(QString::number(m_grid->Rows()) + QStringLiteral(" Items."));
    };
    connect(m_lists, &ItemsLists::listOpened, this, countItems);
    connect(m_lists, &ItemsLists::itemsAdded, this, countItems);
    m_lists->setTree();
    m_lists->OpenFirstList();

    // 14. Status bar totals.
    m_panels[1]->setText(QStringLiteral("Total Time Length: 00:00:00"));

    SetAppView();
    ApplyOptionsView();
}

void frmMain::buildBottomPanel()
{
    m_picButtom = new QWidget(this);
    m_picButtom->setObjectName(QStringLiteral("picButtom"));
    auto* grid = new QGridLayout(m_picButtom);
    grid->setContentsMargins(6, 6, 6, 6);

    grid->addWidget(new QLabel(QStringLiteral("Destination:"), m_picButtom), 0, 0);
    m_txtToPath = new QComboBox(m_picButtom);
    m_txtToPath->setObjectName(QStringLiteral("txtToPath"));
    m_txtToPath->setEditable(true);
    grid->addWidget(m_txtToPath, 0, 1);

    grid->addWidget(new QLabel(QStringLiteral("Converting Scenario:"), m_picButtom), 1, 0);
    m_cboScens = new QComboBox(m_picButtom);
    m_cboScens->setObjectName(QStringLiteral("cboScens"));
    grid->addWidget(m_cboScens, 1, 1);

    m_cmdConvert = new QPushButton(QStringLiteral("Convert"), m_picButtom);
    m_cmdConvert->setObjectName(QStringLiteral("cmdConvert"));
    QFont bold = m_cmdConvert->font();
    bold.setBold(true);
    m_cmdConvert->setFont(bold);
    m_cmdConvert->setToolTip(QStringLiteral("Convert the video list to selected scenario"));
    m_cmdAbort = new QPushButton(QStringLiteral("Abort"), m_picButtom);
    m_cmdAbort->setObjectName(QStringLiteral("cmdAbort"));
    m_cmdWizard = new QPushButton(QStringLiteral("Wizard"), m_picButtom);
    m_cmdWizard->setObjectName(QStringLiteral("cmdWizard"));
    grid->addWidget(m_cmdConvert, 0, 2, 2, 1);
    grid->addWidget(m_cmdAbort, 0, 3);
    grid->addWidget(m_cmdWizard, 1, 3);
    grid->setColumnStretch(1, 1);
}

void frmMain::buildStatusBar()
{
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
    m_panels[0]->setText(QString::number(m_grid->Rows()) + QStringLiteral(" Items."));
    m_panels[2]->setText(QStringLiteral("Ready."));
}

QLabel* frmMain::statusPanel(int panel) const
{
    return panel >= 1 && panel <= 3 ? m_panels[panel - 1] : nullptr;
}

void frmMain::DrowProgress(int lRow, const QString& sText, bool bPercent)
{
    m_grid->DrowProgress(lRow, sText, bPercent);
}

void frmMain::ReplaceRow(int lMove)
{
    m_grid->ReplaceRow(lMove);
}

void frmMain::SaveGridToFile()
{
    if (m_lists)
        m_lists->SaveGridToFile();
}

void frmMain::setConvertEnabled(bool enabled)
{
    m_cmdConvert->setEnabled(enabled);
}

bool frmMain::convertEnabled() const
{
    return m_cmdConvert->isEnabled();
}

void frmMain::setCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void frmMain::ApplyOptionsView()
{
    if (!m_grid)
        return;
    m_grid->setShowGrid(g_Options.View.chkDisplayGridLine);
    m_grid->setMouseTracking(g_Options.View.chkDisplayGridHotTrack);
    m_grid->progressDelegate()->setBarColour(ColourFromNumber(g_Options.View.picColor));
    m_grid->viewport()->update();
}

void frmMain::Form_Resize() {}

void frmMain::SetAppView()
{
    const int width = g_Options.View.l_Width > 0 ? g_Options.View.l_Width : 14205;
    const int height = g_Options.View.l_Height > 0 ? g_Options.View.l_Height : 7935;
    resize(TwipsToPixelsX(width), TwipsToPixelsY(height));
}

void frmMain::RebuildListsTree()
{
    if (m_lists)
        m_lists->Rebuild();
}

void frmMain::AddFilesToList(const QStringList& paths)
{
    if (m_lists)
        m_lists->AddFiles(paths);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (m_unloaded) {
        event->accept();
        return;
    }
    const QString question = QStringLiteral("Are you sure you want to exit '") + AppTitle() +
                             QStringLiteral("' ?");
    if (m_services.messages->YesNo(question, QString(), this) == Messages::No) {
        Quitting = false;
        event->ignore();
        return;
    }
    Quitting = true;
    Unload();
    event->accept();
}

void frmMain::Unload()
{
    // 1. The size is kept only from the normal window state.
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        SaveWidthHeight(PixelsToTwipsX(width()), PixelsToTwipsY(height()));
    // 2. The chosen scenario.
    if (m_store)
        m_store->SetRegistryValue(QStringLiteral("MainScen"), m_cboScens->currentText(),
                                  SettingsStore::REG_SZ);
    // 4. Every other window.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible())
            w->close();
    }
    // 5. The engine.
    if (m_engine)
        m_engine->Shutdown();
    m_unloaded = true;
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}
