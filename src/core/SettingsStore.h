#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Registry-like settings: keys addressed as "<hive>\<KeyRoot>\<Subkey>", each
// holding named, typed values. Everything lives in one text file; there is no
// cache, every read goes to the file, and every write is a read-modify-write
// under a lock file, committed atomically (a crash leaves the old or the new
// file). Keys are never created by reads or writes: only the installation step
// (InstallSettingsFile) creates them.
//
// Lines of the file the store cannot parse are kept byte for byte when it is
// rewritten, so a damaged file never loses what it held. Each read is one pass
// over the file's bytes.
class SettingsStore {
public:
    static constexpr int HKEY_CLASSES_ROOT = static_cast<int>(0x80000000u);
    static constexpr int HKEY_CURRENT_USER = static_cast<int>(0x80000001u);
    static constexpr int HKEY_LOCAL_MACHINE = static_cast<int>(0x80000002u);
    static constexpr int HKEY_USERS = static_cast<int>(0x80000003u);

    enum ValueType {
        REG_SZ = 1,
        REG_EXPAND_SZ = 2,
        REG_BINARY = 3,
        REG_DWORD = 4,
        REG_MULTI_SZ = 7
    };

    // A store on the process's settings file (InstallAppPaths).
    SettingsStore();
    // A store on an explicit file (tests, tools).
    explicit SettingsStore(const QString& file);

    int hkey = HKEY_LOCAL_MACHINE;
    QString KeyRoot;
    QString Subkey;

    // True when KeyRoot\Subkey exists.
    bool KeyExists() const;

    // The value `name` of KeyRoot\Subkey converted by its stored type, or
    // `defaultValue` when the key or the value is missing (an invalid QVariant
    // without a default, which reads as 0 or as the empty text).
    QVariant GetRegistryValue(const QString& name, const QVariant& defaultValue = QVariant()) const;

    // Writes `value` as `name` with the type code. False when the key does not
    // exist or the file cannot be written; a type code other than 1, 2, 3, 4
    // or 7 writes nothing and answers true.
    bool SetRegistryValue(const QString& name, const QVariant& value, int type = REG_SZ);

    const QString& file() const { return m_file; }

    // The process's settings file, used by default-constructed stores.
    static QString DefaultFile();

    // Why the settings file cannot be used (it is not a regular file, it is
    // far larger than any settings file, it cannot be read), or the empty text
    // when it can (or does not exist yet). A store on such a file reads only
    // defaults and writes nothing.
    static QString FileProblem(const QString& file);

    // "SOFTWARE\<MakerKey>\<ProductName>": the program's settings root.
    static QString ProgramKeyRoot();

    // A value the installation step writes: `name` (empty: the key's unnamed
    // value) of the key `key`, a full path below HKEY_LOCAL_MACHINE.
    struct InstalledValue {
        QString key;
        QString name;
        QString value;
        int type = REG_SZ;
    };

    // The installation step: when `file` does not exist at all, creates it with
    // the given keys (full paths below HKEY_LOCAL_MACHINE) and values, in one
    // write, so that a kill leaves no file or all of it. Answers true when it
    // created the file.
    static bool InstallSettingsFile(const QString& file, const QStringList& keys,
                                    const QList<InstalledValue>& values = {});

    // Completes an installation step that was cut short, in one write: adds
    // the keys of `keys` that the file lacks, and the values of `values` that
    // it lacks where their key exists. Nothing the file holds is changed.
    // False when the file does not exist or cannot be written.
    static bool CompleteInstallation(const QString& file, const QStringList& keys,
                                     const QList<InstalledValue>& values);

private:
    QString keyPath() const;

    QString m_file;
};
