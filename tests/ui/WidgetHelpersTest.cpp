/*
 * Tests the digits-only input filter, both through simulated typing and by calling the key filter
 * directly. Also tests the dialog helpers that turn a NUL-separated filter string into Qt name
 * filters and supply the default custom colours.
 */
#include "Dialogs.h"
#include "WidgetHelpers.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(NumbersOnly, DigitsAndMinusPassEverythingElseIsSwallowed) {
    QLineEdit box;
    NumbersOnlyFilter::Install(&box);
    box.show();
    // Typing goes through the installed filter, so the minus passes along with the digits.
    QTest::keyClicks(&box, "-1");
    EXPECT_EQ(box.text(), "-1");
    box.clear();
    QTest::keyClicks(&box, "2.5");
    EXPECT_EQ(box.text(), "25");  // the point is swallowed
    QTest::keyClicks(&box, "ab 7");
    EXPECT_EQ(box.text(), "257");
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.text(), "25");

    // The direct filter swallows a key by setting it to 0; backspace (8) and minus (45) pass
    // unchanged.
    int key = '.';
    NumbersOnlyKeyFilter(&box, key);
    EXPECT_EQ(key, 0);
    for (int passes : {int('0'), int('9'), 8, 45}) {
        key = passes;
        NumbersOnlyKeyFilter(&box, key);
        EXPECT_EQ(key, passes);
    }
}

TEST(CommonDialogs, FiltersAndCustomColours) {
    // Descriptions and patterns alternate, each ending in a NUL; semicolons between patterns
    // become spaces in the result.
    const QString filter = QStringLiteral("AVI files (*.avi)") + QChar(0) + "*.avi" + QChar(0) +
                           "MPEG video files (*.mpg;*.m2v)" + QChar(0) + "*.mpg;*.m2v" + QChar(0);
    EXPECT_EQ(FilterToNameFilters(filter),
              QStringList({"AVI files (*.avi)", "MPEG video files (*.mpg *.m2v)"}));
    const QList<quint32> colours = DefaultCustomColours();
    ASSERT_EQ(colours.size(), 16);
    EXPECT_EQ(colours.first(), qRgb(139, 155, 184));
    EXPECT_EQ(colours.at(7), qRgb(236, 164, 236));
    EXPECT_EQ(colours.last(), qRgb(160, 160, 160));
}

}  // namespace
