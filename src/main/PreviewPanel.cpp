/*
 * Builds the preview panel's child widgets at twip positions and runs the preview through one of
 * two players. The MediaPlayer is made once, on demand, and draws into cMoviePlayer1. The
 * ScreenPlayer draws into picScreen, is made when play starts and is destroyed on stop. Three
 * timers poll them: Timer1 reads the ScreenPlayer position every 500 ms, Timer2 pumps its events
 * every 1 ms, and Timer3 reads the MediaPlayer position every 300 ms; each feeds the slider and
 * the position label. The panel also fills the information grid from the selected row of the items
 * grid and supplies the status bar texts.
 */
#include "PreviewPanel.h"

#include "Helpers.h"
#include "ItemRecord.h"
#include "ItemsGrid.h"
#include "MediaPlayer.h"
#include "Options.h"
#include "ScreenPlayer.h"
#include "Services.h"
#include "Twips.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>

namespace {
// Places a child at a position and size given in twips.
void placeTwips(QWidget* widget, int left, int top, int width, int height) {
    // Left and width are converted on the X scale, top and height on the Y scale.
    widget->setGeometry(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width),
                        TwipsToPixelsY(height));
}

// Controls of the panel (twips).
// The player surface and the information grid take the panel's width.
constexpr int kScreenWidth = PreviewPanel::kPanelWidth;
// The slider starts 65 twips below the 2415-twip player surface. The play toolbar host and the
// time labels share the row at 2760, and the labels start just right of the 2175-twip host.
constexpr int kSliderTop = 2480, kSliderWidth = 3435, kSliderHeight = 240;
constexpr int kHostTop = 2760, kHostWidth = 2175;
constexpr int kPosLeft = 2280, kSlashLeft = 2775, kTotalLeft = 2835, kLabelsTop = 2760;
constexpr int kLabelHeight = 240;
// With this gap the information grid's top is 2760 + 500 + 80 = 3340 twips.
constexpr int kGridInfoGap = 80;

constexpr int kInfoRows = 11;
// kInfoProperties and kInfoColumns are parallel by index. The last row, "Item", is the one
// GetFileInfoToGridInfo reads back to tell which item is shown.
const char* const kInfoProperties[kInfoRows] = {
    "File Name",        "Total Time",    "File Size", "Video Codec",
    "Video Resolution", "Video FPS",     "Bitrate",   "Audio Codec",
    "Audio Sample",     "Audio Bitrate", "Item"};
// The items grid column of each information row; 0 for "Item", the row
// number itself.
const int kInfoColumns[kInfoRows] = {COL_FILE,
                                     COL_TIME,
                                     COL_SIZE,
                                     COL_FILEPROP_VIDEO_CODEC,
                                     COL_FILEPROP_VIDEO_RESOLUTION,
                                     COL_FILEPROP_VIDEO_FPS,
                                     COL_FILEPROP_VIDEO_BITRATE,
                                     COL_FILEPROP_VIDEO_AUDIO_CODEC,
                                     COL_FILEPROP_VIDEO_AUDIO_SAMPLE,
                                     COL_FILEPROP_VIDEO_AUDIO_BITRATE,
                                     0};

const QString kZeroTime = QStringLiteral("0:00:00");

// Shows the hourglass for its lifetime, whatever way the scope is left.
class Hourglass {
public:
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};
}  // namespace

// For example, 3 rows give "3 Items.".
QString ItemsCountText(int rows) {
    return QString::number(rows) + QStringLiteral(" Items.");
}

QString TotalTimeLengthText(const QStringList& times) {
    // The sum is kept in 64 bits and capped at INT32_MAX before conversion, so many long times
    // can't wrap.
    qint64 total = 0;
    for (const QString& time : times) total += TimeStringAsSeconds(time);
    QString text = SecondsAsTimeString(static_cast<qint32>(qMin<qint64>(total, INT32_MAX)));
    // Only one "0" is added, so a seven-character text such as "1:01:05" becomes "01:01:05", while
    // a shorter text stays shorter than 8.
    if (text.size() < 8)
        text.prepend(QLatin1Char('0'));
    return QStringLiteral("Total Time Length: ") + text;
}

