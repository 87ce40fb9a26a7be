/*
 * Small helpers shared by dialogs: path-history combos, a digits-only key filter for line edits,
 * and questions before creating folders or overwriting files. There are also calls that open
 * documents, help or folders through the shell service and report a failure later. Folder and file
 * questions go through the Messages service; opening goes through Services' shell, with a callback
 * that shows CannotOpenText when opening fails.
 */
#include "WidgetHelpers.h"

#include "AppFolder.h"
#include "Dialogs.h"
#include "Helpers.h"
#include "Messages.h"
#include "Services.h"
#include "Shell.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolTip>

void RangeComboLast(QComboBox* combo) {
    if (combo)
        SavePathHistory(combo->currentText());
}

// The history replaces all items; the first entry is selected and, for editable combos, copied
// into the edit text.
void FillCombInLast(QComboBox* combo) {
    if (!combo)
        return;
    const QStringList lines = LoadPathHistory();
    combo->clear();
    combo->addItems(lines);
    if (combo->count() > 0) {
        combo->setCurrentIndex(0);
        if (combo->isEditable())
            combo->setEditText(combo->itemText(0));
    }
}

void NumbersOnlyKeyFilter(QLineEdit* box, int& key) {
    // Digits and the codes 8 and 45 pass unchanged; any other code is set to 0, which callers take
    // as rejection, and a tooltip appears just below the box's middle.
    if ((key >= '0' && key <= '9') || key == 8 || key == 45)
        return;
    key = 0;
    if (box)
        QToolTip::showText(box->mapToGlobal(QPoint(box->width() / 2, box->height())),
                           QStringLiteral("Numbers only."), box);
}

// Parented to the box, the filter is deleted with it; Install needs no stored pointer.
NumbersOnlyFilter::NumbersOnlyFilter(QLineEdit* box) : QObject(box), m_box(box) {
    box->installEventFilter(this);
}

void NumbersOnlyFilter::Install(QLineEdit* box) {
    new NumbersOnlyFilter(box);
}

bool NumbersOnlyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_box || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Only typed characters go through the filter; navigation and editing
    // keys (arrows, Delete, shortcuts) carry no text and pass.
    if (key->key() == Qt::Key_Backspace)
        return false;
    const QString text = key->text();
    // Keys with no text, non-printable characters and Ctrl combinations are not checked; only the
    // first character of the text is tested.
    if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & Qt::ControlModifier))
        return false;
    int code = text.at(0).unicode();
    NumbersOnlyKeyFilter(m_box, code);
    // Returning true swallows a rejected key, so the box never receives it.
    return code == 0;
}

bool AskToCreateFolder(Messages& messages, QWidget* owner, const QString& folder,
                       const QString& questionTail) {
    if (IsFolder(folder))
        return true;
    // The Videos folder offered on a first start is made without a question.
    if (folder == DefaultDestination() && MakeFolder(folder) == 0)
        return true;
    if (messages.YesNo(QStringLiteral("The folder ") + folder + questionTail, QString(), owner) !=
        Messages::Yes)
        return false;
    if (MakeFolder(folder) != 0) {
        messages.Information(
            QStringLiteral("The path: ") + folder + QStringLiteral(" cannot be created."),
            QString(), owner);
        return false;
    }
    return true;
}

QString AskFileToSave(Services& services, QWidget* owner, const QString& title,
                      const QString& filter, const QString& defaultExtension,
                      const QString& proposedName) {
    const FileSelection chosen = services.dialogs->SaveFileDialog(
        owner, title, filter, defaultExtension, proposedName, true);
    // Only the first chosen name is used; cancelling or choosing nothing gives an empty string, as
    // does refusing to overwrite.
    if (chosen.Cancelled || chosen.Names.isEmpty())
        return QString();
    const QString path = chosen.Names.first();
    if (QFileInfo::exists(path) &&
        services.messages->YesNo(QStringLiteral("The file ") + path +
                                     QStringLiteral(" is already exists, overwrite it?"),
                                 QString(), owner) != Messages::Yes)
        return QString();
    return path;
}

void OpenFolderAsking(Services& services, QWidget* owner, const QString& folder,
                      const QString& questionTail, QComboBox* historyCombo) {
    // The default destination is created silently; if that fails, the question below is asked.
    if (folder == DefaultDestination() && !IsFolder(folder))
        MakeFolder(folder);
    if (!IsFolder(folder)) {
        if (services.messages->YesNo(QStringLiteral("The folder ") + folder + questionTail,
                                     QString(), owner) != Messages::Yes)
            return;
        // When creation fails, the message is shown and the open below still runs.
        if (MakeFolder(folder) != 0) {
            services.messages->Information(
                QStringLiteral("The path: ") + folder + QStringLiteral(" cannot be created."),
                QString(), owner);
        } else if (historyCombo) {
            RangeComboLast(historyCombo);
            // Reloading the history resets the edit text to its first entry, so the folder is
            // written back afterwards.
            FillCombInLast(historyCombo);
            historyCombo->setEditText(folder);
        }
    }
    OpenOrTell(services, owner, folder);
}

QString CannotOpenText(const QString& pathOrUrl) {
    return QStringLiteral("Cannot open ") + pathOrUrl +
           QStringLiteral("\n\nNo program on this computer could be started to open it.");
}

namespace {
// What tells the user, once the shell knows, that `what` could not be opened;
// a window closed meanwhile no longer owns the message.
Shell::Opened TellIfNotOpened(Services& services, QWidget* owner, const QString& what) {
    // The QPointer becomes null if the window is destroyed before the callback runs, and the
    // message is then shown without an owner.
    Messages* messages = services.messages;
    QPointer<QWidget> window(owner);
    return [messages, window, what](bool opened) {
        if (!opened && messages)
            messages->Information(CannotOpenText(what), QString(), window.data());
    };
}
}  // namespace

void OpenOrTell(Services& services, QWidget* owner, const QString& pathOrUrl) {
    services.shell->OpenDocument(pathOrUrl, TellIfNotOpened(services, owner, pathOrUrl));
}

void OpenHelpOrTell(Services& services, QWidget* owner, const QString& topic) {
    // A failed help topic is reported with its help page path rather than the topic name.
    services.shell->OpenHelpTopic(topic, TellIfNotOpened(services, owner, HelpPagePath(topic)));
}

void OpenTextFileOrTell(Services& services, QWidget* owner, const QString& path) {
    services.shell->OpenTextFile(path, TellIfNotOpened(services, owner, path));
}

void OpenFolderOfCombo(Services& services, QComboBox* combo, QWidget* owner,
                       const QString& questionTail) {
    // "~/Videos" is below the home folder, and so is a relative path.
    const QString folder =
        WithTrailingSlash(AbsoluteUserPath(combo->currentText(), QDir::homePath()));
    // An empty result from the path helpers stops here, before any question or open; otherwise the
    // resolved path is written into the combo.
    if (folder.isEmpty())
        return;
    combo->setEditText(folder);
    OpenFolderAsking(services, owner, folder, questionTail, combo);
}
