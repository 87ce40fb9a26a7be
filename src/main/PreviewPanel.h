#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

class ItemsGrid;
class MediaPlayer;
class QAction;
class QLabel;
class QSlider;
class QTableWidget;
class QToolBar;
class ScreenPlayer;
struct Services;

// The right-hand panel of the main window (PicControl): the preview of the
// selected item with its play toolbar, position slider and labels, and the
// information grid of the selected item. The preview plays through the
// MediaPlayer (option value "1" of VideoPlayerMode) or the ScreenPlayer (any
// other value); each command reads the option afresh. Player failures are
// silent: the panel never shows a message.
class PreviewPanel : public QWidget {
    Q_OBJECT
public:
    // Width of the panel and the fixed sizes the main window's layout uses
    // (twips).
    static constexpr int kPanelWidth = 3480;
    static constexpr int kPlayerHeight = 2415;
    static constexpr int kPlayButtonsHostHeight = 500;

    PreviewPanel(ItemsGrid* grid, Services& services, QWidget* parent = nullptr);
    ~PreviewPanel() override;

    // The play toolbar's commands (the Play, Pause and Stop buttons). Each
    // does nothing while the items grid is empty.
    void PlayStart();
    void PlayPause();
    void PlayStop();
    // The External Player button: plays the selected item's file in a player
    // window of its own; the preview is not touched.
    void ExternalPlayer();

    // Refreshes the information grid from the selected item (see the .cpp).
    void GetFileInfoToGridInfo(bool bDoItAnyWay);

    // The source path of the file being previewed ("" at first).
    const QString& g_sVideoFileToPlay() const { return m_sVideoFileToPlay; }
    // True while a preview ScreenPlayer object exists.
    bool g_bplaydllloaded() const { return m_screenPlayer != nullptr; }

    // Shows or hides the player part (the chosen player's surface, the play
    // toolbar host, the labels and the slider) and puts the information grid
    // 80 twips below the play toolbar host, or at the top when hidden.
    void ShowPlayerPart(bool on);
    // The information grid's height in twips; a height below zero is not
    // applied.
    void setInfoGridHeight(int twips);

    // The images of the play toolbar, by image number: 0 Play, 1 Pause,
    // 2 Stop, 3 External Player (the window's imgPlayer list).
    void setImgPlayer(const QList<QIcon>& images);

    QWidget* picScreen() const { return m_picScreen; }
    QWidget* cMoviePlayer1() const { return m_cMoviePlayer1; }
    QSlider* Slider1() const { return m_slider; }
    QWidget* cToolbarHostPlayer() const { return m_toolbarHost; }
    QToolBar* tlbrPlayButtons() const { return m_toolbar; }
    QLabel* lblPos() const { return m_lblPos; }
    QLabel* lblTotal() const { return m_lblTotal; }
    QTableWidget* cGridInfo() const { return m_gridInfo; }
    QTimer* Timer1() { return &m_timer1; }
    QTimer* Timer2() { return &m_timer2; }
    QTimer* Timer3() { return &m_timer3; }

    // The players as they are now (null when none exists).
    MediaPlayer* mediaPlayer() const { return m_mediaPlayer.get(); }
    ScreenPlayer* screenPlayer() const { return m_screenPlayer.get(); }

private:
    bool useMediaPlayer() const;
    // True when the items grid has rows; the play buttons need them.
    bool hasItems() const;
    bool OpenMediaFile(const QString& path);
    MediaPlayer* media();
    void stopMediaPreview();
    void dropScreenPreview();
    void Slider1_Change(int value);
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();
    bool mainWindowBusy() const;
    void buildControls();

    ItemsGrid* m_grid;
    Services& m_services;
    QString m_sVideoFileToPlay;
    std::unique_ptr<MediaPlayer> m_mediaPlayer;
    std::unique_ptr<ScreenPlayer> m_screenPlayer;

    QWidget* m_picScreen = nullptr;
    QWidget* m_cMoviePlayer1 = nullptr;
    QSlider* m_slider = nullptr;
    QWidget* m_toolbarHost = nullptr;
    QToolBar* m_toolbar = nullptr;
    QAction* m_actions[4] = {nullptr, nullptr, nullptr, nullptr};
    QLabel* m_lblPos = nullptr;
    QLabel* m_lblSlash = nullptr;
    QLabel* m_lblTotal = nullptr;
    QTableWidget* m_gridInfo = nullptr;
    QTimer m_timer1;
    QTimer m_timer2;
    QTimer m_timer3;
};

// Status bar panel 1 of the main window: "<rows> Items.".
QString ItemsCountText(int rows);
// Status bar panel 2: "Total Time Length: " and the sum of the Time cells
// (read as hours:minutes:seconds) as a time text, with a "0" put in front of
// a text shorter than 8 characters ("01:01:05").
QString TotalTimeLengthText(const QStringList& times);
QString TotalTimeLengthText(const ItemsGrid& grid);
