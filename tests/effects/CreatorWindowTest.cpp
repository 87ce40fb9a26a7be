/*
 * Drives the effects creator window (gavs_frmMain), which the main window (frmMain) opens as a
 * child through its commands. The window holds a grid of source files (cGrid1) and a grid of
 * effect lines (cGrid2). From these it builds a script that it runs, saves or adds to the main
 * list. The fixture starts the real program against a TestEnvironment whose dialogs, messages and
 * shell answer from queues and record what was shown. A second executable takes the place of the
 * player's own-window program and records its arguments. The effect dialog (gavs_frmFilters) often
 * opens modally and blocks the call that opened it. Tests therefore queue their actions on the
 * event loop with WhenDialogShows before triggering it.
 */
#include "AppFolder.h"
#include "AvsFile.h"
#include "AvsScript.h"
#include "EffectKinds.h"
#include "ImageLists.h"
#include "ItemsGrid.h"
#include "MainMenus.h"
#include "MpvScreenPlayer.h"
#include "SettingsStore.h"
#include "Shell.h"
#include "Startup.h"
#include "TestEnvironment.h"
#include "WidgetHelpers.h"
#include "frmMain.h"
#include "gavs_frmFilters.h"
#include "gavs_frmMain.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Returns an empty array for a file that cannot be opened, so tests can compare a missing file
// without a separate check.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets the unnamed value of the SOFTWARE\AviSynth key; the tests treat an empty value as scripts
// being unreadable, which shows the warning strip, and a non-empty one as readable.
void setAviSynthKey(const QString& value) {
    SettingsStore avs;
    avs.KeyRoot = QStringLiteral("SOFTWARE\\AviSynth");
    avs.SetRegistryValue(QString(), value, SettingsStore::REG_SZ);
}

