/*
 * Makes the stock templates from a table of designs and writes them with the two lists that
 * CCDTemplateCategories reads. For each design four elements are built, a disc label, a cover, a
 * tray insert and a booklet, and saved together as one package. Each builder asks newDesignElement
 * for an empty element, measures its page and places background, pictures, bands and texts in
 * fractions of that page, from back to front. The index is gathered while the packages are saved
 * and written after the last one, followed by the category tree.
 */
#include "shell/CCDTemplateMaker.h"

#include "document/CADocument.h"
#include "document/CCDocumentLinks.h"
#include "formats/CCDDesignElementFormat.h"
#include "foundation/CDDImage.h"
#include "model/CFTADocument.h"
#include "model/CFTCircleText.h"
#include "model/CFTDocumentController.h"
#include "model/CFTFilledBasicShape.h"
#include "model/CFTPicture.h"
#include "model/CFTTextExt.h"
#include "platform/PropertyList.h"
#include "text/CCTextTabStops.h"

#include <QDir>
#include <QLinearGradient>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSaveFile>

#include <cmath>

namespace {

// Chooses the branch of artwork() that draws over the common glow. The switch there has no
// default, so a motif without a branch would give the bare glow.
enum class Motif { Rings, Waves, Frames, Film, Grid, Dots, Bars, Rules, Contact, Mountains, Rays, Letterbox, Blocks,
                   Shapes, Stripes };

// How a template places its parts: Classic (artwork framed, title above it), Minimal (type first,
// thin rules, small artwork), Bold (artwork across the whole panel, the title on a solid band).
enum class Layout { Classic, Minimal, Bold };

// One template: its file name, what users see, its categories (the first is the one it
// prefers), colours, texts and the data its text holders are made for.
struct TemplateDesign
{
    // Names the package and starts its index line. It must hold no semicolon, which parts the
    // fields there, and no slash, since the loader skips such a line.
    const char *file;
    // Goes into the index as it stands, so it must hold no semicolon or line break. The title on
    // the artwork may differ: "Wedding Film" is titled "Our Wedding".
    const char *name;
    // Parted by commas, as in "General,Music". Each part has to equal a category identifier in
    // writeTemplates(), or the template is not listed under it.
    const char *categories;
    // The first colour is the rim of the glow and the start of the background, the second the
    // middle of the glow, the end of the background and the bands, and the third writes the texts
    // and draws most lines.
    QColor from, to, ink;
    Motif motif;
    const char *title;
    const char *subtitle;
    const char *format;     // the data tags of the list box
    const char *delimiter;
    const char *sample;     // what the list box shows before data fills it
    // Chooses the DVD kinds of cover, insert and booklet, larger cover titles and a chapter list
    // on the cover's back. The disc label is the same kind either way.
    bool video;
    Layout layout = Layout::Classic;
};

// Three columns parted by tabs. The sample below has the same two tabs in each line, so the tab
// stops worked out from it fit the columns of this format.
const char kTracks[] = "#NO\t#SN\t#SD";
const char kTrackSample[] = "1\tOpening\t3:12\n2\tCity Lights\t4:05\n3\tLong Road Home\t5:41\n4\tAfter Hours\t3:58\n"
                            "5\tSlow Morning\t4:20\n6\tClosing Time\t6:02";

// The order is that of templateNames() and of the index lines. The loader numbers templates by
// line, so a row put in the middle shifts the "ID" of all rows after it.
const TemplateDesign kDesigns[] = {
    {"Music_Night_Drive", "Night Drive", "Music", QColor(18, 20, 60), QColor(120, 40, 140), QColor(250, 230, 255),
     Motif::Rings, "Night Drive", "Songs for the road", kTracks, "\n", kTrackSample, false},
    {"Music_Acoustic_Session", "Acoustic Session", "Music", QColor(120, 72, 36), QColor(238, 196, 130),
     QColor(40, 24, 12), Motif::Waves, "Acoustic Session", "Live in the studio", kTracks, "\n", kTrackSample, false},
    {"Music_Neon_Pulse", "Neon Pulse", "Music", QColor(8, 8, 18), QColor(20, 200, 140), QColor(190, 255, 225),
     Motif::Bars, "Neon Pulse", "Club mix", kTracks, "\n", kTrackSample, false, Layout::Bold},
    {"Music_Quiet_Hours", "Quiet Hours", "Music", QColor(246, 242, 234), QColor(214, 200, 180), QColor(52, 44, 40),
     Motif::Rules, "Quiet Hours", "Piano pieces", kTracks, "\n", kTrackSample, false, Layout::Minimal},
    {"Photos_Holiday_Album", "Holiday Album", "Photos", QColor(20, 120, 180), QColor(250, 220, 120),
     QColor(255, 255, 255), Motif::Frames, "Holiday Album", "Summer by the sea", "#PN", ", ",
     "Beach, Harbour, Old Town, Sunset, Market, Lighthouse", false},
    {"Photos_Family_Moments", "Family Moments", "Photos", QColor(230, 120, 110), QColor(255, 236, 210),
     QColor(90, 30, 30), Motif::Dots, "Family Moments", "A year together", "#PN", ", ",
     "Birthday, Garden, First Steps, Picnic, Snow Day", false},
    {"Photos_Contact_Sheet", "Contact Sheet", "Photos", QColor(238, 238, 236), QColor(150, 150, 148),
     QColor(24, 24, 24), Motif::Contact, "Contact Sheet", "Black and white", "#PN", ", ",
     "Portrait, Street, Window, Rooftops, Station, Bridge", false, Layout::Minimal},
    {"Photos_Road_Trip", "Road Trip", "Photos", QColor(64, 30, 96), QColor(250, 140, 60), QColor(255, 246, 226),
     Motif::Mountains, "Road Trip", "Coast to coast", "#PN", ", ", "Desert Road, Canyon, Motel Sign, Gas Stop, Campfire",
     false, Layout::Bold},
    {"Video_Home_Movies", "Home Movies", "Video", QColor(10, 10, 10), QColor(160, 20, 30), QColor(255, 240, 220),
     Motif::Film, "Home Movies", "Feature presentation", "#NO\t#SN", "\n",
     "1\tArrival\n2\tThe Party\n3\tOn the Lake\n4\tGoodbyes", true},
    {"Video_Wedding_Film", "Wedding Film", "Video", QColor(240, 236, 228), QColor(200, 180, 150), QColor(90, 70, 40),
     Motif::Rings, "Our Wedding", "The film of the day", "#NO\t#SN", "\n",
     "1\tCeremony\n2\tVows\n3\tReception\n4\tFirst Dance", true},
    {"Video_Cinema_Night", "Cinema Night", "Video", QColor(92, 10, 22), QColor(240, 190, 80), QColor(255, 240, 204),
     Motif::Rays, "Cinema Night", "Now showing", "#NO\t#SN", "\n",
     "1\tOpening Titles\n2\tThe Journey\n3\tShowdown\n4\tEnd Credits", true, Layout::Bold},
    {"Video_Short_Film", "Short Film", "Video", QColor(250, 250, 248), QColor(200, 200, 196), QColor(20, 20, 20),
     Motif::Letterbox, "Short Film", "A film in three scenes", "#NO\t#SN", "\n",
     "1\tScene One\n2\tScene Two\n3\tScene Three", true, Layout::Minimal},
    {"Data_Backup_Disc", "Backup Disc", "Files & Data", QColor(30, 50, 70), QColor(60, 140, 160),
     QColor(230, 250, 255), Motif::Grid, "Backup", "Documents and settings", "#FE", "\n",
     "Documents\nPictures\nMail archive\nSettings", false},
    {"Data_Project_Archive", "Project Archive", "Files & Data", QColor(60, 60, 64), QColor(250, 170, 40),
     QColor(255, 255, 255), Motif::Grid, "Project Archive", "Source, drawings, notes", "#FE", "\n",
     "Sources\nDrawings\nMeeting notes\nInvoices", false},
    {"Data_Source_Code", "Source Code", "Files & Data", QColor(14, 22, 34), QColor(40, 120, 255),
     QColor(170, 225, 255), Motif::Blocks, "Source Code", "Repository snapshot", "#FE", "\n",
     "src\ndocs\ntests\nbuild scripts", false, Layout::Bold},
    {"Data_Office_Records", "Office Records", "Files & Data", QColor(244, 246, 248), QColor(176, 194, 210),
     QColor(24, 40, 62), Motif::Rules, "Office Records", "Year-end copies", "#FE", "\n",
     "Invoices\nContracts\nTax returns\nCorrespondence", false, Layout::Minimal},
    {"General_Minimal_Label", "Minimal Label", "General", QColor(250, 250, 250), QColor(220, 224, 230),
     QColor(30, 30, 34), Motif::Dots, "Untitled Disc", "Notes", "#SN", "\n", "Write your contents here", false},
    {"General_Bold_Shapes", "Bold Shapes", "General", QColor(250, 212, 40), QColor(230, 60, 50), QColor(20, 20, 32),
     Motif::Shapes, "Bold Shapes", "Anything goes", "#SN", "\n", "First item\nSecond item\nThird item", false,
     Layout::Bold},
    {"General_Plain_Notes", "Plain Notes", "General", QColor(255, 255, 255), QColor(200, 216, 236),
     QColor(40, 52, 72), Motif::Stripes, "Plain Notes", "Contents", "#SN", "\n", "Write your contents here", false,
     Layout::Minimal},
    {"General_Mixtape", "Mixtape", "General,Music", QColor(250, 90, 60), QColor(255, 200, 60), QColor(30, 20, 60),
     Motif::Waves, "Mixtape", "For you", kTracks, "\n", kTrackSample, false},
};

// Artwork drawn here, so every picture of the templates is the project's own.
QImage artwork(const TemplateDesign &design, int width, int height)
{
    // A new QImage holds undefined pixels, so it is cleared before anything is blended onto it.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The radius is 0.6 of the longer side. At 240 by 120 that is 144 pixels, a little more than
    // the 134 from the centre to a corner, so the corners come close to the first colour without a
    // flat border.
    QRadialGradient glow(width * 0.5, height * 0.5, std::max(width, height) * 0.6);
    glow.setColorAt(0, design.to.lighter(130));
    glow.setColorAt(1, design.from);
    p.fillRect(image.rect(), glow);
    QColor ink = design.ink;
    ink.setAlphaF(0.55f);
    // Lines are never thinner than two pixels. The pictures made by addArtwork() are at most 240
    // wide, where width / 120 gives just 2, so the lower bound holds for them all.
    p.setPen(QPen(ink, std::max(2.0, width / 120.0)));
    switch (design.motif) {
    case Motif::Rings:
        // The radii grow from 5 to 45 percent of each side. With the centre at 55 percent of the
        // height, the outermost ring just touches the foot.
        for (int i = 1; i <= 9; ++i)
            p.drawEllipse(QPointF(width * 0.5, height * 0.55), width * 0.05 * i, height * 0.05 * i);
        break;
    case Motif::Waves:
        for (int row = 0; row < 8; ++row) {
            QPainterPath wave;
            // The rows lie 10 percent of the height apart and swing by 4 percent either way, so
            // neighbours cannot cross. Each wave runs two full periods over the width, and the row
            // number shifts its phase.
            const double y0 = height * (0.15 + 0.1 * row);
            wave.moveTo(0, y0);
            for (int x = 0; x <= width; x += 4)
                wave.lineTo(x, y0 + std::sin(x * 6.283 / width * 2 + row) * height * 0.04);
            p.drawPath(wave);
        }
        break;
    case Motif::Frames:
        for (int i = 0; i < 5; ++i) {
            // Each frame has its own shift and turn; without save and restore they would add up
            // from one frame to the next.
            p.save();
            p.translate(width * (0.25 + 0.12 * i), height * (0.35 + 0.07 * (i % 2)));
            p.rotate(-12 + 6 * i);
            p.setBrush(QColor(255, 255, 255, 200));
            p.drawRect(QRectF(-width * 0.13, -height * 0.11, width * 0.26, height * 0.22));
            p.setBrush(design.to);
            // The inner field ends at 6 percent below the middle and the white one at 11, while
            // above the gap is only 2 percent: the broad lower border of an instant print.
            p.drawRect(QRectF(-width * 0.11, -height * 0.09, width * 0.22, height * 0.15));
            p.restore();
        }
        break;
    case Motif::Film:
        p.setBrush(QColor(0, 0, 0, 170));
        p.drawRect(QRectF(0, height * 0.3, width, height * 0.4));
        p.setBrush(ink);
        // Holes 4 percent wide at steps of 8 leave gaps as wide as themselves. Both rows sit 2
        // percent of the height inside the edges of the dark strip, which runs from 30 to 70
        // percent.
        for (double x = width * 0.02; x < width; x += width * 0.08) {
            p.drawRect(QRectF(x, height * 0.32, width * 0.04, height * 0.04));
            p.drawRect(QRectF(x, height * 0.64, width * 0.04, height * 0.04));
        }
        break;
    case Motif::Grid:
        // The picture is cut into twelve parts each way, so the cells take the picture's aspect
        // and are square only when it is.
        for (double x = 0; x < width; x += width / 12.0)
            p.drawLine(QPointF(x, 0), QPointF(x, height));
        for (double y = 0; y < height; y += height / 12.0)
            p.drawLine(QPointF(0, y), QPointF(width, y));
        break;
    case Motif::Dots:
        p.setBrush(ink);
        for (int i = 0; i < 40; ++i) {
            // Steps of a golden-ratio fraction, wrapped at 1, scatter the dots evenly without
            // chance, so each run draws the same picture. Dot 0 lies at the left edge, 10 percent
            // down; dot 1 at about 62 percent across and 48 down, with a radius of 1.6 percent of
            // the width.
            const double x = std::fmod(i * 0.618034, 1.0) * width, y = std::fmod(i * 0.381966 + 0.1, 1.0) * height;
            const double r = width * (0.01 + 0.02 * std::fmod(i * 0.3, 1.0));
            p.drawEllipse(QPointF(x, y), r, r);
        }
        break;
    case Motif::Bars: {
        // An equaliser: bars rising from the foot, brightest in the middle.
        const int count = 16;
        const double step = double(width) / count;
        p.setPen(Qt::NoPen);
        for (int i = 0; i < count; ++i) {
            // The last factor damps the bars away from the middle, which lies at 7.5 between bars
            // 7 and 8. Bar 0 keeps 0.375 of its swing and reaches about 0.34 of the height. The
            // level stays between 0.25 and 0.85, so no bar vanishes or leaves the picture.
            const double level = 0.25 + 0.6 * std::fabs(std::sin(i * 0.9 + 0.4)) * (1.0 - std::fabs(i - 7.5) / 12.0);
            // Y grows downwards, so the top of a bar is at height times (1 - level). The gradient
            // ends there, which gives short and tall bars the same bright tip.
            QLinearGradient bar(0, height, 0, height * (1.0 - level));
            bar.setColorAt(0, design.to);
            bar.setColorAt(1, design.ink);
            p.setBrush(bar);
            p.drawRect(QRectF(i * step + step * 0.15, height * (1.0 - level), step * 0.7, height * level));
        }
        break;
    }
    case Motif::Rules:
        // A few hairlines and one large open circle: room for the type.
        p.setPen(QPen(ink, std::max(1.0, width / 300.0)));
        for (int i = 1; i <= 5; ++i)
            p.drawLine(QPointF(width * 0.08, height * 0.16 * i), QPointF(width * 0.92, height * 0.16 * i));
        // Both radii come from the width, so the circle stays round in a picture of any aspect.
        p.drawEllipse(QPointF(width * 0.7, height * 0.45), width * 0.22, width * 0.22);
        break;
    case Motif::Contact:
        // A contact sheet: rows of small frames, each a different grey.
        p.setPen(QPen(ink, std::max(1.0, width / 200.0)));
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column) {
                // Frame 0 gets grey 90, frame 1 gets 127 and frame 4 gets 98, where 148 has
                // wrapped at 140. As 37 and 140 share no factor, the twelve frames all differ, and
                // the greys stay between 90 and 229.
                const int shade = 90 + ((row * 4 + column) * 37) % 140;
                p.setBrush(QColor(shade, shade, shade));
                p.drawRect(QRectF(width * (0.05 + 0.23 * column), height * (0.08 + 0.3 * row), width * 0.2,
                                  height * 0.24));
            }
        break;
    case Motif::Mountains: {
        // A low sun behind three ranges, each darker than the one behind it.
        p.setPen(Qt::NoPen);
        p.setBrush(design.ink);
        p.drawEllipse(QPointF(width * 0.62, height * 0.45), width * 0.16, width * 0.16);
        for (int range = 0; range < 3; ++range) {
            QPainterPath ridge;
            // The ranges stand at 55, 70 and 85 percent of the height and are drawn from back to
            // front, each covering the foot of the last. Peaks rise 8 to 20 percent above that
            // line, and adding the range number to the index keeps the ridges from having the same
            // outline.
            const double base = height * (0.55 + 0.15 * range);
            ridge.moveTo(0, height);
            ridge.lineTo(0, base);
            for (int i = 0; i <= 6; ++i)
                ridge.lineTo(width * i / 6.0, base - height * (0.08 + 0.12 * std::fmod((i + range) * 0.618, 1.0)));
            ridge.lineTo(width, height);
            ridge.closeSubpath();
            p.setBrush(design.from.darker(110 + 40 * range));
            p.drawPath(ridge);
        }
        break;
    }
    case Motif::Rays: {
        // A sunburst from below, as over a stage.
        p.setPen(Qt::NoPen);
        QColor ray = design.to;
        ray.setAlphaF(0.6f);
        p.setBrush(ray);
        const QPointF centre(width * 0.5, height * 1.05);
        // Long enough for the rays to pass the far corners, so their blunt ends are cut off by the
        // picture's edge.
        const double reach = std::max(width, height) * 1.5;
        // The half circle is parted into 18 wedges of 10 degrees and every second one is drawn: 0
        // to 10, 20 to 30 and so on up to 160 to 170. The points are subtracted from the centre,
        // so the fan opens upwards from left to right.
        for (int i = 0; i < 18; i += 2) {
            const double a0 = M_PI * i / 18.0, a1 = M_PI * (i + 1) / 18.0;
            p.drawPolygon(QPolygonF{centre, centre - QPointF(std::cos(a0), std::sin(a0)) * reach,
                                    centre - QPointF(std::cos(a1), std::sin(a1)) * reach});
        }
        break;
    }
    case Motif::Letterbox:
        // Wide-screen bars with a thin frame between them.
        p.setPen(Qt::NoPen);
        p.setBrush(design.ink);
        p.drawRect(QRectF(0, 0, width, height * 0.18));
        p.drawRect(QRectF(0, height * 0.82, width, height * 0.18));
        // Without this the frame and circle below would be filled with the ink set for the two
        // bars.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(design.ink, std::max(1.0, width / 240.0)));
        p.drawRect(QRectF(width * 0.1, height * 0.26, width * 0.8, height * 0.48));
        p.drawEllipse(QPointF(width * 0.5, height * 0.5), height * 0.12, height * 0.12);
        break;
    case Motif::Blocks:
        // Tiles lit here and there, like a dump of memory.
        p.setPen(Qt::NoPen);
        for (int row = 0; row < 10; ++row)
            for (int column = 0; column < 14; ++column) {
                // A tile's number times a fixed fraction, wrapped at 1, says how bright it is.
                // Tile 0 gives 0 and stays dark, tile 1 gives 0.75 and takes the second colour at
                // about 0.83 opacity, and tile 21 gives 0.852 and takes the ink.
                const double lit = std::fmod((row * 14 + column) * 0.754877, 1.0);
                if (lit < 0.35)
                    continue;
                QColor tile = lit > 0.85 ? design.ink : design.to;
                tile.setAlphaF(float(0.3 + 0.7 * lit));
                p.setBrush(tile);
                // One pixel is left free on each side, which makes a gap of two between
                // neighbouring tiles.
                p.drawRect(QRectF(width * column / 14.0 + 1, height * row / 10.0 + 1, width / 14.0 - 2,
                                  height / 10.0 - 2));
            }
        break;
    case Motif::Shapes: {
        // Flat primary shapes overlapping: a circle, a square, a triangle.
        p.setPen(Qt::NoPen);
        p.setBrush(design.to);
        p.drawEllipse(QPointF(width * 0.32, height * 0.42), width * 0.24, width * 0.24);
        p.setBrush(design.ink);
        // Both sides come from the width, since a height taken from the picture would make an
        // oblong of the square.
        p.drawRect(QRectF(width * 0.5, height * 0.2, width * 0.34, width * 0.34));
        p.setBrush(QColor(40, 90, 200));
        p.drawPolygon(QPolygonF{QPointF(width * 0.35, height * 0.95), QPointF(width * 0.62, height * 0.45),
                                QPointF(width * 0.9, height * 0.95)});
        break;
    }
    case Motif::Stripes:
        p.setPen(QPen(ink, std::max(1.0, width / 260.0)));
        // Each line rises by the full height while moving right by as much, so it runs at 45
        // degrees. Starting at minus the height fills the upper left corner, which lines starting
        // at 0 would leave bare.
        for (double x = -height; x < width; x += width / 16.0)
            p.drawLine(QPointF(x, height), QPointF(x + height, 0));
        break;
    }
    return image;
}

