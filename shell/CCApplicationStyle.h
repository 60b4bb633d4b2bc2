#pragma once

#include <QProxyStyle>

// The program's style: the platform's own, except that the chevron of a tool bar or menu bar
// too narrow for its items is drawn here. The base style reads that chevron from a PNG file,
// and reading the first PNG makes Qt load every picture plug-in, which the launch should not
// wait for.
//
// Tool bars are drawn by the base style in strips across their length, each under a clip of its
// own: Qt's raster engine hands every fill of 96 spans or more (a line one pixel wide is a span
// per pixel) from the main thread to the global thread pool and waits for it, which costs far
// more than the fill, and a bar's long edges are such lines. Every pixel is drawn once, by the
// same calls as whole. Scroll bars down a window set a clip of their own, replacing a strip's:
// they are drawn by the base style onto pictures of a few rows each, whose edges clip them, put
// onto the painter in turn (a translucent pixel beside the bar may round one step otherwise than
// drawn straight). Bars across a window are left whole: cut into columns, their slider's outline
// would lose or double a corner pixel.
class CCApplicationStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};
