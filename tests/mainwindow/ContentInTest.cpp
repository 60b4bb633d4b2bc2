// Pictures and text coming into a window, circular arrangement and the spelling check, driven
// through the menu bar, the clipboard and the spelling panel.

#include "ModalAnswers.h"
#include "WindowTestSupport.h"

#include "document/CComponent.h"
#include "foundation/CCEnvironment.h"
#include "foundation/CDDImageRegistry.h"
#include "mainwindow/CCCircularCommands.h"
#include "mainwindow/CCContentMakers.h"
#include "mainwindow/CCObjectCommands.h"
#include "mainwindow/CCSpellingWalk.h"
#include "model/CFTAddressText.h"
#include "model/CFTBoxField.h"
#include "model/CFTCircleText.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTFilledBasicShape.h"
#include "model/CFTPicture.h"
#include "model/CFTTextExt.h"
#include "model/FTModelNotifications.h"
#include "model/FTSpellCheckStep.h"
#include "platform/KeyValueObject.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "shell/CCMainMenuBar.h"
#include "text/CCSpellChecker.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>

using namespace windowtest;

namespace {

// Puts a fresh window through the ways content enters it and checks what then lies on the first
// page. A test fixes the page size where geometry matters, acts through a menu item, a key press
// or a direct call to the makers, and reads back the layer, the selection and the name of the undo
// step. File panels and alerts get their answers queued before the action that opens them. The
// clipboard, the settings, the spelling panel with its ignored words and the beeper outlive a
// single window, so SetUp empties the clipboard and the tests put back the settings key and the
// beeper they replace.
class ContentInTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        bar = CCMainMenuBar::shared();
        QGuiApplication::clipboard()->clear();
        c = openWindow();
        doc = c->ftDocument();
        view = c->ftView();
        makers = CCContentMakers::of(c);
    }
    void TearDown() override
    {
        c->setCloseGuard({});
        WindowTest::TearDown();
    }

    void setPage(double w, double h)
    {
        doc->setDocumentSizeX(w, 0, false);
        doc->setDocumentSizeY(h, 0, false);
    }
    // A picture file of w x h pixels (72 dpi, so as many points).
    QString pictureFile(const QString &name, int w, int h)
    {
        // Writing the same name again overwrites the file, which is how the copy-name check below
        // gets a changed "twice.png". The format follows the suffix of the name.
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = folder.filePath(name);
        image.save(path);
        return path;
    }
    // The open panel, once it runs, answers with the file, as a user picks it.
    static void answerOpenPanel(const QString &path)
    {
        // The zero timer fires at the next turn of an event loop, so this must be called before
        // the action that opens the panel. The lambda holds its own copy of the path because it
        // runs after this function has returned.
        QTimer::singleShot(0, [path] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QFileDialog *>(w)) {
                    lumora::test::chooseInFileDialog(dialog, path);
                }
        });
    }
    QAction *item(const char *commandOrKey)
    {
        // Visibility and enabling are brought up to date before the lookup, so callers see the
        // item as it stands for the present selection and not as it was when last shown.
        bar->validateForDisplay();
        return bar->itemFor(QString::fromLatin1(commandOrKey));
    }
    void pick(const char *commandOrKey)
    {
        // A null, hidden or disabled item fails here instead of being triggered. A failed ASSERT
        // returns from pick alone, so the calling test runs on to its own checks. Events are
        // drained after the trigger so that queued work is done before the caller looks at the
        // page.
        QAction *a = item(commandOrKey);
        ASSERT_NE(a, nullptr) << commandOrKey;
        ASSERT_TRUE(a->isVisible() && a->isEnabled()) << commandOrKey;
        a->trigger();
        lumora::test::drainEvents();
    }
    // Objects of page index 0 only; a text added to index 1 does not show up here. It returns a
    // reference, so loops that delete objects walk a copy of the list.
    const FTComponentList &layer() const { return doc->GetComponents(0, false, false); }
    QString undoName() const { return c->undoManager()->undoActionName(); }
    void undo()
    {
        c->undoManager()->undo();
        lumora::test::drainEvents();
    }
    // Half the size added to the origin: origin (-140, -17.5) with size 300 x 75 gives (10, 20).
    static QPointF centreOf(const CFTComponent *x)
    {
        return {x->GetOriginX() + x->GetSizeX() / 2, x->GetOriginY() + x->GetSizeY() / 2};
    }

    QTemporaryDir folder;
    CCMainMenuBar *bar = nullptr;
    CCMainWindowController *c = nullptr;
    CFTCoreDoc *doc = nullptr;
    CFTCoreView *view = nullptr;
    CCContentMakers *makers = nullptr;
};

} // namespace

