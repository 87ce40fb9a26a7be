/*
 * Presents a modal options dialog whose four pages share one grid cell; a side tree picks the
 * page, and SelectPage shows one at a time. The constructor builds the controls, and GetOptions
 * then loads the stored record into the boxes, publishes it as g_Options and refreshes the main
 * window. OK writes every box to the settings store under the General, Events and IDv Tags keys
 * and calls GetOptions again, so g_Options follows exactly what was stored. Colour picks repaint
 * the title at once, and done() stops a test sound on any close.
 */
#include "frmOptions.h"

#include "AppFolder.h"
#include "ColourBox.h"
#include "Dialogs.h"
#include "GradientFill.h"
#include "Helpers.h"
#include "MainWindowHost.h"
#include "Messages.h"
#include "Options.h"
#include "PowerOff.h"
#include "ProductIdentity.h"
#include "Services.h"
#include "SettingsStore.h"
#include "Shell.h"
#include "Sound.h"
#include "WidgetHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Page keys, which also serve as tree captions and title text. Their order must match the icons in
// buildControls and the tests in SelectPage.
const QString kPages[] = {QStringLiteral("General"), QStringLiteral("Events"),
                          QStringLiteral("View"), QStringLiteral("IDv Tags")};

const QString kSoundFilter = QStringLiteral(
    "media files (*.wav; *.mp3)\0*.wav; *.mp3\0mp3 (*.mp3)\0*.mp3\0wav (*.wav)\0*.wav\0");

// Used when the stored main folder is empty, and when OK finds the box emptied.
QString defaultMainFolder() {
    return AppFolder() + QStringLiteral("Main/");
}

QString defaultSound() {
    return AppFolder() + QStringLiteral("sound/notify.wav");
}

// Each caller gets its own store object aimed at one subkey of the program's settings root, so
// writes land under the subkey named here.
SettingsStore storeAt(const char* subkey) {
    SettingsStore s;
    s.KeyRoot = SettingsStore::ProgramKeyRoot();
    s.Subkey = QLatin1String(subkey);
    return s;
}

// Every option is stored as a string: flags as "1"/"0" and numbers as decimal text.
void write(SettingsStore& s, const char* name, const QString& value) {
    s.SetRegistryValue(QLatin1String(name), value, SettingsStore::REG_SZ);
}

QString flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QCheckBox* checkBox(const char* name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    // Most object names equal the settings value names written in cmdOK_Click, such as
    // "chkDisplayPlayer".
    box->setObjectName(QLatin1String(name));
    return box;
}

QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Theme icons where the desktop has them, the style's own otherwise.
QIcon icon(const char* themeName, QStyle::StandardPixmap fallback) {
    // fromTheme returns the style's icon when the desktop theme has no icon of that name.
    return QIcon::fromTheme(QLatin1String(themeName),
                            QApplication::style()->standardIcon(fallback));
}
}  // namespace

frmOptions::frmOptions(Services& services, MainWindowHost* host, QWidget* parent)
    : QDialog(parent), m_services(services), m_host(host) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setWindowIcon(icon("preferences-system", QStyle::SP_FileDialogDetailedView));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    // Read once, before buildControls, because the Events page, GetOptions and cmdOK_Click all
    // depend on it.
    m_turnOffOffered = m_services.powerOff && m_services.powerOff->CanPowerOff();
    buildControls();
    // Paints the title with the g_Options colours already in memory; GetOptions repaints it with
    // the stored ones.
    applyTitleColours(g_Options.View.picColor, g_Options.View.picTextColor);
    // Comes after the title colours because a skin title picture replaces the strip's Window
    // brush, overriding the colour just set.
    applyProductLook();

    GetOptions();
    // Always starts on General; OpenOptions may switch to another page after construction.
    SelectPage(kPages[0]);

    // The combo lists the destination history, but its text stays the stored
    // main folder: OK must not take the folder used last elsewhere as a new
    // main folder.
    const QString mainFolder = m_txtToPath->currentText();
    FillCombInLast(m_txtToPath);
    m_txtToPath->setEditText(mainFolder.isEmpty() ? defaultMainFolder() : mainFolder);

    // The dialog takes its layout's size and cannot be resized by the user.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

frmOptions::~frmOptions() = default;

