// The main window's commands: the command table run by key from the menus and
// the toolbars, the top toolbar's clicks and drop-downs, removing items,
// opening the tools, and the bottom panel's buttons and links.
#include "frmMain.h"

#include "AppFolder.h"
#include "ConversionRun.h"
#include "Dialogs.h"
#include "Helpers.h"
#include "ItemsGrid.h"
#include "ItemsListModel.h"
#include "ItemsLists.h"
#include "MainMenus.h"
#include "Messages.h"
#include "Options.h"
#include "PreviewPanel.h"
#include "ProductIdentity.h"
#include "ScreenPlayer.h"
#include "Services.h"
#include "Shell.h"
#include "WidgetHelpers.h"
#include "WindowHelpers.h"
#include "frmAbout2.h"
#include "frmConvertProperites.h"
#include "frmItemProperties.h"
#include "frmNotes.h"
#include "frmOptions.h"
#include "frmVideoConverter.h"
#include "frmVideoJoiner.h"
#include "frmVideoSplitter.h"
#include "gavs_frmMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <functional>

namespace {
// The pointer shows the hourglass for as long as the object lives.
class Hourglass {
public:
    // QApplication keeps a stack of override cursors, so nested Hourglass objects each push one
    // and pop one when they die, and the pointer comes back as each scope closes.
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
};
}  // namespace

namespace {
using Command = std::function<void(frmMain&, const QString& key)>;

// Runs another command by its key.
Command Alias(const char* key) {
    // The captured pointer is to a string literal, which lives for the whole program. The incoming
    // key is ignored, and the alias key goes through RunCommand's full lookup again, items-list
    // commands included.
    return [key](frmMain& w, const QString&) { w.RunCommand(QLatin1String(key)); };
}
}  // namespace