// Runs `act` on the effect dialog once the window's modal opening shows it.
void WhenDialogShows(gavs_frmMain& w, const std::function<void(gavs_frmFilters&)>& act) {
    // A zero-delay single shot runs only once the event loop spins, which is inside the modal
    // dialog's own loop. act is captured by value because the timer fires after this function has
    // returned. If act leaves the dialog open, reject() closes it so the blocked call can return.
    QTimer::singleShot(0, &w, [&w, act] {
        gavs_frmFilters* dialog = w.effectDialog();
        if (!dialog)
            return;
        act(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

void ClickOK(gavs_frmFilters& d) {
    QTest::mouseClick(d.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
}

// The main window (the creator's owner and its add routine's host), a folder
// of generated clips, and the creator opened by its command.
class CreatorTest : public ::testing::Test {
protected:
    // Runs before each test: writes the recording program, routes player creation to it, and
    // starts the program with its home in the test folder.
    void SetUp() override {
        // Run plays through the real player object; its own-window program is
        // a stand-in that writes down its arguments.
        playerArgs = env.path("player-args.txt");
        const QString program = env.path("player.sh");
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The shell program writes one argument per line to a ".part" file and then renames it, so
        // the final file appears only when complete; the qWaitFor on its existence relies on this.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part'\nmv '%1.part' "
                                    "'%1'\n")
                         .arg(playerArgs)
                         .toUtf8());
        script.close();
        // Without the owner-execute bit the player could not start the program.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        // Set before Run so the started program builds its player through this factory: audio to
        // "null" and the own-window program set to the recording script.
        env.services.createScreenPlayer = [program]() -> std::unique_ptr<ScreenPlayer> {
            MpvScreenPlayer::Settings settings;
            settings.audioOutput = QStringLiteral("null");
            settings.ownWindowProgram = program;
            return std::make_unique<MpvScreenPlayer>(settings);
        };
        // Returns the main window, or null when startup fails; the ASSERT stops the test in that
        // case.
        main = startup.Run({"vidtrove", "--home", env.folder()});
        ASSERT_NE(main, nullptr);
        media = env.path("media/");
        QDir().mkpath(media);
    }
    void TearDown() override {
        if (main)
            main->hide();
    }

    // The effects window stays in main's keeping; a second command returns the same window, and
    // closing it clears effectsWindow().
    gavs_frmMain* open() {
        main->RunCommand("Video Effects (AVS Creator)");
        return main->effectsWindow();
    }
    QString clip(const QString& name, double seconds = 1.0) {
        return TestMedia::VideoWithAudio(media + name, seconds);
    }
    // Adds files through the files toolbar's first button.
    void addFiles(gavs_frmMain& w, const QStringList& names) {
        // The selection is queued before the click because the open dialog answers from this
        // queue; the folder is cleaned so it carries no trailing slash.
        env.dialogs.openSelections.enqueue(
            ScriptedDialogs::Selection(QDir::cleanPath(media), names));
        w.tlbrTop_ButtonClick(0);
    }
    void addEffectRows(gavs_frmMain& w, const QStringList& lines) {
        for (const QString& line : lines) {
            // Rows are 1-based, so the next row is Rows() + 1. The model is grown first so the
            // cells exist. Column 2 gets the effect line and column 1 the icon id looked up from
            // it, as the menus would set them.
            const int row = w.cGrid2()->Rows() + 1;
            w.cGrid2()->gridModel()->EnsureRows(row);
            w.cGrid2()->setCellText(row, 2, line);
            w.cGrid2()->setCellIcon(row, 1, GetIconEffectIdByName(line));
        }
    }

    // The first start installs the settings, with the key that says scripts
    // can be read.
    TestEnvironment env{false};
    // Members are built in declaration order, so env exists before startup reads its services.
    Startup startup{env.services};
    frmMain* main = nullptr;
    QString media;
    QString playerArgs;
};

TEST_F(CreatorTest, OpensWithItsToolbarsMenuAndHints) {
    gavs_frmMain* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->parentWidget(), main);
    EXPECT_EQ(w->windowTitle(), "Video Effects");
    EXPECT_EQ(w->findChild<QLabel*>("lblTitle")->text(), "Video Effects (AVS File Creator)");
    EXPECT_FALSE(w->picMsg()->isVisible());  // installation said scripts can be read
    EXPECT_EQ(w->statusPanel()->text(), "Ready.");
    EXPECT_TRUE(w->findChild<QWidget*>("picEmptyMsg")->isVisible());
    EXPECT_TRUE(w->findChild<QWidget*>("picEmptyMsgEffects")->isVisible());

    // Positions not listed are not checked; each listed button needs its caption, tooltip and an
    // icon.
    const struct {
        QToolBar* bar;
        int position;
        const char* caption;
        const char* tooltip;
    } buttons[] = {
        {w->filesToolbar(), 0, "Add Video File(s)", "Add Direct Show Video File(s)"},
        {w->filesToolbar(), 1, "Remove", "Remove Item"},
        {w->filesToolbar(), 3, "Move Up", "Move Item Up"},
        {w->filesToolbar(), 4, "Move Down", "Move Item Down"},
        {w->filesToolbar(), 6, "Help", "Help"},
        {w->effectsToolbar(), 0, "Effects", "Effects List"},
        {w->effectsToolbar(), 1, "Edit", "Edit Effect"},
        {w->effectsToolbar(), 2, "Remove", "Remove Effect"},
        {w->effectsToolbar(), 4, "Run", "Test"},
        {w->effectsToolbar(), 6, "Save As AVS", "Save As..."},
    };
    for (const auto& b : buttons) {
        QToolButton* button = w->toolButton(b.bar, b.position);
        ASSERT_NE(button, nullptr) << b.caption;
        EXPECT_EQ(button->text(), b.caption);
        EXPECT_EQ(button->toolTip(), b.tooltip);
        EXPECT_FALSE(button->icon().isNull()) << b.caption;
    }
    QStringList keys;
    for (QAction* a : w->effectsMenu()->actions()) keys << a->objectName();
    EXPECT_EQ(keys, (QStringList{"Rotates", "SubTitle", "Reverse", "Flip", "Borders", "Crop",
                                 "Letterbox", "Blur", "Sharpen", "Fade", "AudioDub"}));

    // Help, and a second command shows the same window.
    w->tlbrTop_ButtonClick(6);
    // Help topics are recorded with spaces written as %20.
    EXPECT_EQ(env.shell.helpTopics, QStringList{"About%20Video%20Effects.html"});
    main->RunCommand("AddWithEffects");
    EXPECT_EQ(main->effectsWindow(), w);
    QTest::mouseClick(w->findChild<QPushButton*>("cmdExit"), Qt::LeftButton);
    QTest::qWait(0);
    EXPECT_EQ(main->effectsWindow(), nullptr);
}

TEST_F(CreatorTest, WarningStripWhileScriptsCannotBeRead) {
    // Cleared before open() so the window starts with scripts unreadable and shows the strip.
    setAviSynthKey(QString());
    gavs_frmMain* w = open();
    EXPECT_TRUE(w->picMsg()->isVisible());
    EXPECT_EQ(w->findChild<QLabel*>("l_lblMsg")->text(),
              "AviSynth is not installed on this machine. Click here for more details...");
    EXPECT_EQ(w->statusPanel()->text(),
              "* AviSynth is not installed on this machine. Click here for more details... *");
    // The timer keeps checking the key while the strip is up.
    EXPECT_TRUE(w->tmrMsg()->isActive());

    // Every files-toolbar button only opens the requirements; so do the strip
    // and the status panel.
    addEffectRows(*w, {});
    w->tlbrTop_ButtonClick(3);
    QTest::mouseClick(w->findChild<QLabel*>("l_lblMsg"), Qt::LeftButton);
    QTest::mouseClick(w->statusPanel(), Qt::LeftButton);
    // Three clicks give three requirement topics; no file dialog opened, so Move Up and the others
    // were redirected too.
    EXPECT_EQ(env.shell.helpTopics, QStringList(3, "Video%20Effects%20REQ.html"));
    EXPECT_TRUE(env.dialogs.titles.isEmpty());

    // Add asks first; OK opens the requirements instead.
    env.messages.script.enqueue(Messages::Ok);
    w->cmdAdd_Click();
    ASSERT_EQ(env.messages.count(), 1);
    EXPECT_EQ(env.messages.shown.first().text,
              "AviSynth is not installed on this machine. The AVS script file may not be "
              "converted by the program. \n\nClick OK for more details...");
    EXPECT_EQ(env.shell.helpTopics.size(), 4);

    // Once the key is there the next tick hides the strip for good.
    setAviSynthKey("ffmpeg");
    // The spy is created after the key is set, so the tick it catches already sees the readable
    // key.
    QSignalSpy tick(w->tmrMsg(), &QTimer::timeout);
    ASSERT_TRUE(tick.wait(2000));
    EXPECT_FALSE(w->picMsg()->isVisible());
    EXPECT_EQ(w->statusPanel()->text(), "Ready.");
    EXPECT_FALSE(w->tmrMsg()->isActive());
    QTest::mouseClick(w->statusPanel(), Qt::LeftButton);
    // With the strip gone, clicking the status panel opens nothing more.
    EXPECT_EQ(env.shell.helpTopics.size(), 4);
}

TEST_F(CreatorTest, AddedFilesOpenTheEffectsMenuAndMoveAndRemove) {
    for (const char* name : {"a.avi", "b.avi", "c.avi"}) ASSERT_FALSE(clip(name).isEmpty());
    gavs_frmMain* w = open();
    // Adding files shows the effects menu on its own; the spy waits for it and the menu is then
    // hidden so it does not catch later input.
    QSignalSpy menu(w, &gavs_frmMain::effectsMenuShown);
    addFiles(*w, {"a.avi", "b.avi", "c.avi"});
    EXPECT_EQ(env.dialogs.titles.last(), "Add video files");
    ItemsGrid* g = w->cGrid1();
    ASSERT_EQ(g->Rows(), 3);
    EXPECT_EQ(w->SourcePaths(), (QStringList{media + "a.avi", media + "b.avi", media + "c.avi"}));
    EXPECT_EQ(g->CellText(1, COL_FILE), "a.avi");
    EXPECT_EQ(g->CellText(1, COL_RANGE), "All");
    EXPECT_FALSE(w->findChild<QWidget*>("picEmptyMsg")->isVisible());
    ASSERT_TRUE(menu.wait(1000));
    w->effectsMenu()->hide();

    auto order = [&] {
        QStringList names;
        for (int r = 1; r <= g->Rows(); ++r) names << g->CellText(r, COL_FILE);
        return names.join(',');
    };
    // Move Up on the first row and Move Down on the last leave the order as it was.
    g->setSelectedRow(1);
    w->tlbrTop_ButtonClick(3);  // Move Up on the first row
    g->setSelectedRow(3);
    w->tlbrTop_ButtonClick(4);  // Move Down on the last row
    EXPECT_EQ(order(), "a.avi,b.avi,c.avi");
    g->setSelectedRow(1);
    // Row 1 moves down to give b,a,c; the selection follows to row 2 and SourcePaths reorders with
    // the grid.
    w->tlbrTop_ButtonClick(4);
    EXPECT_EQ(order(), "b.avi,a.avi,c.avi");
    EXPECT_EQ(g->SelectedRow(), 2);
    EXPECT_EQ(w->SourcePaths().at(1), media + "a.avi");
    w->tlbrTop_ButtonClick(3);
    EXPECT_EQ(order(), "a.avi,b.avi,c.avi");

    g->setSelectedRow(2);
    // Removing row 2 of a,b,c leaves a,c with row 2, now c, still selected; two more removes empty
    // the grid and bring back the empty hint.
    w->tlbrTop_ButtonClick(1);
    EXPECT_EQ(order(), "a.avi,c.avi");
    EXPECT_EQ(g->SelectedRow(), 2);
    w->tlbrTop_ButtonClick(1);
    w->tlbrTop_ButtonClick(1);
    EXPECT_EQ(g->Rows(), 0);
    EXPECT_TRUE(w->findChild<QWidget*>("picEmptyMsg")->isVisible());
}

TEST_F(CreatorTest, MenuItemsAppendEffectsWithTheDefaults) {
    gavs_frmMain* w = open();
    // Each case triggers a menu action, answers the dialog with OK, and checks the appended line,
    // its icon id and that the new row is selected.
    const struct {
        const char* key;
        qint32 colour;  // chosen for the page's colour box, -1 none
        const char* line;
        int icon;
    } cases[] = {
        {"Fade", -1, "FadeIn (videoclip, 100, color=0, fps=24.0)", 30},
        {"Borders", -1, "AddBorders (videoclip, 0, 0, 0, 0)", 25},
        {"Borders", 0x0000FF, "AddBorders (videoclip, 0, 0, 0, 0, color=16711680)", 25},
        {"Rotates", -1, "TurnLeft (videoclip)", 21},
        {"Crop", -1, "Crop (videoclip, 0, 0, 0, 0)", 26},
    };
    int rows = 0;
    for (const auto& c : cases) {
        QString title;
        bool pageShown = false;
        WhenDialogShows(*w, [&](gavs_frmFilters& d) {
            title = d.findChild<QLabel*>("lblTitle")->text();
            pageShown = d.findChild<QWidget*>(EffectKindByKey(c.key)->page)->isVisible();
            // Typing 16711680 (0xFF0000) in the box opens the picker on 0x0000FF, and picking
            // 0x0000FF writes color=16711680, so the box and the picker convert consistently in
            // both directions.
            if (c.colour >= 0) {
                // The picker opens on the box's colour (red here).
                auto* box = d.findChild<QLineEdit*>("txtBroderColor");
                box->setText("16711680");
                env.dialogs.colours.enqueue(c.colour);
                QTest::mouseClick(box, Qt::LeftButton);
                EXPECT_EQ(env.dialogs.colourStarts.value(env.dialogs.colourStarts.size() - 1),
                          0x0000FF);
            }
            ClickOK(d);
        });
        // trigger() blocks in the modal dialog; the queued lambda fills title and pageShown before
        // it returns.
        w->effectsMenu()->findChild<QAction*>(c.key)->trigger();
        EXPECT_EQ(title, c.key);
        EXPECT_TRUE(pageShown) << c.key;
        ASSERT_EQ(w->cGrid2()->Rows(), ++rows);
        EXPECT_EQ(w->cGrid2()->CellText(rows, 2), c.line);
        EXPECT_EQ(w->cGrid2()->CellIcon(rows, 1), c.icon);
        EXPECT_EQ(w->cGrid2()->SelectedRow(), rows);
    }
    EXPECT_FALSE(w->findChild<QWidget*>("picEmptyMsgEffects")->isVisible());

    // Cancel writes nothing.
    WhenDialogShows(*w, [](gavs_frmFilters& d) {
        QTest::mouseClick(d.findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    });
    // Cancel must leave the row count as it was before the call.
    w->EffectsMenuClick("Sharpen");
    EXPECT_EQ(w->cGrid2()->Rows(), rows);
}

TEST_F(CreatorTest, DialogFieldsRefuseWhatTheyMust) {
    gavs_frmMain* w = open();
    // "1.5" typed into the blur amount leaves "15", with the tip.
    QString typed, tip;
    WhenDialogShows(*w, [&](gavs_frmFilters& d) {
        QLineEdit* amount = d.findChild<QLineEdit*>("txtBlurAmount");
        amount->clear();
        // The '.' is refused as it is typed, so "1.5" leaves "15"; the following 'A' is refused
        // too and shows the tooltip, read while it is up.
        QTest::keyClicks(amount, "1.5");
        typed = amount->text();
        QTest::keyClick(amount, Qt::Key_A);
        tip = QToolTip::text();
        ClickOK(d);
    });
    w->EffectsMenuClick("Blur");
    EXPECT_EQ(typed, "15");
    EXPECT_EQ(tip, "Numbers only.");
    EXPECT_EQ(w->cGrid2()->CellText(1, 2), "Blur (videoclip, 15)");

    // An empty subtitle is refused and the dialog stays.
    bool stayed = false, focused = false;
    // The subtitle box opens on "Text". Cleared, OK is refused with a message and focus returns to
    // the box. WhenDialogShows then rejects the still-open dialog, so no row is added.
    WhenDialogShows(*w, [&](gavs_frmFilters& d) {
        QLineEdit* text = d.findChild<QLineEdit*>("txtSubTitleText");
        EXPECT_EQ(text->text(), "Text");
        text->clear();
        // Activated first so focusWidget() reports the box the refusal moves focus to.
        d.activateWindow();
        ClickOK(d);
        stayed = d.isVisible();
        focused = d.focusWidget() == text;
    });
    w->EffectsMenuClick("SubTitle");
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(focused);
    EXPECT_EQ(env.messages.texts(), QStringList{"SubTitle text must be specified."});
    EXPECT_EQ(w->cGrid2()->Rows(), 1);

    // The WAV chooser, AudioDubEx and the quoted path.
    WhenDialogShows(*w, [&](gavs_frmFilters& d) {
        // Queued before the click so the WAV chooser returns a path with embedded quotes; the line
        // wraps it in triple quotes so the inner quotes survive.
        env.dialogs.openSelections.enqueue(ScriptedDialogs::Selection("/w", {"say \"hi\".wav"}));
        QTest::mouseClick(d.findChild<QPushButton*>("cmdPath"), Qt::LeftButton);
        d.findChild<QCheckBox*>("chkAudioDubEx")->setChecked(true);
        ClickOK(d);
    });
    w->EffectsMenuClick("AudioDub");
    EXPECT_EQ(env.dialogs.titles.last(), "Add WAV file");
    EXPECT_EQ(w->cGrid2()->CellText(2, 2), "WavSource (\"\"\"/w/say \"hi\".wav\"\"\")");
    EXPECT_EQ(w->cGrid2()->CellIcon(2, 1), 17);
    EXPECT_TRUE(w->g_bAudioDubEx);
    EXPECT_TRUE(w->ScriptText().endsWith("return AudioDubEx(videoclip, audio)\r\n"));
}

TEST_F(CreatorTest, EditingRereadsTheLineAndWritesItBack) {
    gavs_frmMain* w = open();
    addEffectRows(*w, {"Reverse (videoclip)", "Subtitle (videoclip, \"Hi\", size=30)",
                       "Levels (videoclip, 0, 1, 255)"});
    // A double-click edits modally.
    QMap<QString, QString> shown;
    bool pageShown = false;
    // The line is parsed into the page's fields: Hi and 30 fill text and size, and every argument
    // it lacks leaves its box empty. OK then writes back the identical line.
    WhenDialogShows(*w, [&](gavs_frmFilters& d) {
        EXPECT_TRUE(d.isModal());
        pageShown = d.findChild<QWidget*>("froSubTitle")->isVisible();
        for (QLineEdit* box : d.findChildren<QLineEdit*>())
            if (box->objectName().startsWith("txtSubTitle"))
                shown.insert(box->objectName(), box->text());
        ClickOK(d);
    });
    w->cGrid2()->setSelectedRow(2);
    w->cGrid2_DblClick(2);
    EXPECT_TRUE(pageShown);
    EXPECT_EQ(shown.value("txtSubTitleText"), "Hi");
    EXPECT_EQ(shown.value("txtSubTitleSize"), "30");
    for (const char* empty : {"txtSubTitleX", "txtSubTitleY", "txtSubTitleFont", "txtSubTitleColor",
                              "txtSubTitleFirstFrame", "txtSubTitleLastFrame"})
        EXPECT_EQ(shown.value(empty), "") << empty;
    EXPECT_EQ(w->cGrid2()->Rows(), 3);
    EXPECT_EQ(w->cGrid2()->CellText(2, 2), "Subtitle (videoclip, \"Hi\", size=30)");

    // A line of no known kind: no page, "General"; OK leaves the row.
    QString title;
    // A line of no known kind opens without a page, titled General, and OK leaves it unchanged.
    WhenDialogShows(*w, [&](gavs_frmFilters& d) {
        title = d.findChild<QLabel*>("lblTitle")->text();
        EXPECT_TRUE(d.CurrentNode().isEmpty());
        ClickOK(d);
    });
    w->cGrid2()->setSelectedRow(3);
    w->cGrid2_DblClick(3);
    EXPECT_EQ(title, "General");
    EXPECT_EQ(w->cGrid2()->CellText(3, 2), "Levels (videoclip, 0, 1, 255)");

    // Edit does not block: OK writes to the row selected at that moment.
    w->cGrid2()->setSelectedRow(2);
    // The toolbar Edit opens a non-modal dialog and returns at once, so the selection can change
    // before OK.
    w->cToolbar1_ButtonClick(1);
    gavs_frmFilters* d = w->effectDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->isModal());
    EXPECT_TRUE(w->isEnabled());
    d->findChild<QLineEdit*>("txtSubTitleText")->setText("Bye");
    // OK writes into the row selected at that moment, replacing Reverse in row 1 with the edited
    // subtitle and icon 22 and leaving row 2 as it was.
    w->cGrid2()->setSelectedRow(1);
    ClickOK(*d);
    EXPECT_EQ(w->cGrid2()->CellText(1, 2), "Subtitle (videoclip, \"Bye\", size=30)");
    EXPECT_EQ(w->cGrid2()->CellIcon(1, 1), 22);
    EXPECT_EQ(w->cGrid2()->CellText(2, 2), "Subtitle (videoclip, \"Hi\", size=30)");

    // Remove keeps a selection.
    w->cGrid2()->setSelectedRow(3);
    // Removing the last of three rows moves the selection to the new last row, 2.
    w->cToolbar1_ButtonClick(2);
    EXPECT_EQ(w->cGrid2()->Rows(), 2);
    EXPECT_EQ(w->cGrid2()->SelectedRow(), 2);
}

TEST_F(CreatorTest, RunSaveAndAddWriteTheScript) {
    ASSERT_FALSE(clip("a.avi").isEmpty());
    gavs_frmMain* w = open();

    // Add with an empty files list writes nothing.
    w->cmdAdd_Click();
    EXPECT_EQ(env.messages.texts(), QStringList{"Files list is empty."});
    EXPECT_TRUE(env.dialogs.titles.isEmpty());

    // Save As AVS with an empty list: the splice line stands alone.
    const QString saved = media + "saved.avs";
    env.dialogs.saveSelections.enqueue(ScriptedDialogs::Selection(media, {saved}));
    w->cToolbar1_ButtonClick(6);
    EXPECT_EQ(env.dialogs.titles.last(), "Save as AVS file");
    EXPECT_TRUE(
        env.dialogs.filters.last().startsWith(QStringLiteral("AviSynth File (*.avs)") + QChar(0)));
    EXPECT_TRUE(readBytes(saved).contains("\r\nvideoclip = \r\n"));

    // Run writes effects.avs in the application folder each time and plays it.
    addFiles(*w, {"a.avi"});
    w->effectsMenu()->hide();
    addEffectRows(*w, {"FlipVertical (videoclip)"});
    // Run writes the script with a trailing CR LF to effects.avs in the application folder and
    // starts the player on it.
    const QString effects = AppFolder() + "effects.avs";
    QFile::remove(playerArgs);
    w->cToolbar1_ButtonClick(4);
    EXPECT_EQ(readBytes(effects), w->ScriptText().toUtf8() + "\r\n");
    // Waits for the recording program's output, which appears whole thanks to its rename.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(playerArgs); }, 5000));
    const QStringList args =
        QString::fromUtf8(readBytes(playerArgs)).split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(args.contains("effects.avs"));
    EXPECT_TRUE(args.contains("lavfi"));
    addEffectRows(*w, {"Reverse (videoclip)"});
    // A second Run rewrites effects.avs with the added line.
    w->cToolbar1_ButtonClick(4);
    EXPECT_TRUE(readBytes(effects).contains("Reverse (videoclip)"));

    // Save As over an existing file asks; No keeps it.
    env.dialogs.saveSelections.enqueue(ScriptedDialogs::Selection(media, {saved}));
    // Answers the overwrite question; No leaves the saved bytes unchanged.
    env.messages.script.enqueue(Messages::No);
    const QByteArray before = readBytes(saved);
    w->cToolbar1_ButtonClick(6);
    EXPECT_EQ(env.messages.texts().last(),
              "The file " + saved + " is already exists, overwrite it?");
    EXPECT_EQ(readBytes(saved), before);

    // Add: saved, added to the main list, the window closes.
    const QString added = media + "added.avs";
    env.dialogs.saveSelections.enqueue(ScriptedDialogs::Selection(media, {added}));
    QPointer<gavs_frmMain> alive(w);
    // Taken before Add because the window may be closed and deleted afterwards.
    const QByteArray expected = w->ScriptText().toUtf8() + "\r\n";
    w->cmdAdd_Click();
    EXPECT_EQ(readBytes(added), expected);
    ASSERT_EQ(main->cGrid1()->Rows(), 1) << env.messages.texts().join('|').toStdString();
    EXPECT_EQ(main->cGrid1()->CellText(1, COL_SOURCE), added);
    // The one-second clip gives a length of 0:00:01 in the main list.
    EXPECT_EQ(main->cGrid1()->CellText(1, COL_TIME), "0:00:01");
    QTest::qWait(0);
    // QPointer becomes null if the window was deleted; either way it is no longer shown.
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
}

TEST_F(CreatorTest, EditEffectsReadsAScriptItemBack) {
    ASSERT_FALSE(clip("one.avi").isEmpty());
    ASSERT_FALSE(clip("two \"q\".avi").isEmpty());
    const QString script = media + "back.avs";
    // The script names a.wav, which does not exist yet, so the first add must fail.
    ASSERT_TRUE(SaveAVS(script, {media + "one.avi", media + "two \"q\".avi"},
                        {"Letterbox (videoclip, 20, 20, x2=8)", "WavSource (\"a.wav\")"}, true));
    // A script whose sound is missing cannot be added, and the message says why.
    env.messages.script.enqueue(Messages::Ok);
    main->AddFilesToList({script});
    EXPECT_EQ(main->cGrid1()->Rows(), 0);
    ASSERT_EQ(env.messages.count(), 1);
    EXPECT_TRUE(env.messages.texts().first().startsWith("Cannot add: \n" + script +
                                                        "\n\nFormat is not supported.\n\nLine 8"))
        << env.messages.texts().first().toStdString();
    ASSERT_FALSE(TestMedia::AudioOnly(media + "a.wav").isEmpty());
    main->AddFilesToList({script});
    ASSERT_EQ(main->cGrid1()->Rows(), 1) << env.messages.texts().join('|').toStdString();
    main->cGrid1()->setSelectedRow(1);
    // The item menu offers Edit Effects for a script.
    main->tlbrTop_ButtonClick(1);
    QMenu* itemMenu = main->menus()->menu("mnuItemEdit");
    ASSERT_NE(itemMenu, nullptr);
    itemMenu->hide();
    QAction* edit = nullptr;
    for (QAction* a : itemMenu->actions())
        if (a->text() == "Edit Effects")
            edit = a;
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isVisible());

    main->RunCommand("Edit Effects");
    gavs_frmMain* w = main->effectsWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->SourcePaths(), (QStringList{media + "one.avi", media + "two \"q\".avi"}));
    EXPECT_EQ(w->EffectLines(),
              (QStringList{"Letterbox (videoclip, 20, 20, x2=8)", "WavSource (\"a.wav\")"}));
    // Icons come from the read lines, 27 for Letterbox and 17 for WavSource, and the sound line
    // turns on AudioDubEx.
    EXPECT_EQ(w->cGrid2()->CellIcon(1, 1), 27);
    EXPECT_EQ(w->cGrid2()->CellIcon(2, 1), 17);
    EXPECT_TRUE(w->g_bAudioDubEx);
    EXPECT_FALSE(w->findChild<QWidget*>("picEmptyMsgEffects")->isVisible());
    // What the creator writes again is what it read.
    EXPECT_EQ(w->ScriptText().toUtf8() + "\r\n", readBytes(script));
}