TEST_F(ContentInTest, FromFileScalesALargePictureToHalfThePageAndCentresIt)
{
    setPage(300, 300);
    const QString path = pictureFile(QStringLiteral("large.png"), 2000, 1500);
    answerOpenPanel(path);
    QTest::keyClick(c->window(), Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    lumora::test::drainEvents();

    ASSERT_EQ(layer().size(), 1u);
    auto *picture = dynamic_cast<CFTPicture *>(layer().front());
    ASSERT_NE(picture, nullptr);
    // 2000 x 1500 is larger than the page, so it shrinks to half the page's area, 45000, at 4:3.
    // The width is sqrt(45000 * 4 / 3) = 244.95 and the height sqrt(45000 * 3 / 4) = 183.71.
    EXPECT_NEAR(picture->GetSizeX(), 244.95, 0.01);
    EXPECT_NEAR(picture->GetSizeY(), 183.71, 0.01);
    EXPECT_NEAR(centreOf(picture).x(), 150, 1e-6);
    EXPECT_NEAR(centreOf(picture).y(), 150, 1e-6);
    EXPECT_TRUE(view->isSelected(picture));
    EXPECT_EQ(undoName(), QStringLiteral("Insert"));
    // Its source went into the run's temporary folder.
    EXPECT_TRUE(QFileInfo::exists(picture->getDataRef().getData()));
    // Taking the picture out again leaves the page empty, so the toolbar round below can expect
    // exactly one object.
    undo();
    EXPECT_TRUE(layer().empty());

    // The same from the toolbar's picture item (offered by "Customize Toolbar…").
    const QString identifier = QStringLiteral("Insert Picture Item Identifier");
    ASSERT_TRUE(CCMainWindowController::toolbarAllowedItemIdentifiers().contains(identifier));
    // The item is on offer but not in the toolbar yet, so its identifier is appended to the
    // current ones before its action is asked for.
    c->setToolbarItemIdentifiers(c->toolbarItemIdentifiers() << identifier);
    QAction *toolbarItem = c->toolbarAction(identifier);
    ASSERT_NE(toolbarItem, nullptr);
    const QString small = pictureFile(QStringLiteral("small.png"), 40, 30);
    answerOpenPanel(small);
    toolbarItem->trigger();
    lumora::test::drainEvents();
    ASSERT_EQ(layer().size(), 1u);
    EXPECT_EQ(layer().front()->GetSizeX(), 40);
    EXPECT_EQ(undoName(), QStringLiteral("Insert"));
    undo();

    // A picture no larger in area than the page but wider than it fits the page's width, in its
    // proportions (it never reaches past the design element); a smaller one keeps its size.
    const CDDImageRef wide = CDDImage::fromFile(pictureFile(QStringLiteral("wide.png"), 400, 100));
    CFTPicture *kept = makers->insertImage(wide, QPointF(10, 20));
    ASSERT_NE(kept, nullptr);
    // 400 x 100 covers 40000 of the page's 90000, so the half-area rule does not apply, but 400 is
    // wider than 300. The scale 300 / 400 gives 300 x 75, and centring that on (10, 20) puts the
    // origin at (10 - 150, 20 - 37.5). The origin may lie off the page; only the size is fitted.
    EXPECT_EQ(QRectF(kept->GetOriginX(), kept->GetOriginY(), kept->GetSizeX(), kept->GetSizeY()),
              QRectF(-140, -17.5, 300, 75));
    const CDDImageRef tall = CDDImage::fromFile(pictureFile(QStringLiteral("guitar.png"), 60, 900));
    CFTPicture *fitted = makers->insertImage(tall, QPointF(150, 150));
    ASSERT_NE(fitted, nullptr);
    // Here the height decides: 900 shrinks to 300, a third, so the width goes from 60 to 20.
    // Centred on (150, 150), the picture starts at (140, 0).
    EXPECT_EQ(QRectF(fitted->GetOriginX(), fitted->GetOriginY(), fitted->GetSizeX(), fitted->GetSizeY()),
              QRectF(140, 0, 20, 300));

    // The same unchanged file twice: one copy name; changed since: a new name beside it.
    const QString twice = pictureFile(QStringLiteral("twice.png"), 20, 20);
    // Inserts the file and returns the bare name of the copy the new picture refers to. It relies
    // on a new object being added at the end of the layer.
    const auto referenceOfNew = [this](const QString &file) {
        EXPECT_TRUE(makers->makeNewImageFromContentsOfFile(file, QPointF(50, 50)));
        return QFileInfo(layer().back()->getDataRef().getData()).fileName();
    };
    EXPECT_EQ(referenceOfNew(twice), QStringLiteral("twice.png"));
    EXPECT_EQ(referenceOfNew(twice), QStringLiteral("twice.png"));
    pictureFile(QStringLiteral("twice.png"), 30, 30);
    // The content behind "twice.png" differs now, and the two earlier pictures still refer to the
    // first copy. The new content therefore gets its own name instead of replacing theirs.
    EXPECT_EQ(referenceOfNew(twice), QStringLiteral("twice-1.png"));
}

TEST_F(ContentInTest, CataloguePictureFillsShapesAndReplacesPicturesElseInserts)
{
    setPage(300, 300);
    const CDDImageRef square = CDDImage::fromFile(pictureFile(QStringLiteral("square.png"), 50, 50));
    const CDDImageRef landscape = CDDImage::fromFile(pictureFile(QStringLiteral("landscape.png"), 80, 20));

    // Nothing selected: a new picture at the page centre, "Insert".
    makers->insertImage(landscape, QPointF(10, 10), true);
    ASSERT_EQ(layer().size(), 1u);
    EXPECT_EQ(centreOf(layer().front()), QPointF(150, 150));
    EXPECT_EQ(undoName(), QStringLiteral("Insert"));

    // A cropped picture and a filled shape selected.
    auto *picture = new CFTPicture(CDDPicture(square));
    picture->SetOrigin(20, 40);
    picture->SetSize(40, 40);
    // The crop is set so that the later hasSrcRect check means something: the replacement must not
    // inherit it.
    picture->setSrcRect(0, 0, 10, 10);
    doc->AddObject(picture, 0, false, false);
    auto *shape = new CFTFilledBasicShape(200, 200, 30, 30, nullptr);
    doc->AddObject(shape, 0, false, false);
    view->deselectAll();
    view->select(picture);
    view->select(shape);
    const size_t before = layer().size();

    // The call touches two objects, a fill and a replacement. The explicit group joins both into
    // one step, which the single undo further down depends on.
    c->undoManager()->beginUndoGrouping();
    makers->insertImage(landscape, QPointF(), true);
    c->undoManager()->endUndoGrouping();
    EXPECT_EQ(undoName(), QStringLiteral("Replace"));
    EXPECT_EQ(layer().size(), before);
    // The shape takes the picture as its fill.
    EXPECT_TRUE(shape->IsFilled());
    EXPECT_EQ(shape->GetFillingType(), kFillImage);
    // The picture is replaced by a new one: old area and centre, the new proportions, no crop.
    EXPECT_EQ(std::find(layer().begin(), layer().end(), picture), layer().end());
    CFTPicture *replaced = nullptr;
    // The landscape image is now in two pictures: the one inserted at the start of the test, which
    // is first in the layer, and the replacement. Leaving out the front object finds the
    // replacement.
    for (CFTComponent *x : layer())
        if (auto *p = dynamic_cast<CFTPicture *>(x); p && p->objectImage() == landscape && x != layer().front())
            replaced = p;
    ASSERT_NE(replaced, nullptr);
    // The old picture was 40 x 40 = 1600 and the new image is 80 : 20 = 4. Width sqrt(1600 * 4) =
    // 80 and height 20 keep the area, and the old centre is (20 + 20, 40 + 20) = (40, 60).
    EXPECT_NEAR(replaced->GetSizeX() * replaced->GetSizeY(), 1600, 1e-6);
    EXPECT_NEAR(replaced->GetSizeX() / replaced->GetSizeY(), 4, 1e-6);
    EXPECT_NEAR(centreOf(replaced).x(), 40, 1e-6);
    EXPECT_NEAR(centreOf(replaced).y(), 60, 1e-6);
    EXPECT_FALSE(replaced->hasSrcRect());

    // One undo: the old picture back at its place, the shape unfilled.
    undo();
    // The same pointer is in the layer again, so undo brings back the original object and not a
    // copy of it.
    EXPECT_NE(std::find(layer().begin(), layer().end(), picture), layer().end());
    // Either half may be false: the shape may keep an image filling type as long as it is not
    // filled.
    EXPECT_FALSE(shape->IsFilled() && shape->GetFillingType() == kFillImage);
}

TEST_F(ContentInTest, PastedFilesHtmlAndPictures)
{
    setPage(300, 300);
    lumora::test::drainEvents();
    // The point is read before the paste because the expected positions are worked out from it. It
    // is read again before the HTML paste, so that neither check leans on a value taken for
    // another view state.
    QPointF centre = makers->visibleCentre();
    QFile text(folder.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();

    // Three files, the second no picture: two pictures, 10 pt apart, one "Paste".
    auto *files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(pictureFile(QStringLiteral("a.png"), 20, 20)), QUrl::fromLocalFile(text.fileName()),
                    QUrl::fromLocalFile(pictureFile(QStringLiteral("b.png"), 30, 10))});
    // The clipboard takes ownership of the QMimeData, so the test must not delete it. The object
    // passed straight to makeNewImageFromPasteboard below stays with the test and is deleted
    // there.
    QGuiApplication::clipboard()->setMimeData(files);
    pick("paste:");
    ASSERT_EQ(layer().size(), 2u);
    EXPECT_EQ(centreOf(layer()[0]), centre);
    // The offset counts inserted pictures, not files: b.png is third in the list but sits one step
    // of 10 from the centre, since the text file used up no step.
    EXPECT_EQ(centreOf(layer()[1]), centre + QPointF(10, 10));
    EXPECT_EQ(undoName(), QStringLiteral("Paste"));
    undo();
    EXPECT_TRUE(layer().empty());

    // HTML becomes a 100 x 100 text box at the point; the picture it names is not loaded.
    centre = makers->visibleCentre();
    auto *html = new QMimeData;
    // /dev/zero never comes to an end, so a paste that tried to load the image would not return.
    // Reaching the checks below already shows that it was left alone.
    html->setHtml(QStringLiteral("<p>Side <b>A</b><img src=\"file:///dev/zero\"></p>"));
    html->setText(QStringLiteral("Side A"));
    QGuiApplication::clipboard()->setMimeData(html);
    pick("paste:");
    ASSERT_EQ(layer().size(), 1u);
    auto *box = dynamic_cast<CFTTextExt *>(layer().front());
    ASSERT_NE(box, nullptr);
    // Unlike a picture, the box has its origin at the point instead of its centre.
    EXPECT_EQ(QRectF(box->GetOriginX(), box->GetOriginY(), box->GetSizeX(), box->GetSizeY()),
              QRectF(centre.x(), centre.y(), 100, 100));
    EXPECT_TRUE(box->textStorage()->toPlainText().startsWith(QStringLiteral("Side A")));
    EXPECT_EQ(undoName(), QStringLiteral("Paste"));

    // Picture data from another program.
    auto *picture = new QMimeData;
    QImage pixels(12, 8, QImage::Format_RGB32);
    pixels.fill(Qt::red);
    picture->setImageData(pixels);
    // The last argument says whether the data comes from this program. It is false here and the
    // picture still goes in, so plain image data does not depend on it, unlike the private types
    // in the next test.
    EXPECT_TRUE(makers->makeNewImageFromPasteboard(picture, QPointF(50, 50), nullptr, nullptr, false, false));
    EXPECT_EQ(centreOf(layer().back()), QPointF(50, 50));
    EXPECT_EQ(layer().back()->GetSizeX(), 12);
    delete picture;

    // A picture copied from a web page comes with markup around it: the picture pastes.
    auto *copied = new QMimeData;
    copied->setHtml(QStringLiteral("<img src=\"https://example.org/a.png\">"));
    // The same pixels as before, now offered next to HTML. Markup alone made a text box above;
    // with image data beside it, the image is what gets pasted.
    copied->setImageData(pixels);
    QGuiApplication::clipboard()->setMimeData(copied);
    pick("paste:");
    EXPECT_EQ(layer().back()->getClassID(), CFTPicture::kClassID);
}