void frmOptions::buildControls() {
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("cTreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setIconSize(QSize(16, 16));
    m_tree->setFixedWidth(150);
    const QIcon icons[] = {icon("preferences-system", QStyle::SP_ComputerIcon),
                           icon("appointment-soon", QStyle::SP_MessageBoxInformation),
                           icon("preferences-desktop-display", QStyle::SP_DesktopIcon),
                           icon("tag", QStyle::SP_FileDialogContentsView)};
    // Four nodes, one per kPages entry and icon; the count must match both arrays.
    for (int i = 0; i < 4; ++i) {
        auto* node = new QTreeWidgetItem(m_tree, QStringList{kPages[i]});
        // Each node carries its page key in UserRole; SelectPage and the handler below compare
        // that key, not the caption.
        node->setData(0, Qt::UserRole, kPages[i]);
        node->setIcon(0, icons[i]);
        node->setSizeHint(0, QSize(0, 24));
    }
    // SelectPage only calls setCurrentItem when the node differs, so this handler does not
    // recurse.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        if (node)
            SelectPage(node->data(0, Qt::UserRole).toString());
    });

    m_picTitle = new QWidget(this);
    m_picTitle->setObjectName(QStringLiteral("picTitle"));
    // Auto-fill makes the strip paint its palette's Window brush, which applyTitleColours and
    // applyProductLook set.
    m_picTitle->setAutoFillBackground(true);
    m_picTitle->setFixedHeight(32);
    m_lblTitle = new QLabel(m_picTitle);
    m_lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = m_lblTitle->font();
    titleFont.setPointSize(12);
    titleFont.setBold(true);
    m_lblTitle->setFont(titleFont);
    auto* titleLayout = new QHBoxLayout(m_picTitle);
    titleLayout->setContentsMargins(8, 0, 8, 0);
    titleLayout->addWidget(m_lblTitle);

    // The four pages share one place and one size.
    auto* pages = new QWidget(this);
    auto* pagesLayout = new QGridLayout(pages);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    pagesLayout->addWidget(buildGeneralPage(), 0, 0);
    pagesLayout->addWidget(buildEventsPage(), 0, 0);
    pagesLayout->addWidget(buildViewPage(), 0, 0);
    pagesLayout->addWidget(buildIDvTagsPage(), 0, 0);
    // A hidden page takes no space in the layout, so this gives the shared cell a 440x330 floor
    // whichever page is shown.
    pages->setMinimumSize(440, 330);

    m_cmdOK = button("cmdOK", QStringLiteral("OK"), this);
    m_cmdCancel = button("cmdCancel", QStringLiteral("Cancel"), this);
    // Enter anywhere in the dialog presses OK.
    m_cmdOK->setDefault(true);
    m_cmdOK->setMinimumWidth(90);
    m_cmdCancel->setMinimumWidth(90);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(10);
    // The tree spans rows 0 and 1 of column 0; the title and pages stack in column 1; the buttons
    // span both columns in row 2.
    grid->addWidget(m_tree, 0, 0, 2, 1);
    grid->addWidget(m_picTitle, 0, 1);
    grid->addWidget(pages, 1, 1);
    grid->addLayout(buttons, 2, 0, 1, 2);
}

