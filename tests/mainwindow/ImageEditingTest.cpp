// Format > Image > Edit…: the selected picture through the image editor (a stand-in editor
// here), with the undo steps "Edit Image" and "Crop Image" and the crop converted between the
// editor's pixels and the model's image points.

#include "WindowTestSupport.h"

#include "document/CComponent.h"
#include "foundation/CDDImage.h"
#include "mainwindow/CCContentMakers.h"
#include "mainwindow/CCImageEditing.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTFilledBasicShape.h"
#include "model/CFTPicture.h"
#include "platform/KeyValueObject.h"
#include "platform/UndoManager.h"

#include <optional>

using namespace windowtest;

namespace {

// Puts one 40 × 20 picture into a window and installs an editor that notes each request and
// replies with `answer`. An empty `answer` acts as a cancel.
class ImageEditingTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        c = openWindow();
        QImage pixels(40, 20, QImage::Format_RGB32);
        pixels.fill(Qt::darkCyan);
        original = CDDImage::fromImage(pixels);
        picture = CCContentMakers::of(c)->insertImage(original, QPointF(100, 100));
        ASSERT_NE(picture, nullptr);
        // Drops the step made by the insertion, so that canUndo() speaks only of the edit under
        // test.
        c->undoManager()->removeAllActions();
        // The result is written only when the editor returns true. The function captures this
        // fixture, so it must be uninstalled before the fixture goes away.
        CCImageEditing::setEditor([this](const CCImageEditing::Request &request, CCImageEditing::Result *result) {
            requests << request;
            if (!answer)
                return false;
            *result = *answer;
            return true;
        });
    }
    void TearDown() override
    {
        CCImageEditing::setEditor({});
        WindowTest::TearDown();
    }
    QString undoName() const { return c->undoManager()->canUndo() ? c->undoManager()->undoActionName() : QString(); }
    // The key that tells through its value whether the command applies is also the one that runs
    // it when written.
    void edit() { c->setValueForKey(true, QStringLiteral("openImageEditorDialog")); }
    // The crop as the model keeps it, in image points counted from the lower left corner.
    QRectF crop() const
    {
        return {picture->getSrcRectX(), picture->getSrcRectY(), picture->getSrcRectWidth(), picture->getSrcRectHeight()};
    }

    CCMainWindowController *c = nullptr;
    CDDImageRef original;
    CFTPicture *picture = nullptr;
    std::optional<CCImageEditing::Result> answer;
    QList<CCImageEditing::Request> requests;
};

TEST_F(ImageEditingTest, OfferedForExactlyOneUnmergedPictureWhileAnEditorIsInstalled)
{
    EXPECT_FALSE(kv::isMarker(c->valueForKey(QStringLiteral("openImageEditorDialog")), KeyValueMarker::NotApplicable));
    CCImageEditing::setEditor({});
    EXPECT_TRUE(kv::isMarker(c->valueForKey(QStringLiteral("openImageEditorDialog")), KeyValueMarker::NotApplicable))
        << "no editor in the program";
    // An editor is installed again, so the markers below can only come from the selection.
    CCImageEditing::setEditor([](const CCImageEditing::Request &, CCImageEditing::Result *) { return false; });
    // A second picture selected: which one is meant is unclear.
    CFTPicture *second = CCContentMakers::of(c)->insertImage(original, QPointF(200, 200));
    c->ftView()->select(picture);
    // The insertion left the second picture selected and select() adds to the selection, hence
    // two.
    EXPECT_EQ(c->ftView()->selection.size(), size_t(2));
    EXPECT_TRUE(kv::isMarker(c->valueForKey(QStringLiteral("openImageEditorDialog")), KeyValueMarker::NotApplicable));
    // One picture showing a merged list: nothing to edit.
    c->ftView()->deselectAll();
    c->ftView()->selectOnly(second);
    second->setPictureSourceState(true);
    EXPECT_TRUE(kv::isMarker(c->valueForKey(QStringLiteral("openImageEditorDialog")), KeyValueMarker::NotApplicable));
}