TEST_F(ContentInTest, PrivatePictureTypesOnlyFromThisProgramAndOnlyPlainNames)
{
    const CDDImageRef image = CDDImage::fromFile(pictureFile(QStringLiteral("named.png"), 10, 10));
    ASSERT_TRUE(CDDImageRegistry::setName(image, QStringLiteral("named-art.png")));
    const CDDImageRef byPath = CDDImage::fromFile(pictureFile(QStringLiteral("path.png"), 10, 10));
    // This name is the prefix followed by the full path, while the data reference cases below pass
    // the bare path.
    ASSERT_TRUE(CDDImageRegistry::setName(byPath, QStringLiteral("PREFIX_FILE") + folder.filePath(QStringLiteral("path.png"))));
    // Each row is a type, its value, whether it counts as this program's own data, and whether a
    // picture should result. The first two rows differ only in own, as do the last two, so the
    // origin alone decides there. The two in between are refused although own is true, because
    // their values are not plain names.
    const struct
    {
        const char *type;
        QString value;
        bool own;
        bool inserts;
    } cases[] = {
        {CCContentMakers::namedImageMimeType(), QStringLiteral("named-art.png"), true, true},
        {CCContentMakers::namedImageMimeType(), QStringLiteral("named-art.png"), false, false},
        {CCContentMakers::namedImageMimeType(), QStringLiteral("../named-art.png"), true, false},
        {CCContentMakers::namedImageMimeType(), QStringLiteral("PREFIX_FILE/etc/passwd"), true, false},
        {CCContentMakers::dataRefMimeType(), folder.filePath(QStringLiteral("path.png")), true, true},
        {CCContentMakers::dataRefMimeType(), folder.filePath(QStringLiteral("path.png")), false, false},
    };
    for (const auto &k : cases) {
        QMimeData data;
        data.setData(QString::fromLatin1(k.type), k.value.toUtf8());
        // The count is taken afresh for each row, since the accepted rows leave their pictures on
        // the page.
        const size_t before = layer().size();
        EXPECT_EQ(makers->makeNewImageFromPasteboard(&data, QPointF(40, 40), nullptr, nullptr, false, k.own), k.inserts)
            << k.type << " " << k.value.toStdString() << " " << k.own;
        EXPECT_EQ(layer().size(), before + (k.inserts ? 1 : 0));
    }

    // A named picture dropped onto a filled shape becomes its fill and inserts nothing.
    auto *shape = new CFTFilledBasicShape(0, 0, 30, 30, nullptr);
    doc->AddObject(shape, 0, false, false);
    QMimeData named;
    named.setData(QString::fromLatin1(CCContentMakers::namedImageMimeType()), QByteArrayLiteral("named-art.png"));
    const size_t before = layer().size();
    // The shape is passed as the target. The result is true although the layer does not grow, so
    // true means the data was used, not that an object was added.
    EXPECT_TRUE(makers->makeNewImageFromPasteboard(&named, QPointF(), nullptr, shape, true, true));
    EXPECT_EQ(layer().size(), before);
    EXPECT_TRUE(shape->IsFilled());
    EXPECT_EQ(shape->GetFillingType(), kFillImage);

    // A picture whose name points at a file that is no picture gets no copy of it.
    const CDDImageRef mislabelled = CDDImage::fromImage(QImage(4, 4, QImage::Format_RGB32));
    ASSERT_TRUE(CDDImageRegistry::setName(mislabelled, QStringLiteral("PREFIX_FILE/etc/hostname")));
    CFTPicture *p = makers->insertImage(mislabelled, QPointF(5, 5));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->getDataRef().getData().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(CCEnvironment::tempPath() + QStringLiteral("/hostname")));
}

