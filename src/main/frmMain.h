#pragma once

#include "MainWindowHost.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class ItemsGrid;
class ItemsListModel;
class ItemsLists;
class PreviewPanel;
class MainMenus;
class QComboBox;
class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolBar;
class QToolButton;
class QWidget;
class SettingsStore;
class Splash;
struct MainMinimumInput;
#include "frmCamera.h"
#include "frmConvertProperites.h"
#include "frmMicRecorder.h"
#include "frmNotes.h"
#include "frmVideoCDBurner.h"
#include "frmVideoConverter.h"
#include "gavs_frmMain.h"
struct Services;
class Workspace;

// The main window: the menus and toolbars, the items grid of the open items
// list, the preview and information panel, the bottom panel with the
// destination, the scenario and Convert, and the status bar.
class frmMain : public QMainWindow, public MainWindowHost {
    Q_OBJECT
public:
    explicit frmMain(Services& services, QWidget* parent = nullptr);
    ~frmMain() override;

    // The main window's load sequence; `splash` (may be null) receives the
    // loading steps.
    void Load(Splash* splash);

    // The open items list's items.
    ItemsListModel* itemsList() const { return m_items; }

    // The window's own controls.
    ItemsGrid* cGrid1() const { return m_grid; }
    QComboBox* mainScenarioCombo() const { return m_cboScens; }
    QComboBox* mainDestinationCombo() const { return m_txtToPath; }
    // The name of the items list the grid shows (the lists tree's selected
    // node).
    QString currentListName() const;
    frmConvertProperites* scenarioEditor() const { return m_editor.get(); }

    // MainWindowHost
    Workspace& workspace() override { return *m_workspace; }
    int selectedRow() const override;
    // True from the moment the user confirmed the exit.
    bool quitting() const { return m_quitting; }
    void setConvertEnabled(bool enabled) override;
    bool convertEnabled() const override;
    void setCaption(const QString& caption) override;
    void CloseMainWindow() override;
    void ApplyOptionsView() override;
    void SetTitleTextColour(qint32 colour) override;
    void Form_Resize() override;
    void SetAppView() override;
    void RebuildListsTree() override;
    void AddFilesToList(const QStringList& paths) override;
    VideoEngine* mainEngine() override { return m_engine.get(); }
    // The effects script creator while it is loaded.
    gavs_frmMain* effectsWindow() const { return m_effects; }
    // The conversion window while it is loaded.
    frmVideoConverter* converterWindow() const { return m_converter; }
    // The joiner or the splitter while it is open.
    QDialog* toolWindow() const { return m_toolWindow; }

    // Exchanges the selected row with the one lMove places away.
    void ReplaceRow(int lMove);

    // Runs the command of a menu entry or toolbar key (the command table); a
    // key this edition has no entry for does nothing.
    void RunCommand(const QString& key);
    // The top toolbar's click and drop-down arrow, by button index.
    void tlbrTop_ButtonClick(int index);
    void tlbrTop_ButtonDropDown(int index);
    // Removes the selected items (no question).
    void RemoveSelectedItems();
    // Opens a conversion tool ("Converter", "Joiner", "Splitter").
    void OpenConversionTool(const QString& key);
    // Opens the audio CD burner (not modal) with the list's data size shown.
    void OpenCdBurner();
    // The bottom panel's buttons and links.
    void cmdConvert_Click();
    void cmdAbort_Click();
    void cmdSelectPath_Click();
    void OpenDestinationFolder();
    void cmdEditScen_Click();
    // Opens the item properties of the selected item modally on a page
    // ("Information", "Range", "IDv Tags").
    void OpenItemProperties(const QString& page);
    // Plays a file (its path in double quotes) in a player window of its own.
    void PlayInOwnWindow(const QString& quotedPath);
    // The item properties while they are open (tests).
    QDialog* itemPropertiesDialog() const { return m_itemProperties; }
    // Status bar panels 1 and 2 from the grid (rows and total time).
    void DisplayGridInfoStatusBar();
    // Shows the empty-list panel when the list is empty, hides it otherwise.
    void UpdateEmptyListPanel();
    // The splitter bar dropped at x twips inside the grid, the bottom panel
    // or the tree.
    void SplitterDropped(QWidget* target, int xTwips);
    // Says why an items-list change was refused (a run holds the items).
    void ShowRefusal(const QString& why);

