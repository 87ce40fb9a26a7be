#include "ByteNames.h"

#include "Helpers.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray CurrentFolder() {
    QByteArray folder(4096, '\0');
    while (::getcwd(folder.data(), size_t(folder.size())) == nullptr) {
        if (errno != ERANGE)
            return QByteArray();
        folder.resize(folder.size() * 2);
    }
    folder.truncate(qsizetype(std::strlen(folder.constData())));
    return folder;
}

// A path as bytes, each of its parts read as UTF-8 where it is that and in
// the 8-bit code page where not.
QString ShownPath(const QByteArray& path) {
    QStringList parts;
    for (const QByteArray& part : path.split('/')) parts << DecodeText(part);
    return parts.join(QLatin1Char('/'));
}

}  // namespace

ByteNameLinks::ByteNameLinks() = default;

ByteNameLinks::~ByteNameLinks() {
    // The links go first, one by one, so that nothing they point at is ever
    // looked into when the folder is removed.
    for (const QString& link : std::as_const(m_links)) ::unlink(QFile::encodeName(link).constData());
}

QString ByteNameLinks::Reach(const QByteArray& given, bool makeFolder, QString* error) {
    if (IsValidUtf8(given))
        return QString::fromUtf8(given);
    QByteArray path = given;
    if (!path.startsWith('/')) {
        const QByteArray here = CurrentFolder();
        if (here.isEmpty()) {
            if (error)
                *error = SystemError(errno);
            return QString();
        }
        path = here + '/' + path;
    }
    const QList<QByteArray> parts = path.split('/');
    qsizetype last = 0;
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (!IsValidUtf8(parts[i]))
            last = i;
    const QByteArray lead = parts.mid(0, last + 1).join('/');
    const QByteArray rest = parts.mid(last + 1).join('/');

    struct stat st {};
    if (::stat(lead.constData(), &st) != 0) {
        if (errno != ENOENT || !makeFolder) {
            if (error)
                *error = SystemError(errno);
            return QString();
        }
        for (qsizetype i = 1; i <= last; ++i) {
            const QByteArray folder = parts.mid(0, i + 1).join('/');
            if (folder.isEmpty() || (::mkdir(folder.constData(), 0777) != 0 && errno != EEXIST)) {
                if (error)
                    *error = SystemError(errno);
                return QString();
            }
        }
    }

    auto link = m_links.constFind(lead);
    if (link == m_links.constEnd()) {
        if (!m_folder) {
            m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                       QStringLiteral("/vidtrove-names-XXXXXX"));
            if (!m_folder->isValid()) {
                if (error)
                    *error = m_folder->errorString();
                m_folder.reset();
                return QString();
            }
        }
        // A folder of its own for each link: two names read alike never meet.
        const QString folder = m_folder->path() + QLatin1Char('/') + QString::number(m_links.size() + 1);
        const QString linkPath = folder + QLatin1Char('/') + DecodeText(parts[last]);
        if (!QDir().mkdir(folder) ||
            ::symlink(lead.constData(), QFile::encodeName(linkPath).constData()) != 0) {
            if (error)
                *error = SystemError(errno);
            return QString();
        }
        link = m_links.insert(lead, linkPath);
    }
    return rest.isEmpty() ? *link : *link + QLatin1Char('/') + QString::fromUtf8(rest);
}

QString ByteNameLinks::Shown(const QString& text) const {
    QString shown = text;
    for (auto it = m_links.constBegin(); it != m_links.constEnd(); ++it)
        shown.replace(it.value(), ShownPath(it.key()));
    return shown;
}