TEST_F(ContentInTest, GenerateRandomRefusesAPathHoldingNoPlugInAndTextGraphicsWaitForTheirOwner)
{
    // The user's plug-in path holds a file that is no plug-in: the item is offered (nothing is
    // loaded to offer it), and choosing it says why nothing can be generated.
    QFile bogus(folder.filePath(QStringLiteral("CoreImageFilter.so")));
    ASSERT_TRUE(bogus.open(QIODevice::WriteOnly));
    bogus.write("not a library");
    bogus.close();
    // The setting lives outside the window and is kept between runs, so the key is removed again
    // at the end of the checks that need it.
    QSettings().setValue(QStringLiteral("CIFPlugInPath"), bogus.fileName());
    QAction *generate = item("openImageGenerator");
    ASSERT_NE(generate, nullptr);
    EXPECT_TRUE(generate->isVisible());
    EXPECT_TRUE(generate->isEnabled());
    const size_t before = layer().size();
    QStringList said;
    ModalAnswers answers;
    // The answer is queued before the item is picked, because the alert waits for one. It records
    // the alert's texts in said, and the second of them is the one that gives the reason.
    answers.then(ModalAnswers::noteAlert(&said));
    pick("openImageGenerator");
    EXPECT_TRUE(answers.allAnswered());
    ASSERT_EQ(said.size(), 2);
    EXPECT_TRUE(said.at(1).contains(QStringLiteral("no image-effects plug-in"))) << said.at(1).toStdString();
    EXPECT_EQ(layer().size(), before);
    QSettings().remove(QStringLiteral("CIFPlugInPath"));
    // The text-graphics program does not exist here.
    EXPECT_FALSE(item("glyphora:")->isVisible());
    EXPECT_FALSE(item("editLinkBackItems:")->isVisible());
}