CFTTextExt *textBox(const QRectF &frame, const QString &text, double size, bool bold, const QColor &colour,
                    textAlignment alignment)
{
    auto *box = new CFTTextExt(frame.x(), frame.y(), frame.width(), frame.height());
    // The text first: font, colour and alignment apply to the runs of the text there is.
    box->SetString(CDDString(text));
    QFont font(QStringLiteral("DejaVu Sans"));
    // Sizes are in points and may be fractions, such as the 8.5 of the small booklet list.
    font.setPointSizeF(size);
    font.setBold(bold);
    box->SetFont(font);
    const CDDColor ink(colour);
    box->SetTextColor(&ink);
    box->SetAlignment(alignment);
    return box;
}

CFTTextExt *listBox(const TemplateDesign &design, const QRectF &frame, double size)
{
    CFTTextExt *box = textBox(frame, QString::fromUtf8(design.sample), size, false, design.ink, kTextAlignmentLeft);
    box->SetFormatString(CDDString(design.format));
    box->SetDelimeterString(CDDString(design.delimiter));
    box->setNeedAutoAdjustTabstops(true);
    // The sample in its columns, as a fill sets them.
    adjustTabstopsForString(box->textStorage());
    // The stops are set from the columns first and then fitted to the room of the narrowest line,
    // so this call has to follow the one above.
    fitTabstopsToWidth(box->textStorage(), narrowestLineRoom(box->layoutManager()));
    return box;
}

