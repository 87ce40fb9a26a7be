#include "AddFiles.h"

#include "Dialogs.h"
#include "Helpers.h"
#include "ItemsGrid.h"
#include "Messages.h"
#include "Services.h"
#include "VideoEngine.h"
#include "frmStat.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace {
// The owner's empty-list panel: its descendant "picEmptyMsg" in the owner's
// own window (an owned window may hold a panel of the same name).
QWidget* EmptyListPanel(QWidget* owner) {
    if (!owner)
        return nullptr;
    const QList<QWidget*> panels = owner->findChildren<QWidget*>(QStringLiteral("picEmptyMsg"));
    for (QWidget* panel : panels) {
        if (panel->window() == owner->window())
            return panel;
    }
    return nullptr;
}
}  // namespace

QStringList ChooseFilesToAdd(Services& services, QWidget* owner) {
    const FileSelection chosen = services.dialogs->OpenFilesDialog(
        owner, QStringLiteral("Add all supported media files"), SupportedFormatsFilter(), true);
    if (chosen.Cancelled)
        return {};
    QString folder = chosen.Folder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QStringList paths;
    for (const QString& name : chosen.Names) paths << folder + name;
    return UsableFilesToAdd(paths);
}

void AddVideoFilesToList(const QStringList& paths, ItemsGrid* grid, QWidget* owner,
                         VideoEngine* engine, Services& services) {
    if (!grid || !grid->items())
        return;
    frmStat stat(owner);
    // Only the add window takes input while files are added; it is served
    // between files so that Cancel is seen.
    stat.setWindowModality(Qt::ApplicationModal);
    stat.cProgressBar1()->setMinimum(1);
    stat.cProgressBar1()->setMaximum(static_cast<int>(paths.size()) + 1);
    stat.cProgressBar1()->setValue(1);
    stat.show();
    // The questions open over a window that is already in its place: the add
    // window may not have been placed by the window manager yet, and a box
    // owned by it would land in a corner of the screen.
    QWidget* askOwner = owner && owner->isVisible() ? owner->window() : &stat;

    BoxAddQuestions questions(*services.messages, askOwner);
    AddFilesHooks hooks;
    hooks.columns = std::min(grid->Cols(), kItemColumns);
    // The window's texts are brought up to date a few times a second, not
    // for every file: drawing them costs more than probing a file. Its events
    // are served before every file, so that Cancel is seen at once.
    QElapsedTimer sinceShown;
    sinceShown.start();
    hooks.beforeEach = [&](qsizetype, const QString&) {
        QCoreApplication::processEvents();
        return !stat.cancelled();
    };
    hooks.added = [&](qsizetype i, const QString& path) {
        if (i > 0 && sinceShown.elapsed() < 40 && i + 1 < paths.size())
            return;
        sinceShown.restart();
        stat.lblStat()->setText(QStringLiteral("Adding ") + path);
        stat.setWindowTitle(QStringLiteral("Adding ") + path);
        stat.cProgressBar1()->setValue(static_cast<int>(i) + 1);
    };
    hooks.beforeQuestion = [&] { grid->setRedraw(true); };

    grid->setRedraw(false);
    if (engine)
        AddMediaFiles(paths, *grid->items(), *engine, questions, hooks);
    grid->setRedraw(true);

    QWidget* panel = EmptyListPanel(owner);
    if (grid->Rows() > 0) {
        grid->setSelectedRow(1);
        if (panel)
            panel->hide();
    } else if (panel) {
        panel->show();
    }
    if (owner) {
        owner->activateWindow();
        owner->setFocus();
    }
}