TEST_F(ContentInTest, CircularArrangementSpreadsAnglesAndEvensDistances)
{
    setPage(300, 300);
    const QPointF o(150, 150);
    // Four squares at distances 10, 20, 30 and 40 in odd directions.
    const double distances[] = {10, 20, 30, 40};
    const double directions[] = {2.0, 0.3, 4.0, 5.5};
    FTComponentList boxes;
    view->deselectAll();
    for (int i = 0; i < 4; ++i) {
        const QPointF at = o + distances[i] * QPointF(std::cos(directions[i]), std::sin(directions[i]));
        // The box is 10 x 10, so taking 5 from each coordinate puts its centre exactly on the
        // wanted point. The arrangement commands are judged by centres, not origins.
        auto *b = new CFTBoxField(at.x() - 5, at.y() - 5, 10, 10, nullptr);
        doc->AddObject(b, 0, false, false);
        view->select(b);
        boxes.push_back(b);
    }
    lumora::test::drainEvents();

    // Arrange > Distribute > Equal Angles.
    pick("circularAlignMiddle");
    for (int i = 0; i < 4; ++i) {
        const QPointF d = centreOf(boxes[i]) - o;
        EXPECT_NEAR(std::hypot(d.x(), d.y()), distances[i], 1e-6) << i;
        // atan2 answers between -pi and pi; adding a full turn and taking fmod brings the angle
        // into 0 to 2 pi.
        const double angle = std::fmod(std::atan2(d.y(), d.x()) + 2 * M_PI, 2 * M_PI);
        // Remainder wraps the difference to at most half a turn either way. Without it, box 0 at a
        // hair below 2 pi would look a full turn away from its target 0.
        EXPECT_NEAR(std::remainder(angle - i * M_PI / 2, 2 * M_PI), 0, 1e-6) << i;
    }
    undo();
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(centreOf(boxes[i]).x(), (o + distances[i] * QPointF(std::cos(directions[i]), std::sin(directions[i]))).x(),
                    1e-6);

    // Distances 10, 20, 60 become 30 (Average Distance), one undo step.
    view->deselectAll();
    const double three[] = {10, 20, 60};
    FTComponentList spaced;
    for (int i = 0; i < 3; ++i) {
        const QPointF at = o + three[i] * QPointF(std::cos(1.0 + 2 * i), std::sin(1.0 + 2 * i));
        auto *b = new CFTBoxField(at.x() - 5, at.y() - 5, 10, 10, nullptr);
        doc->AddObject(b, 0, false, false);
        view->select(b);
        spaced.push_back(b);
    }
    lumora::test::drainEvents();
    pick("circularSpacing");
    for (CFTComponent *b : spaced) {
        const QPointF d = centreOf(b) - o;
        EXPECT_NEAR(std::hypot(d.x(), d.y()), 30, 0.05);
    }
    undo();
    // Box 2 was placed at 1.0 + 2 * 2 = 5 radians and distance 60, so one undo has to bring back
    // that full distance.
    EXPECT_NEAR(centreOf(spaced[2]).x(), o.x() + 60 * std::cos(5.0), 1e-6);

    // One object: the commands are not offered.
    view->deselectAll();
    view->select(spaced[0]);
    lumora::test::drainEvents();
    EXPECT_FALSE(item("circularSpacing")->isEnabled());
    // Its angle reads from the centre: below the centre is pi/2.
    spaced[0]->SetOrigin(o.x() - 5, o.y() + 20 - 5);
    EXPECT_NEAR(c->valueForKey(QStringLiteral("angleOfSelectedComponentsCenterFromDocumentsCenter")).toDouble(), M_PI / 2,
                1e-9);
}

