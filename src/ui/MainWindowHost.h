#pragma once

#include <QString>
#include <QStringList>

class VideoEngine;
class Workspace;

// What the other windows may ask of the main window: the workspace they all
// share (the open items list, the destination, the scenario), its Convert
// command, its caption and its view. It hands out none of its widgets.
class MainWindowHost {
public:
    virtual ~MainWindowHost() = default;

    // The open items list, the destination and the scenario.
    virtual Workspace& workspace() = 0;
    // The row of the open list selected in the main window (from 1), or 0.
    virtual int selectedRow() const { return 0; }
    // The main window's Convert command (disabled while a run goes on).
    virtual void setConvertEnabled(bool enabled) = 0;
    virtual bool convertEnabled() const = 0;
    virtual void setCaption(const QString& caption) = 0;
    // Re-applies the view options (title colours, grid lines, hot tracking).
    virtual void ApplyOptionsView() = 0;
    // Shows `colour` (0x00BBGGRR) at once as the text colour of the main
    // window's title while the options dialog is open, without changing the
    // options; the next ApplyOptionsView shows the stored colour again.
    virtual void SetTitleTextColour(qint32 colour) {}
    // Lays the window out again and re-applies its view.
    virtual void Form_Resize() = 0;
    virtual void SetAppView() = 0;
    // Rebuilds the lists tree from the lists folder and opens the list it
    // selects (after the lists folder option changed).
    virtual void RebuildListsTree() = 0;
    // Adds files to the open items list through the one add routine.
    virtual void AddFilesToList(const QStringList& paths) = 0;
    // The main window's own engine (inspection).
    virtual VideoEngine* mainEngine() = 0;
    // Closes the main window, and with it the program, once the event loop
    // is back (after the machine was asked to power off).
    virtual void CloseMainWindow() {}
};