QString TotalTimeLengthText(const ItemsGrid& grid) {
    QStringList times;
    // Item rows are numbered from 1 to Rows() inclusive.
    for (int row = 1; row <= grid.Rows(); ++row) times << grid.CellText(row, COL_TIME);
    return TotalTimeLengthText(times);
}

PreviewPanel::PreviewPanel(ItemsGrid* grid, Services& services, QWidget* parent)
    : QWidget(parent), m_grid(grid), m_services(services) {
    setObjectName(QStringLiteral("PicControl"));
    buildControls();
}

PreviewPanel::~PreviewPanel() {
    // The timers go first because their slots call into the players being torn down here.
    m_timer1.stop();
    m_timer2.stop();
    m_timer3.stop();
    // The players go before the widgets they draw into.
    if (m_screenPlayer)
        m_screenPlayer->ClosePlayer();
    m_screenPlayer.reset();
    m_mediaPlayer.reset();
}

void PreviewPanel::buildControls() {
    // White, no border.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    resize(TwipsToPixelsX(kPanelWidth), TwipsToPixelsY(6000));

    // Both surfaces get the same black rectangle at the top. Only one is shown at a time, picked
    // by the player option in PlayStart and ShowPlayerPart.
    auto blackSurface = [this](const char* name) {
        auto* surface = new QWidget(this);
        surface->setObjectName(QLatin1String(name));
        surface->setAutoFillBackground(true);
        QPalette black = surface->palette();
        black.setColor(QPalette::Window, Qt::black);
        surface->setPalette(black);
        placeTwips(surface, 0, 0, kScreenWidth, kPlayerHeight);
        return surface;
    };
    m_picScreen = blackSurface("picScreen");
    m_cMoviePlayer1 = blackSurface("cMoviePlayer1");
    m_cMoviePlayer1->hide();

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("Slider1"));
    // The range stays 0 to 0 until OpenMediaFile or Timer1 learns a length.
    m_slider->setRange(0, 0);
    placeTwips(m_slider, 0, kSliderTop, kSliderWidth, kSliderHeight);
    // Values set by code, such as the timers' setValue, also reach Slider1_Change.
    connect(m_slider, &QSlider::valueChanged, this, &PreviewPanel::Slider1_Change);

    m_toolbarHost = new QWidget(this);
    m_toolbarHost->setObjectName(QStringLiteral("cToolbarHostPlayer"));
    placeTwips(m_toolbarHost, 0, kHostTop, kHostWidth, kPlayButtonsHostHeight);
    m_toolbar = new QToolBar(m_toolbarHost);
    m_toolbar->setObjectName(QStringLiteral("tlbrPlayButtons"));
    m_toolbar->setIconSize(QSize(24, 24));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    // Four 24-pixel buttons and a separator fit the host's width only
    // without the toolbar's own margins.
    m_toolbar->setContentsMargins(0, 0, 0, 0);
    m_toolbar->setStyleSheet(
        QStringLiteral("QToolBar { border: 0px; padding: 0px; spacing: 0px; }"
                       "QToolButton { padding: 2px; }"));
    m_toolbar->setGeometry(m_toolbarHost->rect());
    // Placeholder images until the window hands over imgPlayer.
    const QStyle::StandardPixmap placeholders[4] = {QStyle::SP_MediaPlay, QStyle::SP_MediaPause,
                                                    QStyle::SP_MediaStop,
                                                    QStyle::SP_TitleBarMaxButton};
    const char* const keys[4] = {"Play", "Pause", "Stop", "External Player"};
    // The separator goes in before the fourth action, setting External Player apart. Indexes 0 to
    // 3 of m_actions match the image numbers of setImgPlayer.
    for (int i = 0; i < 4; ++i) {
        if (i == 3)
            m_toolbar->addSeparator();
        const QString key = QLatin1String(keys[i]);
        QAction* action = m_toolbar->addAction(style()->standardIcon(placeholders[i]), key);
        action->setObjectName(key);
        action->setToolTip(key);
        m_actions[i] = action;
    }
    // The buttons do nothing while the items grid is empty.
    connect(m_actions[0], &QAction::triggered, this, [this] {
        if (hasItems())
            PlayStart();
    });
    connect(m_actions[1], &QAction::triggered, this, [this] {
        if (hasItems())
            PlayPause();
    });
    connect(m_actions[2], &QAction::triggered, this, [this] {
        if (hasItems())
            PlayStop();
    });
    connect(m_actions[3], &QAction::triggered, this, [this] {
        if (hasItems())
            ExternalPlayer();
    });

    // Tahoma 6.75 where it exists; elsewhere the fallback font is shrunk
    // until "0:00:00" fits the space the labels have.
    QFont small(QStringLiteral("Tahoma"));
    small.setPointSizeF(6.75);
    {
        // The room is the pixel width of the 495-twip position label less one pixel. The loop
        // steps down 0.25 pt at a time and stops at 4.5 pt even if the text still doesn't fit, so
        // it runs at most nine times.
        const int room = TwipsToPixelsX(kSlashLeft - kPosLeft) - 1;
        while (small.pointSizeF() > 4.5 &&
               QFontMetrics(small).horizontalAdvance(QStringLiteral("0:00:00")) > room)
            small.setPointSizeF(small.pointSizeF() - 0.25);
    }
    QPalette grey = palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    auto label = [&](const char* name, const QString& text, int left, int right,
                     Qt::Alignment align) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setFont(small);
        l->setPalette(grey);
        l->setAlignment(align | Qt::AlignVCenter);
        placeTwips(l, left, kLabelsTop, right - left, kLabelHeight);
        return l;
    };
    m_lblPos = label("lblPos", kZeroTime, kPosLeft, kSlashLeft, Qt::AlignLeft);
    m_lblSlash = label("lblSlash", QStringLiteral("/"), kSlashLeft, kTotalLeft, Qt::AlignLeft);
    // lblTotal is right-aligned so its text ends 60 twips from the panel's right edge.
    m_lblTotal = label("lblTotal", kZeroTime, kTotalLeft, kPanelWidth - 60, Qt::AlignRight);

    m_gridInfo = new QTableWidget(0, 2, this);
    m_gridInfo->setObjectName(QStringLiteral("cGridInfo"));
    m_gridInfo->setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    m_gridInfo->horizontalHeaderItem(0)->setData(Qt::UserRole, QStringLiteral("Name"));
    m_gridInfo->horizontalHeaderItem(1)->setData(Qt::UserRole, QStringLiteral("Value"));
    m_gridInfo->setColumnWidth(0, 100);
    m_gridInfo->setColumnWidth(1, 100);
    m_gridInfo->verticalHeader()->hide();
    m_gridInfo->verticalHeader()->setDefaultSectionSize(20);
    // A minimum of 1 lets each row take the 20-pixel height set when the grid is filled.
    m_gridInfo->verticalHeader()->setMinimumSectionSize(1);
    m_gridInfo->setShowGrid(true);
    m_gridInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_gridInfo->setSelectionMode(QAbstractItemView::NoSelection);
    m_gridInfo->setWordWrap(false);
    QPalette window = m_gridInfo->palette();
    window.setColor(QPalette::Base, palette().color(QPalette::Base));
    m_gridInfo->setPalette(window);
    // The grid starts 2000 twips high; setInfoGridHeight and ShowPlayerPart change its height and
    // top later.
    placeTwips(m_gridInfo, 0, kHostTop + kPlayButtonsHostHeight + kGridInfoGap, kScreenWidth, 2000);

    m_timer1.setObjectName(QStringLiteral("Timer1"));
    m_timer1.setInterval(500);
    m_timer2.setObjectName(QStringLiteral("Timer2"));
    m_timer2.setInterval(1);
    m_timer3.setObjectName(QStringLiteral("Timer3"));
    m_timer3.setInterval(300);
    connect(&m_timer1, &QTimer::timeout, this, &PreviewPanel::Timer1_Timer);
    connect(&m_timer2, &QTimer::timeout, this, &PreviewPanel::Timer2_Timer);
    connect(&m_timer3, &QTimer::timeout, this, &PreviewPanel::Timer3_Timer);
}

