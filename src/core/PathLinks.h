#pragma once

#include <QByteArray>
#include <QString>

// Paths whose bytes are not UTF-8 text (an 8-bit code page's "caf\xe9"), as
// old archives and the lists of programs of such a code page hold them. The
// toolkit reads and writes every file name as UTF-8, so such a file or folder
// is reached through a symbolic link with a UTF-8 name (the bytes read in the
// 8-bit code page: "café") in a private folder of this process. The link
// points at the name's bytes unchanged, so ffmpeg reads the very file and
// outputs land in the very folder.
//
// A link stands for the leading part of a path up to its last part that is
// not UTF-8 text; paths that share that part share the link. The folder is
// "$TMPDIR/vidtrove-names-XXXXXX"; this process keeps a lock on it and removes
// it when it ends, and RemoveStale removes those of processes that did not
// (killed). User-interface thread only.
namespace PathLinks {

enum class Missing {
    Refuse,      // a leading part that is not there is an error
    MakeFolder,  // it is made as a folder (a destination)
    Link,        // the link is made all the same (a list's item whose file is away)
};

// The path the program can use for `given` (absolute, or relative to the
// current folder): UTF-8 text as it is, otherwise through a link. Empty, with
// `error` saying why, when it cannot be reached.
QString Reach(const QByteArray& given, Missing missing, QString* error = nullptr);

// `text` with each link's path written as the path it stands for (its bytes
// read in the 8-bit code page), for the user to read.
QString Shown(const QString& text);

// The bytes of the path a program path stands for: the link's target's bytes
// for a path through a link of this process, else the path in UTF-8.
QByteArray Original(const QString& path);

// Whether this process made any link.
bool Any();

// Removes the link folders of this user's processes that ended without
// removing them (killed): folders nobody holds the lock of, or old folders
// without a lock. Links are removed, never followed.
void RemoveStale();

// Removes this process's links and their folder (also done when the process
// ends normally).
void RemoveAll();

}  // namespace PathLinks
