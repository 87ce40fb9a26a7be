#pragma once

#include "Messages.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;
class ScenarioFile;
class frmConvertProperites;

// The converting scenario module: the scenario files in the "Scens" folder of
// the application folder, listed into combo boxes and loaded into (or saved
// from) the scenario editor's controls. Operations that take a combo box use
// its current text as the scenario name. The folder, the names and the files
// themselves are the Scenarios module's (Scenario.h).
namespace mdlScens {

// Fills the combo box with the scenario names and selects the entry at
// `position` (0-based), or the first entry when the position is 0 or less or
// beyond the list. The selection runs the combo box's handler once.
void ListScenarios(QComboBox* combo, int position);

// Selects the entry of exactly this name (its handler runs when the selection
// changes). Answers whether the combo box holds such an entry; without one
// the selection stays as it was.
bool SelectScenario(QComboBox* combo, const QString& name);

// Fills the combo box with the scenario names again and keeps its scenario
// when that still exists, else selects `fallback` (or the first entry when
// there is no such scenario either).
void RefreshScenarios(QComboBox* combo, const QString& fallback = QStringLiteral("A General"));

// Loads the named scenario's file into the editor's controls, field by field
// in file order. A file that does not load shows the reader's code and reason;
// fields that are missing or that name no entry of their list leave their
// control as it was. Answers whether the file loaded.
bool LoadScenario(frmConvertProperites& editor, QComboBox* combo);

// The text of one element of a scenario's file, or the empty text when it
// cannot be read (a file that does not load shows the reader's message).
QString ReadScenarioField(const QString& element, const QString& name, Messages& messages,
                          QWidget* owner = nullptr);

// True when any of the 24 controls differs from the named file (controls
// compared with their blanks trimmed) or the file cannot be read; a file that
// does not load shows the reader's message once.
bool ScenarioChanged(frmConvertProperites& editor, QComboBox* combo);

// Asks "Save current values to the '<name>' scenario?" (Yes, No, Cancel);
// on Yes writes the editor's controls to the file. Answers the user's choice.
Messages::Answer SaveScenario(frmConvertProperites& editor, QComboBox* combo);

// Writes the editor's controls to the file of `newName` without asking, lists
// the scenarios again and selects the new name. When that list is the
// editor's own, the controls then hold exactly the saved values.
void SaveScenarioAs(frmConvertProperites& editor, QComboBox* combo, const QString& newName);

// Erases the named scenario after asking; "A General" is refused with
// "Cannot erase default scenario.". The list is refilled after an erase.
void EraseScenario(Messages& messages, QComboBox* combo, QWidget* owner = nullptr);

// The reader's message for a file that did not load: its code, a line break,
// its reason.
void ShowLoadError(Messages& messages, const ScenarioFile& file, QWidget* owner);

}  // namespace mdlScens