QWidget* frmOptions::buildGeneralPage() {
    m_froGeneral = new QGroupBox(QStringLiteral("General:"), this);
    m_froGeneral->setObjectName(QStringLiteral("froGeneral"));
    m_chkCloseAddWindowAfterAddingFiles =
        checkBox("chkCloseAddWindowAfterAddingFiles",
                 QStringLiteral("Close 'Add' window after adding files"), m_froGeneral);
    m_chkDisplaySplash =
        checkBox("chkDisplaySplash", QStringLiteral("Display splash screen"), m_froGeneral);
    m_chkOpenAddMenu =
        checkBox("chkOpenAddMenu", QStringLiteral("Open Add menu when click on \u2018Add\u2019"),
                 m_froGeneral);

    auto* lblPlayer = new QLabel(QStringLiteral("Video Player:"), m_froGeneral);
    // Both radio buttons have the same parent, so Qt makes them exclusive: checking one clears the
    // other.
    m_optDirectShow = new QRadioButton(QStringLiteral("Based on MS-DirectShow"), m_froGeneral);
    m_optDirectShow->setObjectName(QStringLiteral("optDirectShow"));
    m_optFFMPEG = new QRadioButton(QStringLiteral("Based on FFMPEG"), m_froGeneral);
    m_optFFMPEG->setObjectName(QStringLiteral("optFFMPEG"));

    auto* lblMain = new QLabel(QStringLiteral("Items List Main Directory:"), m_froGeneral);
    m_txtToPath = new QComboBox(m_froGeneral);
    m_txtToPath->setObjectName(QStringLiteral("txtToPath"));
    m_txtToPath->setEditable(true);
    // Typing a folder does not add it to the list; OK reads the edit text.
    m_txtToPath->setInsertPolicy(QComboBox::NoInsert);
    m_txtToPath->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_txtToPath->setMinimumContentsLength(20);
    m_txtToPath->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_cmdBrowse = button("cmdBrowse", QStringLiteral("..."), m_froGeneral);
    m_cmdBrowse->setFixedWidth(32);
    m_lblOpenFolder =
        new QLabel(QStringLiteral("<a href=\"open\">Open destination folder</a>"), m_froGeneral);
    m_lblOpenFolder->setObjectName(QStringLiteral("lblOpenFolder"));
    m_lblOpenFolder->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                             Qt::LinksAccessibleByKeyboard);
    connect(m_cmdBrowse, &QPushButton::clicked, this, &frmOptions::cmdBrowse_Click);
    connect(m_lblOpenFolder, &QLabel::linkActivated, this, &frmOptions::lblOpenFolder_Click);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_txtToPath, 1);
    folderRow->addWidget(m_cmdBrowse);

    auto* v = new QVBoxLayout(m_froGeneral);
    v->addWidget(m_chkCloseAddWindowAfterAddingFiles);
    v->addWidget(m_chkDisplaySplash);
    v->addWidget(m_chkOpenAddMenu);
    v->addSpacing(10);
    v->addWidget(lblPlayer);
    auto* players = new QVBoxLayout;
    players->setContentsMargins(16, 0, 0, 0);
    players->addWidget(m_optDirectShow);
    players->addWidget(m_optFFMPEG);
    v->addLayout(players);
    v->addSpacing(10);
    v->addWidget(lblMain);
    v->addLayout(folderRow);
    v->addWidget(m_lblOpenFolder, 0, Qt::AlignRight);
    v->addSpacing(10);
    // Several items convert at once on a machine with cores to spare.
    m_spnItemsAtOnce = new QSpinBox(m_froGeneral);
    m_spnItemsAtOnce->setObjectName(QStringLiteral("spnItemsAtOnce"));
    // idealThreadCount is only shown in the tooltip and does not limit the range.
    m_spnItemsAtOnce->setRange(1, kMaxItemsAtOnce);
    m_spnItemsAtOnce->setToolTip(
        QStringLiteral("How many items convert side by side (this machine has %1 cores)")
            .arg(QThread::idealThreadCount()));
    auto* atOnce = new QHBoxLayout;
    atOnce->addWidget(new QLabel(QStringLiteral("Convert up to"), m_froGeneral));
    atOnce->addWidget(m_spnItemsAtOnce);
    atOnce->addWidget(new QLabel(QStringLiteral("items at once"), m_froGeneral));
    atOnce->addStretch(1);
    v->addLayout(atOnce);
    v->addStretch(1);
    return m_froGeneral;
}

