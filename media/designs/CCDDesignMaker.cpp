/*
 * Builds ready-made collage and background documents from two constant tables and writes each one
 * as a package into a given folder. writeCollages() and writeBackgrounds() go through their table
 * row by row: a row becomes a design element with its objects, and writeProject() puts it in a
 * fresh document and saves it. The pictures come from pattern(), used directly for a background
 * and through placeholder() for collage frames. A failed write ends the run, and packages already
 * written stay.
 */
#include "media/designs/CCDDesignMaker.h"

#include "document/CADocument.h"
#include "foundation/CDDImage.h"
#include "media/designs/CCCollageFormat.h"
#include "model/CFTADocument.h"
#include "model/CFTDocumentController.h"
#include "model/CFTFilledBasicShape.h"
#include "model/CFTPicture.h"
#include "shell/CCDTemplateMaker.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

enum class Pattern { Glow, Stripes, Dots, Rings, Waves, Checks, Rays, Grain };

struct Palette
{
    QColor from, to, ink;
};

struct CollageDesign
{
    const char *file;
    const char *kind;   // "CDCover" or "CDDisc"
    int layout;         // a CCCollageFormat type
    unsigned frames;
    float spacing;
    Palette colours;
};

struct BackgroundDesign
{
    const char *file;
    const char *kind;
    Pattern pattern;
    Palette colours;
};

// The file names must differ from each other: writeProject() removes what stands at the path, so a
// repeated name would replace the earlier design.
const CollageDesign kCollages[] = {
    {"Grid_Four", "CDCover", CCCollageFormat::Grid, 4, 8, {QColor(250, 250, 248), QColor(214, 220, 228), QColor(60, 70, 90)}},
    {"Grid_Six", "CDCover", CCCollageFormat::Grid, 6, 6, {QColor(24, 26, 32), QColor(70, 80, 100), QColor(230, 236, 245)}},
    {"Grid_Nine", "CDCover", CCCollageFormat::Grid, 9, 4, {QColor(246, 236, 220), QColor(220, 190, 150), QColor(90, 60, 30)}},
    {"Mosaic_Three", "CDCover", CCCollageFormat::Mosaic, 3, 0, {QColor(255, 255, 255), QColor(230, 230, 230), QColor(40, 40, 40)}},
    {"Mosaic_Five", "CDCover", CCCollageFormat::Mosaic, 5, 0, {QColor(20, 60, 90), QColor(60, 140, 180), QColor(240, 250, 255)}},
    {"Mosaic_Ten", "CDCover", CCCollageFormat::Mosaic, 10, 0, {QColor(250, 230, 235), QColor(230, 150, 170), QColor(90, 20, 40)}},
    {"Frame_Mosaic_Eight", "CDCover", CCCollageFormat::FrameMosaic, 8, 3, {QColor(236, 244, 236), QColor(150, 190, 150), QColor(30, 70, 30)}},
    {"Frame_Mosaic_Twelve", "CDCover", CCCollageFormat::FrameMosaic, 12, 2, {QColor(30, 24, 40), QColor(120, 80, 160), QColor(240, 230, 255)}},
    {"Star_Five", "CDDisc", CCCollageFormat::CircleStar, 5, 0, {QColor(255, 248, 230), QColor(250, 200, 90), QColor(120, 70, 10)}},
    {"Star_Eight", "CDCover", CCCollageFormat::CircleStar, 8, 6, {QColor(230, 240, 250), QColor(120, 170, 220), QColor(20, 50, 90)}},
    {"Donut_Six", "CDDisc", CCCollageFormat::CircleSectorDonut, 6, 0.15f, {QColor(250, 250, 250), QColor(200, 210, 220), QColor(40, 50, 60)}},
    {"Lemon_Eight", "CDDisc", CCCollageFormat::CircleSectorLemon, 8, 0.15f, {QColor(250, 252, 230), QColor(230, 220, 90), QColor(90, 80, 10)}},
};

