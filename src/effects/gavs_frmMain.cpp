/*
 * Builds the Video Effects window, where a list of source files and a list of effect lines are
 * turned into an AviSynth script. Both toolbars send clicks by button position to one handler per
 * bar. Effect editing goes through a fresh gavs_frmFilters dialog, which writes its line straight
 * into the effects grid and shares g_bAudioDubEx by reference. Every script is built from
 * SourcePaths and EffectLines read row by row from the grids. A warning strip, re-checked each
 * second by a timer, blocks the file toolbar and questions Add for as long as AviSynth is not
 * installed.
 */
#include "gavs_frmMain.h"

#include "ItemsListModel.h"
#include "Workspace.h"

#include "AddFiles.h"
#include "AppFolder.h"
#include "AvsFile.h"
#include "AvsScript.h"
#include "Dialogs.h"
#include "DropDownButton.h"
#include "EffectKinds.h"
#include "EffectsLook.h"
#include "Helpers.h"
#include "ImageLists.h"
#include "ItemsGrid.h"
#include "ItemsListModel.h"
#include "MainWindowHost.h"
#include "Messages.h"
#include "ScreenPlayer.h"
#include "ScriptRender.h"
#include "Services.h"
#include "Shell.h"
#include "Twips.h"
#include "WidgetHelpers.h"
#include "gavs_frmFilters.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Help pages opened by the warning strip, the status panel, Add's warning and the Help button;
// they are passed on unchanged to OpenHelpOrTell.
const QString kRequirementsTopic = QStringLiteral("Video%20Effects%20REQ.html");
const QString kAboutTopic = QStringLiteral("About%20Video%20Effects.html");
// Shown in the strip and, wrapped in asterisks, in the status panel, which makes the panel
// clickable because its text is no longer "Ready.".
const QString kWarning =
    QStringLiteral("AviSynth is not installed on this machine. Click here for more details...");

// The hourglass for as long as the object lives.
class Hourglass {
public:
    // Override cursors stack, so each Hourglass pops exactly the one it pushed when its scope
    // ends.
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
};

// Each description is followed by its pattern, each one ended by a NUL character; the string is
// built once, on the first call.
const QString& ScriptFilter() {
    static const QString filter =
        QStringLiteral("AviSynth File (*.avs)") + QChar(0) + QStringLiteral("*.avs") + QChar(0);
    return filter;
}

// The add dialog's filter without the effects scripts: a script is never a
// source of another script (the renderer refuses it).
const QString& SourceFilesFilter() {
    // The lambda runs once and its result is cached in the static. The list alternates description
    // and pattern, and the trailing NUL leaves an empty last element, which the i + 1 bound skips.
    static const QString filter = [] {
        const QStringList parts = SupportedFormatsFilter().split(QChar(0));
        QString kept;
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
            QString description = parts.at(i);
            QString patterns = parts.at(i + 1);
            // A pair that offers only scripts is dropped whole.
            if (patterns == QLatin1String("*.avs"))
                continue;
            // For a pair that mixes scripts with other formats, only the script entry is taken
            // out: "Media (*.avs;*.mp4)" with "*.avs;*.mp4" becomes "Media (*.mp4)" with "*.mp4".
            description.remove(QStringLiteral("*.avs;"));
            patterns.remove(QStringLiteral("*.avs;"));
            kept += description + QChar(0) + patterns + QChar(0);
        }
        return kept;
    }();
    return filter;
}

// An empty-list hint over a grid: grey text on white.
QLabel* Hint(const QString& name, const QString& text, QWidget* parent) {
    // The label is a child of the grid's viewport and covers it fully (see placeHints), so it
    // hides the empty grid until a row exists.
    auto* hint = new QLabel(text, parent);
    hint->setObjectName(name);
    hint->setAlignment(Qt::AlignCenter);
    hint->setAutoFillBackground(true);
    QPalette p = hint->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, QColor(128, 128, 128));
    hint->setPalette(p);
    return hint;
}
}  // namespace

