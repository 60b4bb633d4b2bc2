/*
 * Checks what copying components puts on the clipboard: data for pasting, and PDF, TIFF and PNG
 * pictures drawn when a reader asks. The tests copy shapes at known places, ask the mime data for
 * a format, decode the answer and sample single pixels or the text. Several change the document
 * between the copy and the request, since the answer must still show the moment of copying. The
 * last ones cover damaged data and the loss of the clipboard to another owner, after which the
 * document's cache must be empty.
 */
#include "DocumentTestSupport.h"

#include "document/CCComponentsMimeData.h"
#include "document/ui/CCDocumentClipboard.h"
#include "model/CFTTextExt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTest>

#include <poppler-qt6.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <string>

using namespace documenttest;

namespace {

class ClipboardTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        boxes = addRedSquares(&document);
    }

    // Two red squares 40 points apart: 0..20 and 60..80 across, 0..20 down.
    static FTComponentList addRedSquares(CADocument *into)
    {
        FTComponentList squares;
        for (double x : {0.0, 60.0}) {
            auto *box = addBox(into->ftDocument(), x, 0, 20, 20);
            box->SetFilled(true);
            box->SetFillingType(kFillColor);
            const CDDColor red(1, 0, 0, 1);
            box->SetFillColor(&red);
            // Without a stroke nothing reaches beyond the fill, so the bounds of both squares are
            // 80 by 20 points, and x = 10, 40 and 70 fall in the middle of the first square, the
            // gap and the second square.
            box->SetStroked(false);
            squares.push_back(box);
        }
        return squares;
    }

    CADocument document;
    // Plain pointers to the squares on the document's page, from left to right; pasted components
    // are compared with them index by index.
    FTComponentList boxes;
};

// Takes a position in points and cuts it down to a whole pixel. At a scale of 150/72, x = 40
// becomes 83.33 and reads column 83; x = 70 becomes 145.83 and reads column 145.
QColor pixelAtPoint(const QImage &image, double x, double y, double scale)
{
    return image.pixelColor(int(x * scale), int(y * scale));
}

} // namespace

TEST_F(ClipboardTest, CopiedComponentsRenderOnlyWhenAsked)
{
    // Taken before the copy, so that a rendering made while creating the mime data or listing its
    // formats would show in the difference.
    const int renders = CCComponentsMimeData::renderCount();
    std::unique_ptr<QMimeData> data(document.mimeDataForComponents(boxes));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->formats(), (QStringList{QStringLiteral("application/x-lumora-components"),
                                            QStringLiteral("application/pdf"), QStringLiteral("image/tiff"),
                                            QStringLiteral("image/png")}));
    EXPECT_EQ(CCComponentsMimeData::renderCount(), renders);
    // The component data comes straight from the document's cache, so the render count must stay
    // the same after this request too.
    EXPECT_EQ(data->data(QStringLiteral("application/x-lumora-components")), document.cacheOfCompsForPasteBoard());
    EXPECT_EQ(CCComponentsMimeData::renderCount(), renders);

    // PDF: one page of the two squares' bounds, both drawn.
    const QByteArray pdf = data->data(QStringLiteral("application/pdf"));
    EXPECT_EQ(CCComponentsMimeData::renderCount(), renders + 1);
    std::unique_ptr<Poppler::Document> parsed(Poppler::Document::loadFromData(pdf));
    ASSERT_TRUE(parsed);
    std::unique_ptr<Poppler::Page> page(parsed->page(0));
    ASSERT_TRUE(page);
    EXPECT_NEAR(page->pageSizeF().width(), 80, 1);
    EXPECT_NEAR(page->pageSizeF().height(), 20, 1);
    const QImage shown = page->renderToImage(72, 72);
    EXPECT_EQ(pixelAtPoint(shown, 10, 10, 1).red(), 255);
    EXPECT_EQ(pixelAtPoint(shown, 70, 10, 1).red(), 255);
    // Red is 255 both in a red square and on white paper, so the gap is told apart by its green,
    // which is 0 in pure red. The threshold leaves the PDF renderer some room.
    EXPECT_GT(pixelAtPoint(shown, 40, 10, 1).green(), 200);

    // TIFF at 150/72 with alpha: transparent between the squares.
    const double scale = double(float(150.0 / 72.0));
    const QImage tiff = QImage::fromData(data->data(QStringLiteral("image/tiff")), "TIFF");
    ASSERT_FALSE(tiff.isNull());
    // Sizes are rounded up: 80 points give 166.67 and so 167 pixels, 20 points give 41.67 and so
    // 42.
    EXPECT_EQ(tiff.size(), QSize(int(std::ceil(80 * scale)), int(std::ceil(20 * scale))));
    EXPECT_TRUE(tiff.hasAlphaChannel());
    EXPECT_EQ(pixelAtPoint(tiff, 40, 10, scale).alpha(), 0);
    EXPECT_EQ(pixelAtPoint(tiff, 10, 10, scale), QColor(Qt::red));

    // PNG: the same picture on white.
    const QImage png = QImage::fromData(data->data(QStringLiteral("image/png")), "PNG");
    ASSERT_FALSE(png.isNull());
    EXPECT_FALSE(png.hasAlphaChannel());
    EXPECT_EQ(pixelAtPoint(png, 40, 10, scale), QColor(Qt::white));
    EXPECT_EQ(pixelAtPoint(png, 70, 10, scale), QColor(Qt::red));

    // Pasting gives equal components.
    FTComponentList pasted;
    ASSERT_TRUE(CCDocument::listObjectsWithData(data->data(QStringLiteral("application/x-lumora-components")), &pasted));
    ASSERT_EQ(pasted.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(pasted[i]->GetOriginX(), boxes[i]->GetOriginX());
        EXPECT_DOUBLE_EQ(pasted[i]->GetSizeX(), boxes[i]->GetSizeX());
        // No document has taken the pasted components, so the caller has to delete them.
        delete pasted[i];
    }

    // Once another owner took the clipboard nothing is served.
    document.pasteboardChangedOwner();
    EXPECT_TRUE(data->data(QStringLiteral("application/x-lumora-components")).isEmpty());
    // The PNG was already delivered once above, so an empty answer here means that earlier
    // renderings are withheld as well.
    EXPECT_TRUE(data->data(QStringLiteral("image/png")).isEmpty());
}

