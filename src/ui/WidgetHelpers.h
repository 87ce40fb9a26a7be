#pragma once

#include <QObject>

class Messages;
class QComboBox;
class QLineEdit;
class QString;
class QWidget;
struct Services;

// Saves the combo box's current text at the top of the destination history.
void RangeComboLast(QComboBox* combo);
// Fills the combo box's list from the destination history and selects the
// first entry when there is one.
void FillCombInLast(QComboBox* combo);

// When `folder` is missing, asks "The folder " + folder + questionTail
// (Yes/No) and creates it on Yes; a failure shows "The path: " + folder +
// " cannot be created.". The default destination (DefaultDestination) is
// made without asking. Answers whether the folder exists now.
bool AskToCreateFolder(Messages& messages, QWidget* owner, const QString& folder,
                       const QString& questionTail);

// The save dialog (SaveFileDialog, centred) for one file; when the chosen
// file exists, asks "The file " + path + " is already exists, overwrite it?"
// (Yes/No). The chosen path, or the empty text when cancelled or refused.
QString AskFileToSave(Services& services, QWidget* owner, const QString& title,
                      const QString& filter, const QString& defaultExtension,
                      const QString& proposedName);

// Opens a folder, creating it first after the question "The folder " +
// folder + questionTail when it is missing (No stops; a folder that cannot be
// made is reported and opened all the same; the default destination is made
// without asking). A new folder goes to the top of
// the destination history shown in `historyCombo` (may be null).
void OpenFolderAsking(Services& services, QWidget* owner, const QString& folder,
                      const QString& questionTail, QComboBox* historyCombo = nullptr);

// The "Open destination folder" links: a "/" is appended to the combo's text,
// a missing folder is created after the question (and then put at the top of
// the destination history), and the folder is opened; No stops before
// opening.
void OpenFolderOfCombo(Services& services, QComboBox* combo, QWidget* owner,
                       const QString& questionTail);

// Opens a file, a folder or a web address through the shell and returns at
// once; when the shell finds (at once or later) that nothing opened it, the
// user is told which one could not be opened.
void OpenOrTell(Services& services, QWidget* owner, const QString& pathOrUrl);
// The same for a help page by topic ("" for the start page).
void OpenHelpOrTell(Services& services, QWidget* owner, const QString& topic);
// The same for a text file in the user's text editor.
void OpenTextFileOrTell(Services& services, QWidget* owner, const QString& path);
// The message: "Cannot open" and what.
QString CannotOpenText(const QString& pathOrUrl);

// The key filter of number boxes: digits, Backspace (8) and the minus sign
// (45) pass; every other key is swallowed (key becomes 0) and a balloon
// "Numbers only." is shown at the box.
void NumbersOnlyKeyFilter(QLineEdit* box, int& key);

// Installs NumbersOnlyKeyFilter on a box's typed characters.
class NumbersOnlyFilter : public QObject {
    Q_OBJECT
public:
    explicit NumbersOnlyFilter(QLineEdit* box);
    static void Install(QLineEdit* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_box;
};
