#pragma once

#include "gavs_frmFilters.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class ItemsGrid;
class MainWindowHost;
class QLabel;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
struct Services;

// The effects script creator ("Video Effects"): a files list and an effects
// list, each with its toolbar, that make a script; Run plays it at once,
// Save As AVS writes it, Add writes it and adds it to the main items list.
// The warning strip shows while the settings say scripts cannot be read.
class gavs_frmMain : public QWidget {
    Q_OBJECT
public:
    gavs_frmMain(Services& services, MainWindowHost& host, QWidget* owner = nullptr);
    ~gavs_frmMain() override;

    // Empties both lists and fills them from a script file (GetAVSFile): its
    // sources through the add routine, its effect lines with their icons.
    void GetAVSFile(const QString& path);

    // The script of the two lists as it would be written.
    QString ScriptText() const;
    QStringList SourcePaths() const;
    QStringList EffectLines() const;
    bool g_bAudioDubEx = false;

    // The toolbars' buttons by position (separators count), the menu and the
    // commands.
    void tlbrTop_ButtonClick(int position);
    void cToolbar1_ButtonClick(int position);
    void EffectsMenuClick(const QString& key);
    void cGrid2_DblClick(int row);
    void cmdAdd_Click();
    // The AviSynth test of the timer (once a second until it succeeds).
    void tmrMsg_Timer();

    ItemsGrid* cGrid1() const { return m_cGrid1; }
    ItemsGrid* cGrid2() const { return m_cGrid2; }
    QMenu* effectsMenu() const { return m_cMenu; }
    QToolBar* filesToolbar() const { return m_tlbrTop; }
    QToolBar* effectsToolbar() const { return m_cToolbar1; }
    QToolButton* toolButton(QToolBar* bar, int position) const;
    QWidget* picMsg() const { return m_picMsg; }
    QLabel* statusPanel() const { return m_statusPanel; }
    QTimer* tmrMsg() const { return m_tmrMsg; }
    // The effect dialog while it is open (tests).
    gavs_frmFilters* effectDialog() const { return m_dialog; }

signals:
    // The effects menu was opened (tests).
    void effectsMenuShown();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolBar* buildToolbar(QWidget* host, const QString& name, const QList<QStringList>& buttons,
                           bool effects);
    void buildFilesGrid();
    void buildEffectsGrid();
    void placeHints();
    void updateHints();
    void showEffectsMenu();
    void openHelpRequirements();
    // Opens a new effect dialog on a kind (add) or a row's line (edit).
    gavs_frmFilters* loadDialog();
    void removeSelectedRows(ItemsGrid* grid);
    // Adds media files to the files list through the add routine; an effects
    // script is refused with the reason.
    void addSources(const QStringList& paths);
    // Whether the effect dialog can edit the line; when it cannot, says why.
    bool canEdit(const QString& line);
    // Whether the main items list holds an item of that file.
    bool mainListHolds(const QString& path);
    // The save dialog and the overwrite question; the empty text when
    // cancelled or declined.
    QString chooseScriptFile();
    bool writeScript(const QString& path) const;

    Services& m_services;
    MainWindowHost& m_host;
    QWidget* m_picMsg = nullptr;
    QToolBar* m_tlbrTop = nullptr;
    QToolBar* m_cToolbar1 = nullptr;
    ItemsGrid* m_cGrid1 = nullptr;
    ItemsGrid* m_cGrid2 = nullptr;
    QWidget* m_picEmptyMsg = nullptr;
    QWidget* m_picEmptyMsgEffects = nullptr;
    QMenu* m_cMenu = nullptr;
    QStatusBar* m_cStatusBar1 = nullptr;
    QLabel* m_statusPanel = nullptr;
    QTimer* m_tmrMsg = nullptr;
    QTimer* m_tmrDisplayEffectsMenu = nullptr;
    QPointer<gavs_frmFilters> m_dialog;
};
