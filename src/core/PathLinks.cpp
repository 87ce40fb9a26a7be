/*
 * Gives paths whose bytes are not UTF-8 a UTF-8 name that the program can hold in a QString. Reach
 * makes a symbolic link to the leading part of such a path inside a private folder under the
 * temporary folder and answers the path through that link. One process-wide LinkFolder, made on
 * first use, owns the folder, a map from each linked lead to its link path, and a lock file kept
 * locked while the process runs. Shown turns link paths in a text back into the original for
 * display, and Original gives a path's bytes back. RemoveAll clears the folder; RemoveStale
 * deletes this user's folders whose lock nobody holds.
 */
#include "PathLinks.h"

#include "Helpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace {

constexpr char kFolderPrefix[] = "vidtrove-names-";
constexpr char kLockName[] = ".lock";
// A folder without its lock is being made (the lock follows at once) or was
// left by an older program; only the latter is this old.
constexpr qint64 kUnlockedGraceSeconds = 60;

// strerror's text is in the locale's encoding, hence fromLocal8Bit.
QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray CurrentFolder() {
    QByteArray folder(4096, '\0');
    // getcwd fails with ERANGE when the buffer is too short, so the buffer doubles until the path
    // fits. Any other error answers the empty bytes, which reach treats as failure; after success
    // the unused zero bytes are cut.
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
    // Each part is decoded alone, so a part that is UTF-8 stays readable even when another part of
    // the same path is not.
    for (const QByteArray& part : path.split('/')) parts << DecodeText(part);
    return parts.join(QLatin1Char('/'));
}

