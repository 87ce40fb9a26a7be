#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// What the open and save dialogs answer. Names are numbered from 1 in the
// original API; here they are a plain list (Names[0] is the first file).
struct FileSelection {
    int Count = 0;
    QStringList Names;  // file names without folder
    QString Folder;     // the folder they were chosen in, without a trailing "/"
    bool Cancelled = true;
};

// The common dialogs. Filters are given as pairs of description and pattern
// texts, each followed by a NUL character ("AVI files (*.avi)\0*.avi\0").
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The chosen folder, or the empty text when cancelled.
    virtual QString BrowseForFolder(const QString& title, const QString& startFolder,
                                    QWidget* owner) = 0;
    // Several files may be chosen. Starts in the remembered folder and
    // remembers the chosen one.
    virtual FileSelection OpenFilesDialog(QWidget* owner, const QString& title,
                                          const QString& filter, bool centre = true) = 0;
    // One full path in Names[0] (and Folder). The default extension ("*.avs")
    // is added to a name typed without one. An existing file is not asked
    // about: the callers ask their own question.
    virtual FileSelection SaveFileDialog(QWidget* owner, const QString& title,
                                         const QString& filter, const QString& defaultExtension,
                                         const QString& proposedName, bool centre = true) = 0;
    // Opens on `current` (0x00BBGGRR); answers the chosen colour the same way,
    // or -1 when cancelled.
    virtual qint32 ChooseColour(QWidget* owner, qint32 current, bool centre = false) = 0;
};

// Splits a NUL-separated filter into Qt name filters ("AVI files (*.avi)").
QStringList FilterToNameFilters(const QString& filter);

// The custom colours every colour dialog of a program run starts with.
QList<quint32> DefaultCustomColours();

// The real dialogs (Qt's own widgets, so they look alike on every desktop).
class QtDialogs : public Dialogs {
public:
    QtDialogs();
    QString BrowseForFolder(const QString& title, const QString& startFolder,
                            QWidget* owner) override;
    FileSelection OpenFilesDialog(QWidget* owner, const QString& title, const QString& filter,
                                  bool centre) override;
    FileSelection SaveFileDialog(QWidget* owner, const QString& title, const QString& filter,
                                 const QString& defaultExtension, const QString& proposedName,
                                 bool centre) override;
    qint32 ChooseColour(QWidget* owner, qint32 current, bool centre) override;

private:
    // The colour dialog's custom colours are set once, at its first use.
    bool m_customColoursSet = false;
};
