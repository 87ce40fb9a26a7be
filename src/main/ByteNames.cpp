/*
 * Forwards each call to PathLinks, turning makeFolder into its Missing choice; the destructor
 * calls PathLinks::RemoveAll, so the links end with this object.
 */
#include "ByteNames.h"

#include "PathLinks.h"

ByteNameLinks::ByteNameLinks() = default;

ByteNameLinks::~ByteNameLinks() {
    PathLinks::RemoveAll();
}

QString ByteNameLinks::Reach(const QByteArray& given, bool makeFolder, QString* error) {
    return PathLinks::Reach(
        given, makeFolder ? PathLinks::Missing::MakeFolder : PathLinks::Missing::Refuse, error);
}

QString ByteNameLinks::Shown(const QString& text) const {
    return PathLinks::Shown(text);
}

bool ByteNameLinks::isEmpty() const {
    return !PathLinks::Any();
}