QWidget* frmOptions::buildEventsPage() {
    m_froEvents = new QGroupBox(
        QStringLiteral("The default events when the converting process has done:"), this);
    m_froEvents->setObjectName(QStringLiteral("froEvents"));
    m_chkOpenDestFolder =
        checkBox("chkOpenDestFolder", QStringLiteral("Open destination folder"), m_froEvents);
    m_chkTurnOffComputer =
        checkBox("chkTurnOffComputer", QStringLiteral("Turn off computer"), m_froEvents);
    // A disabled box can still be checked, but GetOptions only checks it when turning off is
    // offered.
    if (!m_turnOffOffered) {
        m_chkTurnOffComputer->setEnabled(false);
        m_chkTurnOffComputer->setToolTip(
            QStringLiteral("This system does not allow this user to turn the computer off."));
    }
    m_chkPlaySound = checkBox("chkPlaySound", QStringLiteral("Play sound"), m_froEvents);
    m_txtPlayAtEnd = new QLineEdit(m_froEvents);
    m_txtPlayAtEnd->setObjectName(QStringLiteral("txtPlayAtEnd"));
    // Shows only the file name; the full path is kept in m_soundPath and the tooltip, and changes
    // only through Add.
    m_txtPlayAtEnd->setReadOnly(true);
    m_cmdAddSound = button("cmdAddSound", QStringLiteral("Add"), m_froEvents);
    m_cmdTestSound = button("cmdTestSound", QStringLiteral("Test"), m_froEvents);
    m_chkNoticeApp = checkBox("chkNoticeApp", QStringLiteral("Notice application "), m_froEvents);
    m_txtAppNotice = new QPlainTextEdit(m_froEvents);
    m_txtAppNotice->setObjectName(QStringLiteral("txtAppNotice"));
    m_txtAppNotice->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtAppNotice->setFixedHeight(64);
    m_cmdTestApp = button("cmdTestApp", QStringLiteral("Test"), m_froEvents);

    // toggled fires only on a change, so GetOptions also calls updateSoundControls after setting
    // the box.
    connect(m_chkPlaySound, &QCheckBox::toggled, this, &frmOptions::updateSoundControls);
    connect(m_cmdAddSound, &QPushButton::clicked, this, &frmOptions::cmdAddSound_Click);
    connect(m_cmdTestSound, &QPushButton::clicked, this, &frmOptions::cmdTestSound_Click);
    connect(m_cmdTestApp, &QPushButton::clicked, this, &frmOptions::cmdTestApp_Click);

    auto* soundRow = new QHBoxLayout;
    soundRow->setContentsMargins(20, 0, 0, 0);
    soundRow->addWidget(m_txtPlayAtEnd, 1);
    soundRow->addWidget(m_cmdAddSound);
    soundRow->addWidget(m_cmdTestSound);
    auto* appRow = new QHBoxLayout;
    appRow->setContentsMargins(20, 0, 0, 0);
    appRow->addWidget(m_txtAppNotice, 1);
    appRow->addWidget(m_cmdTestApp, 0, Qt::AlignTop);

    auto* v = new QVBoxLayout(m_froEvents);
    v->addWidget(m_chkOpenDestFolder);
    v->addWidget(m_chkTurnOffComputer);
    v->addWidget(m_chkPlaySound);
    v->addLayout(soundRow);
    v->addSpacing(6);
    v->addWidget(m_chkNoticeApp);
    v->addLayout(appRow);
    v->addStretch(1);
    return m_froEvents;
}

QWidget* frmOptions::buildViewPage() {
    m_froView = new QGroupBox(QStringLiteral("General view settings:"), this);
    m_froView->setObjectName(QStringLiteral("froView"));
    m_chkDisplayPlayer = checkBox("chkDisplayPlayer", QStringLiteral("Display player"), m_froView);
    // Hidden, but its value is still loaded by GetOptions and stored by OK.
    m_chkDisplayPlayer->setVisible(false);
    m_chkDisplayGridHotTrack =
        checkBox("chkDisplayGridHotTrack", QStringLiteral("Display grid hot track"), m_froView);
    m_chkDisplayTitle = checkBox("chkDisplayTitle", QStringLiteral("Display Title"), m_froView);
    m_chkDisplayGridLine =
        checkBox("chkDisplayGridLine", QStringLiteral("Display grid lines"), m_froView);

    m_picColor = new ColourBox(m_froView);
    m_picColor->setObjectName(QStringLiteral("picColor"));
    m_picTextColor = new ColourBox(m_froView);
    m_picTextColor->setObjectName(QStringLiteral("picTextColor"));
    for (ColourBox* box : {m_picColor, m_picTextColor}) box->setFixedSize(48, 22);
    connect(m_picColor, &ColourBox::clicked, this, &frmOptions::picColor_Click);
    connect(m_picTextColor, &ColourBox::clicked, this, &frmOptions::picTextColor_Click);

    auto* colours = new QGridLayout;
    colours->setContentsMargins(0, 10, 0, 0);
    colours->addWidget(new QLabel(QStringLiteral("Application Color"), m_froView), 0, 0);
    colours->addWidget(new QLabel(QStringLiteral("Font Color"), m_froView), 0, 1);
    colours->addWidget(m_picColor, 1, 0);
    colours->addWidget(m_picTextColor, 1, 1);
    colours->setColumnStretch(2, 1);

    auto* v = new QVBoxLayout(m_froView);
    v->addWidget(m_chkDisplayPlayer);
    v->addWidget(m_chkDisplayGridHotTrack);
    v->addWidget(m_chkDisplayTitle);
    v->addWidget(m_chkDisplayGridLine);
    v->addLayout(colours);
    v->addStretch(1);
    return m_froView;
}

