#pragma once

#include <QByteArray>
#include <QString>

// File and folder names that are not UTF-8 text (an 8-bit code page's
// "caf\xe9"), as "vidtrove --convert" may be given them: reached through the
// links of this process (PathLinks.h). An output named after such a file gets
// the UTF-8 name.
//
// The links last as long as this object (the run); what is printed names
// them as the user gave them (Shown).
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
    bool isEmpty() const;
};
