/*
 * Drives the item properties dialog against a three-row grid and checks what it writes back to the
 * cells and which messages it raises. Each test builds a Fixture, opens frmItemProperties on the
 * selected row and finds its controls by object name. It then sets values and calls the click
 * handlers directly. Queued answers in the test environment's message record reply to questions,
 * and its texts show what the user was told.
 */
#include "ItemsGrid.h"
#include "TestEnvironment.h"
#include "TimePicker.h"
#include "frmItemProperties.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// env is declared before grid, so it is built first and destroyed last.
struct Fixture {
    TestEnvironment env;
    ItemsGrid grid;

    // Gives rows 1 to 3 a two-minute clip whose range is the whole file, with a range flag of 1.
    // It then selects row 1, which is the item each new dialog opens on.
    Fixture() {
        grid.AddItemColumns();
        for (int r = 1; r <= 3; ++r) {
            grid.setCellText(r, COL_FILE, QStringLiteral("clip%1.avi").arg(r));
            grid.setCellText(r, COL_TIME, QStringLiteral("0:02:00"));
            grid.setCellText(r, COL_SOURCE, QStringLiteral("/v/clip%1.avi").arg(r));
            grid.setCellText(r, COL_RANGE, QStringLiteral("All"));
            grid.setCellText(r, COL_RANGE_ALL, QStringLiteral("1"));
            grid.setCellText(r, COL_FILEPROP_VIDEO_AUDIO_CHANNELS, QStringLiteral("2"));
            grid.setCellText(r, COL_TAG_TITLE, QStringLiteral("[file_name]"));
        }
        grid.setSelectedRow(1);
    }

    template <typename T>
    T* child(frmItemProperties& d, const char* name) {
        return d.findChild<T*>(QLatin1String(name));
    }

    // Returns the five range cells in a fixed order: text, whole-file flag, start seconds, length
    // seconds and size in MB. The expected lists follow this order.
    QStringList rangeCells(int row) {
        return {grid.CellText(row, COL_RANGE), grid.CellText(row, COL_RANGE_ALL),
                grid.CellText(row, COL_RANGE_START_TIME), grid.CellText(row, COL_RANGE_LENGTH_TIME),
                grid.CellText(row, COL_RANGE_MB)};
    }
};

TEST(ItemProperties, TimeRangeIsWrittenAsSecondsAndText) {
    Fixture f;
    frmItemProperties d(f.grid, f.env.services);
    EXPECT_EQ(d.windowTitle(), "clip1.avi");
    EXPECT_EQ(d.currentPage(), "Information");
    f.child<QRadioButton>(d, "ptnConvertByTime")->click();
    EXPECT_TRUE(f.child<QPushButton>(d, "cmdApply")->isEnabled());
    EXPECT_TRUE(f.child<TimePicker>(d, "dtStartAfter")->isEnabled());
    EXPECT_FALSE(f.child<QLineEdit>(d, "txtFileSizeLimit")->isEnabled());
    f.child<TimePicker>(d, "dtStartAfter")->setValue(QTime(0, 0, 10));
    f.child<TimePicker>(d, "dtUntil")->setValue(QTime(0, 1, 0));
    f.child<QLineEdit>(d, "txtIDvTitle")->setText("Party");
    d.cmdApply_Click();
    // A range of 10 s to 60 s is stored as the text 00:00:10 - 00:01:00 with flag 0, start 10 and
    // length 50 (60 minus 10). The size cell stays empty.
    EXPECT_EQ(f.rangeCells(1), QStringList({"00:00:10 - 00:01:00", "0", "10", "50", ""}));
    EXPECT_EQ(f.grid.CellText(1, COL_TAG_TITLE), "Party");
    EXPECT_FALSE(f.child<QPushButton>(d, "cmdApply")->isEnabled());
    EXPECT_EQ(f.env.messages.count(), 0);

    // Reopened, the dialog shows the stored range.
    frmItemProperties again(f.grid, f.env.services);
    EXPECT_TRUE(f.child<QRadioButton>(again, "ptnConvertByTime")->isChecked());
    EXPECT_EQ(f.child<TimePicker>(again, "dtStartAfter")->Value(), QTime(0, 0, 10));
    EXPECT_EQ(f.child<TimePicker>(again, "dtUntil")->Value(), QTime(0, 1, 0));
}

// Each case picks a range that OK refuses: equal times, reversed times, or a size that is empty,
// too long or not a number. Each message must match the dialog's text exactly.
TEST(ItemProperties, RefusedValuesLeaveTheItemAtAll) {
    const struct {
        const char* option;
        QTime start, until;
        const char* size;
        const char* message;
    } cases[] = {
        {"ptnConvertByTime", QTime(0, 0, 30), QTime(0, 0, 30), "",
         "'Start after' field is more or an equel to the 'Until' field."},
        {"ptnConvertByTime", QTime(0, 1, 0), QTime(0, 0, 30), "",
         "'Start after' field is more or an equel to the 'Until' field."},
        {"ptnConvertBySize", QTime(), QTime(), "", "'File size limit (MB)' field is empty."},
        {"ptnConvertBySize", QTime(), QTime(), "8617", "'File size limit (MB)' field is to long."},
        {"ptnConvertBySize", QTime(), QTime(), "seven",
         "'File size limit (MB)' field is not a number."},
    };
    for (const auto& c : cases) {
        Fixture f;
        // The item had a valid range before.
        f.grid.setCellText(1, COL_RANGE_ALL, "0");
        f.grid.setCellText(1, COL_RANGE_MB, "350");
        f.grid.setCellText(1, COL_RANGE, "350 MB");
        frmItemProperties d(f.grid, f.env.services);
        f.child<QRadioButton>(d, c.option)->click();
        if (c.start.isValid()) {
            f.child<TimePicker>(d, "dtStartAfter")->setValue(c.start);
            f.child<TimePicker>(d, "dtUntil")->setValue(c.until);
        }
        f.child<QLineEdit>(d, "txtFileSizeLimit")->setText(QLatin1String(c.size));
        f.child<QLineEdit>(d, "txtIDvTitle")->setText("not written");
        d.cmdOK_Click();
        EXPECT_EQ(f.env.messages.texts(), QStringList({QLatin1String(c.message)})) << c.size;
        EXPECT_EQ(d.result(), QDialog::Rejected);  // stays open
        // After the refusal, the row shows All with empty time and size cells while the flag cell
        // keeps its 0. The title typed in the dialog is not written either.
        EXPECT_EQ(f.rangeCells(1), QStringList({"All", "0", "", "", ""})) << c.message;
        EXPECT_EQ(f.grid.CellText(1, COL_TAG_TITLE), "[file_name]");
    }
}