void PreviewPanel::setImgPlayer(const QList<QIcon>& images) {
    // Icons past the fourth are ignored, and missing ones leave the placeholder images in place.
    for (int i = 0; i < 4 && i < images.size(); ++i) m_actions[i]->setIcon(images[i]);
}

bool PreviewPanel::useMediaPlayer() const {
    // Only the value 1 selects the MediaPlayer; any other value uses the ScreenPlayer.
    return g_Options.General.VideoPlayerMode == 1;
}

bool PreviewPanel::hasItems() const {
    return m_grid && m_grid->Rows() > 0;
}

MediaPlayer* PreviewPanel::media() {
    // Creation is tried again on each call while no player exists; with no factory it returns
    // null, and callers then return silently.
    if (!m_mediaPlayer && m_services.createMediaPlayer)
        m_mediaPlayer = m_services.createMediaPlayer(m_cMoviePlayer1);
    return m_mediaPlayer.get();
}

void PreviewPanel::PlayStart() {
    if (!hasItems())
        return;
    const QString source = m_grid->CellText(m_grid->SelectedRow(), COL_SOURCE);
    // A different selected source stops the old preview first, which also destroys the
    // ScreenPlayer, and then records the new source.
    if (source != m_sVideoFileToPlay) {
        PlayStop();
        m_sVideoFileToPlay = source;
    }

    if (useMediaPlayer()) {
        m_cMoviePlayer1->show();
        m_picScreen->hide();
        MediaPlayer* player = media();
        if (!player)
            return;
        // Status texts starting with "Playin" mean it is already playing, so nothing is done;
        // "Paused" means resume. Anything else reopens the file from the start.
        const QString status = player->MediaStatus();
        if (status.startsWith(QLatin1String("Playin")))
            return;
        if (status.startsWith(QLatin1String("Paused"))) {
            player->MediaResume();
            return;
        }
        // A file the player cannot open leaves the labels as they are.
        if (!OpenMediaFile(m_sVideoFileToPlay))
            return;
        player->MediaPlay();
        m_timer3.start();
        // picScreen has the same size as cMoviePlayer1, so its width and height fit the visible
        // surface.
        player->MediaSetWindow(0, 0, m_picScreen->width(), m_picScreen->height());
        return;
    }

    m_cMoviePlayer1->hide();
    m_picScreen->show();
    // The ScreenPlayer is made here on demand. PlayStop destroys it, so a play after a stop uses a
    // new one.
    if (!m_screenPlayer) {
        if (!m_services.createScreenPlayer)
            return;
        m_screenPlayer = m_services.createScreenPlayer();
        if (!m_screenPlayer)
            return;
    }
    const int state = m_screenPlayer->PlayerState();
    if (state == ScreenPlayer::Paused) {
        m_screenPlayer->TogglePause();
        return;
    }
    if (state == ScreenPlayer::Playing)
        return;
    if (!m_screenPlayer->PlayInWindow(m_sVideoFileToPlay, m_picScreen, m_picScreen->width(),
                                      m_picScreen->height()))
        return;
    // The timers start only after PlayInWindow succeeds, so a failed open leaves nothing polling.
    m_timer2.start();
    m_timer1.start();
}

