#pragma once

#include "Dialogs.h"
#include "Messages.h"
#include "PowerOff.h"
#include "Shell.h"
#include "Sound.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>

// Message boxes that record what they were asked and answer from a script.
class ScriptedMessages : public Messages {
public:
    enum Kind { InformationBox, YesNoBox, YesNoCancelBox, OkCancelBox };
    struct Shown {
        Kind kind;
        QString text;
        QString title;
    };

    // Answers given in order; when the script runs out, `fallback` (Yes for
    // Yes/No questions, Ok for OK/Cancel).
    QQueue<Answer> script;
    Answer fallback = Yes;
    QList<Shown> shown;
    // Runs while a box is open, before it is answered or its OK pressed (a
    // user who takes their time): the program's events go on meanwhile.
    std::function<void(const QString& text)> whileAsked;

    void Information(const QString& text, const QString& title, QObject* owner) override;
    Answer YesNo(const QString& text, const QString& title, QObject* owner) override;
    Answer YesNoCancel(const QString& text, const QString& title, QObject* owner) override;
    Answer OkCancel(const QString& text, const QString& title, QObject* owner) override;

    QStringList texts() const;
    int count() const { return static_cast<int>(shown.size()); }
    void clear() { shown.clear(); }

private:
    Answer next(Kind kind, const QString& text, const QString& title);
};

// Common dialogs answering from a script; an empty script cancels.
class ScriptedDialogs : public Dialogs {
public:
    QQueue<QString> folders;
    QQueue<FileSelection> openSelections;
    QQueue<FileSelection> saveSelections;
    QQueue<qint32> colours;
    QList<qint32> colourStarts;  // the colour each colour dialog opened on
    QStringList titles;          // every dialog's title, in order
    QStringList folderStarts;    // the folder each folder dialog opened on
    QStringList filters;         // the filters of the open and save dialogs

    QString BrowseForFolder(const QString& title, const QString& startFolder,
                            QWidget* owner) override;
    FileSelection OpenFilesDialog(QWidget* owner, const QString& title, const QString& filter,
                                  bool centre) override;
    FileSelection SaveFileDialog(QWidget* owner, const QString& title, const QString& filter,
                                 const QString& defaultExtension, const QString& proposedName,
                                 bool centre) override;
    qint32 ChooseColour(QWidget* owner, qint32 current, bool centre) override;

    // A selection of files in one folder, as the open dialog answers it.
    static FileSelection Selection(const QString& folder, const QStringList& names);
};

class RecordingShell : public Shell {
public:
    QStringList documents;
    QStringList commandLines;
    QStringList helpTopics;
    QStringList textFiles;
    // False: as on a machine where nothing opens documents (said at once).
    bool opens = true;

    void OpenDocument(const QString& pathOrUrl, Opened done) override {
        documents << pathOrUrl;
        answer(done);
    }
    bool RunCommandLine(const QString& commandLine) override {
        commandLines << commandLine;
        return true;
    }
    void OpenHelpTopic(const QString& topic, Opened done) override {
        helpTopics << topic;
        answer(done);
    }
    void OpenTextFile(const QString& path, Opened done) override {
        textFiles << path;
        answer(done);
    }

private:
    void answer(const Opened& done) const {
        if (done)
            done(opens);
    }
};

class RecordingSound : public Sound {
public:
    QStringList played;
    int stops = 0;
    void PlayAsync(const QString& path) override { played << path; }
    void Stop() override { ++stops; }
};

// Never powers anything off: counts the requests and answers as scripted.
class RecordingPowerOff : public PowerOff {
public:
    bool canPowerOff = true;
    Result answer{true, QString()};
    int requests = 0;
    bool CanPowerOff() override { return canPowerOff; }
    Result RequestPowerOff() override {
        ++requests;
        return answer;
    }
};
