// The main window's commands: the command table run by key from the menus and
// the toolbars, the top toolbar's clicks and drop-downs, removing items,
// opening the tools, and the bottom panel's buttons and links.
#include "frmMain.h"

#include "AppFolder.h"
#include "Dialogs.h"
#include "Helpers.h"
#include "ItemsGrid.h"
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
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {
// The pointer shows the hourglass for as long as the object lives.
class Hourglass {
public:
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
};
}  // namespace

void frmMain::RunCommand(const QString& key) {
    ItemsGrid* grid = m_grid;
    const int rows = grid->Rows();
    const int selected = grid->SelectedRow();

    if (key == QLatin1String("AddFile")) {
        tlbrTop_ButtonClick(0);
    } else if (key == QLatin1String("Edit")) {
        tlbrTop_ButtonClick(1);
    } else if (key == QLatin1String("Remove")) {
        tlbrTop_ButtonClick(2);
    } else if (key == QLatin1String("AddFromLocal")) {
        if (m_lists)
            m_lists->AddFromLocal();
    } else if (m_lists && m_lists->RunCommand(key)) {
        // New, Rename, Remove Items List and Items List Properties.
    } else if (key == QLatin1String("AddFromCamera")) {
        RunCommand(QStringLiteral("Camera Capture"));
    } else if (key == QLatin1String("AddFromMic")) {
        RunCommand(QStringLiteral("Audio Recorder"));
    } else if (key == QLatin1String("AddWithEffects")) {
        RunCommand(QStringLiteral("Video Effects (AVS Creator)"));
    } else if (key == QLatin1String("AddFromYoutTube")) {
        RunCommand(QStringLiteral("Add from YouTube!"));
    } else if (key == QLatin1String("Information")) {
        OpenItemProperties(QStringLiteral("Information"));
    } else if (key == QLatin1String("Range To Convert")) {
        OpenItemProperties(QStringLiteral("Range"));
    } else if (key == QLatin1String("IDv Tags")) {
        OpenItemProperties(QStringLiteral("IDv Tags"));
    } else if (key == QLatin1String("Range")) {
        if (rows > 0)
            OpenItemProperties(QStringLiteral("Information"));
    } else if (key == QLatin1String("Rename Item")) {
        if (rows > 0) {
            SetWindowOnTop(this, false);
            OpenItemProperties(grid->SelectedCol() == COL_RANGE ? QStringLiteral("Range")
                                                                : QStringLiteral("Information"));
        }
    } else if (key == QLatin1String("Play")) {
        if (rows > 0)
            PlayInOwnWindow(QLatin1Char('"') + grid->CellText(selected, COL_SOURCE) +
                            QLatin1Char('"'));
    } else if (key == QLatin1String("Remove All")) {
        if (rows == 0)
            return;
        if (m_services.messages->YesNo(QStringLiteral("Remove all the items from the list?"),
                                       QString(), this) != Messages::Yes)
            return;
        if (!m_PicControl->g_sVideoFileToPlay().isEmpty())
            m_PicControl->PlayStop();
        grid->Clear();
        SaveGridToFile();
        UpdateEmptyListPanel();
        DisplayGridInfoStatusBar();
        m_PicControl->GetFileInfoToGridInfo(false);
    } else if (key == QLatin1String("MarkUnmark All")) {
        grid->setRedraw(false);
        grid->SetAllMarks(!grid->AnyMarked());
        grid->setRedraw(true);
        SaveGridToFile();
    } else if (key == QLatin1String("Move Up")) {
        if (rows > 0 && selected >= 2)
            ReplaceRow(-1);
        SaveGridToFile();
    } else if (key == QLatin1String("Move Down")) {
        if (rows > 0 && selected < rows)
            ReplaceRow(1);
        SaveGridToFile();
    } else if (key == QLatin1String("Move To First")) {
        if (rows >= 2)
            ReplaceRow(1 - selected);
        SaveGridToFile();
    } else if (key == QLatin1String("Move To Last")) {
        if (rows >= 2 && selected < rows)
            ReplaceRow(rows - selected);
        SaveGridToFile();
    } else if (key == QLatin1String("Converter") || key == QLatin1String("Joiner") ||
               key == QLatin1String("Splitter")) {
        OpenConversionTool(key);
    } else if (key == QLatin1String("Audio Burner")) {
        OpenCdBurner();
    } else if (key == QLatin1String("Camera Capture")) {
        if (!m_frmCamera) {
            Hourglass wait;
            m_frmCamera = new frmCamera(m_services, *this, this);
        }
        m_frmCamera->show();
        m_frmCamera->raise();
    } else if (key == QLatin1String("Audio Recorder")) {
        if (!m_frmMicRecorder) {
            Hourglass wait;
            m_frmMicRecorder = new frmMicRecorder(m_services, *this, this);
        }
        m_frmMicRecorder->show();
        m_frmMicRecorder->raise();
    } else if (key == QLatin1String("Notes")) {
        if (!m_frmNotes)
            m_frmNotes = new frmNotes(this);
        m_frmNotes->show();
        m_frmNotes->raise();
    } else if (key == QLatin1String("General") || key == QLatin1String("Events") ||
               key == QLatin1String("View") || key == QLatin1String("Destination")) {
        frmOptions::OpenOptions(m_services, this, key);
    } else if (key == QLatin1String("HelpTopic")) {
        OpenHelpOrTell(m_services, this, QString());
    } else if (key == QLatin1String("Support")) {
        OpenOrTell(m_services, this, ProductIdentity.SupportPageUrl);
    } else if (key == QLatin1String("About")) {
        frmAbout2 about(m_services, this);
        about.exec();
    } else if (key == QLatin1String("Video Effects (AVS Creator)")) {
        gavs_frmMain* effects = nullptr;
        {
            Hourglass wait;
            effects = LoadEffects();
        }
        effects->show();
        effects->raise();
        effects->activateWindow();
    } else if (key == QLatin1String("Edit Effects")) {
        if (rows == 0)
            return;
        gavs_frmMain* effects = nullptr;
        {
            Hourglass wait;
            effects = LoadEffects();
            effects->GetAVSFile(grid->CellText(selected, COL_SOURCE));
        }
        effects->show();
        effects->raise();
        effects->activateWindow();
    } else if (key == QLatin1String("Exit")) {
        close();
    }
    // Information, Range To Convert, IDv Tags, Range, Rename Item, Play
    // and the options pages are run by their own windows; Add
    // from YouTube!, mnuConvert and unknown keys do nothing.
}