// Builds the table once, on the first call. Items-list commands get the first chance at the key.
// Shared handlers such as MoveSelected, OpenConversionTool and OpenWindowCommand receive the key
// itself and branch on it, so a key's spelling must match in the table and in the handler.
void frmMain::RunCommand(const QString& key) {
    // The command table: every menu entry and toolbar key this edition knows.
    // Information, Range To Convert, IDv Tags, Range, Rename Item and Play
    // open their own windows; Add from YouTube!, mnuConvert and unknown keys
    // do nothing.
    static const QHash<QString, Command> commands = {
        {QStringLiteral("AddFile"), [](frmMain& w, const QString&) { w.tlbrTop_ButtonClick(0); }},
        {QStringLiteral("Edit"), [](frmMain& w, const QString&) { w.tlbrTop_ButtonClick(1); }},
        {QStringLiteral("Remove"), [](frmMain& w, const QString&) { w.tlbrTop_ButtonClick(2); }},
        {QStringLiteral("AddFromLocal"),
         [](frmMain& w, const QString&) {
             // With no items-list object, this key does nothing.
             if (w.m_lists)
                 w.m_lists->AddFromLocal();
         }},
        {QStringLiteral("AddFromCamera"), Alias("Camera Capture")},
        {QStringLiteral("AddFromMic"), Alias("Audio Recorder")},
        {QStringLiteral("AddWithEffects"), Alias("Video Effects (AVS Creator)")},
        {QStringLiteral("AddFromYoutTube"), Alias("Add from YouTube!")},
        {QStringLiteral("Information"),
         [](frmMain& w, const QString&) { w.OpenItemProperties(QStringLiteral("Information")); }},
        {QStringLiteral("Range To Convert"),
         [](frmMain& w, const QString&) { w.OpenItemProperties(QStringLiteral("Range")); }},
        {QStringLiteral("IDv Tags"),
         [](frmMain& w, const QString&) { w.OpenItemProperties(QStringLiteral("IDv Tags")); }},
        {QStringLiteral("Range"),
         [](frmMain& w, const QString&) {
             if (!w.listEmpty())
                 w.OpenItemProperties(QStringLiteral("Information"));
         }},
        {QStringLiteral("Rename Item"),
         [](frmMain& w, const QString&) {
             if (w.listEmpty())
                 return;
             // The window stops staying on top before the modal properties dialog opens; nothing
             // here turns it back on.
             SetWindowOnTop(&w, false);
             w.OpenItemProperties(w.m_grid->SelectedCol() == COL_RANGE
                                      ? QStringLiteral("Range")
                                      : QStringLiteral("Information"));
         }},
        {QStringLiteral("Play"),
         [](frmMain& w, const QString&) {
             // The source cell is wrapped in double quotes, so a path with spaces reaches the
             // player as one argument, e.g. "C:/My Videos/a.avi".
             if (!w.listEmpty())
                 w.PlayInOwnWindow(QLatin1Char('"') +
                                   w.m_grid->CellText(w.m_grid->SelectedRow(), COL_SOURCE) +
                                   QLatin1Char('"'));
         }},
        {QStringLiteral("Remove All"), [](frmMain& w, const QString&) { w.RemoveAll(); }},
        {QStringLiteral("MarkUnmark All"), [](frmMain& w, const QString&) { w.MarkUnmarkAll(); }},
        {QStringLiteral("Move Up"), &frmMain::MoveSelected},
        {QStringLiteral("Move Down"), &frmMain::MoveSelected},
        {QStringLiteral("Move To First"), &frmMain::MoveSelected},
        {QStringLiteral("Move To Last"), &frmMain::MoveSelected},
        {QStringLiteral("Converter"), &frmMain::OpenConversionTool},
        {QStringLiteral("Joiner"), &frmMain::OpenConversionTool},
        {QStringLiteral("Splitter"), &frmMain::OpenConversionTool},
        {QStringLiteral("Audio Burner"), [](frmMain& w, const QString&) { w.OpenCdBurner(); }},
        {QStringLiteral("Camera Capture"), &frmMain::OpenWindowCommand},
        {QStringLiteral("Audio Recorder"), &frmMain::OpenWindowCommand},
        {QStringLiteral("Notes"), &frmMain::OpenWindowCommand},
        {QStringLiteral("Video Effects (AVS Creator)"), &frmMain::OpenWindowCommand},
        {QStringLiteral("General"),
         [](frmMain& w, const QString& key) {
             // The key is also the name of the options page to show, so these four entries differ
             // only in the page they open.
             frmOptions::OpenOptions(w.m_services, &w, &w, key);
         }},
        {QStringLiteral("Events"),
         [](frmMain& w, const QString& key) {
             frmOptions::OpenOptions(w.m_services, &w, &w, key);
         }},
        {QStringLiteral("View"),
         [](frmMain& w, const QString& key) {
             frmOptions::OpenOptions(w.m_services, &w, &w, key);
         }},
        {QStringLiteral("Destination"),
         [](frmMain& w, const QString& key) {
             frmOptions::OpenOptions(w.m_services, &w, &w, key);
         }},
        {QStringLiteral("HelpTopic"),
         [](frmMain& w, const QString&) { OpenHelpOrTell(w.m_services, &w, QString()); }},
        {QStringLiteral("Support"),
         [](frmMain& w, const QString&) {
             OpenOrTell(w.m_services, &w, ProductIdentity.SupportPageUrl);
         }},
        {QStringLiteral("About"),
         [](frmMain& w, const QString&) {
             // The About dialog lives on the stack and is destroyed as soon as its modal loop
             // returns.
             frmAbout2 about(w.m_services, &w);
             about.exec();
         }},
        {QStringLiteral("Edit Effects"), [](frmMain& w, const QString&) { w.EditEffects(); }},
        {QStringLiteral("Exit"), [](frmMain& w, const QString&) { w.close(); }},
    };
    // New, Rename, Remove Items List and Items List Properties.
    if (m_lists && m_lists->RunCommand(key))
        return;
    // A key that neither the lists nor the table claim falls through silently.
    const auto command = commands.constFind(key);
    if (command != commands.constEnd())
        (*command)(*this, key);
}

