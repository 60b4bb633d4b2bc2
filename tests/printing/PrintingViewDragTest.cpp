// Drags on the label sheet's preview, delivered to the real widget as drag and drop events.
#include "PrintingSheetTestSupport.h"
#include "PrintingTestSupport.h"

#include "formats/ui/CCDFormatsUi.h"
#include "printing/ui/CCDPrintingView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>

using namespace sheettest;

namespace {

class PrintingViewDragTest : public printingtest::PrintingTest
{
protected:
    void SetUp() override
    {
        printingtest::PrintingTest::SetUp();
        qputenv("LUMORA_RESOURCE_DIR", QByteArray(LUMORA_SOURCE_DIR "/resources"));
        doc = emptyProject();
    }
    CCDPrintingView *makeView(const CCDPaperFormat *paper, QSizeF size, bool plain = false)
    {
        auto *sheet = new CCDPrintingSheet(nullptr, doc.get(), {}, paper, size, false, plain, 300,
                                           CCDPrintingSheet::PreviewMode, 0);
        view.reset(new CCDPrintingView(sheet));
        view->setZoom(0.5);
        view->show();
        return view.get();
    }
    // Enter, move and drop at a sheet point; answers whether the drop was taken.
    bool drop(QMimeData *data, QPointF sheetPoint, Qt::DropAction *moveAnswer = nullptr)
    {
        const QPointF at = view->viewPointFromSheet(sheetPoint);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &move);
        if (moveAnswer)
            *moveAnswer = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
        QDropEvent dropEvent(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &dropEvent);
        const bool taken = dropEvent.isAccepted();
        delete data;
        return taken;
    }
    QPointF centreOf(int k) const
    {
        const CCDLabelFormat &l = view->sheet()->designElementsMap().at(k).paperLabel;
        // A point on the disc's ring, right of the hole.
        return QPointF(l.x() + l.width() * 0.85, l.y() + l.height() / 2);
    }
    QList<int> elements() const
    {
        QList<int> out;
        for (const auto &c : view->sheet()->designElementsMap())
            out << c.designElementIndex;
        return out;
    }
    std::unique_ptr<CADocument> doc;
    std::unique_ptr<CCDPrintingView> view;
};

TEST_F(PrintingViewDragTest, DropsCopyReplaceAndEmptyLabels)
{
    for (QColor colour : {QColor(200, 60, 60), QColor(60, 140, 200), QColor(90, 170, 90)})
        printingtest::addFilled(addElement(doc.get(), kDocTypeDisc, 331.65, 331.65), QRectF(0, 0, 331.65, 331.65),
                                colour);
    const CCDPaperFormat paper = sixDiscSheet();
    makeView(&paper, QSizeF(720, 1080));
    EXPECT_EQ(elements(), (QList<int>{0, 1, 2, -1, -1, -1}));
    view->sheet()->removeDesignElementFromMap(2);

    // From the picker onto an occupied label: replaced.
    Qt::DropAction answer;
    EXPECT_TRUE(drop(CCDPrintingDrag::mimeData(2, -1), centreOf(0), &answer));
    EXPECT_EQ(answer, Qt::CopyAction);
    EXPECT_EQ(elements(), (QList<int>{2, 1, -1, -1, -1, -1}));

    // Label 2 (position 1) onto label 5 (position 4): a copy, the source keeps its design.
    QMimeData *fromLabel = view->dragDataForLabelAt(view->viewPointFromSheet(centreOf(1)));
    ASSERT_TRUE(fromLabel);
    EXPECT_TRUE(drop(fromLabel, centreOf(4)));
    EXPECT_EQ(elements(), (QList<int>{2, 1, -1, -1, 1, -1}));

    // Off the labels onto bare paper: the label empties (a delete answer while over the paper).
    const QPointF bare(5, 5);
    EXPECT_TRUE(drop(view->dragDataForLabelAt(view->viewPointFromSheet(centreOf(4))), bare, &answer));
    EXPECT_EQ(answer, Qt::MoveAction);
    EXPECT_EQ(elements(), (QList<int>{2, 1, -1, -1, -1, -1}));

    // From the picker onto bare paper of a label sheet: nothing changes.
    EXPECT_FALSE(drop(CCDPrintingDrag::mimeData(0, -1), bare, &answer));
    EXPECT_EQ(answer, Qt::IgnoreAction);
    EXPECT_EQ(elements(), (QList<int>{2, 1, -1, -1, -1, -1}));

    // An empty label starts no drag.
    EXPECT_EQ(view->dragDataForLabelAt(view->viewPointFromSheet(centreOf(3))), nullptr);

    // The page the preview shows: two designs with cut marks, four empty labels.
    view->sheet()->setDrawCutMarkers(true);
    const QImage shot = view->grab().toImage();
    lumora::test::saveArtifact(shot, QStringLiteral("printing-disc-sheet.png"));
    // Below the first label's lower left corner, on its vertical cut mark.
    const QPoint mark = view->viewPointFromSheet(QPointF(10, 10 + 331.65 + 5.67 + 10)).toPoint();
    EXPECT_LT(qGray(shot.pixel(mark)), 250) << "a cut mark below the first label";
    EXPECT_EQ(qGray(shot.pixel(mark + QPoint(3, 0))), 255);
    // A page size chosen for the sheet resizes the preview.
    view->sheet()->setPaperSize(QStringLiteral("A4"));
    EXPECT_EQ(view->width(), int(std::ceil(595.28 * 0.5)) + 1);
}