bool PreviewPanel::OpenMediaFile(const QString& path) {
    MediaPlayer* player = media();
    if (!player)
        return false;
    // Any earlier file is closed before the new name is set and opened.
    player->MediaClose();
    player->setMediaFileName(path);
    if (!player->MediaOpen(QStringLiteral("child")))
        return false;
    // The slider and labels treat the length as seconds; a length of 125 gives a slider range of 0
    // to 125 and SecondsAsTimeString(125) as the total.
    const int length = player->MediaLength();
    m_slider->setMaximum(length);
    m_lblTotal->setText(SecondsAsTimeString(length));
    return true;
}

void PreviewPanel::PlayPause() {
    // Toggles between pause and resume on the MediaPlayer, creating it if needed. On the
    // ScreenPlayer path it only pauses; resuming goes through PlayStart.
    if (useMediaPlayer()) {
        MediaPlayer* player = media();
        if (!player)
            return;
        if (player->MediaStatus().startsWith(QLatin1String("Paused")))
            player->MediaResume();
        else
            player->MediaPause();
        return;
    }
    if (m_screenPlayer && m_screenPlayer->PlayerState() == ScreenPlayer::Playing)
        m_screenPlayer->TogglePause();
}

void PreviewPanel::PlayStop() {
    if (useMediaPlayer()) {
        if (MediaPlayer* player = media()) {
            // Setting the slider to 0 below also runs Slider1_Change, which writes the label and
            // seeks to 0 again before the explicit label reset.
            player->MediaSeek(0);
            player->MediaStop();
        }
        m_timer3.stop();
        m_slider->setValue(0);
        m_lblPos->setText(kZeroTime);
        // A preview started before the player option changed must not go on
        // playing out of reach of the Stop button.
        dropScreenPreview();
        return;
    }
    if (m_screenPlayer) {
        // Polling stops before StopPlaying so no timer tick reads a stopped player. After this
        // branch, stopMediaPreview also ends a MediaPlayer preview started under the other option.
        m_timer1.stop();
        m_timer2.stop();
        m_screenPlayer->StopPlaying();
        {
            // The position label keeps its text.
            const QSignalBlocker quiet(m_slider);
            m_slider->setValue(0);
        }
        m_screenPlayer->ClosePlayer();
        m_screenPlayer.reset();
    }
    stopMediaPreview();
}