// The position of a row is its seed, which moves the Glow centre and alters the Grain specks. A
// row put in the middle can therefore change the pictures of those kinds after it; a row at the
// end changes none.
const BackgroundDesign kBackgrounds[] = {
    {"Dawn_Glow", "CDDisc", Pattern::Glow, {QColor(255, 200, 150), QColor(250, 120, 90), QColor(255, 240, 220)}},
    {"Deep_Sea", "CDDisc", Pattern::Waves, {QColor(10, 40, 80), QColor(30, 120, 170), QColor(180, 230, 255)}},
    {"Candy_Stripes", "CDDisc", Pattern::Stripes, {QColor(255, 240, 245), QColor(240, 120, 160), QColor(255, 255, 255)}},
    {"Polka_Dots", "CDDisc", Pattern::Dots, {QColor(250, 244, 220), QColor(230, 200, 120), QColor(200, 80, 60)}},
    {"Vinyl_Rings", "CDDisc", Pattern::Rings, {QColor(20, 20, 22), QColor(60, 60, 66), QColor(120, 120, 130)}},
    {"Picnic_Checks", "CDDisc", Pattern::Checks, {QColor(255, 255, 255), QColor(220, 60, 60), QColor(255, 255, 255)}},
    {"Sunburst", "CDDisc", Pattern::Rays, {QColor(255, 220, 80), QColor(250, 150, 30), QColor(255, 250, 210)}},
    {"Paper_Grain", "CDDisc", Pattern::Grain, {QColor(240, 232, 214), QColor(220, 208, 184), QColor(150, 130, 100)}},
    {"Night_Sky", "CDCover", Pattern::Glow, {QColor(40, 30, 90), QColor(5, 5, 20), QColor(230, 230, 255)}},
    {"Meadow_Waves", "CDCover", Pattern::Waves, {QColor(220, 240, 200), QColor(90, 160, 80), QColor(250, 255, 240)}},
    {"Pinstripe", "CDCover", Pattern::Stripes, {QColor(40, 44, 52), QColor(30, 32, 38), QColor(120, 130, 150)}},
    {"Confetti", "CDCover", Pattern::Dots, {QColor(255, 255, 255), QColor(240, 240, 250), QColor(90, 140, 230)}},
    {"Ripples", "CDCover", Pattern::Rings, {QColor(210, 235, 245), QColor(120, 190, 220), QColor(250, 255, 255)}},
    {"Chessboard", "CDCover", Pattern::Checks, {QColor(30, 30, 30), QColor(230, 230, 230), QColor(30, 30, 30)}},
    {"Spotlight", "CDCover", Pattern::Rays, {QColor(120, 20, 40), QColor(40, 0, 10), QColor(255, 200, 120)}},
    {"Linen", "CDCover", Pattern::Grain, {QColor(236, 236, 230), QColor(214, 214, 204), QColor(170, 170, 160)}},
};

QRectF pageOf(const CFTADocument *element)
{
    return QRectF(0, 0, element->getDocumentSizeX(0, false), element->getDocumentSizeY(0, false));
}

