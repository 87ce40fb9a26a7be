/*
 * Gives the items lists, inside one plain QWidget, the pieces the main window normally hands them:
 * a grid, a workspace over the grid's items, a hidden progress bar, an engine (made only when the
 * services can create one, otherwise mainEngine() returns null) and the lists with their tree
 * above the grid. It acts as their MainWindowHost. Host calls that only touch the main window's
 * look do nothing, while tree rebuilds and added files go straight to the lists.
 */
#pragma once

#include "ItemsGrid.h"
#include "ItemsLists.h"
#include "MainWindowHost.h"
#include "Services.h"
#include "VideoEngine.h"
#include "Workspace.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

// A window with an items grid and the items lists, as the main window holds
// them, for tests that need no more of the main window.
class ListsTestHost : public MainWindowHost {
public:
    explicit ListsTestHost(Services& services) {
        m_window.setObjectName(QStringLiteral("frmMain"));
        m_grid = new ItemsGrid(&m_window);
        // The workspace is built over the grid's items, so the grid must exist before it.
        m_workspace = std::make_unique<Workspace>(*m_grid->items());
        m_grid->setObjectName(QStringLiteral("cGrid1"));
        m_grid->AddItemColumns();
        m_progress = new QProgressBar(&m_window);
        m_progress->hide();
        if (services.createEngine)
            m_engine = services.createEngine();
        // The lists receive the host itself and the grid, so they are made after everything that
        // workspace() and mainEngine() hand out.
        m_lists = std::make_unique<ItemsLists>(services, *this, *m_grid, &m_window);
        m_lists->setStatusProgress(m_progress);
        m_lists->setListNameLabel(new QLabel(&m_window));
        auto* layout = new QVBoxLayout(&m_window);
        layout->addWidget(m_lists->cTreeView1());
        layout->addWidget(m_grid, 1);
        layout->addWidget(m_progress);
        QObject::connect(m_grid, &ItemsGrid::filesDropped, m_lists.get(), &ItemsLists::DropFiles);
        m_window.resize(900, 600);
    }

    ItemsLists& lists() { return *m_lists; }
    QWidget& window() { return m_window; }
    QProgressBar* progress() { return m_progress; }

    ItemsGrid* cGrid1() { return m_grid; }
    Workspace& workspace() override { return *m_workspace; }
    void setConvertEnabled(bool) override {}
    bool convertEnabled() const override { return true; }
    void setCaption(const QString&) override {}
    void ApplyOptionsView() override {}
    void Form_Resize() override {}
    void SetAppView() override {}
    void RebuildListsTree() override { m_lists->Rebuild(); }
    void AddFilesToList(const QStringList& paths) override { m_lists->AddFiles(paths); }
    VideoEngine* mainEngine() override { return m_engine.get(); }

private:
    // Declared first so it is destroyed last: the grid and progress bar are its children, and the
    // lists and workspace, destroyed before it, can still reach them.
    QWidget m_window;
    ItemsGrid* m_grid;
    std::unique_ptr<Workspace> m_workspace;
    QProgressBar* m_progress;
    std::unique_ptr<VideoEngine> m_engine;
    std::unique_ptr<ItemsLists> m_lists;
};
