/*
 * Builds the audio CD burner window on the job window. The constructor lays out the drive, speed,
 * disc and data-size controls, and fills the destination combo that holds the temporary folder.
 * When both an engine and a burner exist, it also makes the CdBurnRun and lists the drives. The
 * run's stateChanged decides which controls are enabled, and readyToBurn, handed to the run as a
 * callback, asks for an image folder when the chosen drive writes an image. A drive choice goes
 * through cboDrv_Click, which refills the speeds and disc details; changes to the item list update
 * the data size only while the run is idle.
 */
#include "frmVideoCDBurner.h"

#include "ItemsListModel.h"
#include "Workspace.h"

#include "AppFolder.h"
#include "AudioCdBurner.h"
#include "Dialogs.h"
#include "EndEvents.h"
#include "GradientFill.h"
#include "Helpers.h"
#include "ItemsGrid.h"
#include "ItemsListModel.h"
#include "MainWindowHost.h"
#include "Messages.h"
#include "ProductIdentity.h"
#include "Services.h"
#include "UserSettings.h"
#include "VideoEngine.h"
#include "WidgetHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {
// The text is HTML-escaped inside an anchor whose href is only "#", so a click raises
// linkActivated without opening anything.
QLabel* link(const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), parent);
    l->setObjectName(QLatin1String(name));
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

// Value labels can be selected with the mouse, so the disc details can be copied.
QLabel* valueLabel(const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// The palette and the font are copied, changed and set back, so only the text colour role and the
// boldness change.
void showColoured(QLabel* label, const QString& text, qint64 colour, bool bold) {
    label->setText(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ColourFromNumber(colour));
    label->setPalette(palette);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
}
}  // namespace

