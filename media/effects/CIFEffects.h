#pragma once

#include <QImage>
#include <QSize>

// The picture operations of the image-effects plug-in: the editor's adjustments and the
// generator's random backgrounds. Plain functions on QImage, any thread.
namespace CIFEffects {

struct Adjustments
{
    int brightness = 0; // -100 .. 100: added light
    int contrast = 0;   // -100 .. 100
    int saturation = 0; // -100 (grey) .. 100 (twice as strong)
    int hue = 0;        // -180 .. 180 degrees turned round the colour wheel
    bool sepia = false;
    bool grey = false;
    int blur = 0;    // 0 .. 20: radius in pixels of the picture the effect is applied to
    int sharpen = 0; // 0 .. 100: strength of the unsharp mask

    bool isIdentity() const
    {
        return brightness == 0 && contrast == 0 && saturation == 0 && hue == 0 && !sepia && !grey && blur == 0
            && sharpen == 0;
    }
};

// The picture with the adjustments applied (in the order of the fields); alpha is kept. A blur
// radius is scaled by `radiusScale` (a preview of a smaller copy passes its scale).
QImage apply(const QImage &source, const Adjustments &adjustments, double radiusScale = 1.0);

enum class Pattern { Gradient, Noise, Stripes, Tiles };
constexpr int kPatternCount = 4;

// A random background of the size; the same seed makes the same picture.
QImage generate(Pattern pattern, const QSize &size, quint32 seed);

} // namespace CIFEffects
