#include "mdlScens.h"

#include "AppFolder.h"
#include "Helpers.h"
#include "Scenario.h"
#include "ScenarioFile.h"
#include "ScenarioLists.h"
#include "ScenarioRules.h"
#include "Services.h"
#include "frmConvertProperites.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSignalBlocker>

namespace mdlScens {

namespace {
// Writes the editor's controls under `name`; tells the user when the file
// could not be written, so that a failed save is never taken for a good one.
bool writeScenario(frmConvertProperites& editor, const QString& name) {
    const QString path = Scenarios::Path(name);
    const bool written = Scenarios::Write({name, editor.Values()});
    if (!written)
        editor.services().messages->Information(QStringLiteral("Cannot save the '") + name +
                                                    QStringLiteral("' scenario to ") + path +
                                                    QLatin1Char('.'),
                                                QString(), &editor);
    return written;
}
}  // namespace

void ListScenarios(QComboBox* combo, int position) {
    if (!combo)
        return;
    const QStringList names = Scenarios::Names();
    {
        // Clearing and adding must not run the combo's handler with an empty
        // or passing selection; only the final selection does.
        const QSignalBlocker blocker(combo);
        combo->clear();
        combo->addItems(names);
        combo->setCurrentIndex(-1);
    }
    if (names.isEmpty())
        return;
    combo->setCurrentIndex(position > 0 && position < names.size() ? position : 0);
}

bool SelectScenario(QComboBox* combo, const QString& name) {
    if (!combo)
        return false;
    const int index = combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    return true;
}

void RefreshScenarios(QComboBox* combo, const QString& fallback) {
    if (!combo)
        return;
    const QString name = combo->currentText();
    const QStringList names = Scenarios::Names();
    QString chosen = names.contains(name) ? name : fallback;
    if (!names.contains(chosen))
        chosen = names.value(0);
    {
        const QSignalBlocker blocker(combo);
        combo->clear();
        combo->addItems(names);
        combo->setCurrentIndex(-1);
    }
    SelectScenario(combo, chosen);
}

bool LoadScenario(frmConvertProperites& editor, QComboBox* combo) {
    if (!combo)
        return false;
    ScenarioFile file;
    const bool loaded = file.Load(Scenarios::Path(combo->currentText()));
    if (!loaded)
        ShowLoadError(*editor.services().messages, file, &editor);
    const auto& fields = ScenarioFields();
    for (int i = 0; i < ScenarioFieldCount; ++i) {
        if (const auto value = file.Field(QLatin1String(fields[i].element)))
            editor.ApplyField(i, *value);
    }
    return loaded;
}

QString ReadScenarioField(const QString& element, const QString& name, Messages& messages,
                          QWidget* owner) {
    ScenarioFile file;
    if (!file.Load(Scenarios::Path(name))) {
        ShowLoadError(messages, file, owner);
        return QString();
    }
    return file.Field(element).value_or(QString());
}

bool ScenarioChanged(frmConvertProperites& editor, QComboBox* combo) {
    if (!combo)
        return true;
    // One load serves the 24 comparisons; a file that does not load makes
    // every read fail, so the answer is True after its message.
    ScenarioFile file;
    if (!file.Load(Scenarios::Path(combo->currentText()))) {
        ShowLoadError(*editor.services().messages, file, &editor);
        return true;
    }
    const auto& fields = ScenarioFields();
    for (int i = 0; i < ScenarioFieldCount; ++i) {
        const QString value = file.Field(QLatin1String(fields[i].element)).value_or(QString());
        if (!editor.FieldEquals(i, value))
            return true;
    }
    return false;
}

Messages::Answer SaveScenario(frmConvertProperites& editor, QComboBox* combo) {
    const QString name = combo ? combo->currentText() : QString();
    const Messages::Answer answer = editor.services().messages->YesNoCancel(
        QStringLiteral("Save current values to the '") + name + QStringLiteral("' scenario?"),
        QString(), &editor);
    if (answer == Messages::Yes)
        writeScenario(editor, name);
    return answer;
}

void SaveScenarioAs(frmConvertProperites& editor, QComboBox* combo, const QString& newName) {
    const bool written = writeScenario(editor, newName);
    ListScenarios(combo, 0);
    if (!combo)
        return;
    const int index = combo->findText(newName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        combo->setCurrentIndex(index);
    // Selecting the scenario in the editor's list puts the engine's numbers
    // for its rate and sample choices into the boxes; the controls must show
    // what was just saved, or a later OK would offer to overwrite the user's
    // own numbers with the engine's.
    if (written && index >= 0 && combo == editor.cboScens())
        LoadScenario(editor, combo);
}

void EraseScenario(Messages& messages, QComboBox* combo, QWidget* owner) {
    if (!combo)
        return;
    const QString name = combo->currentText();
    if (name == QLatin1String("A General")) {
        messages.Information(QStringLiteral("Cannot erase default scenario."), QString(), owner);
        return;
    }
    if (messages.YesNo(
            QStringLiteral("Erase the '") + name + QStringLiteral("' converting scenario?"),
            QString(), owner) != Messages::Yes)
        return;
    if (ScenarioRules::IsValidScenarioName(name))
        QFile::remove(Scenarios::Path(name));
    ListScenarios(combo, 0);
}

void ShowLoadError(Messages& messages, const ScenarioFile& file, QWidget* owner) {
    messages.Information(QString::number(file.errorCode()) + QLatin1Char('\n') + file.reason(),
                         QString(), owner);
}

}  // namespace mdlScens
