#include "mainwindow/CCDisplayFactor.h"

#include <QScreen>

int GetDisplayDPI(const QScreen *screen, double *horizontal, double *vertical)
{
    if (!screen)
        return 1000;
    const QSizeF millimetres = screen->physicalSize();
    // A display that reports no physical size has no density.
    if (!(millimetres.width() > 0) || !(millimetres.height() > 0))
        return 1000;
    // Window units are what the screen's geometry counts; the physical density in those units.
    const QSize units = screen->size();
    if (horizontal)
        *horizontal = units.width() / (millimetres.width() / 25.4);
    if (vertical)
        *vertical = units.height() / (millimetres.height() / 25.4);
    return 0;
}

float CCDisplayModeFactor(const QScreen *screen)
{
    double h = 0, v = 0;
    if (GetDisplayDPI(screen, &h, &v) != 0 || !(h > 0) || !(v > 0))
        return 1.0f;
    return float((h + v) / 144.0);
}
