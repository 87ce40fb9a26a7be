/*
 * Keeps converting scenarios as plain values and ties them to their XML files in the Scens folder.
 * Scenario reads and writes its fields by element name through the ScenarioFields index, and
 * Defaults fills every field a file leaves out. Names lists the folder, and Find checks a name
 * against that list before ReadFile loads the file over the defaults. ReadFile only checks that
 * the file parses and has a known version. FileProblem loads the file again and checks every field
 * a conversion reads, so the stricter checks live there alone.
 */
#include "Scenario.h"

#include "AppFolder.h"
#include "ConversionJob.h"
#include "Helpers.h"
#include "ScenarioFile.h"
#include "ScenarioJob.h"
#include "ScenarioLists.h"
#include "ScenarioRules.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

const QString& Scenario::value(const char* element) const {
    // Returned for an unknown element, so the answer is always a reference that outlives the call.
    static const QString none;
    const int index = ScenarioFieldIndex(QLatin1String(element));
    return index < 0 ? none : values[static_cast<size_t>(index)];
}

void Scenario::setValue(const char* element, const QString& text) {
    // An element not in the table is ignored and nothing is stored.
    const int index = ScenarioFieldIndex(QLatin1String(element));
    if (index >= 0)
        values[static_cast<size_t>(index)] = text;
}

ConversionJob Scenario::Job() const {
    return JobFromScenario(values);
}

ScenarioValues Scenario::Defaults() {
    ScenarioValues values;
    const auto& fields = ScenarioFields();
    // Each default follows the field's kind: ConvertTo takes the first entry of its list,
    // ManualRes takes "1" and VideoBitrate takes "-1". A Combo with no list, or an empty one, gets
    // the empty text.
    for (int i = 0; i < ScenarioFieldCount; ++i) {
        const QString element = QLatin1String(fields[i].element);
        switch (fields[i].kind) {
            case ScenarioField::Combo: {
                const QStringList* list = ScenarioLists::ForElement(element);
                values[static_cast<size_t>(i)] =
                    list && !list->isEmpty() ? list->first() : QString();
                break;
            }
            case ScenarioField::Check:
                values[static_cast<size_t>(i)] = QStringLiteral("1");
                break;
            case ScenarioField::Text:
                values[static_cast<size_t>(i)] = QStringLiteral("-1");
                break;
        }
    }
    return values;
}

