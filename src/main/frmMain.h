#pragma once

#include "MainWindowHost.h"

#include <QMainWindow>

#include <memory>

class ItemsGrid;
class ItemsLists;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;
class SettingsStore;
class Splash;
struct Services;

// The main window: the items grid of the open items list, the bottom panel
// with the destination, the scenario and Convert, and the status bar.
class frmMain : public QMainWindow, public MainWindowHost {
    Q_OBJECT
public:
    explicit frmMain(Services& services, QWidget* parent = nullptr);
    ~frmMain() override;

    // The main window's load sequence; `splash` (may be null) receives the
    // loading steps.
    void Load(Splash* splash);

    // MainWindowHost
    QWidget* hostWindow() override { return this; }
    ItemsGrid* cGrid1() override { return m_grid; }
    void DrowProgress(int lRow, const QString& sText, bool bPercent) override;
    void SaveGridToFile() override;
    void setConvertEnabled(bool enabled) override;
    bool convertEnabled() const override;
    void setCaption(const QString& caption) override;
    QComboBox* mainScenarioCombo() override { return m_cboScens; }
    QComboBox* mainDestinationCombo() override { return m_txtToPath; }
    void ApplyOptionsView() override;
    void Form_Resize() override;
    void SetAppView() override;
    void RebuildListsTree() override;
    void AddFilesToList(const QStringList& paths) override;
    VideoEngine* mainEngine() override { return m_engine.get(); }

    // Exchanges the selected row with the one lMove places away.
    void ReplaceRow(int lMove);

    // Status bar panels 1 to 3.
    QLabel* statusPanel(int panel) const;

    Services& services() { return m_services; }
    // The items lists: the tree, the open list, the list commands, adding files.
    ItemsLists* itemsLists() const { return m_lists; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildBottomPanel();
    void buildStatusBar();
    // The steps that run once the close is confirmed.
    void Unload();

    Services& m_services;
    std::unique_ptr<VideoEngine> m_engine;
    std::unique_ptr<SettingsStore> m_store;

    ItemsGrid* m_grid = nullptr;
    QWidget* m_picButtom = nullptr;
    QComboBox* m_txtToPath = nullptr;
    QComboBox* m_cboScens = nullptr;
    QPushButton* m_cmdConvert = nullptr;
    QPushButton* m_cmdAbort = nullptr;
    QPushButton* m_cmdWizard = nullptr;
    QLabel* m_panels[3] = {nullptr, nullptr, nullptr};
    QProgressBar* m_statusProgress = nullptr;
    bool m_unloaded = false;
    ItemsLists* m_lists = nullptr;
};