gavs_frmMain* frmMain::LoadEffects() {
    if (!m_effects)
        m_effects = new gavs_frmMain(m_services, *this, this);
    return m_effects;
}

void frmMain::OpenItemProperties(const QString& page) {
    if (listEmpty())
        return;
    std::unique_ptr<frmItemProperties> dialog;
    {
        Hourglass wait;
        dialog = std::make_unique<frmItemProperties>(*m_grid, m_services, this);
        connect(dialog.get(), &frmItemProperties::playRequested, this, &frmMain::PlayInOwnWindow);
        // Every applied change is kept in the list's file at once.
        connect(dialog.get(), &frmItemProperties::itemChanged, this, &frmMain::SaveGridToFile);
        dialog->ShowPage(page);
    }
    m_itemProperties = dialog.get();
    dialog->exec();
    m_itemProperties = nullptr;
}

void frmMain::PlayInOwnWindow(const QString& quotedPath) {
    if (!m_services.createScreenPlayer)
        return;
    if (std::unique_ptr<ScreenPlayer> player = m_services.createScreenPlayer()) {
        player->PlayInOwnWindow(quotedPath);
        player->ClosePlayer();
    }
}

void frmMain::dropMenu(const QString& menuKey, QWidget* under) {
    QMenu* menu = m_cMenu->menu(menuKey);
    if (!menu)
        return;
    m_lastDroppedMenu = menuKey;
    const QPoint at = under ? under->mapToGlobal(QPoint(0, under->height())) : QCursor::pos();
    menu->popup(at);
}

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
        frmOptions::OpenOptions(m_services, this, QStringLiteral("General"));
    } else if (key == QLatin1String("Notes")) {
        RunCommand(QStringLiteral("Notes"));
    } else if (key == QLatin1String("Help")) {
        dropMenu(QStringLiteral("mnuHelpTop"), button);
    }
    UpdateEmptyListPanel();
    DisplayGridInfoStatusBar();
}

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

void frmMain::RemoveSelectedItems() {
    ItemsGrid* grid = m_grid;
    grid->setRedraw(false);
    // The item being previewed stops first.
    if (grid->Rows() > 0 && !m_PicControl->g_sVideoFileToPlay().isEmpty() &&
        grid->CellText(grid->SelectedRow(), COL_SOURCE) == m_PicControl->g_sVideoFileToPlay())
        m_PicControl->PlayStop();
    const QList<int> rows = grid->SelectedRows();
    // Backwards, so the numbers of the rows still to go stay right.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) grid->RemoveRow(*it);
    if (grid->Rows() > 0) {
        int row = rows.isEmpty() ? 1 : qMin(rows.first(), grid->Rows());
        grid->setSelectedRow(qMax(1, row));
    }
    grid->setRedraw(true);
    m_panels[0]->setText(ItemsCountText(grid->Rows()));
    m_panels[2]->setText(QStringLiteral("Ready."));
    m_PicControl->GetFileInfoToGridInfo(false);
    SaveGridToFile();
}

void frmMain::OpenConversionTool(const QString& key) {
    {
        Hourglass wait;
        QString path = m_txtToPath->currentText();
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        m_txtToPath->setEditText(path);
        RangeComboLast(m_txtToPath);
        FillCombInLast(m_txtToPath);
    }
    if (!askForItemsIfEmpty())
        return;
    if (key == QLatin1String("Joiner") || key == QLatin1String("Splitter")) {
        std::unique_ptr<ToolWindow> tool;
        {
            Hourglass wait;
            if (key == QLatin1String("Joiner"))
                tool = std::make_unique<frmVideoJoiner>(m_services, *this, *m_editor, this);
            else
                tool = std::make_unique<frmVideoSplitter>(m_services, *this, *m_editor, this);
        }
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
        m_frmVideoCDBurner = new frmVideoCDBurner(m_services, *this, this);
        m_frmVideoCDBurner->setAttribute(Qt::WA_DeleteOnClose);
        m_frmVideoCDBurner->SetDataSize(MeasureCdData(*m_grid));
    }
    m_frmVideoCDBurner->show();
    m_frmVideoCDBurner->raise();
}

frmVideoConverter* frmMain::LoadConverter() {
    if (m_converter)
        return m_converter;
    if (!m_editor)
        return nullptr;
    Hourglass wait;
    m_converter = new frmVideoConverter(m_services, *this, *m_editor, this);
    m_converter->setAttribute(Qt::WA_DeleteOnClose);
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

void frmMain::cmdAbort_Click() {
    if (m_cmdConvert->isEnabled() || !m_converter)
        return;
    m_converter->cmdAbort_Click();
}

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

void frmMain::DisplayGridInfoStatusBar() {
    m_panels[0]->setText(ItemsCountText(m_grid->Rows()));
    m_panels[1]->setText(TotalTimeLengthText(*m_grid));
}

void frmMain::UpdateEmptyListPanel() {
    if (!m_picEmptyMsg)
        return;
    m_picEmptyMsg->setVisible(listEmpty());
}