// Where nothing opens a help page, the creator says which one, for its
// Help button and for the requirements the warning strip points to.
TEST_F(CreatorTest, HelpThatCannotBeOpenedIsSaid) {
    setAviSynthKey(QString());
    gavs_frmMain* w = open();
    // With opens false the shell fails, so each request is recorded and followed by a
    // CannotOpenText message naming the page path.
    env.shell.opens = false;
    QTest::mouseClick(w->findChild<QLabel*>("l_lblMsg"), Qt::LeftButton);
    setAviSynthKey("ffmpeg");
    QSignalSpy tick(w->tmrMsg(), &QTimer::timeout);
    // While the strip is up the files-toolbar buttons open only the requirements; waiting for the
    // tick that hides it lets Help open its own page.
    ASSERT_TRUE(tick.wait(2000));
    w->tlbrTop_ButtonClick(6);
    EXPECT_EQ(env.shell.helpTopics,
              QStringList({"Video%20Effects%20REQ.html", "About%20Video%20Effects.html"}));
    EXPECT_EQ(env.messages.texts(),
              QStringList({CannotOpenText(HelpPagePath("Video%20Effects%20REQ.html")),
                           CannotOpenText(HelpPagePath("About%20Video%20Effects.html"))}));
}

// Run of a script that cannot be rendered says why, naming the line, and
// plays nothing.
TEST_F(CreatorTest, RunOfAScriptThatCannotBeRenderedSaysWhy) {
    ASSERT_FALSE(clip("a.avi").isEmpty());
    gavs_frmMain* w = open();
    const QString effects = AppFolder() + "effects.avs";
    const struct {
        bool withFile;
        const char* effect;  // empty: none
        const char* line;    // the line the message names
    } cases[] = {
        {false, "", "videoclip ="},
        {true, "Crop (videoclip, , 0, 0, 0)", "videoclip = Crop (videoclip, , 0, 0, 0)"},
        // A relative sound file is looked for beside the script.
        {true, "WavSource (\"missing.wav\")", "audio = WavSource (\"missing.wav\")"},
    };
    // Each case clears the effects and messages and removes the player output. Run must then give
    // exactly one message naming the failing line and still write effects.avs. The player must
    // never start.
    for (const auto& c : cases) {
        // The source is added only once, so later cases reuse it.
        if (c.withFile && w->cGrid1()->Rows() == 0) {
            addFiles(*w, {"a.avi"});
            w->effectsMenu()->hide();
        }
        w->cGrid2()->Clear();
        if (*c.effect)
            addEffectRows(*w, {c.effect});
        env.messages.clear();
        QFile::remove(playerArgs);
        w->cToolbar1_ButtonClick(4);
        ASSERT_EQ(env.messages.count(), 1) << c.line;
        const QString text = env.messages.texts().first();
        EXPECT_TRUE(text.startsWith("Cannot play " + effects + "\n\nLine ")) << qPrintable(text);
        EXPECT_TRUE(text.contains(" of the script cannot be rendered: " + QString(c.line)))
            << qPrintable(text);
        EXPECT_EQ(readBytes(effects), w->ScriptText().toUtf8() + "\r\n");
        // Gives a wrongly started player time to write its output before checking that none
        // appeared.
        QTest::qWait(300);
        EXPECT_FALSE(QFile::exists(playerArgs)) << c.line;
    }
}