// A pattern drawn here, so every picture shipped is the project's own.
QImage pattern(Pattern kind, const Palette &colours, int width, int height, int seed)
{
    // Width and height must be at least 1, since a painter cannot open on an empty image. The new
    // image holds undefined pixels, so the ground has to cover all of it before anything else is
    // drawn.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, width * 0.3, height);
    ground.setColorAt(0, colours.from);
    ground.setColorAt(1, colours.to);
    p.fillRect(image.rect(), ground);
    QColor ink = colours.ink;
    ink.setAlphaF(0.6f);
    // Pattern sizes are counted in this unit, so they scale with the picture: a longer side of 360
    // gives 15 pixels.
    const double unit = std::max(width, height) / 24.0;
    switch (kind) {
    case Pattern::Glow: {
        // The seed moves the centre in four steps: 0 to 3 give 0.3, 0.4, 0.5 and 0.6 of the width,
        // and 4 starts again at 0.3.
        QRadialGradient glow(width * (0.3 + 0.1 * (seed % 4)), height * 0.35, std::max(width, height) * 0.7);
        QColor centre = colours.ink;
        centre.setAlphaF(0.8f);
        glow.setColorAt(0, centre);
        glow.setColorAt(1, Qt::transparent);
        p.fillRect(image.rect(), glow);
        break;
    }
    case Pattern::Stripes:
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // A band moves right by the full height on its way down, a slant of 45 degrees. Starting
        // at -height lets the first band reach the lower left corner, which would otherwise stay
        // bare.
        for (double x = -height; x < width + height; x += unit * 2) {
            QPainterPath band;
            band.moveTo(x, 0);
            band.lineTo(x + unit, 0);
            band.lineTo(x + unit + height, height);
            band.lineTo(x + height, height);
            band.closeSubpath();
            p.drawPath(band);
        }
        break;
    case Pattern::Dots:
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // With a unit of 15 the dots stand 24 pixels apart, and odd rows move by half of that, 12.
        // The extra unit brings in dots cut off by the far edges.
        for (int row = 0; row * unit * 1.6 < height + unit; ++row)
            for (int column = 0; column * unit * 1.6 < width + unit; ++column)
                p.drawEllipse(QPointF(column * unit * 1.6 + (row % 2) * unit * 0.8, row * unit * 1.6), unit * 0.45,
                              unit * 0.45);
        break;
    case Pattern::Rings:
        p.setPen(QPen(ink, unit * 0.25));
        // Nineteen rings 0.9 units apart reach 17.1 units. On a square picture the corner lies 12
        // times the root of 2, about 16.97 units, from the centre, so the rings reach it.
        for (int i = 1; i < 20; ++i)
            p.drawEllipse(QPointF(width / 2.0, height / 2.0), unit * i * 0.9, unit * i * 0.9);
        break;
    case Pattern::Waves:
        p.setPen(QPen(ink, unit * 0.3));
        for (int row = 0; row < 14; ++row) {
            QPainterPath wave;
            const double y0 = height * (row + 0.5) / 14.0;
            wave.moveTo(0, y0);
            // Two full periods cross the width, and the row number is added to the phase, so
            // neighbouring lines do not run parallel.
            for (int x = 0; x <= width; x += 4)
                wave.lineTo(x, y0 + std::sin((x / double(width)) * 6.283 * 2 + row) * unit * 0.6);
            p.drawPath(wave);
        }
        break;
    case Pattern::Checks:
        p.setPen(Qt::NoPen);
        p.setBrush(colours.ink.alpha() ? QColor(colours.to) : ink);
        for (int row = 0; row * unit * 2 < height; ++row)
            for (int column = 0; column * unit * 2 < width; ++column)
                if ((row + column) % 2 == 0)
                    p.drawRect(QRectF(column * unit * 2, row * unit * 2, unit * 2, unit * 2));
        break;
    case Pattern::Rays: {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        const QPointF centre(width / 2.0, height * 0.6);
        const double reach = std::hypot(width, height);
        // The circle is cut in 36 slices of 10 degrees and every second one is drawn, 18 rays in
        // all. The reach is the picture's diagonal, so the outer edges of the rays fall outside
        // the picture.
        for (int i = 0; i < 36; i += 2) {
            QPainterPath ray;
            ray.moveTo(centre);
            ray.lineTo(centre + QPointF(std::cos(i * 6.283 / 36) * reach, std::sin(i * 6.283 / 36) * reach));
            ray.lineTo(centre + QPointF(std::cos((i + 1) * 6.283 / 36) * reach, std::sin((i + 1) * 6.283 / 36) * reach));
            ray.closeSubpath();
            p.drawPath(ray);
        }
        break;
    }
    case Pattern::Grain: {
        // A fixed sequence, so the maker writes the same files each time.
        quint32 state = 2463534242u + quint32(seed);
        // One speck for six pixels: 360 by 360 gives 21600. The shifts need a state other than
        // zero, which would stay zero for good.
        for (int i = 0; i < width * height / 6; ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            QColor speck = colours.ink;
            speck.setAlphaF(0.15f + (state % 40) / 100.0f);
            p.setPen(speck);
            // The remainder gives the column and the quotient the row, so the two do not move in
            // step.
            p.drawPoint(int(state % quint32(width)), int((state / quint32(width)) % quint32(height)));
        }
        break;
    }
    }
    return image;
}

// A placeholder picture for a frame: small, so the packages stay small.
QImage placeholder(const Palette &colours, const QSizeF &frame, int index)
{
    // The inner limit keeps a frame of no height from dividing by zero. The picture aims at about
    // 24000 pixels with a width of 200 at most: a square frame gives 154 by 154, one twice as wide
    // as high 200 by 100.
    const double aspect = std::max(0.1, frame.width() / std::max(1.0, frame.height()));
    const int width = int(std::min(200.0, std::sqrt(200.0 * 120.0 * aspect)));
    const int height = std::max(1, int(width / aspect));
    static const Pattern kinds[] = {Pattern::Glow, Pattern::Waves, Pattern::Rings, Pattern::Dots, Pattern::Rays};
    Palette shifted = colours;
    // The pattern repeats every 5 frames, the lighter shade every 4 and the darker every 3, so the
    // same look returns only after 60 frames; the largest collage has 12.
    shifted.from = colours.to.lighter(110 + 8 * (index % 4));
    shifted.to = colours.to.darker(110 + 10 * (index % 3));
    shifted.ink = colours.from;
    return pattern(kinds[index % 5], shifted, width, height, index);
}

void addGround(CFTADocument *element, const Palette &colours, bool back)
{
    const QRectF page = pageOf(element);
    auto *shape = new CFTFilledBasicShape(page.x(), page.y(), page.width(), page.height(), nullptr);
    shape->SetFilled(true);
    shape->SetFillingType(kFillLinearGradient);
    const CDDColor first(colours.from), second(colours.to);
    shape->SetFirstGradientFillColor(&first);
    shape->SetSecondGradientFillColor(&second);
    shape->SetGradientAngle(90);
    shape->SetStroked(false);
    element->AddObject(shape, 0, back, false);
}