// Removes the links of one folder of links (the numbered folders and the
// links in them), never following one; anything else stays, and so does the
// folder then. Answers whether the folder is gone.
bool RemoveLinkFolder(int parent, const char* name) {
    // O_NOFOLLOW makes the open fail when name is itself a link, so removal never leaves the
    // folder through one.
    const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return false;
    DIR* dir = ::fdopendir(folder);
    if (!dir) {
        ::close(folder);
        return false;
    }
    // The lock is skipped in the walk and unlinked after it. Only links are unlinked and only
    // folders recursed into, so any other entry keeps its folder and makes the final removal fail.
    while (const dirent* entry = ::readdir(dir)) {
        const char* entryName = entry->d_name;
        if (std::strcmp(entryName, ".") == 0 || std::strcmp(entryName, "..") == 0 ||
            std::strcmp(entryName, kLockName) == 0)
            continue;
        struct stat st {};
        if (::fstatat(folder, entryName, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISLNK(st.st_mode)) {
            ::unlinkat(folder, entryName, 0);
        } else if (S_ISDIR(st.st_mode)) {
            RemoveLinkFolder(folder, entryName);
        }
    }
    ::unlinkat(folder, kLockName, 0);
    ::closedir(dir);
    // AT_REMOVEDIR removes only an empty folder, so the answer is false whenever something stayed
    // behind.
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

class LinkFolder {
public:
    ~LinkFolder() { removeAll(); }

    // Bytes that are already UTF-8 are answered unchanged, with no link.
    QString reach(const QByteArray& given, PathLinks::Missing missing, QString* error) {
        if (IsValidUtf8(given))
            return QString::fromUtf8(given);
        QByteArray path = given;
        if (!path.startsWith('/')) {
            const QByteArray here = CurrentFolder();
            if (here.isEmpty())
                return fail(error, SystemError(errno));
            path = here + '/' + path;
        }
        const QList<QByteArray> parts = path.split('/');
        // The path is split after the last part that is not UTF-8: for "/m/<bad>/x.avi" the lead
        // is "/m/<bad>" and the rest "x.avi", answered as the link path plus "/x.avi". The rest is
        // all UTF-8, so it is decoded as such.
        qsizetype last = 0;
        for (qsizetype i = 0; i < parts.size(); ++i)
            if (!IsValidUtf8(parts[i]))
                last = i;
        const QByteArray lead = parts.mid(0, last + 1).join('/');
        const QByteArray rest = parts.mid(last + 1).join('/');

        struct stat st {};
        // With Missing::Link the lead need not exist, since a link may point at something not made
        // yet. With any other value a missing lead is an error, except that MakeFolder makes every
        // missing level up to the lead, taking existing ones as they are.
        if (missing != PathLinks::Missing::Link && ::stat(lead.constData(), &st) != 0) {
            if (errno != ENOENT || missing != PathLinks::Missing::MakeFolder)
                return fail(error, SystemError(errno));
            // Index 0 is the empty part before the leading "/", which the path has by now, so the
            // walk starts at 1.
            for (qsizetype i = 1; i <= last; ++i) {
                const QByteArray folder = parts.mid(0, i + 1).join('/');
                if (folder.isEmpty() || (::mkdir(folder.constData(), 0777) != 0 && errno != EEXIST))
                    return fail(error, SystemError(errno));
            }
        }

        // A lead linked before reuses its link, so each lead gets one link however often it is
        // reached.
        auto link = m_links.constFind(lead);
        if (link == m_links.constEnd()) {
            // The private folder is made only when the first link is needed.
            if (m_path.isEmpty() && !make(error))
                return QString();
            // A folder of its own for each link: two names read alike never meet.
            const QString folder = m_path + QLatin1Char('/') + QString::number(m_links.size() + 1);
            // Folders are numbered by the map size plus one (1 for the first link, 2 for the
            // second), and the link takes the last part's decoded text as its name, so the path
            // through it reads like the original.
            const QString linkPath = folder + QLatin1Char('/') + DecodeText(parts[last]);
            if (!QDir().mkdir(folder) ||
                ::symlink(lead.constData(), QFile::encodeName(linkPath).constData()) != 0)
                return fail(error, SystemError(errno));
            link = m_links.insert(lead, linkPath);
        }
        return rest.isEmpty() ? *link : *link + QLatin1Char('/') + QString::fromUtf8(rest);
    }

    // A text that does not contain the folder's path is answered at once; otherwise each link path
    // is replaced by its lead as ShownPath reads it.
    QString shown(const QString& text) const {
        if (m_links.isEmpty() || !text.contains(m_path))
            return text;
        QString shown = text;
        for (auto it = m_links.constBegin(); it != m_links.constEnd(); ++it)
            shown.replace(it.value(), ShownPath(it.key()));
        return shown;
    }

    QByteArray original(const QString& path) const {
        // A path matches a link only as a whole or with a "/" after the link path, so ".../1/a"
        // does not claim ".../1/ab". What follows the link is added to the lead's bytes; paths
        // outside the folder come back as their UTF-8 bytes.
        if (!m_links.isEmpty() && path.startsWith(m_path)) {
            for (auto it = m_links.constBegin(); it != m_links.constEnd(); ++it) {
                const QString& link = it.value();
                if (path == link)
                    return it.key();
                if (path.startsWith(link) && path.at(link.size()) == QLatin1Char('/'))
                    return it.key() + path.mid(link.size()).toUtf8();
            }
        }
        return path.toUtf8();
    }

    bool any() const { return !m_links.isEmpty(); }

    void removeAll() {
        if (m_path.isEmpty())
            return;
        // The folder is removed through a descriptor of its parent, so RemoveLinkFolder's
        // O_NOFOLLOW open applies to the folder's own name.
        const QByteArray path = QFile::encodeName(m_path);
        const qsizetype slash = path.lastIndexOf('/');
        const int parent = ::open(path.left(slash).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parent >= 0) {
            RemoveLinkFolder(parent, path.mid(slash + 1).constData());
            ::close(parent);
        }
        // The lock is closed only after the folder's removal, and the state is cleared, so a later
        // reach makes a new folder.
        if (m_lock >= 0)
            ::close(m_lock);
        m_lock = -1;
        m_links.clear();
        m_path.clear();
    }

private:
    static QString fail(QString* error, const QString& why) {
        if (error)
            *error = why;
        return QString();
    }

    bool make(QString* error) {
        // mkdtemp replaces the six X's with a unique name and makes the folder accessible to its
        // owner only.
        QByteArray pattern =
            QFile::encodeName(QDir::tempPath()) + '/' + kFolderPrefix + QByteArray("XXXXXX");
        if (!::mkdtemp(pattern.data())) {
            fail(error, SystemError(errno));
            return false;
        }
        // Held as long as this process runs: a folder whose lock nobody
        // holds was left by a process that was killed.
        m_lock = ::open((pattern + '/' + kLockName).constData(),
                        O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        // LOCK_NB makes the lock fail at once instead of waiting. On any failure the lock file and
        // the folder are removed again and m_path stays empty, so the next reach tries afresh.
        if (m_lock < 0 || ::flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
            fail(error, SystemError(errno));
            if (m_lock >= 0)
                ::close(m_lock);
            m_lock = -1;
            ::unlink((pattern + '/' + kLockName).constData());
            ::rmdir(pattern.constData());
            return false;
        }
        m_path = QFile::decodeName(pattern);
        return true;
    }

    QString m_path;                      // the folder, empty until the first link
    int m_lock = -1;                     // its lock, held
    QHash<QByteArray, QString> m_links;  // leading part (absolute bytes) -> link path
};

LinkFolder& Folder() {
    // A function-local static is built on first use, and its destructor runs removeAll at normal
    // exit.
    static LinkFolder folder;
    return folder;
}

}  // namespace

namespace PathLinks {

QString Reach(const QByteArray& given, Missing missing, QString* error) {
    return Folder().reach(given, missing, error);
}

QString Shown(const QString& text) {
    return Folder().shown(text);
}

QByteArray Original(const QString& path) {
    return Folder().original(path);
}

bool Any() {
    return Folder().any();
}

void RemoveAll() {
    Folder().removeAll();
}

void RemoveStale() {
    const QByteArray temp = QFile::encodeName(QDir::tempPath());
    const int parent = ::open(temp.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return;
    // fdopendir takes over the descriptor it gets and closedir closes it, so it gets a duplicate,
    // and parent stays open for fstatat, openat and the removals.
    DIR* dir = ::fdopendir(::dup(parent));
    if (!dir) {
        ::close(parent);
        return;
    }
    const uid_t user = ::getuid();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QList<QByteArray> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(kFolderPrefix))
            continue;
        // Only real folders owned by this user count; fstatat does not follow a link that carries
        // the prefix.
        struct stat st {};
        if (::fstatat(parent, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(st.st_mode) || st.st_uid != user)
            continue;
        // flock locks belong to the open file description, so a new open of a live folder's lock,
        // this process's own included, cannot take the lock, and that folder is kept. A lock taken
        // here is released by the close that follows.
        const QByteArray lockPath = name + '/' + kLockName;
        const int lock = ::openat(parent, lockPath.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        // A folder without a lock file is stale only when last changed more than 60 seconds ago;
        // any other open error leaves the folder alone.
        if (lock < 0) {
            if (errno == ENOENT && now - qint64(st.st_mtime) > kUnlockedGraceSeconds)
                stale << name;
            continue;
        }
        // Nobody holds it: its process ended without removing it.
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0)
            stale << name;
        ::close(lock);
    }
    ::closedir(dir);
    // Removal waits until the listing is closed, so no folder is changed while readdir walks the
    // temporary folder.
    for (const QByteArray& name : std::as_const(stale)) RemoveLinkFolder(parent, name.constData());
    ::close(parent);
}

}  // namespace PathLinks