void addBackground(CFTADocument *element, const TemplateDesign &design, const QRectF &page)
{
    auto *shape = new CFTFilledBasicShape(page.x(), page.y(), page.width(), page.height(), nullptr);
    shape->SetFilled(true);
    shape->SetFillingType(kFillLinearGradient);
    const CDDColor first(design.from), second(design.to);
    shape->SetFirstGradientFillColor(&first);
    shape->SetSecondGradientFillColor(&second);
    shape->SetGradientAngle(90);
    shape->SetStroked(false);
    // The builders call this right after measuring the page, because what is added later lies over
    // it. This is also the one place that passes true as the third argument.
    element->AddObject(shape, 0, true, false);
}

void addArtwork(CFTADocument *element, const TemplateDesign &design, const QRectF &frame)
{
    auto *picture = new CFTPicture();
    // Placeholders the user replaces: at most about 240 by 120 pixels, so the packages stay small.
    const double aspect = frame.width() / frame.height();
    // The width follows from an area of 240 by 120 pixels at the frame's aspect. A square frame
    // gives 169 by 169, one twice as wide as high 240 by 120, and one four times as wide is held
    // at 240 by 60. The frame must have a height above zero, since the aspect divides by it.
    const int width = int(std::min(240.0, std::sqrt(240.0 * 120.0 * aspect)));
    picture->setObjectImage(CDDImage::fromImage(artwork(design, width, std::max(1, int(width / aspect)))));
    picture->SetOrigin(frame.x(), frame.y());
    // The picture is stretched to the frame whatever its pixel size. The aspect was kept above, so
    // it is not distorted beyond rounding.
    picture->SetSize(frame.width(), frame.height());
    picture->setReplaceable(true);
    element->AddObject(picture, 0, false, false);
}