// What was copied is what a reader gets, however the document changed before it asked: a
// copied component moved, recoloured, deleted (as Cut does: kept for undo), deleted and then
// changed, or every copied component changed. The same whether the reader asks before the
// window had idle time to read the copy's own components, or after.
TEST_F(ClipboardTest, RenderingsShowTheComponentsAsCopied)
{
    using Change = std::function<void(CADocument &, const FTComponentList &)>;
    const CDDColor blue(0, 0, 1, 1);
    const struct
    {
        const char *name;
        Change change;
    } changes[] = {
        {"moved", [](CADocument &, const FTComponentList &copied) { copied[1]->SetOrigin(200, 100); }},
        {"recoloured", [&](CADocument &, const FTComponentList &copied) { copied[1]->SetFillColor(&blue); }},
        {"deleted",
         [](CADocument &d, const FTComponentList &copied) {
             EXPECT_TRUE(d.ftDocument()->DeleteObject(copied[1], 0, false, false));
         }},
        {"deleted, then recoloured",
         [&](CADocument &d, const FTComponentList &copied) {
             EXPECT_TRUE(d.ftDocument()->DeleteObject(copied[1], 0, false, false));
             // Works on a component that is no longer on the page but still alive because undo
             // keeps it. A copy that merely held on to deleted components would show blue here.
             copied[1]->SetFillColor(&blue);
         }},
        {"every one moved and recoloured",
         [&](CADocument &, const FTComponentList &copied) {
             for (CFTComponent *c : copied) {
                 c->SetOrigin(c->GetOriginX() + 300, 50);
                 c->SetFillColor(&blue);
             }
         }},
    };
    const double scale = double(float(150.0 / 72.0));
    for (bool idleFirst : {false, true}) {
        for (const auto &c : changes) {
            SCOPED_TRACE(std::string(c.name) + (idleFirst ? ", asked after idle time" : ", asked at once"));
            // Each case gets its own document, so that one change cannot leak into the next.
            CADocument fresh;
            const FTComponentList copied = addRedSquares(&fresh);
            std::unique_ptr<QMimeData> data(fresh.mimeDataForComponents(copied));
            ASSERT_TRUE(data);
            auto *ours = qobject_cast<CCComponentsMimeData *>(data.get());
            ASSERT_TRUE(ours);
            // Must be false right after the copy in both rounds. Without the wait below, the
            // change is therefore made before the copy's own components have been read, which is
            // the harder case.
            EXPECT_FALSE(ours->copyIsRead());
            if (idleFirst) {
                // qWaitFor runs the event loop, which gives the copy its idle time. It returns as
                // soon as the condition holds; ten seconds is only the limit.
                ASSERT_TRUE(QTest::qWaitFor([&] { return ours->copyIsRead(); }, 10000));
            }
            c.change(fresh, copied);
            const QImage tiff = QImage::fromData(data->data(QStringLiteral("image/tiff")), "TIFF");
            ASSERT_FALSE(tiff.isNull());
            // The size alone exposes a late reading: with the second square moved to (200, 100)
            // the bounds would be 220 by 120 points instead of 80 by 20.
            EXPECT_EQ(tiff.size(), QSize(int(std::ceil(80 * scale)), int(std::ceil(20 * scale))));
            EXPECT_EQ(pixelAtPoint(tiff, 10, 10, scale), QColor(Qt::red));
            EXPECT_EQ(pixelAtPoint(tiff, 70, 10, scale), QColor(Qt::red));
            EXPECT_EQ(pixelAtPoint(tiff, 40, 10, scale).alpha(), 0);
            std::unique_ptr<Poppler::Document> pdf(
                Poppler::Document::loadFromData(data->data(QStringLiteral("application/pdf"))));
            ASSERT_TRUE(pdf);
            std::unique_ptr<Poppler::Page> page(pdf->page(0));
            ASSERT_TRUE(page);
            EXPECT_NEAR(page->pageSizeF().width(), 80, 1);
            const QImage shown = page->renderToImage(72, 72);
            EXPECT_EQ(pixelAtPoint(shown, 10, 10, 1).red(), 255);
            EXPECT_EQ(pixelAtPoint(shown, 70, 10, 1).red(), 255);
            // A red value of 255 would also fit the white paper left by a missing square; the low
            // blue value rules that out.
            EXPECT_LT(pixelAtPoint(shown, 70, 10, 1).blue(), 60);
        }
    }
}

