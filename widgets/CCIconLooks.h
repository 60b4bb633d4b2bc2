#pragma once

#include <QIcon>
#include <QPixmap>

class QIconEngine;
class QPainter;
class QRect;

// What the program's own icon engines (icons drawn when first shown) share with Qt's icons.

// The disabled, active or selected look of an icon drawn in its normal look, from the style, as
// Qt's own icons have them; the normal look itself for QIcon::Normal or without a widget
// application.
QPixmap CCStyledIconLook(QIcon::Mode mode, const QPixmap &normal);

// Draws the engine's pixmap for `rect` at the painter's pixel ratio.
void CCPaintIconPixmap(QIconEngine *engine, QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state);