// Does nothing on an empty list. After the user confirms, any preview playback is stopped, every
// item is cleared, and then the empty-list hint, the status bar and the right panel's info grid
// are refreshed from the now-empty grid.
void frmMain::RemoveAll() {
    if (listEmpty())
        return;
    // Refused at once while a run holds the items, before any question.
    if (m_items->anyHeld()) {
        // One held item blocks the whole removal, so the list is never partly cleared.
        ShowRefusal(ItemsListModel::HeldItemsText());
        return;
    }
    if (m_services.messages->YesNo(QStringLiteral("Remove all the items from the list?"), QString(),
                                   this) != Messages::Yes)
        return;
    if (!m_PicControl->g_sVideoFileToPlay().isEmpty())
        m_PicControl->PlayStop();
    m_items->clear();
    UpdateEmptyListPanel();
    DisplayGridInfoStatusBar();
    m_PicControl->GetFileInfoToGridInfo(false);
}

// Marks every row if none is marked, otherwise unmarks every row. Redraw is off during the change
// so the grid repaints once, not row by row.
void frmMain::MarkUnmarkAll() {
    m_grid->setRedraw(false);
    m_grid->SetAllMarks(!m_grid->AnyMarked());
    m_grid->setRedraw(true);
}

// Rows are numbered from 1, and move is the signed offset handed to ReplaceRow. With 5 rows and
// row 4 selected: Up gives -1, Down gives +1, First gives 1-4 = -3, Last gives 5-4 = +1. Row 1
// with First, or row 5 with Down, gives 0, which only saves.
void frmMain::MoveSelected(const QString& key) {
    const int rows = m_grid->Rows();
    const int selected = m_grid->SelectedRow();
    int move = 0;
    if (key == QLatin1String("Move Up")) {
        if (rows > 0 && selected >= 2)
            move = -1;
    } else if (key == QLatin1String("Move Down")) {
        if (rows > 0 && selected < rows)
            move = 1;
    } else if (key == QLatin1String("Move To First")) {
        if (rows >= 2)
            move = 1 - selected;
    } else if (key == QLatin1String("Move To Last")) {
        if (rows >= 2 && selected < rows)
            move = rows - selected;
    }
    // A move saves the list; so does a move that has nowhere to go.
    if (move != 0)
        ReplaceRow(move);
    else
        m_items->save();
}

// Camera, recorder and notes windows are created on first use, parented to this window and kept in
// members for reuse. Any other key loads the effects window. The hourglass scope ends before
// show(), so the normal pointer is back when the window appears.
void frmMain::OpenWindowCommand(const QString& key) {
    QWidget* window = nullptr;
    {
        Hourglass wait;
        if (key == QLatin1String("Camera Capture")) {
            if (!m_frmCamera)
                m_frmCamera = new frmCamera(m_services, *this, this);
            window = m_frmCamera;
        } else if (key == QLatin1String("Audio Recorder")) {
            if (!m_frmMicRecorder)
                m_frmMicRecorder = new frmMicRecorder(m_services, *this, this);
            window = m_frmMicRecorder;
        } else if (key == QLatin1String("Notes")) {
            if (!m_frmNotes)
                m_frmNotes = new frmNotes(this);
            window = m_frmNotes;
        } else {
            window = LoadEffects();
        }
    }
    window->show();
    window->raise();
    // Only the effects window takes keyboard focus; the others are just raised.
    if (key == QLatin1String("Video Effects (AVS Creator)"))
        window->activateWindow();
}

// Loads the selected row's source file into the effects window, then brings it forward with focus.
void frmMain::EditEffects() {
    if (listEmpty())
        return;
    gavs_frmMain* effects = nullptr;
    {
        Hourglass wait;
        effects = LoadEffects();
        effects->GetAVSFile(m_grid->CellText(m_grid->SelectedRow(), COL_SOURCE));
    }
    effects->show();
    effects->raise();
    effects->activateWindow();
}