TEST_F(ContentInTest, SelectionWithoutAreaTakesTheCentreOfItsCorners)
{
    setPage(300, 300);
    // A line without height right of and above the centre: its middle (220, 100) counts, not (0, 0).
    auto *line = new CFTBoxField(200, 100, 40, 0, nullptr);
    doc->AddObject(line, 0, false, false);
    view->deselectAll();
    view->select(line);
    // The middle is 70 right of and 50 above the page centre. atan2(-50, 70) is about -0.62, and
    // the full turn makes it about 5.66, since the key answers with angles that are not negative.
    const double expected = std::atan2(100 - 150, 220 - 150) + 2 * M_PI;
    const QString key = QStringLiteral("angleOfSelectedComponentsCenterFromDocumentsCenter");
    EXPECT_NEAR(c->valueForKey(key).toDouble(), expected, 1e-9);
    // Turning it to 0 puts its middle on the positive x axis at its distance.
    c->setValueForKey(0.0, key);
    EXPECT_NEAR(centreOf(line).y(), 150, 1e-6);
    EXPECT_NEAR(centreOf(line).x(), 150 + std::hypot(70, 50), 1e-6);
}

TEST_F(ContentInTest, CircularTextFillsHalfTheVisibleArea)
{
    CCCircularCommands::of(c)->insertCircleText(QRectF(0, 0, 400, 300));
    ASSERT_EQ(layer().size(), 1u);
    const CFTComponent *made = layer().front();
    EXPECT_EQ(made->getClassID(), CFTCircleText::kClassID);
    // The side is half the shorter edge, 300 / 2 = 150. Centred on (200, 150), the square starts
    // at (200 - 75, 150 - 75) = (125, 75).
    EXPECT_EQ(QRectF(made->GetOriginX(), made->GetOriginY(), made->GetSizeX(), made->GetSizeY()),
              QRectF(125, 75, 150, 150));
    undo();
    EXPECT_TRUE(layer().empty());

    // From Insert > Circular Text: centred in what the canvas shows.
    const QRectF visible = c->docView()->visiblePageRect();
    pick("insertCircleText:");
    ASSERT_EQ(layer().size(), 1u);
    const double side = std::min(visible.width(), visible.height()) / 2;
    EXPECT_NEAR(layer().front()->GetSizeX(), side, 1e-6);
    EXPECT_NEAR(centreOf(layer().front()).x(), visible.center().x(), 1e-6);
    EXPECT_NEAR(centreOf(layer().front()).y(), visible.center().y(), 1e-6);
    EXPECT_TRUE(view->isSelected(layer().front()));
}

TEST_F(ContentInTest, SpellingWalksLinkedBoxesThenLaterPagesAndBeepsOnceARound)
{
    // Boxes 1 to 3 linked on page 1, a text on page 2.
    ASSERT_GE(doc->addPage(2, 1, -1), 0);
    auto *b1 = new CFTTextExt(10, 10, 120, 40);
    auto *b2 = new CFTTextExt(10, 60, 120, 40);
    auto *b3 = new CFTTextExt(10, 110, 120, 40);
    // Box 3 is added first on purpose: the layer order is b3, b1, b2 while the chain order is b1,
    // b2, b3. The walk is expected to follow the chain, so the two must differ for the checks to
    // tell them apart.
    doc->AddObject(b3, 0, false, false);
    doc->AddObject(b1, 0, false, false);
    doc->AddObject(b2, 0, false, false);
    ASSERT_TRUE(b2->insertIntoChain(b1, 1, nullptr));
    ASSERT_TRUE(b3->insertIntoChain(b1, 2, nullptr));
    // Each word here and in the second page's text is spelled correctly, so no word stops the walk
    // and it can run its whole round without a click.
    b1->SetString(CDDString(QStringLiteral("one two three four five six seven eight nine ten")));
    auto *text = new CFTAddressText(10, 10, textCategory(0), nullptr);
    text->SetString(CDDString(QStringLiteral("eleven")));
    doc->AddObject(text, 1, false, false);

    CCSpellingWalk *walk = CCSpellingWalk::of(c);
    // The text on page 2 is the last stop, so the walk wraps to the head of the chain and not to
    // b3, which comes first in the layer.
    EXPECT_EQ(walk->nextForCheckSpellingAfterComponent(text), b1);
    EXPECT_EQ(walk->nextForCheckSpellingAfterComponent(b2), b3);

    QList<CFTComponent *> checked;
    QObject recorder;
    // The sender is given as the controller's FTWindowControllerLink base. Converting a pointer to
    // a base class can change its address, so the cast is part of what identifies the sender.
    NotificationCenter::defaultCenter()->addObserver(
        &recorder, QString::fromLatin1(kFTNextStepForCheckSpelling), static_cast<const FTWindowControllerLink *>(c),
        [&checked](const Notification &n) {
            // The component travels as an integer. A missing key reads as 0 and so turns into a
            // null pointer.
            checked << reinterpret_cast<CFTComponent *>(n.userInfo.value(QString::fromLatin1(kFTCheckedKey)).value<quintptr>());
        });
    int beeps = 0;
    // The beeper is shared by all windows and the counter is a local captured by reference. The
    // real beep must be put back before this function ends, or a later walk would write to a dead
    // variable.
    CCSpellingWalk::beeper() = [&beeps] { ++beeps; };

    pick("checkSpelling:");
    // The walk moves on while events are handled. The limit of 20 turns makes a walk that does not
    // finish fail the checks below instead of hanging the test.
    for (int i = 0; i < 20 && beeps == 0; ++i)
        lumora::test::drainEvents();
    // Each step names the component just finished. The first is null because nothing has been
    // checked yet, and the last is the text on page 2, after which the round is over.
    EXPECT_EQ(checked, (QList<CFTComponent *>{nullptr, b1, b2, b3, text}));
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(walk->isRunning());
    // The round ends where it started: page 1, nothing selected.
    EXPECT_EQ(c->currentSide(), 0);
    EXPECT_TRUE(view->selection.empty());
    CCSpellingWalk::beeper() = [] { QApplication::beep(); };
}

