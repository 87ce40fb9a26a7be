#pragma once

#include "ScenarioFields.h"

#include <QString>
#include <QStringList>

#include <optional>

struct ConversionJob;

// A converting scenario as a value: its name and the texts of its 24 fields
// in file order, as its file holds them. The scenario editor edits a copy;
// runs take one when they start and never look at the editor.
struct Scenario {
    QString name;
    ScenarioValues values;

    // The text of a field by its element name ("ConvertTo", ...).
    const QString& value(const char* element) const;
    void setValue(const char* element, const QString& text);
    // The destination format entry ("AVI - Audio-Video Interleave").
    const QString& format() const { return value("ConvertTo"); }
    // The output file name pattern ("[file_name].[convert_extension]").
    const QString& pattern() const { return value("Prefix"); }

    // The conversion job of its settings (JobFromScenario), for a run to
    // complete item by item.
    ConversionJob Job() const;

    // The values a field takes when a file does not hold it: the first entry
    // of a list, "-1" in a number box (no number), "1" for the Manual box.
    static ScenarioValues Defaults();

    bool operator==(const Scenario& other) const = default;
};

// The scenario files: one XML file per scenario in the "Scens" folder of the
// application folder, found by name.
namespace Scenarios {

// The folder, ending in "/", and the file of a scenario.
QString Folder();
QString Path(const QString& name);

// The names of every "*.xml" file in the folder, without ".xml", sorted by
// name (letters' case ignored, then exact).
QStringList Names();
// True when the folder holds a scenario of exactly this name.
bool Exists(const QString& name);

// Reads the scenario of that name. A field the file does not hold takes its
// default. Nothing (and `error` holding the reader's code, a line break and
// its reason, or saying there is no such scenario) when it cannot be read.
std::optional<Scenario> Find(const QString& name, QString* error = nullptr);
// The same for a scenario file named by its path, in the folder or anywhere
// else; the scenario takes the file's name without ".xml".
std::optional<Scenario> ReadFile(const QString& path, QString* error = nullptr);

// Fields a conversion does not read (the editor's manual size, sample
// choice and AAC profile): a file may leave them out, and they take their
// defaults. Every other field must be in a file a run uses.
bool OptionalField(const QString& element);

// Why the named scenario cannot be used for a run, naming its file and the
// value at fault: the file cannot be read or is no well-formed XML, it lacks
// a field a conversion reads (another XML file, a field left out), a list
// value is not an entry of its list (a misspelt format, a codec of another
// version), the check value is not 0 or 1, or a number box holds no number.
// The empty text when it can be used. A run never converts with settings
// other than the scenario's own.
QString Problem(const QString& name);
// The same for a scenario file named by its path.
QString FileProblem(const QString& path);

// Writes a scenario's file atomically; false when the name cannot name a
// file in the folder or the file could not be written.
bool Write(const Scenario& scenario);

// The message for a run refused because its scenario could not be loaded.
QString NotLoadedText(const QString& name);

}  // namespace Scenarios