// The effects window is created lazily once and reused by OpenWindowCommand and EditEffects alike.
gavs_frmMain* frmMain::LoadEffects() {
    if (!m_effects)
        m_effects = new gavs_frmMain(m_services, *this, this);
    return m_effects;
}

// The dialog is modal and owned here. m_itemProperties points to it only while exec() runs and is
// cleared right after, so it is never left pointing at a destroyed dialog. Its play requests are
// routed to PlayInOwnWindow.
void frmMain::OpenItemProperties(const QString& page) {
    if (listEmpty())
        return;
    std::unique_ptr<frmItemProperties> dialog;
    {
        Hourglass wait;
        dialog = std::make_unique<frmItemProperties>(*m_grid, m_services, this);
        connect(dialog.get(), &frmItemProperties::playRequested, this, &frmMain::PlayInOwnWindow);
        dialog->ShowPage(page);
    }
    m_itemProperties = dialog.get();
    dialog->exec();
    m_itemProperties = nullptr;
}

void frmMain::PlayInOwnWindow(const QString& quotedPath) {
    if (!m_services.createScreenPlayer)
        return;
    // A factory that yields no player skips playback. The player is closed, then destroyed at the
    // end of this block.
    if (std::unique_ptr<ScreenPlayer> player = m_services.createScreenPlayer()) {
        player->PlayInOwnWindow(quotedPath);
        player->ClosePlayer();
    }
}

// An unknown menu key returns without touching m_lastDroppedMenu. popup() does not block; the menu
// opens at the widget's bottom-left corner in screen coordinates, or at the pointer when no widget
// is given.
void frmMain::dropMenu(const QString& menuKey, QWidget* under) {
    QMenu* menu = m_cMenu->menu(menuKey);
    if (!menu)
        return;
    m_lastDroppedMenu = menuKey;
    const QPoint at = under ? under->mapToGlobal(QPoint(0, under->height())) : QCursor::pos();
    menu->popup(at);
}

// Dispatch goes by the button's "key" property, not by its index, so the RunCommand entries that
// pass 0, 1 or 2 depend on the order of the toolbar's buttons. Every click, handled or not, ends
// by refreshing the empty-list hint and the status bar.
void frmMain::tlbrTop_ButtonClick(int index) {
    QToolButton* button = topButton(index);
    if (!button)
        return;
    const QString key = button->property("key").toString();
    if (key == QLatin1String("Add")) {
        if (m_lists)
            m_lists->EnsureListOpen();
        if (g_Options.General.chkOpenAddMenu)
            dropMenu(QStringLiteral("mnuAddMenu"), button);
        else
            RunCommand(QStringLiteral("AddFromLocal"));
    } else if (key == QLatin1String("Edit")) {
        if (!listEmpty()) {
            // The effects entries are shown only when the file cell ends in ".avs" (a
            // case-sensitive match) and the product enables effects.
            const bool script =
                m_grid->CellText(m_grid->SelectedRow(), COL_FILE).endsWith(QLatin1String(".avs")) &&
                ProductIdentity.EnableEffects == 1;
            m_cMenu->setEffectsEntriesVisible(script);
            dropMenu(QStringLiteral("mnuItemEdit"), button);
        }
    } else if (key == QLatin1String("Remove")) {
        RemoveSelectedItems();
    } else if (key == QLatin1String("Tools")) {
        dropMenu(QStringLiteral("mnuTools"), button);
    } else if (key == QLatin1String("Options")) {
        frmOptions::OpenOptions(m_services, this, this, QStringLiteral("General"));
    } else if (key == QLatin1String("Notes")) {
        RunCommand(QStringLiteral("Notes"));
    } else if (key == QLatin1String("Help")) {
        dropMenu(QStringLiteral("mnuHelpTop"), button);
    }
    UpdateEmptyListPanel();
    DisplayGridInfoStatusBar();
}