// Add of a script the main list refuses keeps the window and both lists
// (the add routine says why); put right, the same Add goes through.
TEST_F(CreatorTest, AddThatTheMainListRefusesKeepsTheWindowAndItsLists) {
    ASSERT_FALSE(clip("a.avi").isEmpty());
    gavs_frmMain* w = open();
    QPointer<gavs_frmMain> alive(w);
    addFiles(*w, {"a.avi"});
    w->effectsMenu()->hide();
    const QStringList lines{"FlipVertical (videoclip)", "WavSource (\"sound.wav\")"};
    addEffectRows(*w, lines);
    const QString script = media + "refused.avs";
    env.dialogs.saveSelections.enqueue(ScriptedDialogs::Selection(media, {script}));
    env.messages.clear();
    w->cmdAdd_Click();
    EXPECT_EQ(main->cGrid1()->Rows(), 0);
    ASSERT_EQ(env.messages.count(), 1);
    EXPECT_TRUE(env.messages.texts().first().startsWith("Cannot add: \n" + script +
                                                        "\n\nFormat is not supported.\n\nLine 7"))
        << qPrintable(env.messages.texts().first());
    QTest::qWait(0);
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->SourcePaths(), QStringList{media + "a.avi"});
    EXPECT_EQ(w->EffectLines(), lines);

    // With the sound in place the same Add succeeds; the save now finds the script from the first
    // attempt, hence the Yes.
    ASSERT_FALSE(TestMedia::AudioOnly(media + "sound.wav", 1.0).isEmpty());
    env.dialogs.saveSelections.enqueue(ScriptedDialogs::Selection(media, {script}));
    env.messages.script.enqueue(Messages::Yes);  // replace the script written before
    w->cmdAdd_Click();
    ASSERT_EQ(main->cGrid1()->Rows(), 1) << qPrintable(env.messages.texts().join('|'));
    EXPECT_EQ(main->cGrid1()->CellText(1, COL_SOURCE), script);
    QTest::qWait(0);
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
}