QWidget* frmOptions::buildIDvTagsPage() {
    m_froIDvTags = new QGroupBox(QStringLiteral("Default IDv tags:"), this);
    m_froIDvTags->setObjectName(QStringLiteral("froIDvTags"));
    auto* grid = new QGridLayout;
    // Each row holds a pointer to its member field, so the loop creates the line edit and stores
    // it in that member.
    const struct {
        const char* name;
        const char* caption;
        QLineEdit** box;
    } rows[] = {{"txtIDvTitle", "Tag Title:", &m_txtIDvTitle},
                {"txtIDvAuthor", "Tag Author:", &m_txtIDvAuthor},
                {"txtIDvComment", "Tag Comment:", &m_txtIDvComment}};
    int row = 0;
    for (const auto& r : rows) {
        *r.box = new QLineEdit(m_froIDvTags);
        (*r.box)->setObjectName(QLatin1String(r.name));
        grid->addWidget(new QLabel(QLatin1String(r.caption), m_froIDvTags), row, 0);
        grid->addWidget(*r.box, row, 1);
        ++row;
    }
    m_lblTagsExplanation = new QLabel(m_froIDvTags);
    m_lblTagsExplanation->setObjectName(QStringLiteral("lblTagsExplanation"));
    // The same placeholders appear in the scenario Prefix list.
    m_lblTagsExplanation->setText(
        QStringLiteral("Explanation:\n\n"
                       "[file_name] - The source file name.\n"
                       "[source_extension] - The source file extension.\n"
                       "[convert_extension] - The destination file extension.\n"
                       "[123] - The item to convert number."));

    auto* v = new QVBoxLayout(m_froIDvTags);
    v->addLayout(grid);
    v->addSpacing(12);
    v->addWidget(m_lblTagsExplanation);
    v->addStretch(1);
    return m_froIDvTags;
}

void frmOptions::applyProductLook() {
    const QString back = ProductIdentity.FormBackColor.trimmed();
    QPalette p = palette();
    // A blank FormBackColor keeps the palette's current Window colour.
    if (!back.isEmpty())
        p.setColor(QPalette::Window, ColourFromNumber(back.toLongLong()));
    // Skin pictures are looked up in "View/" under the application folder; a missing or unreadable
    // file gives a null pixmap and is skipped.
    const QString skinFolder = AppFolder() + QStringLiteral("View/");
    if (!ProductIdentity.SkinBackground.isEmpty()) {
        const QPixmap picture(skinFolder + ProductIdentity.SkinBackground);
        if (!picture.isNull())
            p.setBrush(QPalette::Window, QBrush(picture));
    }
    setPalette(p);
    setAutoFillBackground(true);
    if (!ProductIdentity.SkinTitleBar.isEmpty()) {
        const QPixmap picture(skinFolder + ProductIdentity.SkinTitleBar);
        if (!picture.isNull()) {
            QPalette t = m_picTitle->palette();
            t.setBrush(QPalette::Window, QBrush(picture));
            m_picTitle->setPalette(t);
        }
    }
}

// Background goes to the strip's Window role and text to the label's WindowText role; each widget
// needs its own palette.
void frmOptions::applyTitleColours(qint32 backColour, qint32 textColour) {
    QPalette back = m_picTitle->palette();
    back.setColor(QPalette::Window, ColourFromNumber(backColour));
    m_picTitle->setPalette(back);
    QPalette text = m_lblTitle->palette();
    text.setColor(QPalette::WindowText, ColourFromNumber(textColour));
    m_lblTitle->setPalette(text);
}

