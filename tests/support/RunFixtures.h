#pragma once

#include "ConversionRun.h"
#include "ItemsListModel.h"
#include "TestEnvironment.h"

#include <QString>
#include <QStringList>

#include <memory>

class ItemsGrid;
class Startup;
class frmMain;
class frmVideoConverter;

// What a run reported, collected from its signals.
struct RunRecord {
    QStringList log;
    QStringList currentCaptions;
    QStringList totalCaptions;
    QStringList captions;
    int errorLinks = 0;
    RunProgress last;
    // Joins the log lines as a job window shows them (one per line).
    QString logText() const { return log.join(QLatin1Char('\n')); }
    void follow(Run& run);
};

// A conversion run on an items list, without any window: the test's
// application folder, a list (with a file of its own), the real engine and
// the scripted messages.
struct ListRunFixture {
    ListRunFixture();
    ~ListRunFixture();

    TestEnvironment env;
    ItemsListModel items;
    QString media;  // "media/" of the application folder, created
    QString out;    // "out/", not created
    QString listFile;
    std::unique_ptr<VideoEngine> engine;
    std::unique_ptr<ConversionRun> run;
    RunRecord record;

    // Appends an item for a clip; answers its row.
    int addItem(const QString& path, const QString& time);
    // Starts a run of every item with the scenario of that name into `out`
    // (created) and waits for it to end. False when the scenario could not
    // be read or the run did not end in time.
    bool convert(const QString& scenario = QStringLiteral("A General"), int timeoutMs = 120000);
    // Starts the same run and returns at once.
    bool start(const QString& scenario = QStringLiteral("A General"));
    bool waitForEnd(int timeoutMs = 120000);
};

// The whole main window, started as the program starts it, for the tests of
// what a user does in it; shared by every window test.
struct MainWindowFixture {
    MainWindowFixture();
    ~MainWindowFixture();

    TestEnvironment env;
    std::unique_ptr<Startup> startup;
    frmMain* main = nullptr;
    QString media;  // created
    QString out;    // not created

    ItemsGrid* grid() const;
    ItemsListModel& items() const;
    // Appends an item for a clip as adding it would; answers its row.
    int addItem(const QString& path, const QString& time);
    // A conversion window on the main window, whose destination (`out`) and
    // scenario it takes.
    std::unique_ptr<frmVideoConverter> converter(
        const QString& scenario = QStringLiteral("A General"));
    // Presses Start and waits for the run to end.
    bool run(frmVideoConverter& w, int timeoutMs = 120000);
};

// A stand-in for ffmpeg that misbehaves on purpose (tests/platform/FakeFfmpeg):
// the program's path, and an engine that runs it in the given mode
// ("stall": slow progress until asked to stop).
QString FakeFfmpegPath();
std::unique_ptr<VideoEngine> FakeEngine(const QString& mode);