TEST_F(ImageEditingTest, AnEffectReplacesThePictureAsOneStepEditImage)
{
    // The crop must exist before the edit, so that the request can show it and the undo can bring
    // it back.
    picture->setSrcRect(0, 0, 20, 10);
    const QSizeF frame(picture->GetSizeX(), picture->GetSizeY());
    QImage sepia(40, 20, QImage::Format_RGB32);
    sepia.fill(QColor(112, 66, 20));
    answer = CCImageEditing::Result{sepia, false, QRectF()};
    edit();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].image.size(), QSize(40, 20));
    EXPECT_TRUE(requests[0].useSelection);
    // The image is 20 high and the crop covers 0 to 10 from the bottom, so its top edge is 20 - (0
    // + 10) = 10 pixels from the top.
    EXPECT_EQ(requests[0].selection, QRectF(0, 10, 20, 10)) << "lower-left image points to top-left pixels";
    EXPECT_EQ(requests[0].sourceSize, frame);
    EXPECT_EQ(undoName(), QStringLiteral("Edit Image"));
    EXPECT_EQ(picture->objectImage()->image().pixelColor(5, 5), QColor(112, 66, 20));
    EXPECT_FALSE(picture->hasSrcRect()) << "no selection chosen: the crop goes";
    c->undoManager()->undo();
    EXPECT_EQ(picture->objectImage(), original);
    EXPECT_TRUE(picture->hasSrcRect());
    EXPECT_EQ(crop(), QRectF(0, 0, 20, 10));
    EXPECT_EQ(QSizeF(picture->GetSizeX(), picture->GetSizeY()), frame);
    EXPECT_FALSE(c->undoManager()->canUndo()) << "one step";
}

TEST_F(ImageEditingTest, ACropAloneIsCropImageAndComesBackToTheEditor)
{
    // A null image means that the pixels were left alone and only the selection counts.
    answer = CCImageEditing::Result{QImage(), true, QRectF(10, 5, 20, 10)};
    edit();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_FALSE(requests[0].useSelection);
    EXPECT_EQ(undoName(), QStringLiteral("Crop Image"));
    EXPECT_EQ(picture->objectImage(), original) << "the pixels stay";
    EXPECT_TRUE(picture->hasSrcRect());
    // The flip leaves these numbers as they are: 20 - (5 + 10) = 5. The rectangle lies midway
    // between top and bottom.
    EXPECT_EQ(crop(), QRectF(10, 5, 20, 10));

    // The editor is shown the crop it chose; choosing it again changes nothing.
    c->undoManager()->removeAllActions();
    edit();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests[1].useSelection);
    EXPECT_EQ(requests[1].selection, QRectF(10, 5, 20, 10));
    // An answer equal to the current state must not leave an empty undo step behind.
    EXPECT_FALSE(c->undoManager()->canUndo());

    // A selection reaching outside the picture is kept inside it.
    answer = CCImageEditing::Result{QImage(), true, QRectF(30, -5, 40, 15)};
    edit();
    // Horizontally 30 to 70 is cut to 30 to 40, vertically -5 to 10 is cut to 0 to 10. Flipped,
    // the lower edge is 20 - (0 + 10) = 10, which gives (30, 10, 10, 10).
    EXPECT_EQ(crop(), QRectF(30, 10, 10, 10));
    c->undoManager()->undo();
    EXPECT_EQ(crop(), QRectF(10, 5, 20, 10));
}

TEST_F(ImageEditingTest, CancelChangesNothingAndAFilledShapeTakesTheEditAsItsFill)
{
    answer.reset();
    edit();
    EXPECT_EQ(requests.size(), 1);
    EXPECT_FALSE(c->undoManager()->canUndo());
    EXPECT_EQ(picture->objectImage(), original);

    // A shape filled with a picture is edited through its fill.
    auto *shape = new CFTFilledBasicShape();
    shape->SetOrigin(10, 10);
    shape->SetSize(50, 50);
    c->ftDocument()->AddObject(shape, 0, false, false);
    CComponent *w = CComponent::componentWithFTComponent(shape, c->document());
    ASSERT_NE(w, nullptr);
    // The fill is switched on and its type chosen before the image is handed over, so the shape
    // has a picture filling to receive it.
    w->setValueForKey(true, QStringLiteral("hasFill"));
    w->setValueForKey(1, QStringLiteral("fillingType"));
    w->setValueForKey(QVariant::fromValue(original), QStringLiteral("fillImageImage"));
    c->ftView()->deselectAll();
    c->ftView()->selectOnly(shape);
    // Removes the steps of the preparation, so the name read below belongs to the edit.
    c->undoManager()->removeAllActions();
    QImage grey(40, 20, QImage::Format_RGB32);
    grey.fill(Qt::gray);
    answer = CCImageEditing::Result{grey, false, QRectF()};
    edit();
    EXPECT_EQ(undoName(), QStringLiteral("Edit Image"));
    // The shape hands out its filling through a more general type; the cast also proves that the
    // edit left a picture there.
    auto *fill = dynamic_cast<CFTPicture *>(shape->GetFTFillingPicture());
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->getData().getData()->image().pixelColor(1, 1), QColor(Qt::gray));
}

} // namespace