TEST(ItemProperties, SizeListFillsTheBoxAndApplyWritesIt) {
    Fixture f;
    frmItemProperties d(f.grid, f.env.services);
    f.child<QRadioButton>(d, "ptnConvertBySize")->click();
    QComboBox* sizes = f.child<QComboBox>(d, "cboFileSize");
    ASSERT_EQ(sizes->count(), 5);
    EXPECT_EQ(sizes->itemText(2), "700 MB CD");
    sizes->setCurrentIndex(2);
    // In Qt, setCurrentIndex does not emit activated, since that signal is meant for user choices.
    // The test therefore emits it itself to run the handler that copies 718 into the size field.
    emit sizes->activated(2);
    EXPECT_EQ(f.child<QLineEdit>(d, "txtFileSizeLimit")->text(), "718");
    d.cmdOK_Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(f.rangeCells(1), QStringList({"718 MB", "0", "", "", "718"}));
}

// Both pickers are capped at the row's total time of 0:02:00. A request for five minutes and one
// for an hour both come back as 0:02:00.
TEST(ItemProperties, PickersStopAtTheTotalTime) {
    Fixture f;
    frmItemProperties d(f.grid, f.env.services);
    TimePicker* until = f.child<TimePicker>(d, "dtUntil");
    EXPECT_EQ(until->Value(), QTime(0, 2, 0));
    until->setValue(QTime(0, 5, 0));
    EXPECT_EQ(until->Value(), QTime(0, 2, 0));
    TimePicker* start = f.child<TimePicker>(d, "dtStartAfter");
    start->setValue(QTime(1, 0, 0));
    EXPECT_EQ(start->Value(), QTime(0, 2, 0));
    // The button is enabled by hand so that the real mouse click reaches it. The click resets the
    // start picker to zero.
    f.child<QPushButton>(d, "cmdGoTSoStart")->setEnabled(true);
    QTest::mouseClick(f.child<QPushButton>(d, "cmdGoTSoStart"), Qt::LeftButton);
    EXPECT_EQ(start->Value(), QTime(0, 0, 0));
}

TEST(ItemProperties, BackAndNextAskToSaveChanges) {
    Fixture f;
    frmItemProperties d(f.grid, f.env.services);
    QPushButton* back = f.child<QPushButton>(d, "cmdBack");
    QPushButton* next = f.child<QPushButton>(d, "cmdNext");
    EXPECT_FALSE(back->isEnabled());
    EXPECT_TRUE(next->isEnabled());

    // A change answered Yes is applied before moving on.
    f.child<QLineEdit>(d, "txtIDvAuthor")->setText("Me");
    f.child<QRadioButton>(d, "ptnAllFile")->click();
    // The answer is queued before the move, because the question is asked inside cmdNext_Click.
    f.env.messages.script.enqueue(Messages::Yes);
    d.cmdNext_Click();
    EXPECT_EQ(f.env.messages.texts(), QStringList({"Save changes?"}));
    EXPECT_EQ(f.grid.CellText(1, COL_TAG_AUTH), "Me");
    // lItem and the grid selection both advance to row 2, and the window title follows.
    EXPECT_EQ(d.lItem, 2);
    EXPECT_EQ(f.grid.SelectedRow(), 2);
    EXPECT_EQ(d.windowTitle(), "clip2.avi");

    // Answered No: nothing written.
    f.child<QLineEdit>(d, "txtIDvAuthor")->setText("Other");
    f.child<QRadioButton>(d, "ptnAllFile")->click();
    f.env.messages.script.enqueue(Messages::No);
    d.cmdNext_Click();
    // After No, the author typed for row 2 stays unwritten, but the move to row 3 still happens.
    EXPECT_EQ(f.grid.CellText(2, COL_TAG_AUTH), "");
    EXPECT_EQ(d.lItem, 3);
    EXPECT_FALSE(next->isEnabled());  // the last item
    EXPECT_TRUE(back->isEnabled());

    // Apply stays enabled after No, so the next move asks again; after an
    // Apply there is no question.
    f.env.messages.clear();
    f.env.messages.script.enqueue(Messages::No);
    d.cmdBack_Click();
    // Exactly one question is asked before moving back to row 2. After the Apply, the count is
    // still 1 when row 1 is reached.
    EXPECT_EQ(f.env.messages.count(), 1);
    EXPECT_EQ(d.lItem, 2);
    d.cmdApply_Click();
    d.cmdBack_Click();
    EXPECT_EQ(f.env.messages.count(), 1);
    EXPECT_EQ(d.lItem, 1);
}

}  // namespace
