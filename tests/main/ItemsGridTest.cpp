#include "ItemsGrid.h"
#include "ItemsListModel.h"
#include "ProgressDelegate.h"
#include "TestEnvironment.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A grid of `rows` items whose file names are "f1" ... and whose type icons
// alternate video/audio.
std::unique_ptr<ItemsGrid> makeGrid(int rows) {
    auto grid = std::make_unique<ItemsGrid>();
    grid->AddItemColumns();
    for (int r = 1; r <= rows; ++r) {
        grid->setCellIcon(r, COL_INC, r % 2 ? ICON_MARKED : ICON_UNMARKED);
        grid->setCellIcon(r, COL_TYPE, r % 2 ? ICON_VIDEO : ICON_AUDIO);
        for (int c = COL_FILE; c <= kItemColumns; ++c)
            grid->setCellText(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
        grid->setCellText(r, COL_FILE, QStringLiteral("f%1").arg(r));
    }
    return grid;
}

TEST(ItemsGrid, ColumnsHaveKeysHeadersAndVisibility) {
    auto grid = makeGrid(0);
    EXPECT_EQ(grid->Cols(), 25);
    EXPECT_EQ(grid->ColumnIndex("COL_SOURCE"), COL_SOURCE);
    EXPECT_EQ(grid->ColumnIndex("COL_PERCENT"), 25);
    EXPECT_EQ(grid->ColumnIndex("Nope"), 0);
    EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), "File Name");
    EXPECT_EQ(grid->model()->headerData(12, Qt::Horizontal).toString(), "COL_FILE_INFO");
    EXPECT_TRUE(grid->isColumnHidden(0));  // Inc
    for (int c = COL_TYPE; c <= COL_PROGRESS; ++c) EXPECT_FALSE(grid->isColumnHidden(c - 1)) << c;
    for (int c = COL_SOURCE; c <= kItemColumns; ++c) EXPECT_TRUE(grid->isColumnHidden(c - 1)) << c;
    // Setting a cell beyond the last row adds rows up to it.
    grid->setCellText(3, COL_FILE, "x");
    EXPECT_EQ(grid->Rows(), 3);
    EXPECT_EQ(grid->CellText(2, COL_FILE), "");
    EXPECT_EQ(grid->CellText(9, COL_FILE), "");  // missing rows read empty
}

TEST(ItemsGrid, ProgressWritesPercentOrText) {
    auto grid = makeGrid(2);
    const struct {
        const char* text;
        bool percent;
        const char* progress;
        const char* fraction;
    } cases[] = {
        {"0", true, "%", "0"},
        {"45.6", true, "46%", "0.456"},
        {"100", true, "100%", "1"},
        {"Ready.", false, "Ready.", "0"},
        {"Conversion Error (3)", false, "Conversion Error (3)", "0"},
    };
    for (const auto& c : cases) {
        grid->items()->setProgress(1, QString::fromLatin1(c.text), c.percent);
        EXPECT_EQ(grid->CellText(1, COL_PROGRESS).toStdString(), c.progress) << c.text;
        EXPECT_EQ(grid->CellText(1, COL_PERCENT).toStdString(), c.fraction) << c.text;
    }
    // A percent text that is no number leaves the fraction as it was.
    grid->items()->setProgress(1, "50", true);
    grid->items()->setProgress(1, "abc", true);
    EXPECT_EQ(grid->CellText(1, COL_PERCENT), "0.5");
    grid->items()->setProgress(7, "50", true);  // a missing row is skipped
    EXPECT_EQ(grid->Rows(), 2);
}

