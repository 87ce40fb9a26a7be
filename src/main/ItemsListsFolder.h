#pragma once

#include <QString>
#include <QStringList>

// The rules of the items-lists folder, without any widget: which files are
// lists, what the tree shows for them, the name of the next new list, and
// whether a list may be renamed.

// The root node's key: "##MAINITEMS" followed by the lists folder.
QString MainNodeKey(const QString& listsFolder);

// True when the key text begins with "##MAIN" (the root of the lists tree).
bool IsMainNode(const QString& sStr);

// The names of the folder's regular files that end in ".flst", in natural
// name order (SortNaturally).
QStringList ListFileNames(const QString& listsFolder);

// Compares names as a person reads them (below): negative, 0 or positive.
int NaturalCompare(const QString& a, const QString& b);
// Sorts names as a person reads them: letters' case ignored and numbers by
// their value ("list 2" before "List 10"); names that still tie, exactly.
void SortNaturally(QStringList& names);

// The text of a list's node: the file name without its last dot-part, the
// other dot-parts joined with nothing between them (a.b.flst -> ab).
QString ListNodeText(const QString& fileName);

// "New Items List " + the smallest number from 1 whose file does not exist in
// the folder + ".flst".
QString NextNewListName(const QString& listsFolder);

// Creates an empty (0-byte) file. Answers whether it exists afterwards.
bool CreateEmptyListFile(const QString& path);

// Makes sure the folder exists and holds at least one file; when it holds
// none, creates an empty list under the next new name. Returns the path of the
// list it created, or the empty text.
QString PrepareListsFolder(const QString& listsFolder);

// What the properties dialog's OK does with a typed name.
struct ListRenameCheck {
    enum Outcome {
        EmptyName,    // "Empty Item Name."
        IllegalName,  // "Illegal Item Name."
        SameName,     // nothing to do: close
        NameExists,   // "Folder name already exists, please select a different name."
        Rename,       // rename the file to newPath, show `name`
    };
    Outcome outcome = EmptyName;
    QString name;     // the trimmed name
    QString newPath;  // for Rename
    // The message for the outcomes that keep the dialog open, else empty.
    QString message() const;
};

// Checks `typedName` for the list whose file is `oldPath` and whose node shows
// `oldText`.
ListRenameCheck CheckListRename(const QString& typedName, const QString& oldPath,
                                const QString& oldText);