CFTADocument *collage(const CollageDesign &design)
{
    CFTADocument *element = CCDTemplateMaker::newDesignElement(design.kind);
    const QRectF page = pageOf(element);
    addGround(element, design.colours, true);
    CCCollageFormat format;
    format.setType(design.layout);
    format.setElementCount(design.frames);
    format.setGridSpacing(design.spacing);
    // Sector and star layouts take their sizes from the height: a square inside the page.
    format.setSize(page.size());
    // Type, count, spacing and size have to be set before this call, because the loop reads the
    // frames it lays out.
    format.rearrangeElements();
    int index = 0;
    for (const CCCollageElementFormat &frame : format.elementArray()) {
        const QRectF r = frame.rect();
        // Type 16 becomes a picture object; each other type becomes a shape of that type.
        if (frame.elementType() == 16) {
            auto *picture = new CFTPicture();
            // Drawn in the proportions of the frame, since SetSize() below gives the picture the
            // frame's size whatever the image measures.
            picture->setObjectImage(CDDImage::fromImage(placeholder(design.colours, r.size(), index)));
            picture->SetOrigin(r.x(), r.y());
            picture->SetSize(r.width(), r.height());
            picture->SetAngle(frame.angle());
            picture->setReplaceable(true);
            element->AddObject(picture, 0, false, false);
        } else {
            // Circles and sectors: a shape that takes a dropped picture as its fill.
            auto *shape = new CFTFilledBasicShape(r.x(), r.y(), r.width(), r.height(), nullptr);
            shape->setType(compType(frame.elementType()));
            shape->SetOrigin(r.x(), r.y());
            shape->SetSize(r.width(), r.height());
            // Only type 45 takes the side count and the curve radius from the frame.
            if (frame.elementType() == 45) {
                shape->SetSideCount(frame.sideCount());
                shape->SetCurveRadius(frame.curveRadius());
            }
            shape->SetAngle(frame.angle());
            shape->SetFilled(true);
            shape->SetFillingType(kFillColor);
            // Four shades in turn, with darker factors 105, 117, 129 and 141, tell neighbouring
            // frames apart.
            const CDDColor fill(design.colours.to.darker(105 + 12 * (index % 4)));
            shape->SetFillColor(&fill);
            shape->SetStroked(true);
            const CDDColor stroke(design.colours.ink);
            shape->SetStrokeColor(&stroke);
            shape->setReplaceable(true);
            element->AddObject(shape, 0, false, false);
        }
        ++index;
    }
    return element;
}

CFTADocument *background(const BackgroundDesign &design, int seed)
{
    CFTADocument *element = CCDTemplateMaker::newDesignElement(design.kind);
    const QRectF page = pageOf(element);
    auto *picture = new CFTPicture();
    // The height follows the page, so stretching the image over it hardly distorts it: a page
    // twice as wide as high gives 360 by 180. The page width must be above zero.
    picture->setObjectImage(CDDImage::fromImage(pattern(design.pattern, design.colours, 360, int(360 * page.height() / page.width()), seed)));
    picture->SetOrigin(0, 0);
    picture->SetSize(page.width(), page.height());
    element->AddObject(picture, 0, true, false);
    return element;
}

bool writeProject(CFTADocument *element, const QString &path, QString *error)
{
    CADocument document(std::make_unique<CFTDocumentController>());
    document.addDesignElement(element);
    document.setCurrentDesignElementIndex(0);
    // Clears a package left from an earlier run, so that no file of the old one remains beside the
    // new.
    QDir(path).removeRecursively();
    return document.writeToPath(path, CCDocument::SaveOperation::Autosave, error);
}

} // namespace

namespace CCDDesignMaker {

QStringList collageNames()
{
    QStringList names;
    for (const CollageDesign &design : kCollages)
        names << QString::fromLatin1(design.file);
    return names;
}

QStringList backgroundNames()
{
    QStringList names;
    for (const BackgroundDesign &design : kBackgrounds)
        names << QString::fromLatin1(design.file);
    return names;
}

bool writeCollages(const QString &folder, QString *error)
{
    // mkpath() also succeeds when the folder is already there.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("%1 cannot be made.").arg(folder);
        return false;
    }
    for (const CollageDesign &design : kCollages)
        if (!writeProject(collage(design), QDir(folder).filePath(QString::fromLatin1(design.file) + QStringLiteral(".voskdoc")), error))
            return false;
    return true;
}

bool writeBackgrounds(const QString &folder, QString *error)
{
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("%1 cannot be made.").arg(folder);
        return false;
    }
    // Counts the rows, so Dawn_Glow draws with 0 and Night_Sky with 8, the same on each run.
    int seed = 0;
    for (const BackgroundDesign &design : kBackgrounds)
        if (!writeProject(background(design, seed++),
                          QDir(folder).filePath(QString::fromLatin1(design.file) + QStringLiteral(".voskdoc")), error))
            return false;
    return true;
}

} // namespace CCDDesignMaker
