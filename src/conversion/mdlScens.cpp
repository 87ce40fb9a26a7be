#include "mdlScens.h"

#include "AppFolder.h"
#include "Helpers.h"
#include "ScenarioFile.h"
#include "ScenarioLists.h"
#include "ScenarioRules.h"
#include "Services.h"
#include "frmConvertProperites.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalBlocker>

#include <algorithm>

namespace mdlScens {

namespace {
// Writes the editor's controls under `name`; tells the user when the file
// could not be written, so that a failed save is never taken for a good one.
bool writeScenario(frmConvertProperites& editor, const QString& name) {
    const QString path = ScenarioPath(name);
    bool written = false;
    if (ScenarioRules::IsValidScenarioName(name)) {
        MakeFolder(ScensFolder());
        written = ScenarioFile::Write(path, editor.Values());
    }
    if (!written)
        editor.services().messages->Information(QStringLiteral("Cannot save the '") + name +
                                                    QStringLiteral("' scenario to ") + path +
                                                    QLatin1Char('.'),
                                                QString(), &editor);
    return written;
}
}  // namespace

QString ScensFolder() {
    return AppFolder() + QStringLiteral("Scens/");
}

QString ScenarioPath(const QString& name) {
    return ScensFolder() + name + QStringLiteral(".xml");
}

QStringList ScenarioNames() {
    QDir dir(ScensFolder());
    const QStringList files =
        dir.entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden | QDir::Readable);
    QStringList names;
    for (const QString& file : files) {
        // Only names ending in exactly ".xml" (the filter ignores case).
        if (!file.endsWith(QLatin1String(".xml")) || file.size() <= 4)
            continue;
        names << file.left(file.size() - 4);
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

void ListScenarios(QComboBox* combo, int position) {
    if (!combo)
        return;
    const QStringList names = ScenarioNames();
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
    const QStringList names = ScenarioNames();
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
    const bool loaded = file.Load(ScenarioPath(combo->currentText()));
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
    if (!file.Load(ScenarioPath(name))) {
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
    if (!file.Load(ScenarioPath(combo->currentText()))) {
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
        QFile::remove(ScenarioPath(name));
    ListScenarios(combo, 0);
}

QString ScenarioProblem(const QString& name) {
    const QString path = ScenarioPath(name);
    ScenarioFile file;
    if (!file.Load(path)) {
        QString reason = file.reason();
        reason.remove(QStringLiteral(" (") + path + QLatin1Char(')'));
        return QStringLiteral("The converting scenario file %1 cannot be used: %2 (code %3).")
            .arg(path, reason)
            .arg(file.errorCode());
    }
    static const QRegularExpression number(QStringLiteral("^\\s*-?\\d+([.,]\\d+)?\\s*$"));
    const auto& fields = ScenarioFields();
    for (int i = 0; i < ScenarioFieldCount; ++i) {
        const QString element = QLatin1String(fields[i].element);
        const std::optional<QString> value = file.Field(element);
        if (!value)
            continue;  // the control keeps what it holds
        QString fault;
        switch (fields[i].kind) {
            case ScenarioField::Combo: {
                const QStringList* list = ScenarioLists::ForElement(element);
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

bool ScenarioExists(const QString& name) {
    return ScenarioNames().contains(name);
}

void ShowLoadError(Messages& messages, const ScenarioFile& file, QWidget* owner) {
    messages.Information(QString::number(file.errorCode()) + QLatin1Char('\n') + file.reason(),
                         QString(), owner);
}

}  // namespace mdlScens
