#include "ImageLists.h"

#include "ItemRecord.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <cstdlib>

using namespace ImageLists;

namespace {

enum ListId { MenuList, EffectsMenuList, ControlList, PlayerList, GridList, ScensList, ListCount };

struct ListSource {
    const char* folder;
    int count;
};

constexpr std::array<ListSource, ListCount> kSources{{
    {"menu", kImgMenuCount},
    {"effects", kImgEffectsMenuCount},
    {"control", kImgControlCount},
    {"player", kImgPlayerCount},
    {"grid", kImgGridCount},
    {"scens", kImgScensCount},
}};

constexpr std::array<int, 7> kAppIconSizes{16, 24, 32, 48, 64, 128, 256};

// The plain (one-colour) images are drawn in this dark grey, which would
// vanish on a dark desktop.
constexpr QRgb kGlyphGrey = qRgb(0x23, 0x26, 0x29);

QString imagePath(const char* folder, int index) {
    return QStringLiteral(":/icons/%1/%2.png")
        .arg(QLatin1String(folder))
        .arg(index, 2, 10, QLatin1Char('0'));
}

// The colour the plain images are shown in: their own grey, or the desktop's
// text colour when the desktop is dark (light text on dark windows).
QRgb glyphColour() {
    const QPalette palette = QGuiApplication::palette();
    const QColor text = palette.color(QPalette::WindowText);
    if (text.lightness() > palette.color(QPalette::Window).lightness())
        return text.rgb();
    return kGlyphGrey;
}

bool isGlyphGrey(QRgb pixel) {
    return std::abs(qRed(pixel) - qRed(kGlyphGrey)) <= 8 &&
           std::abs(qGreen(pixel) - qGreen(kGlyphGrey)) <= 8 &&
           std::abs(qBlue(pixel) - qBlue(kGlyphGrey)) <= 8;
}

// Adds one image file to the icon, repainting its grey glyph pixels (edges
// keep their transparency) when the glyph colour is not the grey.
void addImage(QIcon& icon, const QString& path, QRgb glyph) {
    if (glyph == kGlyphGrey) {
        icon.addFile(path);
        return;
    }
    QImage image(path);
    if (image.isNull())
        return;
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) > 0 && isGlyphGrey(line[x]))
                line[x] = qRgba(qRed(glyph), qGreen(glyph), qBlue(glyph), qAlpha(line[x]));
        }
    }
    icon.addPixmap(QPixmap::fromImage(image));
}

// Each image file comes with a double-size "@2x" file beside it. Both go into
// the icon (Qt itself would look for the "@2x" file only when the whole
// program runs at a device pixel ratio of 2), so every screen of a mixed setup
// gets a sharp picture.
QIcon loadImage(const QString& path, QRgb glyph) {
    QIcon icon;
    if (!QFile::exists(path))
        return icon;
    addImage(icon, path, glyph);
    QString dense = path;
    dense.insert(dense.size() - 4, QLatin1String("@2x"));
    if (QFile::exists(dense))
        addImage(icon, dense, glyph);
    return icon;
}

// The picture an item view shows in a selected row: the same shape in one
// colour, the selection's text colour (a blue film strip would vanish on the
// blue selection, and the view's own tint blends it into it).
void addSelectedPictures(QIcon& icon, QRgb colour) {
    for (const QSize& size : icon.availableSizes()) {
        QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgba(qRed(colour), qGreen(colour), qBlue(colour), qAlpha(line[x]));
        }
        icon.addPixmap(QPixmap::fromImage(image), QIcon::Selected);
    }
}

QList<QIcon> buildList(ListId id, QRgb glyph) {
    QList<QIcon> list;
    list.reserve(kSources[id].count);
    for (int i = 0; i < kSources[id].count; ++i) {
        if (id == EffectsMenuList) {
            // The creator's own images replace the main list's where they exist.
            QIcon own = loadImage(imagePath("effects", i), glyph);
            list.append(own.isNull() ? loadImage(imagePath("menu", i), glyph) : own);
        } else {
            list.append(loadImage(imagePath(kSources[id].folder, i), glyph));
        }
        // The grid's type pictures (video, audio) in a selected row.
        if (id == GridList && (i == ICON_VIDEO || i == ICON_AUDIO))
            addSelectedPictures(list.last(),
                                QGuiApplication::palette().color(QPalette::HighlightedText).rgb());
    }
    return list;
}

// The lists are built on first use, and again when the desktop turns from
// light to dark or back. They are never destroyed, so that no icon is torn
// down after the application object.
const QList<QIcon>& cachedList(ListId id) {
    struct Entry {
        QRgb glyph = 0;
        bool built = false;
        QList<QIcon> icons;
    };
    static auto* cache = new std::array<Entry, ListCount>();
    Entry& entry = (*cache)[id];
    const QRgb glyph = glyphColour();
    if (!entry.built || entry.glyph != glyph) {
        entry.icons = buildList(id, glyph);
        entry.glyph = glyph;
        entry.built = true;
    }
    return entry.icons;
}

QIcon at(ListId id, int index) {
    const QList<QIcon>& list = cachedList(id);
    return index >= 0 && index < list.size() ? list.at(index) : QIcon();
}

}  // namespace

namespace ImageLists {

QIcon imgMenu(int index) {
    return at(MenuList, index);
}

QList<QIcon> imgMenuList() {
    return cachedList(MenuList);
}

QIcon imgEffectsMenu(int index) {
    return at(EffectsMenuList, index);
}

QList<QIcon> imgEffectsMenuList() {
    return cachedList(EffectsMenuList);
}

QIcon imgControl(int index) {
    return at(ControlList, index);
}

QList<QIcon> imgControlList() {
    return cachedList(ControlList);
}

QIcon imgPlayer(int index) {
    return at(PlayerList, index);
}

QList<QIcon> imgPlayerList() {
    return cachedList(PlayerList);
}

QIcon imgGrid(int index) {
    return at(GridList, index);
}

QList<QIcon> imgGridList() {
    return cachedList(GridList);
}

QIcon imgScens(int index) {
    return at(ScensList, index);
}

QList<QIcon> imgScensList() {
    return cachedList(ScensList);
}

QIcon AppIcon(const QString& name) {
    QIcon icon;
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return icon;
    for (int size : kAppIconSizes) {
        const QString path = QStringLiteral(":/icons/app/%1-%2.png").arg(name).arg(size);
        if (QFile::exists(path))
            icon.addFile(path, QSize(size, size));
    }
    return icon;
}

}  // namespace ImageLists

void SetFormIcon(QWidget* window, const QString& resourceName, bool owner) {
    if (!window)
        return;
    const QIcon icon = ImageLists::AppIcon(resourceName);
    if (icon.isNull())
        return;
    window->window()->setWindowIcon(icon);
    if (owner)
        QGuiApplication::setWindowIcon(icon);
}