void frmOptions::GetOptions() {
    // The record is adjusted below and only becomes g_Options at the end.
    OptionsRecord o = ReadOptionsFromStore();

    // General record and the View values that live under "General".
    m_chkCloseAddWindowAfterAddingFiles->setChecked(o.General.chkCloseAddWindowAfterAddingFiles);
    m_chkDisplayPlayer->setChecked(o.View.chkDisplayPlayer);
    m_chkDisplayGridHotTrack->setChecked(o.View.chkDisplayGridHotTrack);
    m_chkDisplayTitle->setChecked(o.View.chkDisplayTitle);
    m_chkDisplayGridLine->setChecked(o.View.chkDisplayGridLine);
    m_picColor->setColour(o.View.picColor);
    m_picTextColor->setColour(o.View.picTextColor);
    (o.General.VideoPlayerMode == 1 ? m_optDirectShow : m_optFFMPEG)->setChecked(true);

    // The main folder: a missing one becomes "Main/" in the application
    // folder, created. It stays out of the destination history, so that a new
    // user's files go to the Videos folder, not into the application folder.
    const QString storedFolder =
        storeAt("General").GetRegistryValue(QStringLiteral("txtToPath")).toString();
    m_txtToPath->setEditText(storedFolder);
    if (storedFolder.isEmpty()) {
        m_txtToPath->setEditText(defaultMainFolder());
        // The default folder is created as soon as it is shown, even before OK.
        MakeFolder(defaultMainFolder());
    }
    o.General.txtToPath = m_txtToPath->currentText();

    m_chkDisplaySplash->setChecked(o.General.chkDisplaySplash);
    m_chkOpenAddMenu->setChecked(o.General.chkOpenAddMenu);
    m_spnItemsAtOnce->setValue(o.General.ItemsAtOnce);

    // Events. Turning off is only offered where the system allows it; the
    // stored choice is kept for when it does again.
    m_storedTurnOff = o.Events.chkTurnOffComputer;
    // When turning off is not offered the box shows unchecked, but m_storedTurnOff keeps the
    // stored choice so that OK can write it back unchanged.
    o.Events.chkTurnOffComputer = m_storedTurnOff && m_turnOffOffered;
    m_chkOpenDestFolder->setChecked(o.Events.chkOpenDestFolder);
    m_chkTurnOffComputer->setChecked(o.Events.chkTurnOffComputer);
    m_chkPlaySound->setChecked(o.Events.chkPlaySound);
    // A path with no file name part falls back to the bundled notify.wav.
    if (GetFileName(o.Events.SoundPath).isEmpty())
        o.Events.SoundPath = defaultSound();
    setSoundPath(o.Events.SoundPath);
    updateSoundControls();
    m_chkNoticeApp->setChecked(o.Events.chkNoticeApp);
    m_txtAppNotice->setPlainText(o.Events.txtAppNotice);

    m_txtIDvTitle->setText(o.IDvTags.txtIDvTitle);
    m_txtIDvAuthor->setText(o.IDvTags.txtIDvAuthor);
    m_txtIDvComment->setText(o.IDvTags.txtIDvComment);

    // g_Options is replaced whole, so every section now reflects the store plus the fixes above.
    g_Options = o;

    // The view follows: the dialog's title and the main window.
    applyTitleColours(o.View.picColor, o.View.picTextColor);
    if (m_host)
        m_host->ApplyOptionsView();
}

void frmOptions::SelectPage(const QString& key) {
    // Every page is hidden first; an unknown key leaves all pages hidden but still becomes the
    // title.
    for (QGroupBox* page : {m_froGeneral, m_froEvents, m_froView, m_froIDvTags})
        page->setVisible(false);
    QTreeWidgetItem* node = nullptr;
    // Matched on the UserRole key; if two nodes shared a key, the last would win.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (m_tree->topLevelItem(i)->data(0, Qt::UserRole).toString() == key)
            node = m_tree->topLevelItem(i);
    m_lblTitle->setText(node ? node->text(0) : key);
    m_currentPage = key;
    if (key == kPages[0])
        m_froGeneral->setVisible(true);
    else if (key == kPages[1])
        m_froEvents->setVisible(true);
    else if (key == kPages[2])
        m_froView->setVisible(true);
    else if (key == kPages[3])
        m_froIDvTags->setVisible(true);
    // Syncs the tree when the page was chosen by code, as OpenOptions does.
    if (node && m_tree->currentItem() != node)
        m_tree->setCurrentItem(node);
}