CFTADocument *newElement(const char *kindId)
{
    return CCDTemplateMaker::newDesignElement(kindId);
}

// The size comes from the format given in newDesignElement(), so this is asked only once the
// element is set up. All placing is in fractions of this rectangle, which lets one layout serve
// both the CD and the DVD kinds.
QRectF pageOf(const CFTADocument *element)
{
    return QRectF(0, 0, element->getDocumentSizeX(0, false), element->getDocumentSizeY(0, false));
}

// A solid band (a title bar or a hairline rule).
void addBand(CFTADocument *element, const QRectF &frame, const QColor &colour)
{
    auto *shape = new CFTFilledBasicShape(frame.x(), frame.y(), frame.width(), frame.height(), nullptr);
    shape->SetFilled(true);
    shape->SetFillingType(kFillColor);
    const CDDColor fill(colour);
    shape->SetFillColor(&fill);
    shape->SetStroked(false);
    element->AddObject(shape, 0, false, false);
}

void addText(CFTADocument *element, const QRectF &frame, const char *text, double size, bool bold,
             const QColor &colour, textAlignment alignment)
{
    element->AddObject(textBox(frame, QString::fromUtf8(text), size, bold, colour, alignment), 0, false, false);
}

void addList(CFTADocument *element, const TemplateDesign &design, const QRectF &frame, double size)
{
    element->AddObject(listBox(design, frame, size), 0, false, false);
}

