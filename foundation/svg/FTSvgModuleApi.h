#pragma once

#include <QByteArray>
#include <QRectF>
#include <QSizeF>

class QPainter;

// What the SVG module (lumora-svg.so, built from this folder) offers: Qt Svg's reading and
// drawing behind plain functions, so that only the module links Qt Svg and a program that meets
// no SVG picture (a thumbnail of most documents) does not load and relocate it.
struct FTSvgModuleApi
{
    int version;
    // A drawing of the data and its size in points (its default size, else its view box), or
    // null when the data is no valid SVG.
    void *(*open)(const QByteArray &data, QSizeF *size);
    // Draws the whole drawing into `target` (points of the painter).
    void (*render)(void *drawing, QPainter *painter, const QRectF &target);
    void (*close)(void *drawing);
};

constexpr int kFTSvgModuleVersion = 1;

extern "C" const FTSvgModuleApi *lumoraSvgModule();
