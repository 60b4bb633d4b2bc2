#include "WindowTestSupport.h"

#include "mainwindow/CCCanvasRendering.h"
#include "mainwindow/CCInternetView.h"
#include "model/CFTADocument.h"
#include "model/CFTBoxField.h"
#include "model/CFTFilledBasicShape.h"
#include "model/CFTPicture.h"
#include "model/CFTText.h"
#include "model/CFTTextExt.h"
#include "text/editor/CCTextView.h"

#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <QTextBrowser>

using namespace windowtest;

namespace {

// The canvas drawn into an image (widget pixels, device ratio 1).
QImage render(CCDocView *canvas)
{
    QImage image(canvas->size(), QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    canvas->drawCanvas(painter, canvas->rect());
    return image;
}

QColor at(const QImage &image, CCDocView *canvas, QPointF page)
{
    const QPoint p = canvas->widgetPointFromPage(page).toPoint();
    return image.pixelColor(p);
}

// Lengths of the dark and light runs along a row between two x positions.
std::vector<int> runs(const QImage &image, int y, int x0, int x1, bool dark)
{
    std::vector<int> lengths;
    int run = 0;
    for (int x = x0; x < x1; ++x) {
        const bool isDark = qGray(image.pixel(x, y)) < 200;
        if (isDark == dark)
            ++run;
        else if (run) {
            lengths.push_back(run);
            run = 0;
        }
    }
    return lengths;
}

// A red box reaching beyond the disc's edge and a fold line across the page, with the layout
// elements shown or not; the box, or null when it cannot be made.
CFTComponent *addBoxBeyondTheEdgeAndAFold(CCMainWindowController *c, bool layout)
{
    CFTCoreDoc *element = c->ftDocument();
    const double W = c->ftView()->getDocumentSizeX(), H = c->ftView()->getDocumentSizeY();
    CFTComponent *box = FTViewCreation::makeForTool(kToolRectangle, element);
    if (!box)
        return nullptr;
    box->SetOrigin(W - 30, H / 2 - 10);
    box->SetSize(60, 20);
    const CDDColor red{QColor(Qt::red)};
    box->SetFillColor(&red);
    element->AddObject(box, 0, false, false);
    element->setFoldLines({{0, 40, W, 40}});
    c->setShowLayoutElements(layout);
    return box;
}

} // namespace

class CanvasTest : public WindowTest
{
};

// The page's shadow made ahead (as a window first shows) draws the canvas that one made in place
// draws; one made for a zoom the canvas no longer has is not used.
TEST_F(CanvasTest, AShadowMadeAheadDrawsAsOneMadeInPlace)
{
    CCMainWindowController *c = openWindow(QSize(900, 800));
    CCDocView *canvas = c->docView();
    c->setZoomByValue(150);
    const QImage inPlace150 = render(canvas);
    c->setZoomByValue(100);
    const QImage inPlace100 = render(canvas);

    c->setZoomByValue(150);
    canvas->prepareShadowAhead();
    EXPECT_EQ(render(canvas), inPlace150);

    c->setZoomByValue(200);
    canvas->prepareShadowAhead();
    c->setZoomByValue(100);
    EXPECT_EQ(render(canvas), inPlace100) << "a shadow made for 200 % drawn at 100 %";
}

TEST_F(CanvasTest, SurfaceShadowVeilFoldLinesAndMargins)
{
    CCMainWindowController *c = openWindow(QSize(900, 800));
    auto *element = static_cast<CFTADocument *>(c->ftDocument());
    const double W = c->ftView()->getDocumentSizeX(), H = c->ftView()->getDocumentSizeY();
    // A red box reaching beyond the disc's edge, and a fold line across the page.
    ASSERT_TRUE(addBoxBeyondTheEdgeAndAFold(c, true));

    for (float percent : {100.0f, 200.0f}) {
        c->setZoomByValue(percent);
        CCDocView *canvas = c->docView();
        const QImage image = render(canvas);
        lumora::test::saveArtifact(image, QStringLiteral("canvas-%1.png").arg(int(percent)));
        const double s = canvas->convertToPoint(1);
        // Background 0.932 around the page; the paper white on the ring.
        const QColor background = at(image, canvas, QPointF(-15 / s, H / 2));
        EXPECT_NEAR(background.red(), 238, 1) << percent;
        EXPECT_EQ(at(image, canvas, QPointF(W / 2, H / 2 - W * 0.35)), QColor(Qt::white)) << percent;
        // The hole is outside the surface: veiled, near the background.
        EXPECT_NEAR(at(image, canvas, QPointF(W / 2, H / 2)).red(), 238, 3) << percent;
        // The shadow darkens the background just below the disc.
        EXPECT_LT(at(image, canvas, QPointF(W / 2, H + 3 / s)).red(), 236) << percent;
        // The part of the red box beyond the surface lies under the 80 % veil.
        const QColor veiled = at(image, canvas, QPointF(W + 20, H / 2));
        EXPECT_NEAR(veiled.green(), 0.8 * 237.66, 4) << percent;
        EXPECT_NEAR(veiled.red(), 0.8 * 237.66 + 0.2 * 255, 4) << percent;
        // Fold-line dashes of 6 window units with gaps of 4, at every zoom.
        const int y = int(canvas->widgetPointFromPage(QPointF(0, 40)).y());
        const int x0 = int(canvas->widgetPointFromPage(QPointF(W * 0.3, 40)).x());
        const int x1 = int(canvas->widgetPointFromPage(QPointF(W * 0.7, 40)).x());
        std::vector<int> dashes = runs(image, y, x0, x1, true), gaps = runs(image, y, x0, x1, false);
        ASSERT_GT(dashes.size(), 3u);
        for (size_t i = 1; i + 1 < dashes.size(); ++i)
            EXPECT_NEAR(dashes[i], 6, 1) << percent;
        for (size_t i = 1; i + 1 < gaps.size(); ++i)
            EXPECT_NEAR(gaps[i], 4, 1) << percent;
        // The outer printable margin in (145, 200, 215) on the disc's left edge.
        const double margin = element->GetMargineOuterDiameter();
        // The margin runs vertically at the disc's leftmost point: look along 10 units of it,
        // so a gap of the dashes cannot hide it.
        bool found = false;
        const QPoint left = canvas->widgetPointFromPage(
            QPointF(W / 2 - (element->getLayout().outerDiameter / 2 - margin), H / 2)).toPoint();
        for (int dy = -5; dy <= 5 && !found; ++dy)
            for (int dx = -2; dx <= 2 && !found; ++dx) {
                const QColor colour = image.pixelColor(left + QPoint(dx, dy));
                found = std::abs(colour.red() - 145) < 30 && std::abs(colour.green() - 200) < 25
                        && std::abs(colour.blue() - 215) < 20;
            }
        EXPECT_TRUE(found) << percent;
    }

    // Without layout elements objects are clipped at the surface's edge.
    c->setShowLayoutElements(false);
    c->setZoomByValue(100);
    const QImage clipped = render(c->docView());
    EXPECT_NEAR(at(clipped, c->docView(), QPointF(W + 20, H / 2)).green(), 238, 3);
    c->setShowLayoutElements(true);

    // The whole window for a person to look at, and what it shows.
    c->setFitSizeMode(0);
    lumora::test::drainEvents();
    const QImage window = c->window()->grab().toImage();
    lumora::test::saveArtifact(window, QStringLiteral("window.png"));
    const QPoint centre = c->docView()->mapTo(c->window(), c->docView()->widgetPointFromPage(QPointF(W / 2, H / 2 - W * 0.35)).toPoint());
    EXPECT_EQ(window.pixelColor(centre * window.devicePixelRatio()), QColor(Qt::white));
}

TEST_F(CanvasTest, LightScribeRingAndLabelPrinterPage)
{
    CCMainWindowController *c = openWindow(QSize(900, 800));
    CFTCoreDoc *element = c->ftDocument();
    // A title disc on a portrait page: the ring is centred at (W/2, W/2).
    element->setDocumentType(27);
    element->setDocumentSizeX(300, 0, false);
    element->setDocumentSizeY(400, 0, false);
    element->setFoldLines({});
    c->setZoomByValue(100);
    QImage image = render(c->docView());
    lumora::test::saveArtifact(image, QStringLiteral("lightscribe.png"));
    EXPECT_EQ(at(image, c->docView(), QPointF(150, 150 - 96)), QColor(Qt::white));
    EXPECT_NE(at(image, c->docView(), QPointF(150, 200 + 96)), QColor(Qt::white));
    EXPECT_NE(at(image, c->docView(), QPointF(150, 150)), QColor(Qt::white));

    // A "Brother" label printer page, 100 x 50 points, under a portrait element 40 wide: the
    // grey page turned upright shows beyond the element's sides, veiled.
    element->setDocumentType(3);
    element->layout().manufacturer = CDDString(QStringLiteral("Brother"));
    element->layout().pageWidth = 100;
    element->layout().pageHeight = 50;
    element->layout().columns = 0;
    element->layout().rows = 0;
    element->layout().innerDiameter = 0;
    element->layout().cornerRadius = 0;
    element->setDocumentSizeX(40, 0, false);
    element->setDocumentSizeY(120, 0, false);
    c->setZoomByValue(100);
    image = render(c->docView());
    EXPECT_NEAR(at(image, c->docView(), QPointF(-2.5, 60)).red(), 0.8 * 237.66 + 0.2 * 128, 4);
    EXPECT_NEAR(at(image, c->docView(), QPointF(-12, 60)).red(), 238, 1);
    // Turned upright and centred: 100 high, from y 10 to 110 (beside the element its shadow
    // darkens the background a little).
    EXPECT_GT(at(image, c->docView(), QPointF(-2.5, 5)).red(), 228);
    EXPECT_NEAR(at(image, c->docView(), QPointF(-2.5, 15)).red(), 0.8 * 237.66 + 0.2 * 128, 4);
    EXPECT_GT(at(image, c->docView(), QPointF(-2.5, 115)).red(), 228);
    EXPECT_EQ(at(image, c->docView(), QPointF(20, 5)), QColor(Qt::white));
    lumora::test::saveArtifact(image, QStringLiteral("brother.png"));
}

TEST(InternetView, AddressesAreEscaped)
{
    const QString html = CCInternetView::anchorHtml(QStringLiteral("http://x/?a=1&b=\"<script>\"&c=Grüße"));
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(html.contains(QStringLiteral("&amp;b=&quot;&lt;script&gt;&quot;")));
    EXPECT_TRUE(html.contains(QStringLiteral("Grüße")));
    CCInternetView view;
    view.setAddress(QStringLiteral("http://example.org/Grüße?x=<b>"));
    EXPECT_TRUE(view.textView()->toPlainText().contains(QStringLiteral("Grüße?x=<b>")));
}

// Long runs of shapes are drawn on a pool thread, the rest where the canvas paints: the page must
// come out exactly as when everything is drawn in place, overlaps and order included.
TEST_F(CanvasTest, ShapesDrawnOnAPoolThreadKeepThePagesOrder)
{
    CCMainWindowController *c = openWindow(QSize(700, 600));
    CFTCoreDoc *element = c->ftDocument();
    const auto add = [element](CFTComponent *x) { element->AddObject(x, 0, false, false); };
    const auto shape = [&](int i, QColor colour, bool pictureFill) {
        auto *s = new CFTFilledBasicShape(20 + (i % 10) * 14, 30 + (i / 10) * 14, 30, 30, nullptr);
        s->setType(i % 3 ? 1 : 17);
        s->SetFilled(true);
        const CDDColor fill{colour};
        s->SetFillColor(&fill);
        if (pictureFill) {
            QImage stripes(8, 8, QImage::Format_ARGB32);
            stripes.fill(Qt::darkGreen);
            s->SetFillingPicture(&stripes, CDDString(QStringLiteral("stripes")));
            s->SetFillingType(kFillImage);
        }
        return s;
    };
    // 40 shapes, a text, 40 more with a picture-filled one among them, then a short run.
    for (int i = 0; i < 40; ++i)
        add(shape(i, QColor::fromHsv(i * 9 % 360, 200, 220), false));
    auto *text = new CFTText(60, 60, 160, 40, nullptr, false);
    text->SetString(CDDString(QStringLiteral("Between")));
    add(text);
    for (int i = 40; i < 80; ++i)
        add(shape(i, QColor::fromHsv(i * 13 % 360, 120, 160), i == 57));
    for (int i = 80; i < 84; ++i)
        add(shape(i, Qt::black, false));
    c->ftView()->selectOnly(text);

    const QImage pooled = render(c->docView());
    CFTCoreView::setDrawRunner(nullptr);
    const QImage inPlace = render(c->docView());
    CCCanvasRendering::install();
    EXPECT_EQ(pooled, inPlace);
    lumora::test::saveArtifact(pooled, QStringLiteral("canvas-pool-drawing.png"));

    // Only painter-only components go through the runner.
    EXPECT_TRUE(std::unique_ptr<CFTComponent>(shape(0, Qt::red, false))->drawsWithPainterOnly());
    EXPECT_FALSE(std::unique_ptr<CFTComponent>(shape(0, Qt::red, true))->drawsWithPainterOnly());
    EXPECT_FALSE(text->drawsWithPainterOnly());
}

// Typing in a text box edited in place over other objects: each key repaints the canvas under
// the edited line (the editor does not paint its whole area), from a picture of the canvas, so
// the page's objects are not drawn again for a key; any change of the canvas beyond the editor
// draws them again, and the picture with them.
TEST_F(CanvasTest, TypingInPlaceDrawsThePageOnlyWhenItChanges)
{
    struct CountedShape : CFTFilledBasicShape
    {
        CountedShape(double x, double y, std::atomic<int> *draws) : CFTFilledBasicShape(x, y, 40, 40, nullptr), m_draws(draws) {}
        void Draw(const CDDDrawer *drawer, bool selected, bool b, bool output) override
        {
            ++*m_draws;
            CFTFilledBasicShape::Draw(drawer, selected, b, output);
        }
        std::atomic<int> *m_draws;
    };
    CCMainWindowController *c = openWindow(QSize(800, 700));
    c->window()->show();
    CFTCoreDoc *element = c->ftDocument();
    std::atomic<int> draws{0};
    auto *shape = new CountedShape(30, 40, &draws);
    element->AddObject(shape, 0, false, false);
    auto *box = new CFTTextExt(20, 30, 200, 80);
    box->SetString(CDDString(QStringLiteral("Over a shape")));
    element->AddObject(box, 0, false, false);
    c->startTextEditing(box);
    lumora::test::drainEvents();
    CCTextView *editor = nullptr;
    for (CCTextView *view : c->docView()->findChildren<CCTextView *>())
        if (view->isVisible())
            editor = view;
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    editor->setSelection({4, 0});
    const auto type = [editor](Qt::Key key, const QString &text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(editor, &press);
        lumora::test::drainEvents();
    };
    type(Qt::Key_X, QStringLiteral("x"));
    const int before = draws;
    const int paintsBefore = editor->paintCount();
    for (int i = 0; i < 3; ++i)
        type(Qt::Key_Y, QStringLiteral("y"));
    EXPECT_GT(editor->paintCount(), paintsBefore) << "the edited line is painted again";
    EXPECT_EQ(draws, before) << "a key drew the page's objects again";
    EXPECT_EQ(box->textStorage()->toPlainText(), QStringLiteral("Overxyyy a shape"));

    // The shape moves while the text is edited: the canvas is drawn again, once.
    shape->SetOrigin(300, 300);
    c->docView()->setNeedsDisplay();
    lumora::test::drainEvents();
    EXPECT_GT(draws, before);
    const int moved = draws;
    type(Qt::Key_Z, QStringLiteral("z"));
    type(Qt::Key_Z, QStringLiteral("z"));
    EXPECT_EQ(draws, moved);
    c->endTextEditing();
}

// Drawn through its kept layers (filled, copied and blended in tiles), the canvas shows what it
// shows drawn directly, where nothing is kept (a repaint reaching beyond the canvas), at pixel
// ratios 1 and 2, with the objects kept inside the surface or veiled beyond it. The two ways
// round a blend of the veil differently: a channel may differ by a step or two, no more.
TEST_F(CanvasTest, KeptLayersDrawWhatDrawingDirectlyDraws)
{
    for (bool layout : {true, false}) {
        CCMainWindowController *c = openWindow(QSize(900, 800));
        ASSERT_TRUE(addBoxBeyondTheEdgeAndAFold(c, layout));
        CCDocView *canvas = c->docView();
        for (qreal ratio : {1.0, 2.0}) {
            const auto draw = [&](const QRect &dirty) {
                QImage image(canvas->size() * ratio, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                image.fill(Qt::magenta);
                QPainter painter(&image);
                painter.setClipRect(canvas->rect());
                canvas->drawCanvas(painter, dirty);
                return image;
            };
            const QImage kept = draw(canvas->rect());
            const QImage direct = draw(canvas->rect().adjusted(0, 0, 1, 1));
            ASSERT_EQ(kept.size(), direct.size());
            int worst = 0;
            QPoint where;
            for (int y = 0; y < kept.height(); ++y) {
                const QRgb *a = reinterpret_cast<const QRgb *>(kept.constScanLine(y));
                const QRgb *b = reinterpret_cast<const QRgb *>(direct.constScanLine(y));
                for (int x = 0; x < kept.width(); ++x) {
                    const int d = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                            std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
                    if (d > worst) {
                        worst = d;
                        where = QPoint(x, y);
                    }
                }
            }
            EXPECT_LE(worst, 2) << "layout " << layout << ", ratio " << ratio << ", at " << where.x() << ","
                                << where.y();
            // A repaint of a part (across the surface's edge, off the tiles' grid) draws that part
            // as the whole canvas does.
            const QRect part = canvas->rect().adjusted(37, 53, -101, -77);
            const QImage some = draw(part);
            const QRect pixels(part.topLeft() * ratio, part.size() * ratio);
            EXPECT_EQ(some.copy(pixels), kept.copy(pixels)) << "layout " << layout << ", ratio " << ratio;
        }
        c->window()->close();
        lumora::test::drainEvents();
    }
}

// The layers under and over the page's objects are pictures kept between paints (tiles of one
// colour filled from them): after a change of zoom or paper colour the canvas shows exactly
// what a canvas drawing the changed page for the first time shows.
TEST_F(CanvasTest, KeptLayersAreDrawnAgainAfterAZoomOrPaperChange)
{
    const auto draw = [](CCDocView *canvas) {
        QImage image(canvas->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        canvas->drawCanvas(painter, canvas->rect());
        return image;
    };
    // Each step changes one thing on the canvas drawn before it.
    struct Step
    {
        float zoom;
        QColor paper;
    };
    const std::vector<Step> steps = {{100, Qt::white}, {100, QColor(255, 240, 200)}, {150, QColor(255, 240, 200)},
                                     {150, Qt::white}, {100, Qt::white}};
    for (bool layout : {true, false}) {
        CCMainWindowController *used = openWindow(QSize(900, 800));
        addBoxBeyondTheEdgeAndAFold(used, layout);
        QImage previous;
        for (const Step &step : steps) {
            used->setZoomByValue(step.zoom);
            used->ftDocument()->setPaperColor(CDDColor{step.paper});
            const QImage kept = draw(used->docView());
            EXPECT_NE(kept, previous) << layout << " " << step.zoom;
            previous = kept;

            CCMainWindowController *fresh = openWindow(QSize(900, 800));
            addBoxBeyondTheEdgeAndAFold(fresh, layout);
            fresh->setZoomByValue(step.zoom);
            fresh->ftDocument()->setPaperColor(CDDColor{step.paper});
            const QImage first = draw(fresh->docView());
            EXPECT_EQ(kept, first) << layout << " " << step.zoom << " " << step.paper.name().toStdString();
            fresh->window()->close();
            lumora::test::drainEvents();
        }
        lumora::test::saveArtifact(previous, QStringLiteral("canvas-kept-layers-%1.png").arg(int(layout)));
        used->window()->close();
        lumora::test::drainEvents();
    }
}

// The pictures of a document just opened hold only the names of their files. The canvas does not
// wait while a file is read: it shows the picture's place at once and the picture when it has
// arrived. A file that holds no picture ends up shown as a missing file is, not as a place
// waiting for ever.
TEST_F(CanvasTest, PictureFilesAreReadWhileTheCanvasGoesOn)
{
    CCMainWindowController *c = openWindow(QSize(900, 800));
    CCDocView *canvas = c->docView();
    c->setZoomByValue(100);
    QTemporaryDir dir;
    const QColor red(200, 30, 40);
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(red);
    const QString photoPath = dir.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(photo.save(photoPath, "PNG"));
    const QString damagedPath = dir.filePath(QStringLiteral("damaged.png"));
    {
        QFile damaged(damagedPath);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(4000, '\x17'));
    }
    const auto add = [c](const QString &path, double x) {
        auto *picture = new CFTPicture;
        picture->setDataRef(CDDString(path));
        picture->SetOrigin(x, 60);
        picture->SetSize(80, 60);
        c->ftDocument()->AddObject(picture, 0, false, false);
        return picture;
    };
    CFTPicture *shown = add(photoPath, 40);
    CFTPicture *damaged = add(damagedPath, 140);
    add(dir.filePath(QStringLiteral("missing.png")), 240);
    const QPointF shownAt(80, 90), damagedAt(180, 90), missingAt(280, 90);

    const QImage first = render(canvas);
    EXPECT_FALSE(shown->getData().getData()) << "the canvas waited while the file was read";
    const QColor place = at(first, canvas, shownAt);
    EXPECT_NE(place, red);
    EXPECT_NE(place, at(first, canvas, missingAt)) << "no place shown while the picture is read";

    QImage later = first;
    for (int i = 0; i < 500 && (!shown->getData().getData() || at(later, canvas, damagedAt) == place); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        lumora::test::drainEvents();
        later = render(canvas);
    }
    ASSERT_TRUE(shown->getData().getData());
    EXPECT_EQ(at(later, canvas, shownAt), red);
    EXPECT_FALSE(damaged->getData().getData());
    EXPECT_EQ(at(later, canvas, damagedAt), at(later, canvas, missingAt));
}