// Unlike clicks, drop-downs are chosen by index; index 3 and indexes 5 to 9 open nothing.
void frmMain::tlbrTop_ButtonDropDown(int index) {
    QToolButton* button = topButton(index);
    switch (index) {
        case 0:
            dropMenu(QStringLiteral("mnuAddMenu"), button);
            break;
        case 1:
            if (!listEmpty())
                dropMenu(QStringLiteral("mnuItemEdit"), button);
            break;
        case 2:
            dropMenu(QStringLiteral("mnuRemoveAll"), button);
            break;
        case 4:
            dropMenu(QStringLiteral("mnuTools"), button);
            break;
        case 10:
            dropMenu(QStringLiteral("mnuHelpTop"), button);
            break;
        default:
            break;
    }
}

// Held items are checked before anything changes, so a refused removal leaves the grid and the
// preview untouched.
void frmMain::RemoveSelectedItems() {
    ItemsGrid* grid = m_grid;
    const QList<int> rows = grid->SelectedRows();
    // Items a run converts stay until it has ended.
    for (int row : rows) {
        if (m_items->validRow(row) && m_items->held(m_items->idAt(row))) {
            ShowRefusal(ItemsListModel::HeldItemsText());
            return;
        }
    }
    grid->setRedraw(false);
    // The item being previewed stops first.
    if (grid->Rows() > 0 && !m_PicControl->g_sVideoFileToPlay().isEmpty() &&
        grid->CellText(grid->SelectedRow(), COL_SOURCE) == m_PicControl->g_sVideoFileToPlay())
        m_PicControl->PlayStop();
    grid->RemoveRows(rows);
    if (grid->Rows() > 0) {
        // Reselects near the first removed row, clamped to the new count. Removing rows 4 and 5 of
        // 6 leaves 4 rows and selects row 4; removing row 5 of 5 leaves 4 and selects row 4. With
        // no rows selected, row 1 is chosen.
        int row = rows.isEmpty() ? 1 : qMin(rows.first(), grid->Rows());
        grid->setSelectedRow(qMax(1, row));
    }
    grid->setRedraw(true);
    m_panels[0]->setText(ItemsCountText(grid->Rows()));
    m_panels[2]->setText(QStringLiteral("Ready."));
    m_PicControl->GetFileInfoToGridInfo(false);
}

// First the destination text is made absolute against the home folder, given a trailing slash and
// written back into its combo. This happens even when the tool does not open afterwards.
void frmMain::OpenConversionTool(const QString& key) {
    {
        Hourglass wait;
        const QString path =
            WithTrailingSlash(AbsoluteUserPath(m_txtToPath->currentText(), QDir::homePath()));
        m_txtToPath->setEditText(path);
        RangeComboLast(m_txtToPath);
        FillCombInLast(m_txtToPath);
    }
    if (!askForItemsIfEmpty())
        return;
    if (key == QLatin1String("Joiner") || key == QLatin1String("Splitter")) {
        std::unique_ptr<JobWindow> tool;
        {
            Hourglass wait;
            if (key == QLatin1String("Joiner"))
                tool = std::make_unique<frmVideoJoiner>(m_services, *this, *m_editor, this);
            else
                tool = std::make_unique<frmVideoSplitter>(m_services, *this, *m_editor, this);
        }
        // Joiner and Splitter are modal and destroyed on return; m_toolWindow points to one only
        // while it runs.
        m_toolWindow = tool.get();
        tool->exec();
        m_toolWindow = nullptr;
        return;
    }
    frmVideoConverter* converter = LoadConverter();
    if (!converter)
        return;
    converter->exec();
}

