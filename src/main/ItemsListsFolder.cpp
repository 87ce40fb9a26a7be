#include "ItemsListsFolder.h"

#include "Helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

QString MainNodeKey(const QString& listsFolder) {
    return QStringLiteral("##MAINITEMS") + listsFolder;
}

bool IsMainNode(const QString& sStr) {
    return sStr.startsWith(QLatin1String("##MAIN"));
}

QStringList ListFileNames(const QString& listsFolder) {
    // Regular files only (a pipe or a device named like a list would block
    // the reader), and only names that end in ".flst": a save's temporary
    // file or a backup copy is no list.
    const QDir dir(listsFolder);
    const QStringList all =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    QStringList lists;
    for (const QString& name : all) {
        if (name.endsWith(QLatin1String(".flst")))
            lists << name;
    }
    // The file system lists in no particular order; the same lists are taken
    // in the same order every time.
    SortNaturally(lists);
    return lists;
}

int NaturalCompare(const QString& a, const QString& b) {
    // Runs of digits compare by their value, everything else by letter with
    // case ignored; the same in every locale.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a.at(ei).isDigit()) ++ei;
            while (ej < b.size() && b.at(ej).isDigit()) ++ej;
            QStringView x = QStringView(a).sliced(i, ei - i), y = QStringView(b).sliced(j, ej - j);
            while (x.size() > 1 && x.front() == u'0') x = x.sliced(1);
            while (y.size() > 1 && y.front() == u'0') y = y.sliced(1);
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            if (const int c = x.compare(y); c != 0)
                return c;
            i = ei;
            j = ej;
            continue;
        }
        const int c =
            QStringView(a).sliced(i, 1).compare(QStringView(b).sliced(j, 1), Qt::CaseInsensitive);
        if (c != 0)
            return c;
        ++i;
        ++j;
    }
    return (a.size() - i > 0) - (b.size() - j > 0);
}

void SortNaturally(QStringList& names) {
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = NaturalCompare(a, b);
        return c != 0 ? c < 0 : a < b;
    });
}

QString ListNodeText(const QString& fileName) {
    return GetBaseName(fileName);
}

QString NextNewListName(const QString& listsFolder) {
    for (int n = 1;; ++n) {
        const QString name =
            QStringLiteral("New Items List ") + QString::number(n) + QStringLiteral(".flst");
        if (!QFileInfo::exists(listsFolder + name))
            return name;
    }
}

bool CreateEmptyListFile(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        file.close();
    return QFileInfo::exists(path);
}

QString PrepareListsFolder(const QString& listsFolder) {
    const QDir dir(listsFolder);
    const bool empty =
        !dir.exists() ||
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
    if (!empty)
        return QString();
    MakeFolder(listsFolder);
    const QString path = listsFolder + NextNewListName(listsFolder);
    return CreateEmptyListFile(path) ? path : QString();
}

QString ListRenameCheck::message() const {
    switch (outcome) {
        case EmptyName:
            return QStringLiteral("Empty Item Name.");
        case IllegalName:
            return QStringLiteral("Illegal Item Name.");
        case NameExists:
            return QStringLiteral("Folder name already exists, please select a different name.");
        case SameName:
        case Rename:
            break;
    }
    return QString();
}

ListRenameCheck CheckListRename(const QString& typedName, const QString& oldPath,
                                const QString& oldText) {
    ListRenameCheck check;
    check.name = typedName.trimmed();
    // A name of blanks alone is as empty as no name: it would make a hidden
    // ".flst" file with a nameless node.
    if (check.name.isEmpty()) {
        check.outcome = ListRenameCheck::EmptyName;
        return check;
    }
    if (!IsValidFolderName(check.name)) {
        check.outcome = ListRenameCheck::IllegalName;
        return check;
    }
    if (check.name == oldText) {
        check.outcome = ListRenameCheck::SameName;
        return check;
    }
    check.newPath = GetFolder(oldPath) + check.name + QStringLiteral(".flst");
    check.outcome =
        QFileInfo::exists(check.newPath) ? ListRenameCheck::NameExists : ListRenameCheck::Rename;
    return check;
}