// The first text of a walk goes (deleted, or turned into a picture) while the panel shows the
// second: the walk goes on to the end of its round and ends there with one beep.
TEST_F(ContentInTest, SpellingEndsItsRoundWhenTheTextItStartedWithHasGone)
{
    // Without a dictionary no word counts as misspelled, so the panel would not stop at the texts
    // this test relies on.
    if (!CCSpellChecker::shared() || !CCSpellChecker::shared()->isValid())
        GTEST_SKIP() << "no en_US dictionary";
    CCObjectCommands *objects = CCObjectCommands::of(c);
    const struct
    {
        const char *how;
        std::function<void()> remove;
    } ways[] = {
        {"deleted", [this] { QTest::keyClick(c->docView(), Qt::Key_Delete); }},
        {"turned into a picture", [objects] { objects->action(QStringLiteral("convertTextToImage"))->trigger(); }},
    };
    CCSpellingPanel *panel = CCSpellingPanel::shared();
    int beeps = 0;
    CCSpellingWalk::beeper() = [&beeps] { ++beeps; };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        // The loop runs over a copy because DeleteObject changes the layer. The second way then
        // starts with an empty page and only its own three texts.
        for (CFTComponent *old : FTComponentList(layer()))
            doc->DeleteObject(old, 0, false, false);
        CFTComponent *texts[3];
        // The first two texts hold a misspelled word each and the third holds none. The panel
        // therefore stops twice, and after the second stop it has one clean text left to pass
        // before the round closes.
        const char *words[] = {"Thiss label", "is wrng", "all fine"};
        for (int i = 0; i < 3; ++i) {
            auto *text = new CFTAddressText(10, 10 + 40 * i, textCategory(0), nullptr);
            text->SetString(CDDString(QString::fromLatin1(words[i])));
            doc->AddObject(text, 0, false, false);
            texts[i] = text;
        }
        beeps = 0;
        QApplication::setActiveWindow(c->window());
        lumora::test::drainEvents();
        pick("checkSpelling:");
        ASSERT_EQ(panel->component(), texts[0]);
        QTest::mouseClick(panel->findNextButton(), Qt::LeftButton);
        lumora::test::drainEvents();
        ASSERT_EQ(panel->component(), texts[1]);
        EXPECT_EQ(panel->wordField()->text(), QStringLiteral("wrng"));

        // The user goes back to the window and picks the first text.
        QApplication::setActiveWindow(c->window());
        lumora::test::drainEvents();
        // The selection is set directly on the view, so the controller is told of it by hand
        // before the delete key or the command acts on it.
        view->selectOnly(texts[0]);
        c->selectionChanged();
        c->docView()->setFocus();
        way.remove();
        lumora::test::drainEvents();
        // Deleting leaves two texts, whereas converting puts a picture in the text's place and
        // keeps the count at three. The first letter of how tells the two ways apart.
        ASSERT_EQ(layer().size(), way.how[0] == 'd' ? 2u : 3u);
        // The walk started at texts[0], which is no longer there to mark the end. Find Next passes
        // "all fine" and must still recognise that the round is complete.
        QTest::mouseClick(panel->findNextButton(), Qt::LeftButton);
        for (int i = 0; i < 10 && beeps == 0; ++i)
            lumora::test::drainEvents();
        EXPECT_EQ(beeps, 1);
        EXPECT_FALSE(CCSpellingWalk::of(c)->isRunning());
        EXPECT_EQ(panel->component(), nullptr);
    }
    // The panel is one shared object, so it is closed here and does not stay open into the next
    // test.
    panel->close();
    CCSpellingWalk::beeper() = [] { QApplication::beep(); };
}