// The player object and its open file are kept; only a playing or paused preview is stopped, and
// Timer3 stops in every case.
void PreviewPanel::stopMediaPreview() {
    if (!m_mediaPlayer)
        return;
    const QString status = m_mediaPlayer->MediaStatus();
    if (status.startsWith(QLatin1String("Playin")) || status.startsWith(QLatin1String("Paused")))
        m_mediaPlayer->MediaStop();
    m_timer3.stop();
}

// Does the same as PlayStop's ScreenPlayer branch but leaves the slider and labels untouched.
void PreviewPanel::dropScreenPreview() {
    if (!m_screenPlayer)
        return;
    m_timer1.stop();
    m_timer2.stop();
    m_screenPlayer->StopPlaying();
    m_screenPlayer->ClosePlayer();
    m_screenPlayer.reset();
}

void PreviewPanel::ExternalPlayer() {
    if (!hasItems() || !m_services.createScreenPlayer)
        return;
    // A separate, temporary ScreenPlayer is used, so the preview's own player and timers are left
    // alone. It is closed and then destroyed when this function returns.
    std::unique_ptr<ScreenPlayer> player = m_services.createScreenPlayer();
    if (!player)
        return;
    const QString source = m_grid->CellText(m_grid->SelectedRow(), COL_SOURCE);
    // The path is wrapped in double quotes.
    player->PlayInOwnWindow(QLatin1Char('"') + source + QLatin1Char('"'));
    player->ClosePlayer();
}

void PreviewPanel::Slider1_Change(int value) {
    m_lblPos->setText(SecondsAsTimeString(value));
    // Only the media player can seek; the FFmpeg preview's slider only shows
    // the position.
    if (m_mediaPlayer)
        m_mediaPlayer->MediaSeek(value);
}

void PreviewPanel::Timer1_Timer() {
    if (!m_screenPlayer || m_screenPlayer->PlayerState() != ScreenPlayer::Playing)
        return;
    const int position = m_screenPlayer->PlayPosition();
    m_lblPos->setText(SecondsAsTimeString(position));
    const int length = m_screenPlayer->PlayLength();
    // The maximum is updated before the value because QSlider clamps a value to its range. With a
    // maximum of 0, a position of 12 would otherwise be stored as 0.
    if (m_slider->maximum() != length) {
        m_slider->setMaximum(length);
        m_lblTotal->setText(SecondsAsTimeString(length));
    }
    m_slider->setValue(position);
}

