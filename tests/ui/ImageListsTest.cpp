#include "ImageLists.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

using namespace ImageLists;

namespace {

struct ListCase {
    const char* name;
    std::function<QList<QIcon>()> list;
    std::function<QIcon(int)> item;
    int count;
    int size;
};

const std::vector<ListCase>& listCases() {
    static const std::vector<ListCase> cases = {
        {"imgMenu", imgMenuList, imgMenu, 83, 16},
        {"imgEffectsMenu", imgEffectsMenuList, imgEffectsMenu, 83, 16},
        {"ImgControl", imgControlList, imgControl, 17, 32},
        {"imgPlayer", imgPlayerList, imgPlayer, 4, 24},
        {"imgGrid", imgGridList, imgGrid, 4, 16},
        {"imgScens", imgScensList, imgScens, 3, 24},
    };
    return cases;
}

QImage imageOf(const QIcon& icon, int size, qreal dpr = 1.0) {
    return icon.pixmap(QSize(size, size), dpr).toImage().convertToFormat(QImage::Format_ARGB32);
}

int visiblePixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 64)
                ++n;
    return n;
}

}  // namespace

// Every index of every list is a real image of the list's size, with its
// double-size version for high-density screens; indexes past either end give
// nothing.
TEST(ImageLists, EveryIndexIsARealImageOfTheListSize) {
    for (const ListCase& c : listCases()) {
        SCOPED_TRACE(c.name);
        const QList<QIcon> list = c.list();
        ASSERT_EQ(list.size(), c.count);
        for (int i = 0; i < c.count; ++i) {
            SCOPED_TRACE(i);
            const QIcon icon = c.item(i);
            ASSERT_FALSE(icon.isNull());
            EXPECT_EQ(icon.cacheKey(), list.at(i).cacheKey());
            EXPECT_TRUE(icon.availableSizes().contains(QSize(c.size, c.size)));

            const QImage normal = imageOf(icon, c.size);
            EXPECT_EQ(normal.size(), QSize(c.size, c.size));
            // Not blank: at least a line across the image's worth of pixels.
            EXPECT_GE(visiblePixels(normal), c.size);

            const QImage dense = imageOf(icon, c.size, 2.0);
            EXPECT_EQ(dense.size(), QSize(2 * c.size, 2 * c.size));
            EXPECT_GE(visiblePixels(dense), c.size * 2);
        }
        EXPECT_TRUE(c.item(-1).isNull());
        EXPECT_TRUE(c.item(c.count).isNull());
    }
}

TEST(ImageLists, MenuListHasExactly83Images) {
    EXPECT_EQ(imgMenuList().size(), 83);
    EXPECT_EQ(kImgMenuCount, 83);
    EXPECT_FALSE(imgMenu(82).isNull());
    EXPECT_TRUE(imgMenu(83).isNull());
}

// No two indexes of a list show the same picture, so no command borrows
// another's image.
TEST(ImageLists, ImagesWithinAListAreDistinct) {
    for (const ListCase& c : listCases()) {
        if (QLatin1String(c.name) == QLatin1String("imgEffectsMenu"))
            continue;  // shares the main list's images, see below
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.count; ++i) {
            const QImage a = imageOf(c.item(i), c.size);
            for (int j = i + 1; j < c.count; ++j)
                EXPECT_NE(a, imageOf(c.item(j), c.size)) << i << " and " << j;
        }
    }
}

// The effects creator numbers its effect kinds and toolbar images its own way:
// those indexes show its own, mutually distinct pictures (not the main list's
// camera, about or YouTube images); the rest are the main list's.
TEST(ImageLists, EffectsCreatorListHasItsOwnKindImages) {
    const std::set<int> own = {17, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
    const std::vector<int> kinds = {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 17};
    for (int i = 0; i < kImgEffectsMenuCount; ++i) {
        SCOPED_TRACE(i);
        const QImage creator = imageOf(imgEffectsMenu(i), 16);
        const QImage main = imageOf(imgMenu(i), 16);
        if (own.count(i))
            EXPECT_NE(creator, main);
        else
            EXPECT_EQ(creator, main);
    }
    for (size_t a = 0; a < kinds.size(); ++a)
        for (size_t b = a + 1; b < kinds.size(); ++b)
            EXPECT_NE(imageOf(imgEffectsMenu(kinds[a]), 16), imageOf(imgEffectsMenu(kinds[b]), 16))
                << kinds[a] << " and " << kinds[b];
}

// The grid's mark images must tell marked from not marked at a glance: the
// marked box is filled, the empty one is light.
TEST(ImageLists, MarkedAndNotMarkedDifferClearly) {
    auto meanLightness = [](const QImage& image) {
        long sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) sum += QColor(image.pixel(x, y)).lightness();
        return sum / (image.width() * image.height());
    };
    const long notMarked = meanLightness(imageOf(imgGrid(0), 16));
    const long marked = meanLightness(imageOf(imgGrid(1), 16));
    EXPECT_GT(notMarked - marked, 60) << notMarked << " vs " << marked;
}