// Sources are media files: the add dialog offers no scripts, and a script
// chosen all the same is refused with the reason.
TEST_F(CreatorTest, ScriptsAreNotOfferedAsSources) {
    ASSERT_FALSE(clip("a.avi").isEmpty());
    ASSERT_TRUE(SaveAVS(media + "other.avs", {media + "a.avi"}, {}, false));
    gavs_frmMain* w = open();
    env.messages.script.enqueue(Messages::Ok);
    // The queued Ok closes the refusal for other.avs; a.avi is still added.
    addFiles(*w, {"other.avs", "a.avi"});
    w->effectsMenu()->hide();
    // The add dialog's filter offers no avs pattern while it does offer *.avi.
    EXPECT_FALSE(env.dialogs.filters.last().contains("avs"));
    EXPECT_TRUE(env.dialogs.filters.last().contains("*.avi"));
    EXPECT_EQ(w->SourcePaths(), QStringList{media + "a.avi"});
    ASSERT_EQ(env.messages.count(), 1);
    EXPECT_TRUE(env.messages.texts().first().startsWith("Cannot add: \n" + media + "other.avs"));
}

// What the dialog edits comes back as it was written: an emptied number
// field, and a text holding three quotes in a row; a line whose arguments
// the dialog cannot hold is kept as written and said not to be editable.
TEST_F(CreatorTest, EditingKeepsWhatTheDialogCannotHold) {
    gavs_frmMain* w = open();
    const QString odd = "Subtitle (videoclip, \"Hi\", halo_color=5)";
    const QString broken = "Crop (videoclip, 8, 0, 0";
    addEffectRows(*w, {"Crop (videoclip, , 0, 0, 0)", odd, broken});

    QString left = "unset";
    WhenDialogShows(*w, [&](gavs_frmFilters& d) {
        // The empty first argument of Crop must read back as an empty box, not as 0, and OK writes
        // the line unchanged.
        left = d.findChild<QLineEdit*>("txtCropLeft")->text();
        ClickOK(d);
    });
    w->cGrid2()->setSelectedRow(1);
    w->cGrid2_DblClick(1);
    EXPECT_EQ(left, "");
    EXPECT_EQ(w->cGrid2()->CellText(1, 2), "Crop (videoclip, , 0, 0, 0)");

    // halo_color has no field in the dialog and the broken line lacks its closing parenthesis.
    // Both the double-click and the toolbar Edit refuse each with a message, giving two in total.
    // No dialog opens and the line stays as written.
    for (int row : {2, 3}) {
        env.messages.clear();
        bool opened = false;
        WhenDialogShows(*w, [&](gavs_frmFilters& d) {
            opened = true;
            ClickOK(d);
        });
        w->cGrid2()->setSelectedRow(row);
        w->cGrid2_DblClick(row);
        w->cToolbar1_ButtonClick(1);  // Edit
        QTest::qWait(0);
        EXPECT_FALSE(opened) << row;
        EXPECT_EQ(w->effectDialog(), nullptr);
        ASSERT_EQ(env.messages.count(), 2) << row;
        const QString line = w->cGrid2()->CellText(row, 2);
        EXPECT_TRUE(env.messages.texts().first().startsWith("The effect " + line +
                                                            " cannot be edited here: "))
            << qPrintable(env.messages.texts().first());
        EXPECT_EQ(line, row == 2 ? odd : broken);
    }

    // Three quotes in a row, written by the dialog, read back by the
    // script's own reader and by the dialog.
    const QString text = "say \"\"\"hi\"\"\" and \"\"\"\"";
    WhenDialogShows(*w, [&](gavs_frmFilters& d) {
        d.findChild<QLineEdit*>("txtSubTitleText")->setText(text);
        ClickOK(d);
    });
    w->EffectsMenuClick("SubTitle");
    ASSERT_EQ(w->cGrid2()->Rows(), 4);
    const QString written = w->cGrid2()->CellText(4, 2);
    AvsExpr call;
    QString error;
    ASSERT_TRUE(ParseAvsExpression(written, call, &error)) << qPrintable(written + ": " + error);
    // The second argument (index 1) is the subtitle text, and it must equal the typed text
    // exactly.
    EXPECT_EQ(call.arguments.at(1).value.text, text);
    QString shown;
    WhenDialogShows(*w, [&](gavs_frmFilters& d) {
        shown = d.findChild<QLineEdit*>("txtSubTitleText")->text();
        ClickOK(d);
    });
    w->cGrid2()->setSelectedRow(4);
    // Reopening the written line shows the original text, and OK rewrites identical bytes.
    w->cGrid2_DblClick(4);
    EXPECT_EQ(shown, text);
    EXPECT_EQ(w->cGrid2()->CellText(4, 2), written);
    const QString saved = media + "quotes.avs";
    ASSERT_TRUE(SaveAVS(saved, {}, w->EffectLines(), false));
    // Saving and reading the file back through GetAVSFile keeps the line unchanged.
    EXPECT_EQ(GetAVSFile(saved).effects.last().line, written);
}

