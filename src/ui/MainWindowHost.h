#pragma once

#include <QString>
#include <QStringList>

class ItemsGrid;
class QComboBox;
class QWidget;
class VideoEngine;
class frmConvertProperites;

// What the other windows may ask of the main window: its items grid, the
// progress drawing, the list's file, its combos, its caption and its view.
class MainWindowHost {
public:
    virtual ~MainWindowHost() = default;

    virtual QWidget* hostWindow() = 0;
    virtual ItemsGrid* cGrid1() = 0;
    virtual void DrowProgress(int lRow, const QString& sText, bool bPercent) = 0;
    // Writes the grid to the open items list's file.
    virtual void SaveGridToFile() = 0;
    // The main window's Convert button (disabled while a run goes on).
    virtual void setConvertEnabled(bool enabled) = 0;
    virtual bool convertEnabled() const = 0;
    virtual void setCaption(const QString& caption) = 0;
    // The name of the items list the grid shows (the lists tree's selected
    // node).
    virtual QString currentListName() { return QString(); }
    // The main window's scenario and destination combos.
    virtual QComboBox* mainScenarioCombo() = 0;
    virtual QComboBox* mainDestinationCombo() = 0;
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
    // The scenario editor, loaded once and shared by every window that
    // converts (its controls hold the current conversion settings).
    virtual frmConvertProperites* scenarioEditor() { return nullptr; }
    // The main window's own engine (inspection).
    virtual VideoEngine* mainEngine() = 0;
};
