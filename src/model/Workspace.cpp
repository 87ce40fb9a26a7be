/*
 * Shares the open list, destination and scenario between windows. Each setter signals only when
 * its value actually changes.
 */
#include "Workspace.h"

#include "Helpers.h"

Workspace::Workspace(ItemsListModel& items, QObject* parent) : QObject(parent), m_items(items) {}

void Workspace::setDestination(const QString& folder) {
    if (folder == m_destination)
        return;
    m_destination = folder;
    emit destinationChanged(folder);
}

QStringList Workspace::destinationHistory() const {
    return LoadPathHistory();
}

void Workspace::keepDestination(const QString& folder) {
    SavePathHistory(folder);
    // historyChanged fires on every call, even when the folder is already the destination.
    emit historyChanged();
    setDestination(folder);
}

void Workspace::setScenario(const QString& name) {
    if (name == m_scenario)
        return;
    m_scenario = name;
    emit scenarioChanged(name);
}
