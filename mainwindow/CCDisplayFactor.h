#pragma once

class QScreen;

// The density of a display in dots per inch from its size in pixels and its physical size.
// Answers 0 on success and 1000 when the screen is missing or reports no physical size.
int GetDisplayDPI(const QScreen *screen, double *horizontal, double *vertical);

// How many window units a point of the printed page needs to appear at its real size on the
// screen: (horizontal + vertical density) / 144, or 1 when the density cannot be read.
float CCDisplayModeFactor(const QScreen *screen);
