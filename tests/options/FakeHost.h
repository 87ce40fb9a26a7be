#pragma once

#include "MainWindowHost.h"

#include <QList>
#include <QWidget>

#include <functional>

// A main window that records what the options and the countdown ask of it.
class FakeHost : public MainWindowHost {
public:
    QWidget window;
    int rebuilds = 0;
    int applyViews = 0;
    int resizes = 0;
    int appViews = 0;
    QList<qint32> titleColours;
    std::function<void()> onRebuild;

    QWidget* hostWindow() override { return &window; }
    ItemsGrid* cGrid1() override { return nullptr; }
    void DrowProgress(int, const QString&, bool) override {}
    void SaveGridToFile() override {}
    void setConvertEnabled(bool) override {}
    bool convertEnabled() const override { return true; }
    void setCaption(const QString&) override {}
    QComboBox* mainScenarioCombo() override { return nullptr; }
    QComboBox* mainDestinationCombo() override { return nullptr; }
    void ApplyOptionsView() override { ++applyViews; }
    void SetTitleTextColour(qint32 colour) override { titleColours << colour; }
    void Form_Resize() override { ++resizes; }
    void SetAppView() override { ++appViews; }
    void RebuildListsTree() override {
        ++rebuilds;
        if (onRebuild)
            onRebuild();
    }
    void AddFilesToList(const QStringList&) override {}
    VideoEngine* mainEngine() override { return nullptr; }
};