frmVideoCDBurner::frmVideoCDBurner(Services& services, MainWindowHost& host, QWidget* owner)
    : JobWindow(services, host, QStringLiteral("Video To Audio CD Burner"), owner) {
    setObjectName(QStringLiteral("g_frmVideoCDBurner"));
    // Without a burner there is no run and no drive list, and the constructor ends by showing that
    // no writer was found.
    if (m_services.createCdBurner)
        m_burner = m_services.createCdBurner();
    // The third end event opens the CD tray; only the options set it.
    chkOpenDestinationFolder()->setText(QStringLiteral("Open the CD door"));
    chkOpenDestinationFolder()->hide();

    QWidget* page = propertiesPage();
    auto* grid = new QGridLayout(page);
    // The destination folder (the window's txtToPath) is not shown: it only
    // holds "tmpcd/".

    grid->addWidget(new QLabel(QStringLiteral("CDs:"), page), 0, 0);
    m_cboDrv = new QComboBox(page);
    m_cboDrv->setObjectName(QStringLiteral("cboDrv"));
    m_cboDrv->setMinimumContentsLength(28);
    grid->addWidget(m_cboDrv, 0, 1, 1, 2);
    m_lblBrowse = link(QStringLiteral("Browse with explorer"), "lblBrowse", page);
    grid->addWidget(m_lblBrowse, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Speeds:"), page), 1, 0);
    m_cboSpeed = new QComboBox(page);
    m_cboSpeed->setObjectName(QStringLiteral("cboSpeed"));
    grid->addWidget(m_cboSpeed, 1, 1);
    m_cmdOpenCD = new QPushButton(QStringLiteral("Open CD"), page);
    m_cmdOpenCD->setObjectName(QStringLiteral("cmdOpenCD"));
    m_cmdClose = new QPushButton(QStringLiteral("Close CD"), page);
    m_cmdClose->setObjectName(QStringLiteral("cmdClose"));
    grid->addWidget(m_cmdOpenCD, 1, 2);
    grid->addWidget(m_cmdClose, 1, 3);

    m_lblDiskSize = valueLabel("lblDiskSize", page);
    m_lblDiskCapacity = valueLabel("lblDiskCapacity", page);
    m_lblState = valueLabel("lblState", page);
    m_lblState->setWordWrap(true);
    grid->addWidget(new QLabel(QStringLiteral("Disk Size"), page), 2, 0);
    grid->addWidget(m_lblDiskSize, 2, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Disk Capacity"), page), 3, 0);
    grid->addWidget(m_lblDiskCapacity, 3, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Disk State"), page), 4, 0);
    grid->addWidget(m_lblState, 4, 1, 1, 3);

    m_lblDataSize = new QLabel(QStringLiteral("Data Size:"), page);
    m_lblDataSize->setObjectName(QStringLiteral("lblDataSize"));
    grid->addWidget(m_lblDataSize, 5, 0, 1, 4);
    m_prgSize = new QProgressBar(page);
    m_prgSize->setObjectName(QStringLiteral("prgSize"));
    // SetDataSize sets the same range again each time it runs.
    m_prgSize->setRange(0, 83);
    m_prgSize->setValue(0);
    m_prgSize->setTextVisible(false);
    grid->addWidget(m_prgSize, 6, 0, 1, 4);
    auto* marks = new QHBoxLayout;
    marks->addWidget(new QLabel(QStringLiteral("0 MIN"), page));
    marks->addStretch(1);
    marks->addWidget(new QLabel(QStringLiteral("80 MIN"), page));
    grid->addLayout(marks, 7, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    // The stretch row below the size marks keeps the controls packed at the top of the page.
    grid->setRowStretch(8, 1);

    // Loading.
    Log(QStringLiteral("Loading properties..."));
    // The temporary WAVs go under the destination the main window shows, as
    // every other run's files do (a typed folder is in no history yet).
    const QString main = m_host.workspace().destination().trimmed();
    // The history fills the combo first, then the main window's destination overrides it, else the
    // default applies. The trailing slash lets tempFolder append "tmpcd/" directly: "/videos"
    // becomes "/videos/", so the temporary folder is "/videos/tmpcd/".
    FillCombInLast(m_txtToPath);
    if (!main.isEmpty())
        m_txtToPath->setEditText(main);
    if (m_txtToPath->currentText().isEmpty())
        m_txtToPath->setEditText(DefaultDestination());
    m_txtToPath->setEditText(WithTrailingSlash(m_txtToPath->currentText()));
    // The temporary folder is made at once, before any run writes into it.
    MakeFolder(tempFolder());
    const int rows = m_host.workspace().items().count();
    lblProgressTotal()->setText(QStringLiteral("Total (0/%1)").arg(rows));
    Log(QStringLiteral("Ready."));
    Log(QString::number(rows) + QStringLiteral(" items to convert."));

    // A run needs both the engine that converts and the burner that writes; without either, m_run
    // stays null and Start does nothing.
    if (m_engine && m_burner) {
        m_run = std::make_unique<CdBurnRun>(*m_engine, *m_burner, runQuestions());
        m_run->readyToBurn = [this](QChar drive, bool atStart) {
            return readyToBurn(drive, atStart);
        };
        CdBurnRun* run = m_run.get();
        bindRun(run);
        connect(run, &CdBurnRun::stateChanged, this, &frmVideoCDBurner::stateChanged);

        // The drives, the first one chosen.
        const int count = m_burner->DriveCount();
        // Drives are numbered from 1 to DriveCount. The first addItem selects an entry before
        // currentIndexChanged is connected, so cboDrv_Click is called explicitly at the end of the
        // constructor.
        for (int i = 1; i <= count; ++i) m_cboDrv->addItem(m_burner->DriveName(i));
    }
    // The data size follows the list while no run goes on (a run converts
    // the list as it was at Start).
    ItemsListModel* items = &m_host.workspace().items();
    // Without a run the display always follows the list; with one, it follows only in the Idle
    // state.
    auto listChanged = [this, items] {
        if (m_run && m_run->state() != CdBurnRun::State::Idle)
            return;
        SetDataSize(MeasureCdData(*items));
        lblProgressTotal()->setText(QStringLiteral("Total (0/%1)").arg(items->count()));
    };
    connect(items, &ItemsListModel::inserted, this, listChanged);
    connect(items, &ItemsListModel::removed, this, listChanged);
    connect(items, &ItemsListModel::wasReset, this, listChanged);
    // Only edits whose column range covers COL_TIME change the playing time: first 0 with last
    // COL_TIME counts, while first COL_TIME + 1 does not.
    connect(items, &ItemsListModel::changed, this, [listChanged](int, int first, int last) {
        if (first <= COL_TIME && last >= COL_TIME)
            listChanged();
    });
    // A long text (a refusal of the drive) is read whole in its tip.
    if (m_run) {
        connect(m_run.get(), &Run::progressChanged, this,
                [this] { lblProgressCurrent()->setToolTip(lblProgressCurrent()->text()); });
    }
    connect(m_cboDrv, &QComboBox::currentIndexChanged, this, &frmVideoCDBurner::cboDrv_Click);
    connect(m_cmdOpenCD, &QPushButton::clicked, this, &frmVideoCDBurner::cmdOpenCD_Click);
    connect(m_cmdClose, &QPushButton::clicked, this, &frmVideoCDBurner::cmdClose_Click);
    connect(m_lblBrowse, &QLabel::linkActivated, this, &frmVideoCDBurner::BrowseWithExplorer);
    connect(cmdStart(), &QPushButton::clicked, this, &frmVideoCDBurner::cmdStart_Click);
    // With drives, the first one's speeds and disc details are read now; with none, the state
    // label carries the refusal in bold.
    if (m_cboDrv->count() > 0)
        cboDrv_Click();
    else
        showColoured(m_lblState, QStringLiteral("No CD writer was found."), 255, true);
}

frmVideoCDBurner::~frmVideoCDBurner() {
    if (m_burner)
        m_burner->Release();
}

// Relies on the trailing slash the constructor puts on the combo's text.
QString frmVideoCDBurner::tempFolder() const {
    return m_txtToPath->currentText() + QStringLiteral("tmpcd/");
}

// When tooBig is set, the bar's highlight colour and a bold label mark the overflow. Otherwise the
// application's highlight colour and a normal font are restored, so a list that shrinks back under
// the limit loses the mark.
void frmVideoCDBurner::SetDataSize(const CdDataSize& size) {
    m_prgSize->setRange(0, 83);
    m_prgSize->setValue(size.barValue);
    QPalette palette = m_prgSize->palette();
    palette.setColor(QPalette::Highlight, size.tooBig
                                              ? ColourFromNumber(255)
                                              : QApplication::palette().color(QPalette::Highlight));
    m_prgSize->setPalette(palette);
    QFont font = m_lblDataSize->font();
    font.setBold(size.tooBig);
    m_lblDataSize->setFont(font);
    m_lblDataSize->setText(size.text);
}

// The drive is the first character of the combo entry; an empty combo gives a null QChar, which
// the click handlers check before using the burner.
QChar frmVideoCDBurner::selectedDrive() const {
    const QString entry = m_cboDrv->currentText();
    return entry.isEmpty() ? QChar() : entry.at(0);
}

// The speed is stored as item data; with no selection the answer is -1.
int frmVideoCDBurner::selectedSpeed() const {
    return m_cboSpeed->currentIndex() < 0 ? -1 : m_cboSpeed->currentData().toInt();
}

void frmVideoCDBurner::cboDrv_Click() {
    const QChar drive = selectedDrive();
    if (!m_burner || drive.isNull())
        return;
    m_cboSpeed->clear();
    for (const CdSpeedEntry& entry : CdSpeedEntries(*m_burner, drive))
        m_cboSpeed->addItem(entry.text, entry.speed);
    // On an empty speed list this index is -1, which clears the selection, so selectedSpeed
    // answers -1.
    m_cboSpeed->setCurrentIndex(m_cboSpeed->count() - 1);  // "Max."
    m_lblDiskSize->setText(QString::number(m_burner->DiscSize(drive)));
    m_lblDiskCapacity->setText(CdCapacityText(m_burner->DiscCapacity(drive)));
    // An empty DiscState means no problem to report, and CdStateText supplies the plain text. A
    // non-empty state is itself the message and is shown in bold.
    const QString state = m_burner->DiscState(drive);
    if (state.isEmpty())
        showColoured(m_lblState, CdStateText(state), 0x8000, false);
    else
        showColoured(m_lblState, state, 255, true);
    // The drive that writes an image has no tray.
    const bool tray = !m_burner->WritesImage(drive);
    m_cmdOpenCD->setEnabled(tray);
    m_cmdClose->setEnabled(tray);
}

void frmVideoCDBurner::cmdOpenCD_Click() {
    if (m_burner && !selectedDrive().isNull())
        m_burner->EjectTray(selectedDrive());
}

void frmVideoCDBurner::cmdClose_Click() {
    if (!m_burner || selectedDrive().isNull())
        return;
    m_burner->CloseTray(selectedDrive());
    // Closing the tray can change the disc, so the speeds and details are read again.
    cboDrv_Click();
}

void frmVideoCDBurner::BrowseWithExplorer() {
    if (!m_burner || selectedDrive().isNull())
        return;
    // An empty folder gets a different message for an image drive (no image folder yet) than for a
    // real drive (no mounted disc).
    const QString folder = m_burner->DriveFolder(selectedDrive());
    if (folder.isEmpty()) {
        m_services.messages->Information(
            m_burner->WritesImage(selectedDrive())
                ? QStringLiteral("No folder is chosen for the disc image yet.")
                : QStringLiteral("The disc in this drive is not mounted: there is nothing to "
                                 "browse."),
            QString(), this);
        return;
    }
    OpenOrTell(m_services, this, folder);
}

// The run calls this at start and may call it later. A drive that writes a real disc needs
// nothing. At start the folder question is always asked; later it is skipped when the current
// image folder exists. Declining answers false and logs why.
bool frmVideoCDBurner::readyToBurn(QChar drive, bool atStart) {
    if (!m_burner->WritesImage(drive))
        return true;
    const QString folder = m_burner->imageFolder();
    // The folder is chosen at each start; a later switch to the image drive
    // asks when the burn begins.
    if (!atStart && !folder.isEmpty() && IsFolder(folder))
        return true;
    // The question starts at the folder chosen last, in this window or an
    // earlier one.
    QString start = folder;
    // The question starts from the current image folder, else the saved setting, else the
    // destination combo's folder.
    if (start.isEmpty())
        start = GetUserSetting(QStringLiteral("CdBurner"), QStringLiteral("ImageFolder"), QString())
                    .toString();
    if (start.isEmpty() || !IsFolder(start))
        start = m_txtToPath->currentText();
    const QString chosen = m_services.dialogs->BrowseForFolder(
        QStringLiteral("Select a folder for the disc image"), start, this);
    if (chosen.isEmpty()) {
        Log(QStringLiteral("No folder was chosen for the disc image."));
        return false;
    }
    // The chosen folder is stored with its trailing slash, both on the burner and in the user
    // settings that seed the next question.
    m_burner->setImageFolder(WithTrailingSlash(chosen));
    SaveUserSetting(QStringLiteral("CdBurner"), QStringLiteral("ImageFolder"),
                    WithTrailingSlash(chosen));
    return true;
}

// Starts only from Idle. beginRun may refuse the snapshot and folder, and then nothing starts.
void frmVideoCDBurner::cmdStart_Click() {
    if (!m_run || m_run->state() != CdBurnRun::State::Idle)
        return;
    // The drive, the speed and the folder as they are now: the run keeps them
    // to the end, whatever the boxes show meanwhile.
    ItemsListModel& items = m_host.workspace().items();
    if (!beginRun(SnapshotItems(items), tempFolder()))
        return;
    // Start can refuse at once and stay Idle, so the job controls and the main window's Convert
    // are handed back here.
    m_run->Start(items, {selectedDrive(), selectedSpeed(), tempFolder()});
    // Refused before converting (no drive, no speed, no image folder).
    if (m_run->state() == CdBurnRun::State::Idle) {
        setRunning(false);
        m_host.setConvertEnabled(true);
    }
}

void frmVideoCDBurner::stateChanged(CdBurnRun::State state) {
    const bool burning = state == CdBurnRun::State::Burning;
    // Every state but Idle counts as running.
    setRunning(state != CdBurnRun::State::Idle);
    // While the disc is written nothing may be changed, Abort included.
    if (burning)
        cmdAbort()->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(m_cboDrv), static_cast<QWidget*>(m_cboSpeed),
                       static_cast<QWidget*>(m_lblBrowse)})
        w->setEnabled(!burning);
    // The tray buttons need a burner, a drive that is not an image writer, and no burn in
    // progress.
    const bool tray = !burning && m_burner && !m_burner->WritesImage(selectedDrive());
    m_cmdOpenCD->setEnabled(tray);
    m_cmdClose->setEnabled(tray);
    if (state == CdBurnRun::State::Idle) {
        if (windowState() & Qt::WindowMinimized)
            setWindowState(Qt::WindowNoState);
        m_host.setCaption(AppTitle());
    }
}

// The destination is ignored; the tray opened is that of the drive the run holds, not the one the
// combo shows now.
void frmVideoCDBurner::folderEvent(const QString&) {
    if (m_burner && m_run)
        m_burner->EjectTray(m_run->drive());
}

// Closing is refused while Exit is disabled. Otherwise the burner is released and the run's
// temporary files are deleted before the base close.
void frmVideoCDBurner::closeEvent(QCloseEvent* event) {
    if (!cmdExit()->isEnabled()) {
        event->ignore();
        return;
    }
    if (m_burner)
        m_burner->Release();
    if (m_run)
        m_run->DeleteTempFiles();
    JobWindow::closeEvent(event);
}
