#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

class QTemporaryDir;

// File and folder names that are not UTF-8 text (an 8-bit code page's
// "caf\xe9"), as "vidtrove --convert" may be given them. The toolkit reads
// and writes every file name as UTF-8, so such a file or folder is reached
// through a symbolic link with a UTF-8 name (the bytes read in the 8-bit code
// page: "café") in a private folder that lasts as long as the run. The link
// points at the name's bytes unchanged, so ffmpeg reads the very file and
// outputs land in the very folder; an output named after such a file gets the
// UTF-8 name.
//
// A link stands for the leading part of a path up to its last part that is
// not UTF-8 text; paths that share that part share the link (so --keep-tree
// ROOT and the sources below it still meet).
class ByteNameLinks {
public:
    ByteNameLinks();
    ~ByteNameLinks();
    ByteNameLinks(const ByteNameLinks&) = delete;
    ByteNameLinks& operator=(const ByteNameLinks&) = delete;

    // The path the program can use for `given` (absolute, or relative to the
    // current folder): UTF-8 text as it is, otherwise through a link. When
    // the leading part is not there, it is made as a folder if `makeFolder`
    // (a destination), else the answer is empty and `error` says why.
    QString Reach(const QByteArray& given, bool makeFolder, QString* error);
    // `text` with each link's path written as the path it stands for (its
    // bytes read in the 8-bit code page), for the user to read.
    QString Shown(const QString& text) const;
    bool isEmpty() const { return m_links.isEmpty(); }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QHash<QByteArray, QString> m_links;  // leading part (absolute bytes) -> link path
};