TEST(ItemsGrid, ReplaceRowExchangesItemsAndSelectionFollows) {
    auto grid = makeGrid(5);
    grid->setSelectedRow(3);
    grid->ReplaceRow(1 - 3);  // to the first
    EXPECT_EQ(grid->SelectedRow(), 1);
    EXPECT_EQ(grid->CellText(1, COL_FILE), "f3");
    EXPECT_EQ(grid->CellText(3, COL_FILE), "f1");
    for (int r : {2, 4, 5}) EXPECT_EQ(grid->CellText(r, COL_FILE), QStringLiteral("f%1").arg(r));
    // Every text column and both icons travel together.
    for (int c = COL_FILE + 1; c <= kItemColumns; ++c)
        EXPECT_EQ(grid->CellText(1, c), QStringLiteral("r3c%1").arg(c));

    // An audio item moved past a video item carries the type icons along.
    grid->setSelectedRow(4);  // f4: audio, unmarked
    grid->ReplaceRow(1);      // with f5: video, marked
    EXPECT_EQ(grid->SelectedRow(), 5);
    EXPECT_EQ(grid->CellIcon(5, COL_TYPE), ICON_AUDIO);
    EXPECT_EQ(grid->CellIcon(4, COL_TYPE), ICON_VIDEO);
    EXPECT_EQ(grid->CellIcon(5, COL_INC), ICON_UNMARKED);
    EXPECT_EQ(grid->CellIcon(4, COL_INC), ICON_MARKED);
    EXPECT_TRUE(grid->Redraw());

    EXPECT_TRUE(grid->AnyMarked());
    grid->SetAllMarks(false);
    EXPECT_FALSE(grid->AnyMarked());
}

TEST(ItemsGrid, SeveralRowsSelectAtOnce) {
    auto grid = makeGrid(5);
    grid->setSelectedRow(2);
    grid->selectionModel()->select(grid->model()->index(3, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(grid->SelectedRows(), QList<int>({2, 4}));
    EXPECT_TRUE(grid->CellSelected(4, COL_FILE));
    EXPECT_FALSE(grid->CellSelected(3, COL_FILE));
}

TEST(ProgressCell, BarFollowsFractionWithTextAndBlackFrame) {
    const QRect cell(0, 0, 120, 28);
    const QColor bar(0, 0, 255);
    auto render = [&](double fraction, const QString& text) {
        QImage image(cell.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        ProgressDelegate::PaintProgressCell(&p, cell, fraction, text,
                                            FMT_CENTER | FMT_SINGLE_LINE | FMT_END_ELLIPSIS, bar,
                                            QFont(), Qt::black);
        p.end();
        return image;
    };
    // The inset rectangle is x 2..117, y 2..26; its border is black.
    const QImage half = render(0.5, QString());
    EXPECT_EQ(half.pixelColor(2, 10), QColor(Qt::black));
    EXPECT_EQ(half.pixelColor(117, 10), QColor(Qt::black));
    EXPECT_EQ(half.pixelColor(60, 2), QColor(Qt::black));
    EXPECT_EQ(half.pixelColor(60, 26), QColor(Qt::black));
    EXPECT_EQ(half.pixelColor(60, 27), QColor(Qt::white));  // one pixel left at the bottom
    EXPECT_EQ(half.pixelColor(1, 10), QColor(Qt::white));
    // The gradient runs from white towards the bar colour over 58 pixels.
    const QColor nearEnd = half.pixelColor(57, 14);
    EXPECT_GT(nearEnd.blue(), 200);
    EXPECT_LT(nearEnd.red(), 40);
    EXPECT_EQ(half.pixelColor(80, 14), QColor(Qt::white));  // beyond the bar

    const QImage empty = render(0, QString());
    EXPECT_EQ(empty.pixelColor(40, 14), QColor(Qt::white));
    const QImage full = render(1, QString());
    EXPECT_LT(full.pixelColor(114, 14).red(), 40);

    // Text is drawn over the bar, centred.
    const QImage text = render(0, QStringLiteral("Ready."));
    int dark = 0;
    for (int x = 40; x < 80; ++x)
        for (int y = 6; y < 24; ++y) dark += text.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(dark, 10);
    int darkLeft = 0;
    for (int x = 4; x < 20; ++x)
        for (int y = 6; y < 24; ++y) darkLeft += text.pixelColor(x, y).lightness() < 128;
    EXPECT_EQ(darkLeft, 0);
}

}  // namespace
