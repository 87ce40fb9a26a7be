/*
 * Converts between twips and pixels using the primary screen's logical dpi. Results are rounded to
 * the nearest whole number.
 */
#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {
double dpi(bool horizontal) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96.0;
    const double d = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return d > 0 ? d : 96.0;
}
}  // namespace

double TwipsPerPixelX() {
    // At 96 dpi a pixel is 15 twips, so TwipsToPixelsX(1500) gives 100; at 144 dpi it is 10.
    return 1440.0 / dpi(true);
}

double TwipsPerPixelY() {
    return 1440.0 / dpi(false);
}

int TwipsToPixelsX(double twips) {
    return static_cast<int>(std::lround(twips / TwipsPerPixelX()));
}

int TwipsToPixelsY(double twips) {
    return static_cast<int>(std::lround(twips / TwipsPerPixelY()));
}

int PixelsToTwipsX(int pixels) {
    return static_cast<int>(std::lround(pixels * TwipsPerPixelX()));
}

int PixelsToTwipsY(int pixels) {
    return static_cast<int>(std::lround(pixels * TwipsPerPixelY()));
}