void frmOptions::setSoundPath(const QString& path) {
    m_soundPath = path;
    m_txtPlayAtEnd->setText(GetFileName(path));
    // The tooltip shows the full path that the box is too short to hold.
    m_txtPlayAtEnd->setToolTip(path);
}

void frmOptions::updateSoundControls() {
    const bool on = m_chkPlaySound->isChecked();
    m_txtPlayAtEnd->setEnabled(on);
    m_cmdAddSound->setEnabled(on);
    m_cmdTestSound->setEnabled(on);
}

void frmOptions::cmdAddSound_Click() {
    const FileSelection chosen = m_services.dialogs->OpenFilesDialog(
        this, QStringLiteral("Select files"), kSoundFilter, true);
    // A cancelled dialog or an empty selection leaves the sound unchanged; otherwise only the
    // first chosen name is used.
    if (chosen.Cancelled || chosen.Names.isEmpty())
        return;
    setSoundPath(WithTrailingSlash(chosen.Folder) + chosen.Names.constFirst());
}

void frmOptions::cmdTestSound_Click() {
    // done() checks this flag, so playback is stopped only if this dialog started one.
    m_playedTest = true;
    m_services.sound->PlayAsync(m_soundPath);
}

void frmOptions::cmdTestApp_Click() {
    // The test runs the box's current text even when "Notice application" is unchecked; a blank
    // box runs nothing.
    const QString commandLine = m_txtAppNotice->toPlainText().trimmed();
    if (!commandLine.isEmpty())
        m_services.shell->RunCommandLine(commandLine);
}

void frmOptions::picColor_Click() {
    const qint32 colour = m_services.dialogs->ChooseColour(this, m_picColor->colour(), true);
    // A negative result means the colour dialog was cancelled.
    if (colour < 0)
        return;
    m_picColor->setColour(colour);
    // The title shows the picked colour at once, alongside the current text colour.
    applyTitleColours(colour, m_picTextColor->colour());
    // Only a record of the pick: the colours the program reads are stored by OK.
    SettingsStore display = storeAt("Display");
    write(display, "picColor", QString::number(colour));
}

void frmOptions::picTextColor_Click() {
    const qint32 colour = m_services.dialogs->ChooseColour(this, m_picTextColor->colour(), true);
    if (colour < 0)
        return;
    m_picTextColor->setColour(colour);
    applyTitleColours(m_picColor->colour(), colour);
    // The text colour reaches the main window at once; picColor_Click does not push the background
    // colour to it.
    if (m_host)
        m_host->SetTitleTextColour(colour);
    SettingsStore display = storeAt("Display");
    write(display, "picTextColor", QString::number(colour));
}

void frmOptions::cmdBrowse_Click() {
    QString folder = m_services.dialogs->BrowseForFolder(QStringLiteral("Select a new directory"),
                                                         m_txtToPath->currentText(), this);
    // An empty result means browsing was cancelled, and the box keeps its text.
    if (folder.isEmpty())
        return;
    folder = WithTrailingSlash(folder);
    m_txtToPath->setEditText(folder);
    RangeComboLast(m_txtToPath);
    FillCombInLast(m_txtToPath);
}

void frmOptions::lblOpenFolder_Click() {
    OpenFolderOfCombo(m_services, m_txtToPath, this,
                      QStringLiteral(" does not exist.                                            "
                                     "\n\nWould you like to create it?"));
}