namespace Scenarios {

bool OptionalField(const QString& element) {
    // These five fields may be absent from a file. FileProblem leaves them out of its missing
    // list, and ReadFile leaves them at their defaults.
    static const QStringList editorOnly = {
        QStringLiteral("ManualRes"), QStringLiteral("ManualResX"), QStringLiteral("ManualResY"),
        QStringLiteral("AudioSample"), QStringLiteral("AudioProfile")};
    return editorOnly.contains(element);
}

QString Folder() {
    return AppFolder() + QStringLiteral("Scens/");
}

QString Path(const QString& name) {
    return Folder() + name + QStringLiteral(".xml");
}

QStringList Names() {
    QDir dir(Folder());
    // Hidden and readable files count too. The ".xml" test below is made again because this name
    // filter ignores case.
    const QStringList files =
        dir.entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden | QDir::Readable);
    QStringList names;
    for (const QString& file : files) {
        // Only names ending in exactly ".xml" (the filter ignores case).
        if (!file.endsWith(QLatin1String(".xml")) || file.size() <= 4)
            continue;
        names << file.left(file.size() - 4);
    }
    // Sorts ignoring case and breaks ties by exact comparison, so the order is total: "ABC" comes
    // before "abc", and both come before "b".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

bool Exists(const QString& name) {
    // Lists the folder again on each call and compares case-sensitively, so "Abc" does not find
    // "abc.xml".
    return Names().contains(name);
}

std::optional<Scenario> Find(const QString& name, QString* error) {
    // An empty name, or one with no file, gives the not-loaded message rather than a reader error.
    if (name.isEmpty() || !Exists(name)) {
        if (error)
            *error = NotLoadedText(name);
        return std::nullopt;
    }
    std::optional<Scenario> scenario = ReadFile(Path(name), error);
    // The name asked for replaces the one ReadFile took from the file name.
    if (scenario)
        scenario->name = name;
    return scenario;
}

namespace {
// Why a file of that format version cannot be read here, or the empty text.
QString VersionProblem(const QString& path, int version) {
    // Version() answers 0 for an attribute that is no whole number above 0, such as "abc" or "-2".
    if (version == 0)
        return QStringLiteral(
                   "The converting scenario file %1 cannot be used: its format version is not a "
                   "number.")
            .arg(path);
    // With kVersion at 1, a file carrying version="2" is refused here.
    if (version > ScenarioFile::kVersion)
        return QStringLiteral(
                   "The converting scenario file %1 was written by a newer Vidtrove (format "
                   "version %2); this one reads versions up to %3.")
            .arg(path)
            .arg(version)
            .arg(ScenarioFile::kVersion);
    return QString();
}
}  // namespace

std::optional<Scenario> ReadFile(const QString& path, QString* error) {
    QString name = GetFileName(path);
    // Only a lowercase ".xml" suffix is cut, so "x.XML" keeps its whole name.
    if (name.endsWith(QLatin1String(".xml")) && name.size() > 4)
        name.chop(4);
    ScenarioFile file;
    if (!file.Load(path)) {
        // The error is the reader's code, a line break, then its reason. For example, a missing
        // file gives pugixml's file-not-found code and "File was not found: <path>".
        if (error)
            *error = QString::number(file.errorCode()) + QLatin1Char('\n') + file.reason();
        return std::nullopt;
    }
    if (const QString problem = VersionProblem(path, file.Version()); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return std::nullopt;
    }
    // Starts from the defaults so that every field the file lacks keeps one. Values are taken as
    // the file holds them, without any check.
    Scenario scenario{name, Scenario::Defaults()};
    const auto& fields = ScenarioFields();
    for (int i = 0; i < ScenarioFieldCount; ++i) {
        if (const auto value = file.Field(QLatin1String(fields[i].element)))
            scenario.values[static_cast<size_t>(i)] = *value;
    }
    // Version 1 is today's format: nothing to migrate yet. A later version
    // brings the values of older files to its own here.
    return scenario;
}

QString Problem(const QString& name) {
    return FileProblem(Path(name));
}

QString FileProblem(const QString& path) {
    ScenarioFile file;
    if (!file.Load(path)) {
        QString reason = file.reason();
        // A parse failure's reason ends in " (<path>)". That part is cut because this message
        // names the path itself.
        reason.remove(QStringLiteral(" (") + path + QLatin1Char(')'));
        return QStringLiteral("The converting scenario file %1 cannot be used: %2 (code %3).")
            .arg(path, reason)
            .arg(file.errorCode());
    }
    if (const QString problem = VersionProblem(path, file.Version()); !problem.isEmpty())
        return problem;
    // Accepts an optionally negative whole or decimal number, with a point or a comma and with
    // surrounding spaces. "-1", " 25 " and "1,5" match; "1e3" and "+5" do not.
    static const QRegularExpression number(QStringLiteral("^\\s*-?\\d+([.,]\\d+)?\\s*$"));
    const auto& fields = ScenarioFields();
    // Every field a conversion reads must be there: a file without them (any
    // other XML, a field left out by hand) would convert with settings that
    // are not the scenario's.
    QStringList missing;
    int present = 0;
    for (int i = 0; i < ScenarioFieldCount; ++i) {
        const QString element = QLatin1String(fields[i].element);
        if (file.Field(element))
            ++present;
        else if (!OptionalField(element))
            missing << element;
    }
    // This is tested before the missing list, so a file holding none of the fields is reported as
    // holding no scenario instead of listing every required field.
    if (present == 0)
        return QStringLiteral(
                   "The converting scenario file %1 cannot be used: it holds no "
                   "converting scenario (no field under "
                   "XML_DIZ_INFO/MASTER_PAD_VERSION_INFO).")
            .arg(path);
    if (!missing.isEmpty())
        return QStringLiteral("The converting scenario file %1 cannot be used: it lacks %2.")
            .arg(path, missing.join(QStringLiteral(", ")));
    // In this second pass, the first faulty value in file order is reported and checking stops
    // there.
    for (int i = 0; i < ScenarioFieldCount; ++i) {
        const QString element = QLatin1String(fields[i].element);
        const std::optional<QString> value = file.Field(element);
        if (!value)
            continue;  // an optional field keeps its default
        QString fault;
        switch (fields[i].kind) {
            case ScenarioField::Combo: {
                const QStringList* list = ScenarioLists::ForElement(element);
                // A Combo whose element has no list is not checked.
                if (list && !list->contains(*value))
                    fault = QStringLiteral("which is not one of its entries");
                break;
            }
            case ScenarioField::Check:
                if (value->trimmed() != QLatin1String("0") &&
                    value->trimmed() != QLatin1String("1"))
                    fault = QStringLiteral("which is neither 0 nor 1");
                break;
            case ScenarioField::Text:
                // An empty number box is allowed.
                if (!value->isEmpty() && !number.match(*value).hasMatch())
                    fault = QStringLiteral("which is not a number");
                break;
        }
        if (!fault.isEmpty())
            return QStringLiteral("The converting scenario file %1 holds \"%2\" for %3, %4.")
                .arg(path, *value, element, fault);
    }
    return QString();
}

bool Write(const Scenario& scenario) {
    // The name is checked before the folder is made, so a refused name creates nothing on disk.
    if (!ScenarioRules::IsValidScenarioName(scenario.name))
        return false;
    MakeFolder(Folder());
    return ScenarioFile::Write(Path(scenario.name), scenario.values);
}

QString NotLoadedText(const QString& name) {
    return QStringLiteral("The converting scenario '") + name +
           QStringLiteral("' cannot be loaded. Choose another scenario.");
}

}  // namespace Scenarios