// A hairline in the design's second colour, darkened so it shows on light paper.
void addRule(CFTADocument *element, const TemplateDesign &design, double x, double y, double width)
{
    // A rule is a filled band 1.2 high, not a stroked line, so it goes through the same path as
    // the title bands.
    addBand(element, QRectF(x, y, width, 1.2), design.to.darker(130));
}

// The title on a band in the design's second colour, written in its first.
void addTitleBand(CFTADocument *element, const TemplateDesign &design, const QRectF &frame, double size)
{
    // The band must be added before its text, or it would cover it.
    addBand(element, frame, design.to);
    // The text keeps 4 percent of the band's width free on each side and 12 percent of its height
    // above. On a band of 200 by 50 the box starts at 8 and 6 and is 184 by 44.
    addText(element, frame.adjusted(frame.width() * 0.04, frame.height() * 0.12, -frame.width() * 0.04, 0),
            design.title, size, true, design.from, kTextAlignmentCenter);
}

// Text boxes on a disc stay clear of the hole: its outline grown by the margin kept from it is an
// obstacle that the lines of a box pass on one side only, and a box reaching into the square
// around it from above, below or the side may find no side with room at all. The disc's rim
// narrows lines that come near it; the boxes keep inside it.
struct DiscRoom
{
    double centre; // of the square page
    double hole;   // the hole's radius grown by its margin
    double rim;    // the disc's radius less its margin