// Edit Effects on a script that names its sources relative to its folder
// finds them there, as converting it does.
TEST_F(CreatorTest, EditEffectsFindsRelativeSourcesBesideTheScript) {
    QDir().mkpath(media + "sub");
    ASSERT_FALSE(clip("one.avi").isEmpty());
    ASSERT_FALSE(clip("sub/two.avi").isEmpty());
    const QString script = media + "relative.avs";
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Sources are named relative to the script's folder, one through a "sub/../sub" detour; lines
    // end in CR LF.
    file.write(
        "#The files:\r\nFile1 = Directshowsource(\"one.avi\")\r\n"
        "File2 = Directshowsource(\"sub/../sub/two.avi\")\r\n"
        "videoclip = File1 ++ File2\r\n\r\n#The effects:\r\n"
        "videoclip = Reverse (videoclip)\r\n\r\n#Return the results:\r\n"
        "return videoclip\r\n");
    file.close();
    main->AddFilesToList({script});
    ASSERT_EQ(main->cGrid1()->Rows(), 1) << qPrintable(env.messages.texts().join('|'));
    main->cGrid1()->setSelectedRow(1);
    main->RunCommand("Edit Effects");
    gavs_frmMain* w = main->effectsWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(env.messages.texts().isEmpty()) << qPrintable(env.messages.texts().join('|'));
    // Both paths resolve beside the script and are cleaned, so the detour becomes media +
    // "sub/two.avi".
    EXPECT_EQ(w->SourcePaths(), (QStringList{media + "one.avi", media + "sub/two.avi"}));
    EXPECT_EQ(w->EffectLines(), QStringList{"Reverse (videoclip)"});
}

}  // namespace