void PreviewPanel::Timer2_Timer() {
    // This runs every 1 ms while the ScreenPlayer preview plays.
    if (m_screenPlayer)
        m_screenPlayer->PumpEvents();
}

void PreviewPanel::Timer3_Timer() {
    if (!m_mediaPlayer)
        return;
    const int position = m_mediaPlayer->MediaPosition();
    m_slider->setValue(position);
    m_lblPos->setText(SecondsAsTimeString(position));
}

// Busy means the application's override cursor or the window's own cursor is the wait cursor.
bool PreviewPanel::mainWindowBusy() const {
    const QCursor* override = QApplication::overrideCursor();
    if (override && override->shape() == Qt::WaitCursor)
        return true;
    return window()->cursor().shape() == Qt::WaitCursor;
}

void PreviewPanel::GetFileInfoToGridInfo(bool bDoItAnyWay) {
    if (!m_grid)
        return;
    const int selected = m_grid->SelectedRow();
    // The grid already shows this item.
    if (m_gridInfo->rowCount() == kInfoRows) {
        const QTableWidgetItem* item = m_gridInfo->item(kInfoRows - 1, 1);
        const QTableWidgetItem* name = m_gridInfo->item(0, 1);
        if (item && name && item->text() == QString::number(selected) &&
            name->text() == m_grid->CellText(selected, COL_FILE))
            return;
    }

    // The grid is cleared before the checks that follow, so an empty list, no selection or a busy
    // window each leave it empty.
    m_gridInfo->setRowCount(0);
    if (m_grid->Rows() <= 0) {
        // Nothing left to preview: the player shows no length either.
        m_slider->setMaximum(0);
        m_lblPos->setText(kZeroTime);
        m_lblTotal->setText(kZeroTime);
        return;
    }
    // Rows are numbered from 1, so 0 or less means no row is selected.
    if (selected < 1)
        return;
    if (mainWindowBusy() && !bDoItAnyWay)
        return;

    const Hourglass hourglass;
    // Repaints stay off while the 22 cells are filled.
    m_gridInfo->setUpdatesEnabled(false);
    m_gridInfo->setRowCount(kInfoRows);
    for (int i = 0; i < kInfoRows; ++i) {
        auto* property = new QTableWidgetItem(QLatin1String(kInfoProperties[i]));
        // A column of 0 marks the "Item" row, which shows the row number, such as "3".
        const QString value = kInfoColumns[i] ? m_grid->CellText(selected, kInfoColumns[i])
                                              : QString::number(selected);
        m_gridInfo->setItem(i, 0, property);
        m_gridInfo->setItem(i, 1, new QTableWidgetItem(value));
        m_gridInfo->setRowHeight(i, 20);
    }
    m_gridInfo->setUpdatesEnabled(true);
}

void PreviewPanel::ShowPlayerPart(bool on) {
    const bool media = useMediaPlayer();
    // Which surface to show is read from the option at each call. Hiding the player part moves the
    // grid to the top but keeps its height.
    m_picScreen->setVisible(on && !media);
    m_cMoviePlayer1->setVisible(on && media);
    m_toolbarHost->setVisible(on);
    m_lblPos->setVisible(on);
    m_lblSlash->setVisible(on);
    m_lblTotal->setVisible(on);
    m_slider->setVisible(on);
    const int top = on ? kHostTop + kPlayButtonsHostHeight + kGridInfoGap : 0;
    m_gridInfo->move(0, TwipsToPixelsY(top));
}

void PreviewPanel::setInfoGridHeight(int twips) {
    // A negative height is ignored, and the width is always kept.
    if (twips < 0)
        return;
    m_gridInfo->resize(m_gridInfo->width(), TwipsToPixelsY(twips));
}
