#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include "SafeFiles.h"

// Small helpers shared by every window. None of them shows a message or throws:
// each answers with a neutral result (the empty text, 0, false) on failure.

// "999 bytes", "0.98 KB", "100 KB", "1.00 MB" ... up to " YB". The decimal
// separator is the default locale's.
QString SizeAsText(double bytes);

// h:mm:ss with unpadded hours: 0 -> "0:00:00", 90061 -> "25:01:01".
QString SecondsAsTimeString(qint32 seconds);

// "00:01:23" -> 83; a text that is not a time of day is split as it stands
// ("25:01:01" -> 90061); anything unreadable gives 0.
qint32 TimeStringAsSeconds(const QString& time);

// Path parts, computed on the text alone with "/" as the separator.
QString GetFileName(const QString& path);   // after the last "/"
QString GetExtension(const QString& name);  // after the last "."
QString GetBaseName(
    const QString& name);                // dot-parts before the last, joined: my.clip.avi -> myclip
QString GetFolder(const QString& path);  // "/a/b.avi" -> "/a/"; no "/" -> ""
bool IsValidFolderName(const QString& name);
// An absolute path as the system reads it: "." and repeated "/" go, and a
// ".." goes up from where the path has reached, through symbolic links
// ("a/link/../b" is "b" beside the link's target, not "a/b"; the part up to
// the last ".." is resolved by the system when it is there). Links not
// followed by ".." keep their names.
QString SystemPath(const QString& path);
// A folder path as the user typed it, made absolute: a leading "~" (alone or
// before "/") is the home folder, a relative path is taken from `base`. The
// result is read as SystemPath does and keeps a trailing "/" when the text
// had one; the empty text stays empty.
QString AbsoluteUserPath(const QString& typed, const QString& base);

// Creates every missing level of `path`. 0 on success, otherwise the system
// error number that stopped the walk (levels made before it stay).
int MakeFolder(const QString& path);
bool IsFolder(const QString& path);
// True when the path names a file (a folder of that name does not count).
bool FileExists(const QString& path);
// A text that is the same for two paths of one file (links and other names
// of it included), or the empty text when there is no such file.
QString FileIdentity(const QString& path);

// Whether the bytes are UTF-8 text (no broken, overlong or surrogate sequence).
bool IsValidUtf8(QByteArrayView bytes);
// Text files and lists written in an 8-bit code page (Windows-1252, whose
// printable part is Latin-1) rather than UTF-8: the same text in UTF-8. Bytes
// that are UTF-8 text already are answered as they are.
QByteArray Utf8FromEightBit(QByteArrayView bytes);
// The text of a file's bytes: UTF-8, or else the 8-bit code page above, so
// that no character is replaced by U+FFFD.
QString DecodeText(QByteArrayView bytes);

// The whole file with every line ended by CR LF and the last CR LF removed when
// the text is at least 3 characters long; the empty text for a missing file.
// A file that is not a regular file, is larger than `maxBytes` or cannot be
// read also gives the empty text, and `problem` (when given) says why.
QString ReadTextFile(const QString& path, QString* problem = nullptr,
                     qint64 maxBytes = FileLimits::Text);

// Replaces the file with `text` followed by CR LF, atomically: a crash leaves
// the old or the new content. Answers whether the file was written.
bool WriteTextFile(const QString& text, const QString& path);

// The destination history ("PathHistory" in the application folder), newest
// first, at most 16 lines. Both create the file empty when it is missing; a
// history file that cannot be read is left as it is.
QStringList LoadPathHistory();
void SavePathHistory(const QString& current);

// True when the default value of HKEY_LOCAL_MACHINE\SOFTWARE\AviSynth is a
// non-empty text.
bool IsAviSynthInstalled();
