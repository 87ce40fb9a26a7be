#pragma once

#include "ItemsGrid.h"
#include "Startup.h"
#include "TestEnvironment.h"
#include "frmMain.h"

#include <QDir>
#include <QString>

#include <ostream>

// The main window of the full edition on a private application folder, with
// its list filled from generated clips, and an output folder.
struct ToolsFixture {
    TestEnvironment env;
    Startup startup{env.services};
    frmMain* main = nullptr;
    QString media;
    QString out;

    ToolsFixture();
    ~ToolsFixture();

    ItemsGrid* grid() { return main->cGrid1(); }
    // Adds files through the main window's add routine.
    void add(const QStringList& paths);
    // Points the main window at the output folder and a scenario.
    void choose(const QString& scenario);
};

// What ffprobe (an independent reader) finds in a media file: the video
// frames decoded and the container's length; -1 when it cannot read it.
struct ProbedFile {
    int videoFrames = -1;
    double seconds = -1;
};
ProbedFile ProbeWithFfprobe(const QString& path);
// Whether ffmpeg decodes the whole file without an error.
bool DecodesCleanly(const QString& path);

// Waits (running the event loop) until `done` answers true or the time is up.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 120000);

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << "[";
    for (const QString& s : list) *os << '"' << s.toStdString() << "\" ";
    *os << "]";
}
