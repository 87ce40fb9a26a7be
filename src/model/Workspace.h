#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class ItemsListModel;

// What the user works on, shared by every window: the open items list, the
// destination folder with the folders used before, and the chosen converting
// scenario. The main window shows it and its boxes change it; a job window
// takes its run's choices from it and hands the choices made in its own boxes
// back. It holds no widget: windows are given the workspace, never each
// other's controls.
class Workspace : public QObject {
    Q_OBJECT
public:
    explicit Workspace(ItemsListModel& items, QObject* parent = nullptr);

    // The open items list.
    ItemsListModel& items() const { return m_items; }
    // Its name as the lists tree shows it; empty when none is open.
    QString listName() const { return m_listName; }
    void setListName(const QString& name) { m_listName = name; }

    // The destination folder as the user typed or chose it.
    QString destination() const { return m_destination; }
    void setDestination(const QString& folder);
    // The folders used before, newest first (the "PathHistory" file).
    QStringList destinationHistory() const;
    // `folder` goes to the top of the folders used before and becomes the
    // destination (a run starts with it, or it was chosen in a browser).
    void keepDestination(const QString& folder);

    // The converting scenario chosen, by name.
    QString scenario() const { return m_scenario; }
    void setScenario(const QString& name);

signals:
    void destinationChanged(const QString& folder);
    // The folders used before changed (keepDestination).
    void historyChanged();
    void scenarioChanged(const QString& name);

private:
    ItemsListModel& m_items;
    QString m_listName;
    QString m_destination;
    QString m_scenario;
};