// A chain of two linked text boxes copied whole: a reader gets the chain's text as copied, also
// after the first box's text was changed in the document (the second box shows the end of the
// copied text, which is written only with the first box).
TEST_F(ClipboardTest, LinkedTextBoxesRenderTheirTextAsCopied)
{
    for (bool idleFirst : {false, true}) {
        SCOPED_TRACE(idleFirst ? "asked after idle time" : "asked at once");
        CADocument fresh;
        CFTTextExt *boxes[2];
        for (int i = 0; i < 2; ++i) {
            boxes[i] = new CFTTextExt(i * 200.0, 0, 120, 40);
            if (i > 0) {
                // Only the second box is inserted, after the first and at index 1; the first box
                // starts the chain.
                ASSERT_TRUE(boxes[i]->insertIntoChain(boxes[i - 1], i, nullptr));
            }
        }
        // The text is given to the first box alone, once the chain stands, and the part that does
        // not fit into 120 by 40 points runs on into the second.
        boxes[0]->SetString(CDDString(QStringLiteral(
            "one two three four six seven eight nine ten lastword")));
        for (CFTTextExt *box : boxes)
            fresh.ftDocument()->AddObject(box, 0, false, false);
        std::unique_ptr<QMimeData> data(fresh.mimeDataForComponents({boxes[0], boxes[1]}));
        ASSERT_TRUE(data);
        auto *ours = qobject_cast<CCComponentsMimeData *>(data.get());
        ASSERT_TRUE(ours);
        if (idleFirst) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return ours->copyIsRead(); }, 10000));
        }
        boxes[0]->SetString(CDDString(QStringLiteral("changed")));
        std::unique_ptr<Poppler::Document> pdf(
            Poppler::Document::loadFromData(data->data(QStringLiteral("application/pdf"))));
        ASSERT_TRUE(pdf);
        std::unique_ptr<Poppler::Page> page(pdf->page(0));
        ASSERT_TRUE(page);
        // A null rectangle asks Poppler for the text of the whole page, so one string covers both
        // boxes: "one two" from the start of the chain and "lastword" from its end.
        const QString text = page->text(QRectF());
        EXPECT_TRUE(text.contains(QLatin1String("one two"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("lastword"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("changed"))) << text.toStdString();
    }
}

