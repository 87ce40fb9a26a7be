/*
 * Test doubles for message boxes and for file, folder and colour dialogs. Each call is recorded,
 * and its answer comes from a queue the test fills. Once that queue is empty, a fixed fallback
 * answer is given instead.
 */
#include "TestDoubles.h"

// Every question passes through here. The record and the whileAsked hook come before the answer,
// so the hook sees each text even when the script supplies the reply. An OK/Cancel box turns a Yes
// fallback into Ok, so one fallback serves every kind of box.
Messages::Answer ScriptedMessages::next(Kind kind, const QString& text, const QString& title) {
    shown.append({kind, text, title});
    if (whileAsked)
        whileAsked(text);
    if (!script.isEmpty())
        return script.dequeue();
    if (kind == OkCancelBox)
        return fallback == Yes ? Ok : fallback;
    return fallback;
}

// An information box has no answer, so it is recorded and hooked but takes nothing from the
// script.
void ScriptedMessages::Information(const QString& text, const QString& title, QObject*) {
    shown.append({InformationBox, text, title});
    if (whileAsked)
        whileAsked(text);
}

Messages::Answer ScriptedMessages::YesNo(const QString& text, const QString& title, QObject*) {
    return next(YesNoBox, text, title);
}

Messages::Answer ScriptedMessages::YesNoCancel(const QString& text, const QString& title,
                                               QObject*) {
    return next(YesNoCancelBox, text, title);
}

Messages::Answer ScriptedMessages::OkCancel(const QString& text, const QString& title, QObject*) {
    return next(OkCancelBox, text, title);
}

QStringList ScriptedMessages::texts() const {
    QStringList out;
    for (const Shown& s : shown) out << s.text;
    return out;
}

QString ScriptedDialogs::BrowseForFolder(const QString& title, const QString& startFolder,
                                         QWidget*) {
    titles << title;
    folderStarts << startFolder;
    return folders.isEmpty() ? QString() : folders.dequeue();
}

FileSelection ScriptedDialogs::OpenFilesDialog(QWidget*, const QString& title,
                                               const QString& filter, bool) {
    titles << title;
    filters << filter;
    return openSelections.isEmpty() ? FileSelection() : openSelections.dequeue();
}

FileSelection ScriptedDialogs::SaveFileDialog(QWidget*, const QString& title, const QString& filter,
                                              const QString&, const QString&, bool) {
    titles << title;
    filters << filter;
    return saveSelections.isEmpty() ? FileSelection() : saveSelections.dequeue();
}

qint32 ScriptedDialogs::ChooseColour(QWidget*, qint32 current, bool) {
    titles << QStringLiteral("colour");
    colourStarts << current;
    // With no colour scripted the answer is -1.
    return colours.isEmpty() ? -1 : colours.dequeue();
}

// Builds a selection that is not cancelled, whose Count always matches the number of names given.
FileSelection ScriptedDialogs::Selection(const QString& folder, const QStringList& names) {
    FileSelection s;
    s.Folder = folder;
    s.Names = names;
    s.Count = static_cast<int>(names.size());
    s.Cancelled = false;
    return s;
}
