#pragma once

#include "ItemsListModel.h"
#include "MainWindowHost.h"
#include "Workspace.h"

#include <QList>
#include <QTimer>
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

    ItemsListModel items;
    Workspace space{items};
    int closes = 0;

    Workspace& workspace() override { return space; }
    void setConvertEnabled(bool) override {}
    bool convertEnabled() const override { return true; }
    void setCaption(const QString&) override {}
    // As the main window does: it closes once the event loop is back.
    void CloseMainWindow() override {
        ++closes;
        QTimer::singleShot(0, &window, [this] { window.close(); });
    }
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