// A component 14,000 points square: the pictures are scaled down to at most 4 megapixels
// (keeping their shape, smaller still when drawing them would be slow) instead of the 29,167
// pixels square that 150/72 would give, so that a reader is answered at once.
TEST_F(ClipboardTest, HugeComponentsRenderWithinThePixelCap)
{
    auto *huge = addBox(document.ftDocument(), 0, 0, 14000, 14000);
    huge->SetFilled(true);
    huge->SetFillingType(kFillColor);
    const CDDColor blue(0, 0, 1, 1);
    huge->SetFillColor(&blue);
    std::unique_ptr<QMimeData> data(document.mimeDataForComponents({huge}));
    ASSERT_TRUE(data);
    for (const char *type : {"image/png", "image/tiff"}) {
        SCOPED_TRACE(type);
        QByteArray bytes = data->data(QLatin1String(type));
        ASSERT_FALSE(bytes.isEmpty());
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        // For a square picture this limit means at most 2000 pixels a side.
        EXPECT_LE(qint64(size.width()) * size.height(), qint64(4) * 1000 * 1000);
        EXPECT_GE(size.width(), 100);
        // One pixel of difference is allowed, as width and height may be rounded separately.
        EXPECT_LE(std::abs(size.width() - size.height()), 1);
    }
    // The drawing is scaled with the picture: a corner is blue, not cut off.
    QByteArray png = data->data(QStringLiteral("image/png"));
    QBuffer buffer(&png);
    QImageReader reader(&buffer);
    // Scaling while reading makes the check independent of the picture's actual size. Pixel 98 of
    // 100 stands for about point 13,720 of 14,000, close to the far corner but clear of the
    // outermost row and column.
    reader.setScaledSize(QSize(100, 100));
    const QImage small = reader.read();
    ASSERT_FALSE(small.isNull());
    EXPECT_EQ(small.pixelColor(98, 98), QColor(Qt::blue));
}

TEST_F(ClipboardTest, DamagedDataPastesWhatReads)
{
    const QByteArray good = document.documentDataForComponents(&boxes);
    ASSERT_FALSE(good.isEmpty());
    QByteArray oneBad = good;
    const int at = oneBad.indexOf("<string>Square Field</string>");
    ASSERT_GE(at, 0);
    // Only the first occurrence is replaced, so the other square stays readable. The new name may
    // be shorter because the data is searched and edited as text.
    oneBad.replace(at, int(qstrlen("<string>Square Field</string>")), "<string>Table</string>");
    struct Case
    {
        const char *name;
        QByteArray data;
        // The expected return value, which is true only when everything could be read. It is
        // separate from the number of components, as a false answer can still hand some out.
        bool complete;
        std::size_t read;
    };
    // An unknown class costs just that component, so one of two is still read, while data cut in
    // half gives none at all. The last entry is 65 MiB of blanks, which must be refused for its
    // size.
    const Case cases[] = {
        {"good", good, true, 2},
        {"one unknown class", oneBad, false, 1},
        {"truncated", good.left(good.size() / 2), false, 0},
        {"no property list", "\x00\x01garbage", false, 0},
        {"over the size cap", QByteArray(65 * 1024 * 1024, ' '), false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FTComponentList read;
        EXPECT_EQ(CCDocument::listObjectsWithData(c.data, &read), c.complete);
        EXPECT_EQ(read.size(), c.read);
        // The components handed out belong to the caller even when the answer was false.
        for (CFTComponent *component : read)
            delete component;
    }
}

TEST_F(ClipboardTest, AnotherOwnerDropsTheCache)
{
    ASSERT_TRUE(CCDocumentClipboard::copy(&document, boxes));
    EXPECT_FALSE(document.cacheOfCompsForPasteBoard().isEmpty());
    FTComponentList pasted = CCDocumentClipboard::paste();
    EXPECT_EQ(pasted.size(), 2u);
    for (CFTComponent *component : pasted)
        delete component;
    // No events are awaited after this call, so the cache must be gone by the time setText
    // returns.
    QGuiApplication::clipboard()->setText(QStringLiteral("from elsewhere"));
    EXPECT_TRUE(document.cacheOfCompsForPasteBoard().isEmpty());
}