    // Reads the diameters from the element's layout, so the element needs its format before this.
    // Only the page's width is used for the centre, which serves for both directions as the page
    // is square. With a page of 340, a hole 60 across and a margin of 5, the centre is 170 and the
    // hole 35, so boxes end at 133.5 above it and begin at 206.5 below it.
    explicit DiscRoom(const CFTADocument *element, const QRectF &page)
        : centre(page.width() / 2)
        , hole(element->getLayout().innerDiameter / 2 + element->GetMargineInnerDiameter())
        , rim(element->getLayout().outerDiameter / 2 - element->GetMargineOuterDiameter())
    {
    }
    // Clear of the hole's square by a point and a half.
    double aboveHole() const { return centre - hole - 1.5; }
    double belowHole() const { return centre + hole + 1.5; }
    double leftOfHole() const { return centre - hole - 1.5; }
    double rightOfHole() const { return centre + hole + 1.5; }
    // Half the width of the rim's circle at height y.
    double rimHalfWidth(double y) const
    {
        // Half a chord by Pythagoras: for a rim of 100 and a height 60 off the centre it is 80. At
        // or beyond the rim the answer is 0, which also keeps the root from a negative value.
        const double dy = y - centre;
        return dy * dy < rim * rim ? std::sqrt(rim * rim - dy * dy) : 0;
    }
    // The track list under the hole, in 6-point type: twelve lines of 7 points and the box's
    // insets (5 points above and below) high, as wide as the rim leaves room for its last line.
    static constexpr double kListSize = 6, kListLine = 7, kListLines = 12, kInset = 5;
    QRectF listUnderHole() const
    {
        const double top = belowHole();
        // Twelve lines of 7, two insets of 5 and 2 to spare make 96.
        const double height = kListLines * kListLine + 2 * kInset + 2;
        // Under the hole the disc narrows downwards, so the foot of the last line, 89 below the
        // top, sets the width. With the centre at 170, a top of 206.5 and a rim of 165, that foot
        // is 125.5 below the centre, half the chord is about 107, and the box becomes some 212
        // wide.
        const double half = rimHalfWidth(top + kInset + kListLines * kListLine) - 1;
        return QRectF(centre - half, top, 2 * half, height);
    }
};

// All three layouts share the list under the hole and differ in what stands above and beside it.
// Boxes next to the hole take their inner edge from DiscRoom, not from a fraction of the page, so
// they stay clear when the hole or its margin changes.
CFTADocument *discLabel(const TemplateDesign &design)
{
    CFTADocument *element = newElement("CDDisc");
    const QRectF page = pageOf(element);
    const double w = page.width(), h = page.height();
    const DiscRoom room(element, page);
    addBackground(element, design, page);
    if (design.layout == Layout::Minimal) {
        // The title set large above the hole over a hairline; a small picture left of the hole.
        addText(element, QRectF(w * 0.15, h * 0.11, w * 0.7, h * 0.125), design.title, 22, false, design.ink,
                kTextAlignmentCenter);
        addRule(element, design, w * 0.25, h * 0.24, w * 0.5);
        addText(element, QRectF(w * 0.2, h * 0.25, w * 0.6, room.aboveHole() - h * 0.25), design.subtitle, 7, false,
                design.ink, kTextAlignmentCenter);
        // From 42 to 58 percent of the height, so the picture is centred on the middle of the
        // hole.
        addArtwork(element, design, QRectF(w * 0.1, h * 0.42, w * 0.16, h * 0.16));
        addList(element, design, room.listUnderHole(), DiscRoom::kListSize);
        return element;
    }
    if (design.layout == Layout::Bold) {
        // The artwork over the top half, the title on a band across the disc above the hole.
        addArtwork(element, design, QRectF(0, 0, w, h * 0.3));
        // The band starts at 20 percent, over the lower third of the artwork that reaches to 30,
        // and ends just above the hole. It is added after the artwork so as to lie on it.
        addTitleBand(element, design, QRectF(0, h * 0.2, w, room.aboveHole() - h * 0.2), 15);
        addList(element, design, room.listUnderHole(), DiscRoom::kListSize);
        addText(element, QRectF(room.rightOfHole(), h * 0.44, w * 0.96 - room.rightOfHole(), h * 0.1),
                design.subtitle, 8, true, design.ink, kTextAlignmentLeft);
        return element;
    }
    addArtwork(element, design, QRectF(w * 0.18, h * 0.06, w * 0.64, h * 0.28));
    // The title appears twice in this layout: in capitals along a circle set 4 percent inside the
    // page, and as plain text left of the hole.
    auto *arc = new CFTCircleText(w * 0.04, h * 0.04, w * 0.92, h * 0.92, nullptr);
    QVariant title(QString::fromUtf8(design.title).toUpper());
    arc->SetObjectData(&title);
    const CDDColor ink(design.ink);
    arc->SetTextColor(&ink);
    element->AddObject(arc, 0, false, false);
    // Room for two lines left of the hole.
    addText(element, QRectF(w * 0.06, h * 0.36, room.leftOfHole() - w * 0.06, h * 0.16), design.title, 12, true,
            design.ink, kTextAlignmentLeft);
    // The track list under the hole, the subtitle right of it.
    addList(element, design, room.listUnderHole(), DiscRoom::kListSize);
    addText(element, QRectF(room.rightOfHole(), h * 0.44, w * 0.96 - room.rightOfHole(), h * 0.1), design.subtitle, 8,
            false, design.ink, kTextAlignmentLeft);
    return element;
}