    MainMenus* menus() const { return m_cMenu; }
    QToolBar* topToolbar() const { return m_tlbrTop; }
    QToolButton* topButton(int index) const;
    // Status bar panels 1 to 3.
    QLabel* statusPanel(int panel) const;
    frmNotes* notesWindow() const { return m_frmNotes; }
    // The capture windows while they are loaded.
    frmCamera* cameraWindow() const { return m_frmCamera; }
    frmMicRecorder* recorderWindow() const { return m_frmMicRecorder; }
    // The audio CD burner while it is loaded.
    frmVideoCDBurner* cdBurnerWindow() const { return m_frmVideoCDBurner; }
    PreviewPanel* previewPanel() const { return m_PicControl; }
    Services& services() { return m_services; }
    // The items lists: the tree, the open list, the list commands, adding files.
    ItemsLists* itemsLists() const { return m_lists; }
    // The menu that the last command dropped down or popped up (tests).
    QString lastDroppedMenu() const { return m_lastDroppedMenu; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Lays the window out whenever its client area changes size.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTopToolbar();
    void buildTitleStrips();
    void buildTreeColumn();
    void buildRightPanel();
    void buildBottomPanel();
    // Ties the bottom panel's destination and scenario boxes to the workspace.
    void bindWorkspace();
    void buildControlToolBar();
    void buildStatusBar();
    void dropMenu(const QString& menuKey, QWidget* under);
    // Where the rows of the bottom panel stand, in pixels inside it.
    struct BottomRows {
        int destLabel, destCombo, scenLabel, scenCombo, buttons, height;
    };
    BottomRows bottomRows() const;
    // What the smallest client area must hold, from the controls' sizes.
    MainMinimumInput minimumInput() const;
    bool listEmpty() const;
    // The commands of the command table that are not one line.
    void RemoveAll();
    void MarkUnmarkAll();
    void MoveSelected(const QString& key);
    void OpenWindowCommand(const QString& key);
    void EditEffects();
    void ShowListSaveFailure(const QString& message);
    // Whether the list may be left with changes that could not be saved:
    // saves once more, and asks when that fails too.
    bool ConfirmUnsavedList();
    // With an empty list: says so and opens the add dialog. False when the
    // list is still empty after it.
    bool askForItemsIfEmpty();
    // The steps that run once the close is confirmed.
    void Unload();
    // Loads the conversion window once; it stays until its Exit closes it.
    frmVideoConverter* LoadConverter();
    // Loads the effects script creator (once; it stays until it closes).
    gavs_frmMain* LoadEffects();

    Services& m_services;
    std::unique_ptr<VideoEngine> m_engine;
    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<frmConvertProperites> m_editor;
    QPointer<frmVideoConverter> m_converter;
    QPointer<QDialog> m_toolWindow;
    QPointer<gavs_frmMain> m_effects;

    MainMenus* m_cMenu = nullptr;
    QWidget* m_client = nullptr;
    QWidget* m_cToolbarHost1 = nullptr;
    QToolBar* m_tlbrTop = nullptr;
    QList<QToolButton*> m_topButtons;
    QWidget* m_picTitle = nullptr;
    QLabel* m_lblTitle = nullptr;
    QWidget* m_picTitleProject = nullptr;
    QLabel* m_lblListName = nullptr;
    QWidget* m_cTreeView1 = nullptr;
    QWidget* m_froTreeControl = nullptr;
    QToolBar* m_tlbrProjects = nullptr;
    QWidget* m_picResizer = nullptr;
    ItemsListModel* m_items = nullptr;
    // The open list, the destination and the scenario, as every window sees
    // them; the bottom panel's boxes show and change it.
    Workspace* m_workspace = nullptr;
    bool m_quitting = false;
    ItemsGrid* m_grid = nullptr;
    QWidget* m_picEmptyMsg = nullptr;
    PreviewPanel* m_PicControl = nullptr;
    QWidget* m_picButtom = nullptr;
    QComboBox* m_txtToPath = nullptr;
    QPushButton* m_cmdSelectPath = nullptr;
    QLabel* m_lblOpenDestinationFolder = nullptr;
    QLabel* m_picOpenDestinationFolder = nullptr;
    QComboBox* m_cboScens = nullptr;
    QPushButton* m_cmdEditScen = nullptr;
    QLabel* m_lblScenInfo = nullptr;
    QLabel* m_picScenInfo = nullptr;
    QToolBar* m_tlbrList = nullptr;
    QPushButton* m_cmdConvert = nullptr;
    QPushButton* m_cmdAbort = nullptr;
    QPushButton* m_cmdWizard = nullptr;
    QWidget* m_cControlHost = nullptr;
    QToolBar* m_cControlToolBar = nullptr;
    QLabel* m_panels[3] = {nullptr, nullptr, nullptr};
    QProgressBar* m_statusProgress = nullptr;
    QPointer<frmNotes> m_frmNotes;
    QPointer<frmCamera> m_frmCamera;
    QPointer<frmMicRecorder> m_frmMicRecorder;
    QPointer<frmVideoCDBurner> m_frmVideoCDBurner;
    QString m_lastDroppedMenu;
    QDialog* m_itemProperties = nullptr;
    int m_treeLeft = 0;
    int m_treeWidth = 0;
    bool m_treeVisible = true;
    bool m_unloaded = false;
    // The stored size has been given to the window (once, when it loads).
    bool m_startSizeApplied = false;
    ItemsLists* m_lists = nullptr;
};