TEST_F(PrintingViewDragTest, ForeignOrOutOfRangeDropsAreRefused)
{
    addElement(doc.get(), kDocTypeDisc, 331.65, 331.65);
    const CCDPaperFormat paper = sixDiscSheet();
    makeView(&paper, QSizeF(720, 1080));
    // Another program's drag: the same types without this program's token.
    auto *foreign = new QMimeData;
    foreign->setData(QLatin1String(CCDPrintingDrag::kDesignElement), QByteArray());
    foreign->setData(QLatin1String(CCDPrintingDrag::kDesignElementIndex), "0");
    foreign->setData(QLatin1String(CCDPrintingDrag::kContainerIndex), "-1");
    EXPECT_FALSE(drop(foreign, centreOf(1)));
    // Indices outside the project, the count itself included, or not numbers.
    for (const QByteArray &index : {QByteArray("1"), QByteArray("-1"), QByteArray("99999999999"), QByteArray("x")}) {
        QMimeData *data = CCDPrintingDrag::mimeData(0, -1);
        data->setData(QLatin1String(CCDPrintingDrag::kDesignElementIndex), index);
        EXPECT_FALSE(drop(data, centreOf(1))) << index.constData();
    }
    EXPECT_EQ(elements(), (QList<int>{0, -1, -1, -1, -1, -1}));
}

TEST_F(PrintingViewDragTest, BookletSheetsRefuseAndStartNoDrags)
{
    addElement(doc.get(), kDocTypeCDMultipageBooklet, 340, 340, 4);
    addElement(doc.get(), kDocTypeCDMultipageBooklet, 340, 340, 4);
    CCDPaperFormat paper;
    paper.setId(QStringLiteral("Booklet sheet"));
    paper.addLabel(label(kDocTypeCDMultipageBooklet, 0, 0, 340, 340));
    paper.addLabel(label(kDocTypeCDMultipageBooklet, 340, 0, 340, 340));
    makeView(&paper, QSizeF(680, 340));
    const QList<int> before = elements();
    EXPECT_FALSE(drop(CCDPrintingDrag::mimeData(1, -1), QPointF(170, 170)));
    EXPECT_EQ(view->dragDataForLabelAt(view->viewPointFromSheet(QPointF(170, 170))), nullptr);
    EXPECT_EQ(elements(), before);
}

TEST_F(PrintingViewDragTest, PlainPaperTakesWhatFitsAndHighlightsThePage)
{
    addElement(doc.get(), kDocTypeDisc, 340, 340);
    const QSizeF a4(595.28, 841.89);
    makeView(nullptr, a4, true);
    // The page's free part takes a second disc: the sheet highlights while it is over it.
    QMimeData *data = CCDPrintingDrag::mimeData(0, -1);
    EXPECT_EQ(view->dragOperationFor(data, view->viewPointFromSheet(QPointF(20, 20)), true), CCDPrintingView::DragCopy);
    EXPECT_TRUE(view->sheet()->isSheetHighlighted());
    delete data;
    EXPECT_TRUE(drop(CCDPrintingDrag::mimeData(0, -1), QPointF(20, 20)));
    EXPECT_FALSE(view->sheet()->isSheetHighlighted());
    EXPECT_EQ(elements(), (QList<int>{0, 0}));
    // A third does not fit: refused, no highlight.
    data = CCDPrintingDrag::mimeData(0, -1);
    EXPECT_EQ(view->dragOperationFor(data, view->viewPointFromSheet(QPointF(20, 20)), true),
              CCDPrintingView::DragGeneric);
    EXPECT_FALSE(view->sheet()->isSheetHighlighted());
    delete data;
    EXPECT_FALSE(drop(CCDPrintingDrag::mimeData(0, -1), QPointF(20, 20)));
    // Dragged off the page's first disc: removed, and the other moves to the middle.
    const CCDLabelFormat first = view->sheet()->designElementsMap().first().paperLabel;
    EXPECT_TRUE(drop(view->dragDataForLabelAt(view->viewPointFromSheet(QPointF(first.x() + 300, first.y() + 170))),
                     QPointF(20, 20)));
    ASSERT_EQ(elements(), QList<int>{0});
    EXPECT_NEAR(view->sheet()->designElementsMap().first().paperLabel.y(), (841.89 - 340) / 2, 0.01);

    lumora::test::saveArtifact(view->grab().toImage(), QStringLiteral("printing-plain-paper.png"));
}

} // namespace