CFTADocument *cover(const TemplateDesign &design)
{
    CFTADocument *element = newElement(design.video ? "DVDCover" : "CDCover");
    const QRectF page = pageOf(element);
    // From here on x and w describe the front panel. They cover the whole page for a CD and are
    // narrowed below for a video cover, so the layouts further down need no case of their own.
    double w = page.width(), h = page.height(), x = 0;
    addBackground(element, design, page);
    if (design.video) {
        // The front panel is the right half of the wrap; the back carries the chapters.
        x = w * 0.53;
        // The left edge has to be taken first, while w is still the full width: a wrap 1000 wide
        // gives a front from 530 to 1000.
        w = w * 0.47;
        // The back is measured by the page, since w now means the front alone. The list ends at 44
        // percent of the page, well before the front begins at 53.
        addList(element, design, QRectF(page.width() * 0.04, h * 0.1, page.width() * 0.4, h * 0.5), 11);
    }
    if (design.layout == Layout::Minimal) {
        addText(element, QRectF(x + w * 0.08, h * 0.08, w * 0.84, h * 0.14), design.title, design.video ? 36 : 30,
                false, design.ink, kTextAlignmentLeft);
        addRule(element, design, x + w * 0.08, h * 0.23, w * 0.84);
        addText(element, QRectF(x + w * 0.08, h * 0.25, w * 0.84, h * 0.07), design.subtitle, 10, false, design.ink,
                kTextAlignmentLeft);
        // The right edge, at 52 plus 40 percent, meets the end of the rule at 92.
        addArtwork(element, design, QRectF(x + w * 0.52, h * 0.6, w * 0.4, h * 0.3));
        return element;
    }
    if (design.layout == Layout::Bold) {
        // Covers the front completely, so the gradient shows only on the back and spine of a video
        // cover and not at all on a CD.
        addArtwork(element, design, QRectF(x, 0, w, h));
        addTitleBand(element, design, QRectF(x, h * 0.68, w, h * 0.15), design.video ? 34 : 28);
        addText(element, QRectF(x + w * 0.06, h * 0.86, w * 0.88, h * 0.07), design.subtitle, 11, true, design.ink,
                kTextAlignmentCenter);
        return element;
    }
    // Title, picture and subtitle take 6 to 20, 30 to 85 and 88 to 95 percent of the height, so
    // none of them overlap.
    addArtwork(element, design, QRectF(x + w * 0.08, h * 0.3, w * 0.84, h * 0.55));
    addText(element, QRectF(x + w * 0.06, h * 0.06, w * 0.88, h * 0.14), design.title, design.video ? 30 : 24, true,
            design.ink, kTextAlignmentCenter);
    addText(element, QRectF(x + w * 0.06, h * 0.88, w * 0.88, h * 0.07), design.subtitle, 11, false, design.ink,
            kTextAlignmentCenter);
    return element;
}

// The insert is mostly the list; the subtitle is not shown, and only the bold layout has artwork.
CFTADocument *trayInsert(const TemplateDesign &design)
{
    CFTADocument *element = newElement(design.video ? "DVDInsert" : "CDTrayInsert");
    const QRectF page = pageOf(element);
    const double w = page.width(), h = page.height();
    addBackground(element, design, page);
    switch (design.layout) {
    case Layout::Minimal:
        addText(element, QRectF(w * 0.1, h * 0.06, w * 0.8, h * 0.1), design.title, 14, false, design.ink,
                kTextAlignmentLeft);
        addRule(element, design, w * 0.1, h * 0.17, w * 0.8);
        addList(element, design, QRectF(w * 0.1, h * 0.21, w * 0.8, h * 0.7), 9);
        break;
    case Layout::Bold:
        // A title bar on top, a strip of the artwork down the right.
        addArtwork(element, design, QRectF(w * 0.7, h * 0.16, w * 0.3, h * 0.84));
        addTitleBand(element, design, QRectF(0, 0, w, h * 0.16), 18);
        // The list ends at 66 percent of the width, short of the artwork strip that begins at 70,
        // and starts below the title bar, which ends at 16 percent of the height.
        addList(element, design, QRectF(w * 0.06, h * 0.22, w * 0.6, h * 0.7), 10);
        break;
    case Layout::Classic:
        addText(element, QRectF(w * 0.1, h * 0.06, w * 0.8, h * 0.1), design.title, 16, true, design.ink,
                kTextAlignmentLeft);
        addList(element, design, QRectF(w * 0.1, h * 0.2, w * 0.8, h * 0.7), 10);
        break;
    }
    return element;
}

// The page is an open spread with its fold at half the width. The left half holds subtitle and
// list within 5 to 45 percent, and the right half is the front with title and artwork.
CFTADocument *booklet(const TemplateDesign &design)
{
    CFTADocument *element = newElement(design.video ? "DVDBooklet" : "CDBooklet");
    const QRectF page = pageOf(element);
    const double w = page.width(), h = page.height();
    addBackground(element, design, page);
    switch (design.layout) {
    case Layout::Minimal:
        // Left: the notes under a hairline; right: the title alone, a small picture below it.
        addText(element, QRectF(w * 0.05, h * 0.08, w * 0.4, h * 0.08), design.subtitle, 10, false, design.ink,
                kTextAlignmentLeft);
        addRule(element, design, w * 0.05, h * 0.17, w * 0.4);
        addList(element, design, QRectF(w * 0.05, h * 0.21, w * 0.4, h * 0.66), 8.5);
        addText(element, QRectF(w * 0.55, h * 0.3, w * 0.4, h * 0.14), design.title, 28, false, design.ink,
                kTextAlignmentLeft);
        addArtwork(element, design, QRectF(w * 0.55, h * 0.6, w * 0.2, h * 0.25));
        break;
    case Layout::Bold:
        // Left: the notes; right: the artwork to the edges with the title band across it.
        addText(element, QRectF(w * 0.05, h * 0.08, w * 0.4, h * 0.1), design.subtitle, 12, true, design.ink,
                kTextAlignmentLeft);
        addList(element, design, QRectF(w * 0.05, h * 0.22, w * 0.4, h * 0.65), 9);
        // Starts right at the fold and fills the right half, so it must come before the title band
        // that lies across it.
        addArtwork(element, design, QRectF(w * 0.5, 0, w * 0.5, h));
        addTitleBand(element, design, QRectF(w * 0.5, h * 0.62, w * 0.5, h * 0.14), 20);
        break;
    case Layout::Classic:
        // Left: the notes; right: the front with the artwork.
        addText(element, QRectF(w * 0.05, h * 0.08, w * 0.4, h * 0.1), design.subtitle, 12, true, design.ink,
                kTextAlignmentLeft);
        addList(element, design, QRectF(w * 0.05, h * 0.22, w * 0.4, h * 0.65), 9);
        addArtwork(element, design, QRectF(w * 0.56, h * 0.25, w * 0.38, h * 0.5));
        addText(element, QRectF(w * 0.55, h * 0.08, w * 0.4, h * 0.12), design.title, 18, true, design.ink,
                kTextAlignmentCenter);
        break;
    }
    return element;
}

