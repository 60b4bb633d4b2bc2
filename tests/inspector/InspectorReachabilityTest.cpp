// The inspector as the program offers it: its menu items, the Text sheet's buttons, its wells
// taking files dropped from the file manager and its design-element list.
#include "SheetTestSupport.h"

#include "formats/CCDCustomElementList.h"
#include "formats/CCDDesignElementFormat.h"
#include "formats/ui/CCDCustomElementController.h"
#include "inspector/DesignSheetView.h"
#include "inspector/IImageView.h"
#include "model/CFTDefComponent.h"
#include "model/CFTTextExt.h"
#include "platform/NotificationCenter.h"
#include "widgets/CCMenuItems.h"

#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

using namespace sheettest;

namespace {

// Adds picture files on disk, a made-up file drag and a ready picture component to SheetTest. The
// tests work the inspector's own menu items, buttons and wells, then mostly read the result back
// from the component's keys or the undo stack.
class InspectorReach : public SheetTest
{
protected:
    QString writePicture(const QString &name)
    {
        // QImage::save picks the format from the name's suffix, so the name needs one Qt can
        // write. The flat colour lets a caller recognise the picture by a single pixel.
        const QString path = folder.filePath(name);
        QImage image(24, 24, QImage::Format_ARGB32);
        image.fill(Qt::darkMagenta);
        image.save(path);
        return path;
    }
    // A file dragged from the file manager and dropped on a widget.
    void dropFile(QWidget *target, const QString &path)
    {
        // The events hold only a pointer to this data. sendEvent delivers before it returns, so
        // the data outlives both deliveries.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        // In a real drag a widget gets the drop only after accepting the enter event. A failure
        // here leaves this helper only; the calling test runs on.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        lumora::test::drainEvents();
    }
    CFTPicture *newPicture()
    {
        auto *p = new CFTPicture;
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        p->setObjectImage(CDDImage::fromImage(image));
        p->SetOrigin(30, 30);
        p->SetSize(40, 30);
        add(p);
        return p;
    }
    // Removed with its files when the fixture goes, and each test gets a fixture of its own.
    QTemporaryDir folder;
};

TEST_F(InspectorReach, SheetItemsShowTheirAmpersand)
{
    QAction *fill = nullptr;
    // Matching on the plain title keeps the search independent of the escaping checked below.
    for (QAction *a : inspector->sheetMenuItems())
        if (menuItemTitle(a) == QStringLiteral("Fill & Shadow"))
            fill = a;
    ASSERT_TRUE(fill);
    // Qt takes a single ampersand in an action's text as a mnemonic mark, so a literal one has to
    // be doubled.
    EXPECT_EQ(fill->text(), QStringLiteral("Fill && Shadow"));
}

TEST_F(InspectorReach, TextSheetSizeButtonsStepTheFontByOnePoint)
{
    auto *box = static_cast<CFTTextExt *>(add(new CFTTextExt(40, 40, 200, 80)));
    box->SetString(CDDString(QStringLiteral("Sized")));
    select({box});
    show<QWidget>("text", "textView");
    const double size = key(box, "textFontSize").toDouble();
    ASSERT_GT(size, 0);
    auto *bigger = control<QPushButton>("_textIncSizeButton");
    auto *smaller = control<QPushButton>("_textDecSizeButton");
    ASSERT_TRUE(bigger->isEnabled() && smaller->isEnabled());
    QTest::mouseClick(bigger, Qt::LeftButton);
    lumora::test::drainEvents();
    EXPECT_DOUBLE_EQ(key(box, "textFontSize").toDouble(), size + 1);
    QTest::mouseClick(smaller, Qt::LeftButton);
    // From 12 points the clicks give 13, 12 and 11. The one undo below must take back the last
    // click alone and give 12; if these two clicks shared a step, it would give 13.
    QTest::mouseClick(smaller, Qt::LeftButton);
    lumora::test::drainEvents();
    EXPECT_DOUBLE_EQ(key(box, "textFontSize").toDouble(), size - 1);
    undo()->undo();
    lumora::test::drainEvents();
    EXPECT_DOUBLE_EQ(key(box, "textFontSize").toDouble(), size);
}

TEST_F(InspectorReach, PictureAndMaskWellsTakeAFileFromTheFileManager)
{
    CFTPicture *picture = newPicture();
    select({picture});
    show<QWidget>("image", "imageView");
    const QString maskFile = writePicture(QStringLiteral("mask.png"));
    dropFile(control<IImageView>("_imageMaskView"), maskFile);
    EXPECT_TRUE(key(picture, "imageMasked").toBool());

    // The fill well of a shape filled with a picture takes a dropped picture file instead.
    CFTComponent *shape = add(new CFTFilledBasicShape(120, 40, 60, 40, nullptr));
    setKey(shape, "hasFill", true);
    setKey(shape, "fillingType", 1);
    // Green differs from the colour writePicture uses, so the dark magenta pixel found later must
    // come from the dropped file.
    QImage first(8, 8, QImage::Format_RGB32);
    first.fill(Qt::green);
    setKey(shape, "fillImageImage", QVariant::fromValue(CDDImage::fromImage(first)));
    select({shape});
    show<QWidget>("graphic", "fillImageView");
    dropFile(control<IImageView>("_fillImageContainer"), writePicture(QStringLiteral("fill.png")));
    const CDDImageRef filled = key(shape, "fillImageImage").value<CDDImageRef>();
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->image().pixelColor(0, 0), QColor(Qt::darkMagenta));
    // A file that is no picture changes nothing.
    const QString text = folder.filePath(QStringLiteral("note.txt"));
    // Opening for writing creates the file and the temporary closes it at once, so the drop names
    // a file that exists but is empty.
    QFile(text).open(QIODevice::WriteOnly);
    // Counted after the earlier edits, so that only a step added by the next drop would show.
    const int before = undo()->undoCount();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(text)});
    // dropFile does not fit here, since it requires the enter event to be accepted. Sent alone,
    // the drop reaches the well's drop handling with no refusal before it.
    QDropEvent drop(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(control<IImageView>("_fillImageContainer"), &drop);
    lumora::test::drainEvents();
    EXPECT_EQ(undo()->undoCount(), before);
}

TEST_F(InspectorReach, TheDesignElementListOffersCustomElements)
{
    CCDCustomElementController *dialog = CCDCustomElementController::sharedCustomElementController(c->window());
    dialog->btnAdd();
    dialog->btnOk();
    lumora::test::drainEvents();
    auto *sheetView = show<CCDesignElementSheetView>("document", "documentView");
    ASSERT_TRUE(sheetView);
    QMenu *custom = sheetView->designElementMenu()->findChild<QMenu *>(QStringLiteral("customDesignElements"));
    ASSERT_TRUE(custom);
    // One btnAdd call must give exactly one entry, which also relies on the custom list being
    // empty when the test starts.
    ASSERT_EQ(custom->actions().size(), 1);
    custom->actions().front()->trigger();
    lumora::test::drainEvents();
    EXPECT_EQ(c->ftDocument()->getDocumentType(), 44);
    // The list and the formats are shared beyond this fixture, so the added element is taken out
    // again. The notification goes last, so that whoever listens finds the reloaded formats.
    CCDCustomElementList::getShared().remove();
    CCDDesignElementFormat::loadCustomDesignElementFormats();
    NotificationCenter::defaultCenter()->post(CCDCustomElementController::listChangedNotification());
    lumora::test::drainEvents();
}

} // namespace