// The text the panel shows, or every text, deleted while the walk runs: Find Next ends the walk
// with the round's beep.
TEST_F(ContentInTest, SpellingBeepsWhenTheShownTextOrEveryTextIsDeleted)
{
    if (!CCSpellChecker::shared() || !CCSpellChecker::shared()->isValid())
        GTEST_SKIP() << "no en_US dictionary";
    CCSpellingPanel *panel = CCSpellingPanel::shared();
    int beeps = 0;
    CCSpellingWalk::beeper() = [&beeps] { ++beeps; };
    for (const bool every : {false, true}) {
        SCOPED_TRACE(every ? "every text deleted" : "the shown text deleted");
        for (CFTComponent *old : FTComponentList(layer()))
            doc->DeleteObject(old, 0, false, false);
        CFTComponent *texts[2];
        const char *words[] = {"Thiss label", "is wrng"};
        for (int i = 0; i < 2; ++i) {
            auto *text = new CFTAddressText(10, 10 + 40 * i, textCategory(0), nullptr);
            text->SetString(CDDString(QString::fromLatin1(words[i])));
            doc->AddObject(text, 0, false, false);
            texts[i] = text;
        }
        beeps = 0;
        QApplication::setActiveWindow(c->window());
        lumora::test::drainEvents();
        pick("checkSpelling:");
        ASSERT_EQ(panel->component(), texts[0]);

        // The user goes back to the window and deletes the shown text (or selects all first).
        QApplication::setActiveWindow(c->window());
        lumora::test::drainEvents();
        if (every)
            view->selectAll();
        else
            view->selectOnly(texts[0]);
        c->selectionChanged();
        c->docView()->setFocus();
        QTest::keyClick(c->docView(), Qt::Key_Delete);
        lumora::test::drainEvents();
        // When only the shown text goes, texts[1] with "wrng" is still on the page. Find Next ends
        // the round even so: one beep, no running walk and no component in the panel. In the test
        // before, the shown text survived, and the walk could go on from it.
        ASSERT_EQ(layer().size(), every ? 0u : 1u);
        QTest::mouseClick(panel->findNextButton(), Qt::LeftButton);
        for (int i = 0; i < 10 && beeps == 0; ++i)
            lumora::test::drainEvents();
        EXPECT_EQ(beeps, 1);
        EXPECT_FALSE(CCSpellingWalk::of(c)->isRunning());
        EXPECT_EQ(panel->component(), nullptr);
    }
    panel->close();
    CCSpellingWalk::beeper() = [] { QApplication::beep(); };
}

TEST_F(ContentInTest, SpellingPanelChangesIgnoresAndFindsNext)
{
    if (!CCSpellChecker::shared() || !CCSpellChecker::shared()->isValid())
        GTEST_SKIP() << "no en_US dictionary";
    auto *text = new CFTAddressText(10, 10, textCategory(0), nullptr);
    text->SetString(CDDString(QStringLiteral("Thiss label is wrng")));
    doc->AddObject(text, 0, false, false);
    int beeps = 0;
    CCSpellingWalk::beeper() = [&beeps] { ++beeps; };

    pick("checkSpelling:");
    CCSpellingPanel *panel = CCSpellingPanel::shared();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->wordField()->text(), QStringLiteral("Thiss"));
    EXPECT_TRUE(view->isSelected(text));
    const QList<QListWidgetItem *> guesses = panel->guessList()->findItems(QStringLiteral("This"), Qt::MatchExactly);
    // The guess comes from the dictionary, so its presence is asserted before first() is called,
    // which needs a list that is not empty.
    ASSERT_FALSE(guesses.isEmpty());
    panel->guessList()->setCurrentItem(guesses.first());
    QTest::mouseClick(panel->changeButton(), Qt::LeftButton);
    lumora::test::drainEvents();
    // Change replaces only the word shown and moves straight on to the next one, so the panel
    // already holds "wrng" in the same text.
    EXPECT_EQ(text->plainText(), QStringLiteral("This label is wrng"));
    EXPECT_EQ(panel->wordField()->text(), QStringLiteral("wrng"));
    EXPECT_GT(panel->guessList()->count(), 0);
    lumora::test::saveArtifact(panel->grab().toImage(), QStringLiteral("spelling-panel.png"));

    // Ignore: the word is passed over for the rest of the run; the round ends with one beep.
    QTest::mouseClick(panel->ignoreButton(), Qt::LeftButton);
    for (int i = 0; i < 10 && beeps == 0; ++i)
        lumora::test::drainEvents();
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(CCSpellingPanel::ignoredWords().contains(QStringLiteral("wrng")));

    // The change is one undo step.
    c->undoManager()->undo();
    EXPECT_EQ(text->plainText(), QStringLiteral("Thiss label is wrng"));
    // Undo has brought "Thiss" back into the first text. With it ignored, and "wrng" ignored since
    // the button press, the next walk passes that text and stops at the box.
    CCSpellingPanel::ignoredWords().insert(QStringLiteral("Thiss"));

    // In a text box the word is replaced in the box's storage, in its format; one undo.
    auto *box = new CFTTextExt(10, 60, 200, 60);
    box->SetString(CDDString(QStringLiteral("Side Onne")));
    doc->AddObject(box, 0, false, false);
    beeps = 0;
    QApplication::setActiveWindow(c->window());
    lumora::test::drainEvents();
    pick("checkSpelling:");
    ASSERT_EQ(panel->component(), box);
    EXPECT_EQ(panel->wordField()->text(), QStringLiteral("Onne"));
    // The correction is typed instead of picked from the guesses: Change takes what stands in the
    // word field.
    panel->wordField()->setText(QStringLiteral("One"));
    QTest::mouseClick(panel->changeButton(), Qt::LeftButton);
    lumora::test::drainEvents();
    EXPECT_EQ(box->textStorage()->toPlainText(), QStringLiteral("Side One"));
    c->undoManager()->undo();
    EXPECT_EQ(box->textStorage()->toPlainText(), QStringLiteral("Side Onne"));
    // The ignored words belong to the run and not to the window, so they are cleared; otherwise
    // "Thiss" and "wrng" would be passed over in later walks too.
    CCSpellingPanel::ignoredWords().clear();
    panel->close();
    CCSpellingWalk::beeper() = [] { QApplication::beep(); };
}