// The parent and group keys are left out rather than stored empty or as "NO", because the reader
// takes the mere presence of the group key as a yes.
QVariantMap category(const QString &id, const QString &name, const QString &parent = QString(), bool group = false)
{
    QVariantMap entry{{QStringLiteral("Category ID"), id}, {QStringLiteral("Category Name"), name}};
    if (!parent.isEmpty())
        entry.insert(QStringLiteral("Category Parent ID"), parent);
    if (group)
        entry.insert(QStringLiteral("Category Is Group"), QStringLiteral("YES"));
    return entry;
}

bool writeFile(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place on commit. The tests run in order,
    // so a failed or short write never reaches commit, and a file already at the path stays as it
    // was.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

QStringList CCDTemplateMaker::templateNames()
{
    QStringList names;
    for (const TemplateDesign &design : kDesigns)
        names << QString::fromLatin1(design.file);
    return names;
}

// Stops at the first failure and leaves the packages saved until then. The index and the category
// tree come last, so a run that fails among the packages does not replace the lists of an earlier
// one.
bool CCDTemplateMaker::writeTemplates(const QString &folder, QString *error)
{
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("%1 cannot be made.").arg(folder);
        return false;
    }
    QByteArray index;
    for (const TemplateDesign &design : kDesigns) {
        auto root = std::make_unique<CFTDocumentController>();
        CADocument document(std::move(root));
        // The four elements are built in this order before the first is added. The disc label
        // therefore gets index 0, which is made the current one below.
        for (CFTADocument *element : {discLabel(design), cover(design), trayInsert(design), booklet(design)})
            document.addDesignElement(element);
        document.setCurrentDesignElementIndex(0);
        const QString path = QDir(folder).filePath(QString::fromLatin1(design.file) + QStringLiteral(".voskdoc"));
        if (!document.writeToPath(path, CCDocument::SaveOperation::SaveTo, error))
            return false;
        // One line a template, such as "General_Mixtape;Mixtape;General,Music". A lone line feed
        // ends it, so the loader's line numbers run without gaps.
        index += QByteArray(design.file) + ';' + design.name + ';' + design.categories + '\n';
    }
    if (!writeFile(QDir(folder).filePath(QStringLiteral("Templates.txt")), index, error))
        return false;

    // "Projects" stands before its children because the loader drops an entry whose parent it has
    // not met yet. No design names it, so its list is gathered from the four below it. General
    // lies outside, yet the mixtape still shows under "Projects" by way of Music.
    const QVariantList categories{
        category(QStringLiteral("Projects"), QStringLiteral("Projects"), QString(), true),
        category(QStringLiteral("Music"), QStringLiteral("Music"), QStringLiteral("Projects")),
        category(QStringLiteral("Photos"), QStringLiteral("Photos"), QStringLiteral("Projects")),
        category(QStringLiteral("Video"), QStringLiteral("Video"), QStringLiteral("Projects")),
        category(QStringLiteral("Files & Data"), QStringLiteral("Files & Data"), QStringLiteral("Projects")),
        category(QStringLiteral("Separator"), QString()),
        category(QStringLiteral("General"), QStringLiteral("General")),
    };
    QByteArray xml;
    if (!PropertyList::write(QVariantMap{{QStringLiteral("Categories"), categories}}, PropertyList::Format::Xml, &xml,
                             error))
        return false;
    return writeFile(QDir(folder).filePath(QStringLiteral("TemplateCategories.xml")), xml, error);
}

// Returns an element with its kind set and, when a design catalog is installed, with the catalog's
// default format and first paper applied. Without a catalog only the kind is set, and the page
// keeps the size a new element has.
CFTADocument *CCDTemplateMaker::newDesignElement(const char *kindId)
{
    auto *element = new CFTADocument();
    const int kind = documentTypeById(QString::fromLatin1(kindId));
    element->setDocumentType(kind);
    if (CCDesignElementCatalog *catalog = CCDocumentServices::designElementCatalog()) {
        const auto format = catalog->designElementFormat(kind, QString());
        QString paper;
        if (CCPaperCatalog *papers = CCDocumentServices::paperCatalog())
            paper = papers->firstPaperIdForDesignElementType(kind);
        // The format may be absent for a kind, in which case a null pointer is passed. The paper
        // identifier is empty when there is no paper catalog.
        CADocument::setDesignElementFormat(format ? &*format : nullptr, element, paper);
        element->mPaperFormatName = CDDString(paper);
    }
    return element;
}
