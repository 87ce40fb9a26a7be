#pragma once

// Positions and sizes of the windows are given in twips: 1440 per logical inch,
// so 15 per pixel at 96 dpi. These convert with the primary screen's logical
// dpi (96 when there is no screen).
double TwipsPerPixelX();
double TwipsPerPixelY();
int TwipsToPixelsX(double twips);
int TwipsToPixelsY(double twips);
int PixelsToTwipsX(int pixels);
int PixelsToTwipsY(int pixels);