// In a selected row the type pictures take the selection's text colour, so
// they stand out from the selection instead of melting into it.
TEST(ImageLists, TypePicturesShowOnTheSelection) {
    const QColor text = QGuiApplication::palette().color(QPalette::HighlightedText);
    for (int type : {2, 3}) {
        const QImage selected = imgGrid(type)
                                    .pixmap(QSize(16, 16), QIcon::Selected)
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32);
        int shown = 0;
        for (int y = 0; y < selected.height(); ++y)
            for (int x = 0; x < selected.width(); ++x) {
                const QRgb p = selected.pixel(x, y);
                if (qAlpha(p) > 128) {
                    ++shown;
                    EXPECT_EQ(QColor(p).rgb() & 0xFFFFFF, text.rgb() & 0xFFFFFF) << x << "," << y;
                }
            }
        EXPECT_GT(shown, 20) << type;
    }
}

TEST(AppIcon, EachWindowIconShipsEverySize) {
    const QList<QSize> sizes = {{16, 16}, {24, 24},   {32, 32},  {48, 48},
                                {64, 64}, {128, 128}, {256, 256}};
    QList<QImage> seen;
    for (const char* name : {"AAA", "replace2", "gears"}) {
        SCOPED_TRACE(name);
        const QIcon icon = AppIcon(QLatin1String(name));
        ASSERT_FALSE(icon.isNull());
        for (const QSize& size : sizes) {
            EXPECT_TRUE(icon.availableSizes().contains(size)) << size.width();
            const QImage image = imageOf(icon, size.width());
            EXPECT_EQ(image.size(), size);
            EXPECT_GE(visiblePixels(image), size.width() * size.width() / 4);
        }
        const QImage large = imageOf(icon, 48);
        EXPECT_FALSE(seen.contains(large));
        seen.append(large);
    }
    EXPECT_TRUE(AppIcon(QStringLiteral("nothing")).isNull());
    EXPECT_TRUE(AppIcon(QString()).isNull());
    EXPECT_TRUE(AppIcon(QStringLiteral("../icons/AAA")).isNull());
}

TEST(SetFormIcon, SetsTheWindowAndWithOwnerTheProgramIcon) {
    const QImage gears = imageOf(AppIcon(QStringLiteral("gears")), 32);
    const QImage aaa = imageOf(AppIcon(QStringLiteral("AAA")), 32);
    const QImage replace2 = imageOf(AppIcon(QStringLiteral("replace2")), 32);

    QWidget main;
    SetFormIcon(&main, QStringLiteral("AAA"), true);
    EXPECT_EQ(imageOf(main.windowIcon(), 32), aaa);
    EXPECT_EQ(imageOf(QApplication::windowIcon(), 32), aaa);
    EXPECT_EQ(main.windowIcon().availableSizes().size(), 7);

    // A dialog owned by the main window: it and the program take its icon, the
    // main window keeps its own.
    QWidget options(&main, Qt::Dialog);
    SetFormIcon(&options, QStringLiteral("gears"), true);
    EXPECT_EQ(imageOf(options.windowIcon(), 32), gears);
    EXPECT_EQ(imageOf(QApplication::windowIcon(), 32), gears);
    EXPECT_EQ(imageOf(main.windowIcon(), 32), aaa);

    // Without the owner flag only the window changes; a control inside a
    // window stands for its window.
    QWidget converter;
    auto* label = new QLabel(&converter);
    SetFormIcon(label, QStringLiteral("replace2"), false);
    EXPECT_EQ(imageOf(converter.windowIcon(), 32), replace2);
    EXPECT_EQ(imageOf(QApplication::windowIcon(), 32), gears);

    // An unknown resource leaves everything as it was.
    SetFormIcon(&converter, QStringLiteral("missing"), true);
    EXPECT_EQ(imageOf(converter.windowIcon(), 32), replace2);
    EXPECT_EQ(imageOf(QApplication::windowIcon(), 32), gears);
    SetFormIcon(nullptr, QStringLiteral("AAA"), true);
}

// On a dark desktop the plain dark-grey images take the light text colour
// (they would vanish otherwise); coloured images stay as they are. Going back
// to a light desktop brings the grey back.
TEST(ImageLists, PlainImagesFollowADarkDesktop) {
    auto lightest = [](const QImage& image) {
        int best = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 200)
                    best = std::max(best, QColor(image.pixel(x, y)).lightness());
        return best;
    };
    const QPalette light = QApplication::palette();
    const QImage stopLight = imageOf(imgPlayer(2), 24);
    const QImage markedLight = imageOf(imgGrid(1), 16);
    EXPECT_LT(lightest(stopLight), 60);

    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x31, 0x36, 0x3b));
    dark.setColor(QPalette::WindowText, QColor(0xef, 0xf0, 0xf1));
    QApplication::setPalette(dark);
    EXPECT_GT(lightest(imageOf(imgPlayer(2), 24)), 200);
    EXPECT_GT(lightest(imageOf(imgPlayerList().at(2), 24, 2.0)), 200);
    EXPECT_GT(lightest(imageOf(imgMenu(4), 16)), 200);
    EXPECT_EQ(imageOf(imgGrid(1), 16), markedLight);

    QApplication::setPalette(light);
    EXPECT_EQ(imageOf(imgPlayer(2), 24), stopLight);
}