gavs_frmMain::gavs_frmMain(Services& services, MainWindowHost& host, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_services(services),
      m_host(host) {
    setObjectName(QStringLiteral("gavs_frmMain"));
    setWindowTitle(QStringLiteral("Video Effects"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The fixed size is given in twips and converted to pixels for the screen in use.
    setFixedSize(TwipsToPixelsX(8265), TwipsToPixelsY(8160));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    SetFormIcon(this, QStringLiteral("AAA"), false);
    ApplyWindowLook(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* picTitle = new QWidget(this);
    picTitle->setObjectName(QStringLiteral("picTitle"));
    auto* lblTitle = BoldLabel(QStringLiteral("Video Effects (AVS File Creator)"), picTitle,
                               QStringLiteral("lblTitle"), 9.75);
    auto* lblTitleDesc = new QLabel(QStringLiteral("Add many effects to your destination video "
                                                   "files using this fast AVS (AviSynth) File "
                                                   "Creator."),
                                    picTitle);
    lblTitleDesc->setObjectName(QStringLiteral("lblTitleDesc"));
    lblTitleDesc->setWordWrap(true);
    auto* titleLayout = new QVBoxLayout(picTitle);
    titleLayout->setContentsMargins(12, 8, 12, 8);
    titleLayout->addWidget(lblTitle);
    titleLayout->addWidget(lblTitleDesc);
    ApplyTitleLook(picTitle, {lblTitle, lblTitleDesc});
    layout->addWidget(picTitle);

    // The warning strip: shown while scripts cannot be read here.
    m_picMsg = new QFrame(this);
    m_picMsg->setObjectName(QStringLiteral("picMsg"));
    m_picMsg->setAutoFillBackground(true);
    QPalette warn = m_picMsg->palette();
    warn.setColor(QPalette::Window, QColor(255, 255, 225));
    m_picMsg->setPalette(warn);
    m_picMsg->setCursor(Qt::PointingHandCursor);
    m_picMsg->setToolTip(
        QStringLiteral("This functionality of the software may not work "
                       "correctly. Click here for more details..."));
    auto* imgMsg = new QLabel(m_picMsg);
    imgMsg->setObjectName(QStringLiteral("imgMsg"));
    imgMsg->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    auto* lblMsg = new QLabel(kWarning, m_picMsg);
    lblMsg->setObjectName(QStringLiteral("l_lblMsg"));
    lblMsg->setToolTip(m_picMsg->toolTip());
    imgMsg->setToolTip(m_picMsg->toolTip());
    auto* msgLayout = new QHBoxLayout(m_picMsg);
    msgLayout->setContentsMargins(8, 4, 8, 4);
    msgLayout->addWidget(imgMsg);
    msgLayout->addWidget(lblMsg, 1);
    // The filter is installed on the strip and on both of its labels, because a click on a child
    // label goes to that label and not to the frame.
    for (QWidget* w : {static_cast<QWidget*>(m_picMsg), static_cast<QWidget*>(imgMsg),
                       static_cast<QWidget*>(lblMsg)})
        w->installEventFilter(this);
    // Hidden until tmrMsg_Timer finds that AviSynth is missing.
    m_picMsg->hide();
    layout->addWidget(m_picMsg);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    body->setSpacing(4);
    layout->addLayout(body, 1);

    // The effects menu, before the toolbars that open it.
    m_cMenu = new QMenu(this);
    m_cMenu->setObjectName(QStringLiteral("mnuEffects"));
    for (const EffectKind& kind : EffectKinds()) {
        QAction* item = m_cMenu->addAction(ImageLists::imgEffectsMenu(kind.icon), kind.key);
        item->setObjectName(kind.key);
        connect(item, &QAction::triggered, this, [this, key = kind.key] { EffectsMenuClick(key); });
    }

    body->addWidget(BoldLabel(QStringLiteral("Video List:"), this, QStringLiteral("Label2")));
    auto* cToolbarHost1 = new QWidget(this);
    cToolbarHost1->setObjectName(QStringLiteral("cToolbarHost1"));
    cToolbarHost1->setFixedHeight(TwipsToPixelsY(600));
    // An empty entry becomes a separator that still takes a position. The Add, Remove, Move Up,
    // Move Down and Help buttons are therefore at positions 0, 1, 3, 4 and 6, which are the cases
    // in tlbrTop_ButtonClick.
    m_tlbrTop = buildToolbar(cToolbarHost1, QStringLiteral("tlbrTop"),
                             {{"Add Video File(s)", "Add Direct Show Video File(s)", "2"},
                              {"Remove", "Remove Item", "3"},
                              {},
                              {"Move Up", "Move Item Up", "0"},
                              {"Move Down", "Move Item Down", "1"},
                              {},
                              {"Help", "Help", "12"}},
                             false);
    body->addWidget(cToolbarHost1);
    buildFilesGrid();
    body->addWidget(m_cGrid1, 1);

    body->addWidget(BoldLabel(QStringLiteral("Effects List:"), this, QStringLiteral("Label3")));
    auto* cToolbarHost2 = new QWidget(this);
    cToolbarHost2->setObjectName(QStringLiteral("cToolbarHost2"));
    cToolbarHost2->setFixedHeight(TwipsToPixelsY(760));
    // The positions are 0 Effects, 1 Edit, 2 Remove, 4 Run and 6 Save As AVS, matching
    // cToolbar1_ButtonClick. Passing true makes position 0 a drop-down button.
    m_cToolbar1 = buildToolbar(cToolbarHost2, QStringLiteral("cToolbar1"),
                               {{"Effects", "Effects List", "20"},
                                {"Edit", "Edit Effect", "8"},
                                {"Remove", "Remove Effect", "3"},
                                {},
                                {"Run", "Test", "19"},
                                {},
                                {"Save As AVS", "Save As...", "5"}},
                               true);
    body->addWidget(cToolbarHost2);
    buildEffectsGrid();
    body->addWidget(m_cGrid2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cmdAdd = new QPushButton(QStringLiteral("Add"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    QFont bold = cmdAdd->font();
    bold.setBold(true);
    cmdAdd->setFont(bold);
    auto* cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdExit);
    body->addLayout(buttons);
    connect(cmdAdd, &QPushButton::clicked, this, &gavs_frmMain::cmdAdd_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);

    m_cStatusBar1 = new QStatusBar(this);
    m_cStatusBar1->setObjectName(QStringLiteral("cStatusBar1"));
    m_cStatusBar1->setSizeGripEnabled(false);
    m_statusPanel = new QLabel(QStringLiteral("Ready."), m_cStatusBar1);
    m_statusPanel->setObjectName(QStringLiteral("cStatusBar1Panel1"));
    // Watched so that a click on the panel can open the requirements help while it shows the
    // warning.
    m_statusPanel->installEventFilter(this);
    m_cStatusBar1->addWidget(m_statusPanel, 1);
    layout->addWidget(m_cStatusBar1);

    m_tmrMsg = new QTimer(this);
    m_tmrMsg->setObjectName(QStringLiteral("tmrMsg"));
    m_tmrMsg->setInterval(1000);
    connect(m_tmrMsg, &QTimer::timeout, this, &gavs_frmMain::tmrMsg_Timer);
    // Single-shot and short: started after files are added, it opens the effects menu once the add
    // handler has returned to the event loop.
    m_tmrDisplayEffectsMenu = new QTimer(this);
    m_tmrDisplayEffectsMenu->setObjectName(QStringLiteral("tmrDisplayEffectsMenu"));
    m_tmrDisplayEffectsMenu->setInterval(10);
    m_tmrDisplayEffectsMenu->setSingleShot(true);
    connect(m_tmrDisplayEffectsMenu, &QTimer::timeout, this, &gavs_frmMain::showEffectsMenu);

    // Centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The hints must be shown before the first paint, because both grids start empty.
    updateHints();
    // The strip is right from the start; the timer looks again each second
    // until scripts can be read.
    tmrMsg_Timer();
    // isVisibleTo is used because the window itself is not shown yet, so isVisible would be false
    // here even with the strip set to show.
    if (m_picMsg->isVisibleTo(this))
        m_tmrMsg->start();
}

// Deletes an effect dialog that m_dialog still holds when the window goes away.
gavs_frmMain::~gavs_frmMain() {
    if (m_dialog)
        delete m_dialog.data();
}

// Each entry holds text, tooltip and icon index, or is empty for a separator. Every item records
// its index in a "position" property, which toolButton and the click handlers use.
QToolBar* gavs_frmMain::buildToolbar(QWidget* host, const QString& name,
                                     const QList<QStringList>& buttons, bool effects) {
    auto* bar = new QToolBar(host);
    bar->setObjectName(name);
    bar->setIconSize(QSize(ImageLists::kImgMenuSize, ImageLists::kImgMenuSize));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* hostLayout = new QHBoxLayout(host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->addWidget(bar);
    for (int position = 0; position < buttons.size(); ++position) {
        const QStringList& b = buttons.at(position);
        if (b.isEmpty()) {
            bar->addSeparator()->setProperty("position", position);
            continue;
        }
        // Only the first button of the effects bar gets a drop-down arrow. Both its body and its
        // arrow open the effects menu through position 0.
        const bool dropDown = effects && position == 0;
        QToolButton* button = dropDown ? new DropDownButton(bar) : new QToolButton(bar);
        button->setObjectName(name + QStringLiteral("Button%1").arg(position));
        button->setProperty("position", position);
        button->setText(b.at(0));
        button->setToolTip(b.at(1));
        button->setIcon(ImageLists::imgEffectsMenu(b.at(2).toInt()));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        bar->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, effects, position] {
            effects ? cToolbar1_ButtonClick(position) : tlbrTop_ButtonClick(position);
        });
        if (auto* drop = qobject_cast<DropDownButton*>(button))
            connect(drop, &DropDownButton::arrowClicked, this,
                    [this] { cToolbar1_ButtonClick(0); });
    }
    return bar;
}

// The search goes through all child tool buttons of the bar. Buttons the bar creates for itself
// carry no "position" property and are skipped by the validity test.
QToolButton* gavs_frmMain::toolButton(QToolBar* bar, int position) const {
    for (QToolButton* button : bar->findChildren<QToolButton*>())
        if (button->property("position").isValid() &&
            button->property("position").toInt() == position)
            return button;
    return nullptr;
}

// The files grid has six named columns, with Type hidden, followed by hidden columns whose header
// equals their key. SourcePaths reads the file path from COL_SOURCE.
void gavs_frmMain::buildFilesGrid() {
    m_cGrid1 = new ItemsGrid(this);
    m_cGrid1->setObjectName(QStringLiteral("cGrid1"));
    struct Column {
        const char* key;
        const char* header;
        int width;
        bool shown;
    };
    static const Column kColumns[] = {
        {"Inc", "Inc", 26, true},   {"Type", "Type", 40, false}, {"File", "File Name", 180, true},
        {"Time", "Time", 60, true}, {"Size", "Size", 80, true},  {"Range", "Range", 120, true},
    };
    for (const Column& c : kColumns)
        m_cGrid1->AddColumn(QLatin1String(c.key), QLatin1String(c.header), FMT_LEFT, c.width,
                            c.shown);
    static const char* const kHidden[] = {
        "COL_SOURCE",
        "COL_RANGE_ALL",
        "COL_RANGE_START_TIME",
        "COL_RANGE_LENGTH_TIME",
        "COL_RANGE_MB",
        "COL_FILE_INFO",
        "COL_TAG_TITLE",
        "COL_TAG_AUTH",
        "COL_TAG_COMMENT",
        "COL_FILEPROP_VIDEO_CODEC",
        "COL_FILEPROP_VIDEO_RESOLUTION",
        "COL_FILEPROP_VIDEO_FPS",
        "COL_FILEPROP_VIDEO_BITRATE",
        "COL_FILEPROP_VIDEO_AUDIO_CODEC",
        "COL_FILEPROP_VIDEO_AUDIO_SAMPLE",
        "COL_FILEPROP_VIDEO_AUDIO_BITRATE",
        "COL_FILEPROP_VIDEO_AUDIO_CHANNELS",
    };
    for (const char* key : kHidden)
        m_cGrid1->AddColumn(QLatin1String(key), QLatin1String(key), FMT_LEFT, 100, false);
    m_cGrid1->gridModel()->setImageList(ImageLists::imgGridList());
    m_cGrid1->setRowHeight(28);
    m_picEmptyMsg = Hint(QStringLiteral("picEmptyMsg"), QStringLiteral("Add video files to here."),
                         m_cGrid1->viewport());
    // The viewport is watched so that the hint follows its size; see eventFilter.
    m_cGrid1->viewport()->installEventFilter(this);
}

void gavs_frmMain::buildEffectsGrid() {
    // The effects grid has column 1 for the kind's icon, column 2 for the effect line and a hidden
    // third column. Every reader here takes the line from column 2.
    m_cGrid2 = new ItemsGrid(new CellGridModel, this);
    m_cGrid2->setObjectName(QStringLiteral("cGrid2"));
    m_cGrid2->AddColumn(QStringLiteral("Icon"), QStringLiteral(" "), FMT_LEFT, 32, true);
    m_cGrid2->AddColumn(QStringLiteral("File"), QStringLiteral("Effect"), FMT_LEFT, 400, true);
    m_cGrid2->AddColumn(QString(), QStringLiteral("COL_SOURCE"), FMT_LEFT, 100, false);
    m_cGrid2->gridModel()->setImageList(ImageLists::imgEffectsMenuList());
    m_cGrid2->gridModel()->setIconOnlyColumns(1);
    m_cGrid2->setRowHeight(24);
    m_picEmptyMsgEffects = Hint(QStringLiteral("picEmptyMsgEffects"),
                                QStringLiteral("Add video effects to here."), m_cGrid2->viewport());
    m_cGrid2->viewport()->installEventFilter(this);
    // The column is dropped: a double click anywhere on a row edits that row.
    connect(m_cGrid2, &ItemsGrid::cellDoubleClicked, this,
            [this](int row, int) { cGrid2_DblClick(row); });
}

// Both hints cover their grid's viewport; this runs on window resizes and, through eventFilter, on
// viewport resizes.
void gavs_frmMain::placeHints() {
    m_picEmptyMsg->setGeometry(m_cGrid1->viewport()->rect());
    m_picEmptyMsgEffects->setGeometry(m_cGrid2->viewport()->rect());
}

// Called after every action that can add or remove rows, so that each hint shows exactly when its
// grid has no rows.
void gavs_frmMain::updateHints() {
    placeHints();
    m_picEmptyMsg->setVisible(m_cGrid1->Rows() == 0);
    m_picEmptyMsgEffects->setVisible(m_cGrid2->Rows() == 0);
}

void gavs_frmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeHints();
}

// A viewport resize re-places the hints. A left-button release on the strip, on one of its labels,
// or on the status panel while it shows the warning opens the requirements help and is consumed.
// Everything else goes to the base class.
bool gavs_frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize &&
        (watched == m_cGrid1->viewport() || watched == m_cGrid2->viewport())) {
        placeHints();
    } else if (event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool onStrip = widget && (widget == m_picMsg || widget->parentWidget() == m_picMsg);
        const bool onPanel =
            watched == m_statusPanel && m_statusPanel->text() != QLatin1String("Ready.");
        if (onStrip || onPanel) {
            openHelpRequirements();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void gavs_frmMain::openHelpRequirements() {
    OpenHelpOrTell(m_services, this, kRequirementsTopic);
}

// Once AviSynth is found, the strip is hidden, the panel goes back to "Ready." and the timer
// stops. Nothing here starts it again, so after that the strip stays hidden.
void gavs_frmMain::tmrMsg_Timer() {
    if (IsAviSynthInstalled()) {
        m_picMsg->hide();
        m_statusPanel->setText(QStringLiteral("Ready."));
        m_tmrMsg->stop();
        return;
    }
    m_picMsg->show();
    m_statusPanel->setText(QStringLiteral("* ") + kWarning + QStringLiteral(" *"));
}

void gavs_frmMain::showEffectsMenu() {
    QToolButton* button = toolButton(m_cToolbar1, 0);
    // The menu drops from the bottom-left corner of the Effects button, or appears at the mouse
    // when that button cannot be found.
    const QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
    m_cMenu->popup(at);
    emit effectsMenuShown();
}

// Rows are removed walking the selection backwards, so that removing one row does not shift the
// numbers of rows still to be removed.
void gavs_frmMain::removeSelectedRows(ItemsGrid* grid) {
    const QList<int> rows = grid->SelectedRows();
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) grid->RemoveRow(*it);
    if (grid->Rows() == 0)
        return;
    // The row after the removed ones, or the first when none is left selected.
    const int next = rows.isEmpty() ? 1 : std::min(rows.first(), grid->Rows());
    grid->setSelectedRow(std::max(1, next));
}

void gavs_frmMain::tlbrTop_ButtonClick(int position) {
    // While scripts cannot be read, every button only explains why.
    if (m_picMsg->isVisibleTo(this)) {
        openHelpRequirements();
        updateHints();
        return;
    }
    // The row count and the selection are read before any change, for the move bounds below.
    const int rows = m_cGrid1->Rows();
    const int selected = m_cGrid1->SelectedRow();
    switch (position) {
        case 0: {
            const FileSelection chosen = m_services.dialogs->OpenFilesDialog(
                this, QStringLiteral("Add video files"), SourceFilesFilter(), true);
            if (chosen.Cancelled)
                break;
            // The folder gets a trailing slash, so that a folder of "C:/v" and a name of "a.mp4"
            // join as "C:/v/a.mp4".
            QString folder = chosen.Folder;
            if (!folder.endsWith(QLatin1Char('/')))
                folder += QLatin1Char('/');
            QStringList paths;
            for (const QString& name : chosen.Names) paths << folder + name;
            addSources(UsableFilesToAdd(paths));
            // After a successful add, the effects menu is offered next.
            if (m_cGrid1->Rows() > 0)
                m_tmrDisplayEffectsMenu->start();
            break;
        }
        case 1:
            removeSelectedRows(m_cGrid1);
            break;
        case 3:
            // Moving up needs a row above the selected one, so the first row cannot move.
            if (rows > 0 && selected >= 2)
                m_cGrid1->ReplaceRow(-1);
            break;
        case 4:
            // Moving down needs a row below the selected one, so the last row cannot move.
            if (rows > 0 && selected >= 1 && selected < rows)
                m_cGrid1->ReplaceRow(1);
            break;
        case 6:
            OpenHelpOrTell(m_services, this, kAboutTopic);
            break;
        default:
            break;
    }
    updateHints();
}

// Media paths are collected and added in one call at the end. Each script path is refused with its
// own message, and Cancel on any of those returns before anything, already-collected media
// included, is added.
void gavs_frmMain::addSources(const QStringList& paths) {
    QStringList media;
    for (const QString& path : paths) {
        if (!IsAvsScriptPath(path)) {
            media << path;
            continue;
        }
        // Said as the add routine says what it cannot add; Cancel stops there.
        if (m_services.messages->OkCancel(
                QStringLiteral("Cannot add: ") + QStringLiteral("\n") + path +
                    QStringLiteral("\n\n") +
                    QStringLiteral("An effects script cannot be a source of another script; "
                                   "add the media files it reads instead."),
                QString(), this) == Messages::Cancel)
            return;
    }
    if (!media.isEmpty())
        AddVideoFilesToList(media, m_cGrid1, this, m_host.mainEngine(), m_services);
}

// EffectLineProblem returns an empty text for a line the dialog can edit; otherwise the reason is
// shown and the row is left untouched.
bool gavs_frmMain::canEdit(const QString& line) {
    const QString problem = EffectLineProblem(line);
    if (problem.isEmpty())
        return true;
    m_services.messages->Information(QStringLiteral("The effect ") + line +
                                         QStringLiteral(" cannot be edited here: ") + problem +
                                         QStringLiteral(".") + QStringLiteral("\n\n") +
                                         QStringLiteral("It stays in the list as it is written."),
                                     QString(), this);
    return false;
}

// A non-modal edit dialog from the Edit button may still be open; it is rejected before a new one
// is made. The finished connection refreshes the hints whichever way the dialog closes.
gavs_frmFilters* gavs_frmMain::loadDialog() {
    // One effect dialog at a time.
    if (m_dialog)
        m_dialog->reject();
    auto* dialog = new gavs_frmFilters(m_services, m_cGrid2, g_bAudioDubEx, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog = dialog;
    connect(dialog, &QDialog::finished, this, [this] { updateHints(); });
    return dialog;
}

void gavs_frmMain::cToolbar1_ButtonClick(int position) {
    switch (position) {
        case 0:
            showEffectsMenu();
            break;
        case 1:
            if (m_cGrid2->Rows() > 0) {
                // With no selection, SelectedRow is taken to be below 1, and the first row is
                // edited.
                const QString line = m_cGrid2->CellText(std::max(1, m_cGrid2->SelectedRow()), 2);
                if (!canEdit(line))
                    break;
                gavs_frmFilters* dialog = nullptr;
                {
                    // The hourglass covers only building and filling the dialog, and its scope
                    // ends before show, so the cursor is back by the time the dialog can be used.
                    Hourglass wait;
                    dialog = loadDialog();
                    dialog->g_bEdit = true;
                    dialog->SetFunction(line);
                }
                // Not blocking: OK writes to the row selected at that moment.
                dialog->setModal(false);
                dialog->show();
            }
            break;
        case 2:
            removeSelectedRows(m_cGrid2);
            break;
        case 4: {
            // Run writes a temporary script in the application folder, first checks that it
            // renders, and only then plays it.
            const QString path = AppFolder() + QStringLiteral("effects.avs");
            if (!writeScript(path))
                break;
            // A script that cannot be rendered would play nothing: say why,
            // with the line at fault, as a conversion would.
            const ScriptGraph script = RenderAvsScript(path);
            if (!script.ok) {
                m_services.messages->Information(
                    QStringLiteral("Cannot play ") + path + QStringLiteral("\n\n") + script.error,
                    QString(), this);
                break;
            }
            if (m_services.createScreenPlayer) {
                // Playing is skipped when no player factory is set or when the factory returns
                // none. The path is quoted so that spaces survive as one argument.
                if (std::unique_ptr<ScreenPlayer> player = m_services.createScreenPlayer()) {
                    player->PlayInOwnWindow(QLatin1Char('"') + path + QLatin1Char('"'));
                    player->ClosePlayer();
                }
            }
            break;
        }
        case 6: {
            const QString path = chooseScriptFile();
            if (!path.isEmpty())
                writeScript(path);
            break;
        }
        default:
            break;
    }
    updateHints();
}

// A new effect: the dialog runs modally with g_bEdit cleared, so OK appends a row. NodeClick opens
// the page of the chosen kind.
void gavs_frmMain::EffectsMenuClick(const QString& key) {
    gavs_frmFilters* dialog = loadDialog();
    dialog->g_bEdit = false;
    dialog->NodeClick(key);
    dialog->exec();
    updateHints();
}

// Rows are numbered from 1; a double click outside 1 to Rows, or on a line that cannot be edited,
// does nothing.
void gavs_frmMain::cGrid2_DblClick(int row) {
    if (row < 1 || row > m_cGrid2->Rows() || !canEdit(m_cGrid2->CellText(row, 2)))
        return;
    gavs_frmFilters* dialog = loadDialog();
    dialog->g_bEdit = true;
    dialog->SetFunction(m_cGrid2->CellText(row, 2));
    dialog->exec();
    updateHints();
}

QString gavs_frmMain::chooseScriptFile() {
    return AskFileToSave(m_services, this, QStringLiteral("Save as AVS file"), ScriptFilter(),
                         QStringLiteral("*.avs"), QString());
}

// The paths in list order, one per row, read from the hidden COL_SOURCE column.
QStringList gavs_frmMain::SourcePaths() const {
    QStringList paths;
    for (int r = 1; r <= m_cGrid1->Rows(); ++r) paths << m_cGrid1->CellText(r, COL_SOURCE);
    return paths;
}

QStringList gavs_frmMain::EffectLines() const {
    QStringList lines;
    for (int r = 1; r <= m_cGrid2->Rows(); ++r) lines << m_cGrid2->CellText(r, 2);
    return lines;
}

// ScriptText and writeScript take the same three inputs, so a saved file holds the same script
// that ScriptText returns.
QString gavs_frmMain::ScriptText() const {
    return CreateAVS(SourcePaths(), EffectLines(), g_bAudioDubEx);
}

bool gavs_frmMain::writeScript(const QString& path) const {
    return SaveAVS(path, SourcePaths(), EffectLines(), g_bAudioDubEx);
}

// While the strip shows, OK opens the help and stops, and Cancel goes on to save anyway.
void gavs_frmMain::cmdAdd_Click() {
    if (m_picMsg->isVisibleTo(this)) {
        const Messages::Answer answer = m_services.messages->OkCancel(
            QStringLiteral("AviSynth is not installed on this machine. The AVS script file may not "
                           "be converted by the program. ") +
                QStringLiteral("\n\n") + QStringLiteral("Click OK for more details..."),
            QString(), this);
        if (answer == Messages::Ok) {
            openHelpRequirements();
            return;
        }
    }
    if (m_cGrid1->Rows() == 0) {
        m_services.messages->Information(QStringLiteral("Files list is empty."), QString(), this);
        return;
    }
    const QString path = chooseScriptFile();
    if (path.isEmpty())
        return;
    writeScript(path);
    // The saved script is handed to the main window's list, which may refuse it.
    m_host.AddFilesToList({path});
    // When the list did not take the script (the add routine has said why
    // over the main window), this window and its lists stay, in front, so
    // that the script can be put right.
    if (!mainListHolds(path)) {
        raise();
        activateWindow();
        return;
    }
    close();
}

// Exact string match against each item's source in the main workspace list.
bool gavs_frmMain::mainListHolds(const QString& path) {
    for (const ItemRecord& item : m_host.workspace().items().items())
        if (item.source == path)
            return true;
    return false;
}

// The global reader is called with :: because this member hides it. Both grids are cleared first,
// so the window shows only what was read back.
void gavs_frmMain::GetAVSFile(const QString& path) {
    const AvsReadBack back = ::GetAVSFile(path);
    m_cGrid1->Clear();
    m_cGrid2->Clear();
    // A read error is reported, but whatever files and effects did come back are still loaded.
    if (!back.read)
        m_services.messages->Information(back.error, QString(), this);
    if (!back.files.isEmpty())
        addSources(back.files);
    // The rows are made first so that each effect j can be written into row j + 1, with its icon
    // in column 1 and its line in column 2.
    m_cGrid2->gridModel()->EnsureRows(int(back.effects.size()));
    for (int j = 0; j < back.effects.size(); ++j) {
        m_cGrid2->setCellIcon(j + 1, 1, back.effects.at(j).icon);
        m_cGrid2->setCellText(j + 1, 2, back.effects.at(j).line);
    }
    if (m_cGrid2->Rows() > 0)
        m_cGrid2->setSelectedRow(1);
    // The audio flag comes from the script read back, so that a later save writes the same mode.
    g_bAudioDubEx = back.audioDubEx;
    updateHints();
}