void frmOptions::cmdOK_Click() {
    // No step before restoreOverrideCursor returns early, so the wait cursor is always put back.
    QApplication::setOverrideCursor(Qt::WaitCursor);

    SettingsStore general = storeAt("General");
    // View values are stored under the General key, where GetOptions expects them.
    write(general, "chkDisplayPlayer", flag(m_chkDisplayPlayer->isChecked()));
    write(general, "chkDisplayGridHotTrack", flag(m_chkDisplayGridHotTrack->isChecked()));
    write(general, "chkDisplayTitle", flag(m_chkDisplayTitle->isChecked()));
    write(general, "chkDisplayGridLine", flag(m_chkDisplayGridLine->isChecked()));
    write(general, "picColor", QString::number(m_picColor->colour()));
    write(general, "picTextColor", QString::number(m_picTextColor->colour()));
    write(general, "chkCloseAddWindowAfterAddingFiles",
          flag(m_chkCloseAddWindowAfterAddingFiles->isChecked()));
    write(general, "chkDisplaySplash", flag(m_chkDisplaySplash->isChecked()));
    write(general, "chkOpenAddMenu", flag(m_chkOpenAddMenu->isChecked()));
    write(general, "ItemsAtOnce", QString::number(m_spnItemsAtOnce->value()));
    g_Options.General.ItemsAtOnce = m_spnItemsAtOnce->value();
    const bool directShow = m_optDirectShow->isChecked();
    // Stored as "1"/"0", which GetOptions compares against 1.
    write(general, "VideoPlayerMode", flag(directShow));
    g_Options.General.VideoPlayerMode = directShow ? 1 : 0;

    // A new main folder: the lists tree is rebuilt from it (opening its list)
    // before the folder is stored. Folder paths end in "/"; an emptied box
    // means the default folder.
    QString mainFolder = WithTrailingSlash(m_txtToPath->currentText());
    // An empty result is replaced by the default main folder.
    if (mainFolder.isEmpty())
        mainFolder = defaultMainFolder();
    m_txtToPath->setEditText(mainFolder);
    // Compared with the folder GetOptions published when the dialog opened, so an unchanged folder
    // skips the tree rebuild.
    if (mainFolder != g_Options.General.txtToPath) {
        g_Options.General.txtToPath = mainFolder;
        if (m_host)
            m_host->RebuildListsTree();
    }
    write(general, "txtToPath", mainFolder);

    SettingsStore events = storeAt("Events");
    write(events, "chkOpenDestFolder", flag(m_chkOpenDestFolder->isChecked()));
    write(events, "chkTurnOffComputer",
          flag(m_turnOffOffered ? m_chkTurnOffComputer->isChecked() : m_storedTurnOff));
    write(events, "chkPlaySound", flag(m_chkPlaySound->isChecked()));
    // The full path is stored, not the file name shown in the box.
    write(events, "txtPlayAtEnd", m_soundPath);
    write(events, "chkNoticeApp", flag(m_chkNoticeApp->isChecked()));
    write(events, "txtAppNotice", m_txtAppNotice->toPlainText());

    SettingsStore tags = storeAt("IDv Tags");
    write(tags, "txtIDvTitle", m_txtIDvTitle->text());
    write(tags, "txtIDvAuthor", m_txtIDvAuthor->text());
    write(tags, "txtIDvComment", m_txtIDvComment->text());

    // Re-reads the store just written, so the boxes, g_Options and the main window's view all
    // follow the stored values.
    GetOptions();
    // Reasserts the box's folder, which is now the folder stored above.
    g_Options.General.txtToPath = m_txtToPath->currentText();
    if (m_host) {
        m_host->Form_Resize();
        m_host->SetAppView();
    }
    QApplication::restoreOverrideCursor();
    // accept() goes through done(), which stops a test sound.
    accept();
}

void frmOptions::cmdCancel_Click() {
    reject();
}

void frmOptions::done(int result) {
    // Cancel, OK and the close button all end in done(), so every way out stops the test sound.
    if (m_playedTest)
        m_services.sound->Stop();
    QDialog::done(result);
}

QString frmOptions::PageForCommand(const QString& commandKey) {
    // Any other key, including "General" or an empty one, opens the General page.
    if (commandKey == QLatin1String("Events") || commandKey == QLatin1String("View") ||
        commandKey == QLatin1String("IDv Tags"))
        return commandKey;
    return kPages[0];
}

int frmOptions::OpenOptions(Services& services, MainWindowHost* host, QWidget* owner,
                            const QString& commandKey) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Building the dialog reads the store and loads its pictures, so the wait cursor covers it and
    // is restored before the modal loop.
    frmOptions dialog(services, host, owner);
    dialog.SelectPage(PageForCommand(commandKey));
    QApplication::restoreOverrideCursor();
    // Returns QDialog::Accepted after OK and Rejected otherwise.
    return dialog.exec();
}
