#pragma once

// What the benchmarks share: a window holding an items grid and the items
// lists as the main window holds them, message boxes that answer at once, and
// a little timing.

#include "ItemsGrid.h"
#include "ItemsLists.h"
#include "MainWindowHost.h"
#include "Messages.h"
#include "Services.h"
#include "VideoEngine.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

// Answers every question with OK / Yes and counts them.
class AnsweringMessages : public Messages {
public:
    int asked = 0;
    void Information(const QString&, const QString&, QWidget*) override { ++asked; }
    Answer YesNo(const QString&, const QString&, QWidget*) override { return ++asked, Yes; }
    Answer YesNoCancel(const QString&, const QString&, QWidget*) override { return ++asked, Yes; }
    Answer OkCancel(const QString&, const QString&, QWidget*) override { return ++asked, Ok; }
};

class BenchHost : public MainWindowHost {
public:
    explicit BenchHost(Services& services) {
        m_grid = new ItemsGrid(&m_window);
        m_grid->setObjectName(QStringLiteral("cGrid1"));
        m_grid->AddItemColumns();
        m_progress = new QProgressBar(&m_window);
        m_progress->hide();
        if (services.createEngine)
            m_engine = services.createEngine();
        m_lists = std::make_unique<ItemsLists>(services, *this);
        m_lists->setStatusProgress(m_progress);
        auto* layout = new QVBoxLayout(&m_window);
        layout->addWidget(m_lists->cTreeView1());
        layout->addWidget(m_grid, 1);
        layout->addWidget(m_progress);
        m_window.resize(1000, 700);
    }

    ItemsLists& lists() { return *m_lists; }
    QWidget& window() { return m_window; }

    QWidget* hostWindow() override { return &m_window; }
    ItemsGrid* cGrid1() override { return m_grid; }
    void DrowProgress(int row, const QString& text, bool percent) override {
        m_grid->DrowProgress(row, text, percent);
    }
    void SaveGridToFile() override { m_lists->SaveGridToFile(); }
    void setConvertEnabled(bool) override {}
    bool convertEnabled() const override { return true; }
    void setCaption(const QString&) override {}
    QComboBox* mainScenarioCombo() override { return nullptr; }
    QComboBox* mainDestinationCombo() override { return nullptr; }
    void ApplyOptionsView() override {}
    void Form_Resize() override {}
    void SetAppView() override {}
    void RebuildListsTree() override { m_lists->Rebuild(); }
    void AddFilesToList(const QStringList& paths) override { m_lists->AddFiles(paths); }
    VideoEngine* mainEngine() override { return m_engine.get(); }

private:
    QWidget m_window;
    ItemsGrid* m_grid;
    QProgressBar* m_progress;
    std::unique_ptr<VideoEngine> m_engine;
    std::unique_ptr<ItemsLists> m_lists;
};

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}