// Whether the burner is busy is judged by its Exit button: while that is disabled, the existing
// burner is only shown.
void frmMain::OpenCdBurner() {
    if (!askForItemsIfEmpty())
        return;
    // A burner that is converting or writing is only brought forward; an idle
    // one is loaded again for the list as it is now.
    if (m_frmVideoCDBurner && !m_frmVideoCDBurner->cmdExit()->isEnabled()) {
        m_frmVideoCDBurner->show();
        m_frmVideoCDBurner->raise();
        return;
    }
    if (m_frmVideoCDBurner)
        m_frmVideoCDBurner->close();
    {
        Hourglass wait;
        // The new burner deletes itself when closed. Its data size is measured from the items as
        // they are at this moment.
        m_frmVideoCDBurner = new frmVideoCDBurner(m_services, *this, this);
        m_frmVideoCDBurner->setAttribute(Qt::WA_DeleteOnClose);
        m_frmVideoCDBurner->SetDataSize(MeasureCdData(*m_items));
    }
    m_frmVideoCDBurner->show();
    m_frmVideoCDBurner->raise();
}

// Returns nullptr when there is no editor, and every caller checks for this. Once made, the
// converter is reused until it closes and deletes itself.
frmVideoConverter* frmMain::LoadConverter() {
    if (m_converter)
        return m_converter;
    if (!m_editor)
        return nullptr;
    Hourglass wait;
    m_converter = new frmVideoConverter(m_services, *this, m_editor.get(), this);
    m_converter->setAttribute(Qt::WA_DeleteOnClose);
    // The status bar says what the run does, as the converter window does.
    if (ConversionRun* run = m_converter->run()) {
        // Status panel 2 follows the run: the run's current caption while it is running, "Ready."
        // otherwise.
        connect(run, &Run::progressChanged, this, [this](const RunProgress& p) {
            m_panels[2]->setText(p.running ? RunTexts::CurrentCaption(p)
                                           : QStringLiteral("Ready."));
        });
    }
    return m_converter;
}

void frmMain::cmdConvert_Click() {
    if (!askForItemsIfEmpty())
        return;
    // The hidden conversion window reads the destination and the scenario
    // from this window when its run starts.
    if (frmVideoConverter* converter = LoadConverter())
        converter->cmdStart_Click();
}

// Does nothing while Convert is enabled or when no converter exists.
void frmMain::cmdAbort_Click() {
    if (m_cmdConvert->isEnabled() || !m_converter)
        return;
    m_converter->cmdAbort_Click();
}

// An empty result means the browse was cancelled. Otherwise a slash is appended if missing, e.g.
// "/home/u/Videos" becomes "/home/u/Videos/".
void frmMain::cmdSelectPath_Click() {
    QString folder = m_services.dialogs->BrowseForFolder(QStringLiteral("Select a new directory"),
                                                         m_txtToPath->currentText(), this);
    if (folder.isEmpty())
        return;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    m_txtToPath->setEditText(folder);
    RangeComboLast(m_txtToPath);
    FillCombInLast(m_txtToPath);
}

void frmMain::OpenDestinationFolder() {
    OpenFolderOfCombo(m_services, m_txtToPath, this,
                      QStringLiteral(" does not exist.\n\nWould you like to create it?"));
}

// The scenario named in the combo is loaded under the hourglass; the editor then opens modeless
// with focus.
void frmMain::cmdEditScen_Click() {
    if (!m_editor)
        return;
    {
        Hourglass wait;
        m_editor->LoadScenarioNamed(m_cboScens->currentText());
    }
    m_editor->show();
    m_editor->raise();
    m_editor->activateWindow();
}

// Panel 0 shows the row count and panel 1 the summed length of the grid's items.
void frmMain::DisplayGridInfoStatusBar() {
    m_panels[0]->setText(ItemsCountText(m_grid->Rows()));
    m_panels[1]->setText(TotalTimeLengthText(*m_grid));
}

// The hint exists only in some layouts; when it does, it is visible exactly while the list is
// empty.
void frmMain::UpdateEmptyListPanel() {
    if (!m_picEmptyMsg)
        return;
    m_picEmptyMsg->setVisible(listEmpty());
}
