/*
 * Covers pictures as components and as the fill of a shape: cropping, tiling, tint, dragging,
 * archiving, file references and the choice of a picture for each label. Several tests start from
 * pictureOf, and those about storage use roundTrip or edit a record before readRecord. The crop
 * rectangle is measured in image units and the frame in drawing units, so many expected sizes
 * follow from the ratio of the two. A filled shape holds a picture of its own, which carries its
 * image fill settings.
 */
#include "ComponentsTestSupport.h"

#include "common/TestSupport.h"
#include "model/CFTFilledBasicShape.h"
#include "model/CFTPicture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace componentstest;

namespace {

// Tests tell images apart mainly by pixel size, so give each image in a test its own size.
CDDImageRef solidImage(int w, int h, QColor colour = Qt::green)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return CDDImage::fromImage(image);
}

// Image size and frame size are separate so that a test can choose the scale: 400 pixels in a
// frame 100 wide show at a quarter.
std::unique_ptr<CFTPicture> pictureOf(int imageW, int imageH, double w, double h)
{
    auto picture = std::make_unique<CFTPicture>(CDDPicture(solidImage(imageW, imageH)));
    picture->SetSize(w, h);
    return picture;
}

} // namespace

TEST(CFTPicture, DefaultsAndTint)
{
    CFTPicture picture;
    EXPECT_FLOAT_EQ(picture.GetTileScale(), 7621.0f);
    EXPECT_EQ(picture.GetFillingType(), kFillLinearGradient);
    EXPECT_FALSE(picture.isTintedImage());
    // Turning the tint on also moves the fill type from the gradient default to a plain colour,
    // and the opacity set afterwards is read back from the tint colour.
    picture.setTintedImage(true);
    EXPECT_TRUE(picture.isTintedImage());
    EXPECT_EQ(picture.GetFillingType(), kFillColor);
    picture.SetOpacity(0.25f);
    EXPECT_NEAR(picture.GetTintImageColor()->getOpacity(), 0.25f, 0.001);
    EXPECT_EQ(picture.supportedFillingType(), (std::set<fillType>{0, 2, 3}));
    // The inspector's tile size 4 is the default scale.
    EXPECT_NEAR(std::cbrt(487764.0f / picture.GetTileScale()), 4.0, 0.001);
}

TEST(CFTPicture, CropResizesTheFrameUnlessTiled)
{
    auto picture = pictureOf(400, 200, 100, 50);
    // The scale stays and the frame follows the crop: 200 units at a quarter give a width of 50,
    // and the full height of 200 keeps 50.
    picture->setSrcRect(0, 0, 200, 200);            // no crop yet: 100 / 400 points per unit
    EXPECT_DOUBLE_EQ(picture->GetSizeX(), 50);
    EXPECT_DOUBLE_EQ(picture->GetSizeY(), 50);
    // Back at width 100, the scale is now 100 / 200, measured against the current crop. Measuring
    // against the whole image would give 25 in the next step instead of 50.
    picture->SetSize(100, 50);
    picture->setSrcRect(10, 20, 100, 200);          // crop 200 wide shown 100: now 50
    EXPECT_DOUBLE_EQ(picture->GetSizeX(), 50);
    EXPECT_DOUBLE_EQ(picture->getSrcRectX(), 10);

    auto tiled = pictureOf(400, 200, 100, 50);
    tiled->SetDataPlacing(1);
    // A tiled picture records the crop but keeps its frame, since the frame is the area to cover
    // and not the outline of one image.
    tiled->setSrcRect(0, 0, 10, 10);
    EXPECT_DOUBLE_EQ(tiled->GetSizeX(), 100);
    EXPECT_TRUE(tiled->hasSrcRect());

    auto centred = pictureOf(10, 10, 100, 100);
    // The new image is cropped to the square shape of the frame, in its middle: 100 of 400 units
    // wide, starting at (400 - 100) / 2 = 150.
    centred->setDataWithoutChangingBounds(solidImage(400, 100), true);
    EXPECT_EQ(QRectF(centred->getSrcRectX(), centred->getSrcRectY(), centred->getSrcRectWidth(),
                     centred->getSrcRectHeight()),
              QRectF(150, 0, 100, 100));
    EXPECT_DOUBLE_EQ(centred->GetSizeX(), 100);
    EXPECT_DOUBLE_EQ(centred->GetSizeY(), 100);
}

TEST(CFTPicture, CropModeDragsMoveTheCropNotTheImage)
{
    // The hook is shared by the whole process, so it is put back at the end of this block. Use
    // only EXPECT checks up to that point: a failing ASSERT would return early and leave crop mode
    // on for later tests.
    auto previous = FTViewHooks::cropMode;
    FTViewHooks::cropMode = [](const CFTCoreView *) { return true; };
    // Not a real object. The pointer only has to be non-null, and nothing on this path may
    // dereference it.
    const auto *view = reinterpret_cast<const CFTCoreView *>(0x1);
    auto picture = pictureOf(100, 100, 100, 100);
    picture->StartOperation(3, view, 0, 9);
    int dot = 9; // top middle, dragged down by 10
    picture->MoveDot(dot, 0, 10, view);
    // The edge opposite the dragged one stays at 100, so the origin moves down by 10 and the
    // height shrinks to 90.
    EXPECT_DOUBLE_EQ(picture->GetOriginY(), 10);
    EXPECT_DOUBLE_EQ(picture->GetSizeY(), 90);
    // The image's y axis points up: its top 10 units are hidden.
    EXPECT_DOUBLE_EQ(picture->getSrcRectY(), 0);
    EXPECT_DOUBLE_EQ(picture->getSrcRectHeight(), 90);
    // Moving in crop mode keeps the frame and shifts the crop.
    picture->Move(10, 0, view);
    EXPECT_DOUBLE_EQ(picture->GetOriginX(), 0);
    // The image slides 10 to the right under a fixed frame, so the left edge of the crop goes from
    // 0 to -10. The crop is not held within the image.
    EXPECT_DOUBLE_EQ(picture->getSrcRectX(), -10);
    FTViewHooks::cropMode = previous;

    // Corner drags keep proportions without Shift only.
    auto plain = pictureOf(10, 10, 40, 20);
    plain->StartOperation(3, nullptr, 0, 15);
    // In a 40 by 20 frame a dx of 10 needs a dy of 10 * 20 / 40 = 5. The call changes the vector
    // in place, so both parts are set again before each further case. Dot 14 is an edge middle and
    // leaves dy alone.
    double dx = 10, dy = 0;
    plain->ModifyVectorForConstrain(15, &dx, &dy, 0);
    EXPECT_DOUBLE_EQ(dy, 5);
    dx = 10, dy = 0;
    plain->ModifyVectorForConstrain(14, &dx, &dy, 0);
    EXPECT_DOUBLE_EQ(dy, 0);
    dx = 10, dy = 0;
    plain->ModifyVectorForConstrain(15, &dx, &dy, kShiftKeyMask);
    EXPECT_DOUBLE_EQ(dy, 0);
}

TEST(CFTPicture, ArchiveRoundTrip)
{
    auto picture = pictureOf(40, 30, 80, 60);
    picture->SetOrigin(5, 7);
    picture->SetDataPlacing(1);
    picture->SetTileScale(1234.5f);
    picture->SetImageOpacity(0.5f);
    // 1.1 and 30.3 have no exact binary form, so they reveal the precision at which the crop is
    // stored.
    picture->setSrcRect(1.1, 2.2, 30.3, 20.7);
    picture->SetMasked(true);
    QImage maskImage(40, 30, QImage::Format_Alpha8);
    maskImage.fill(128);
    picture->setMask(CDDPicture(CDDImage::fromImage(maskImage)));
    picture->setReplaceable(true);
    picture->setPictureSource(2);
    picture->setPictureSourceState(true);
    picture->setDataArray({QStringLiteral("/photos/a.jpg"), QStringLiteral("/photos/b.jpg")});

    auto back = roundTrip(*picture);
    ASSERT_TRUE(back);
    auto *read = dynamic_cast<CFTPicture *>(back.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetDataPlacing(), 1);
    EXPECT_FLOAT_EQ(read->GetTileScale(), 1234.5f);
    EXPECT_FLOAT_EQ(float(read->GetImageOpacity()), 0.5f);
    EXPECT_TRUE(read->hasSrcRect());
    EXPECT_FLOAT_EQ(float(read->getSrcRectX()), 1.1f); // single precision
    EXPECT_FLOAT_EQ(float(read->getSrcRectWidth()), 30.3f);
    EXPECT_TRUE(read->IsMasked());
    ASSERT_TRUE(read->getMask()->getData());
    EXPECT_EQ(read->getMask()->getData()->size(), QSize(40, 30));
    EXPECT_TRUE(read->isReplaceable());
    EXPECT_EQ(read->getPictureSource(), 2);
    EXPECT_TRUE(read->getPictureSourceState());
    EXPECT_EQ(read->dataArray().size(), 2);
    EXPECT_EQ(read->objectImage()->size(), QSize(40, 30));

    // Without "Tile Scale": the image's area, at least 1.
    QVariantMap record = recordOf(*pictureOf(100, 50, 10, 10));
    record.remove(QStringLiteral("Tile Scale"));
    back = readRecord(record);
    // 100 * 50 = 5000 comes from the image, not from the 10 by 10 frame.
    EXPECT_FLOAT_EQ(back->GetTileScale(), 5000.0f);
    CFTPicture empty;
    record = recordOf(empty);
    record.remove(QStringLiteral("Tile Scale"));
    back = readRecord(record);
    // An area of 0 must not become the scale, because the tile size is found by dividing by it.
    EXPECT_FLOAT_EQ(back->GetTileScale(), 1.0f);

    // Copy leaves the merge settings at their defaults.
    CFTPicture copy;
    copy.Copy(picture.get());
    EXPECT_EQ(copy.getPictureSource(), 0);
    EXPECT_FALSE(copy.getPictureSourceState());
    EXPECT_TRUE(copy.dataArray().isEmpty());
    // The crop and tile scale do come across, so the source picture's settings were really copied.
    EXPECT_TRUE(copy.hasSrcRect());
    EXPECT_FLOAT_EQ(copy.GetTileScale(), 1234.5f);
}

TEST(CFTPicture, ReferencesFromDocumentsStayInsideThePackage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString package = dir.filePath(QStringLiteral("Design.lmr"));
    ASSERT_TRUE(QDir().mkpath(package));
    ASSERT_TRUE(solidImage(6, 4)->image().save(QDir(package).filePath(QStringLiteral("pic.png"))));
    // A real, loadable picture just outside the package. Because it exists, an empty result below
    // means the reference was refused and not that loading failed.
    ASSERT_TRUE(solidImage(3, 3)->image().save(dir.filePath(QStringLiteral("private.png"))));

    // Puts the same reference into the picture and its mask, so both reading paths are tested at
    // once. The archive needs the package path to resolve the reference, and the caller owns the
    // component that SerializeFromArchive returns.
    auto readIn = [&](const QString &ref) {
        QVariantMap record = recordOf(*std::make_unique<CFTPicture>());
        record.insert(QStringLiteral("Data Ref"), ref);
        record.insert(QStringLiteral("Mask Data Ref"), ref);
        CDDArchive archive(false, kPackageDocument, package);
        archive.Attach(record);
        ComponentClassesScope classes;
        return std::unique_ptr<CFTComponent>(CFTComponent::SerializeFromArchive(archive, nullptr, nullptr));
    };
    auto inside = readIn(QStringLiteral("pic.png"));
    ASSERT_TRUE(inside);
    auto *picture = static_cast<CFTPicture *>(inside.get());
    // The package's file (or its copy in the temporary folder, which keeps the package free to
    // be rewritten).
    EXPECT_FALSE(picture->getDataRef().getData().isEmpty());
    ASSERT_TRUE(picture->objectImage());
    EXPECT_EQ(picture->objectImage()->size(), QSize(6, 4));

    // The three forms are a relative path that climbs out, an absolute path to an existing
    // picture, and an absolute path elsewhere on the system.
    for (const QString &ref : {QStringLiteral("../private.png"), dir.filePath(QStringLiteral("private.png")),
                               QStringLiteral("/etc/hostname")}) {
        auto outside = readIn(ref);
        // A refused reference does not reject the component: it is still created, with neither
        // image nor mask.
        ASSERT_TRUE(outside) << ref.toStdString();
        auto *refused = static_cast<CFTPicture *>(outside.get());
        EXPECT_TRUE(refused->getDataRef().getData().isEmpty()) << ref.toStdString();
        EXPECT_FALSE(refused->getMask()->getData()) << ref.toStdString();
        EXPECT_FALSE(refused->objectImage()) << ref.toStdString();
    }

    // Saving a picture whose file lies outside the package keeps its reference in memory.
    auto external = pictureOf(5, 5, 10, 10);
    external->setDataRef(CDDString(dir.filePath(QStringLiteral("private.png"))));
    CDDArchive storing(true, kPackageDocument, package);
    // Making the child archive is the saving step itself. The typed null selects the constructor
    // that takes a component list.
    CDDArchive child(&storing, external.get(), static_cast<FTComponentList *>(nullptr));
    EXPECT_EQ(external->getDataRef().getData(), dir.filePath(QStringLiteral("private.png")));
}

TEST(CFTPicture, MergeListShowsReadablePicturesPerLabel)
{
    QTemporaryDir dir;
    const QString red = dir.filePath(QStringLiteral("red.png")), blue = dir.filePath(QStringLiteral("blue.png"));
    ASSERT_TRUE(solidImage(2, 2, Qt::red)->image().save(red));
    ASSERT_TRUE(solidImage(3, 3, Qt::blue)->image().save(blue));
    // Named like a picture but holding text, so the file extension cannot decide whether it is
    // readable.
    const QString text = dir.filePath(QStringLiteral("notes.png"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    notes.close();
    // Opening a pipe for reading blocks until a writer appears. The file type therefore has to be
    // checked before opening, or this test would hang instead of failing.
    const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    CFTPicture picture;
    // Choosing a source is not enough: the field iterates only once the source state is switched
    // on too.
    picture.setPictureSource(2);
    EXPECT_FALSE(picture.haveIterator());
    picture.setPictureSourceState(true);
    EXPECT_TRUE(picture.haveIterator());
    picture.setDataArray({red, blue, text, fifo, QStringLiteral("relative.png")});
    picture.SetValue(1);
    EXPECT_EQ(picture.objectImage()->size(), QSize(2, 2));
    picture.SetValue(7); // (7 - 1) mod 5 = 1
    EXPECT_EQ(picture.objectImage()->size(), QSize(3, 3));
    // Labels 3, 4 and 5 reach the text file, the pipe and the relative path, whose meaning would
    // depend on the working folder.
    for (int label : {3, 4, 5}) {
        picture.SetValue(label);
        EXPECT_EQ(picture.imageSuitableToState(), nullptr) << label;
        // On screen the unreadable file shows the placeholder picture.
        ASSERT_TRUE(picture.objectImage()) << label;
        EXPECT_EQ(picture.objectImage()->name(), QStringLiteral("merged_image_blank"));
        EXPECT_EQ(picture.objectImage()->size(), QSize(128, 128));
    }
    EXPECT_FALSE(CFTPicture::isReadablePictureFile(fifo));
}

TEST(CFTFilledBasicShape, ImageFillSettingsAndArchive)
{
    CFTFilledBasicShape shape(0, 0, 50, 50, nullptr);
    shape.SetFillingType(kFillImage);
    // Fill flag off: the image fill is not active.
    EXPECT_FALSE(shape.hasImage());
    EXPECT_EQ(shape.GetMenuAllowMask(), 64);
    EXPECT_FLOAT_EQ(shape.GetTileScale(), 7621.0f);
    // While the fill is off the new scale does not reach the picture, which keeps its default. The
    // same call after SetFilled(true) does take effect.
    shape.SetTileScale(99);
    EXPECT_FLOAT_EQ(shape.fillPicture()->GetTileScale(), 7621.0f);
    shape.SetImageOpacity(0.3f); // reaches the picture whatever the fill type
    EXPECT_FLOAT_EQ(float(shape.GetImageOpacity()), 0.3f);
    shape.SetFilled(true);
    EXPECT_TRUE(shape.hasImage());
    EXPECT_EQ(shape.GetMenuAllowMask(), 4);
    shape.SetTileScale(99);
    shape.SetDataPlacing(1);
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    shape.SetFillingPicture(&image, CDDString(QString()));
    shape.SetFillingStyle(2);

    auto back = roundTrip(shape);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->hasImage());
    EXPECT_FLOAT_EQ(back->GetTileScale(), 99);
    EXPECT_EQ(back->GetDataPlacing(), 1);
    EXPECT_EQ(back->GetFillingStyle(), 2);
    ASSERT_TRUE(back->GetFillingPicture());
    EXPECT_EQ(back->GetFillingPicture()->getData()->size(), QSize(4, 4));

    // Version 478 and earlier number "Stretch" and "Fill" the other way.
    struct Case
    {
        int stored, version, read;
    };
    // The rows lie on both sides of the change: a stored 0 reads as 1 at version 478 but as 0 at
    // 479. The value 2 is the same in the old numbering, so a plain swap of 0 and 1 is enough.
    for (const Case &c : {Case{0, 478, 1}, Case{1, 478, 0}, Case{2, 478, 2}, Case{0, 479, 0}, Case{1, 479, 1}}) {
        QVariantMap record = recordOf(shape);
        record.insert(QStringLiteral("Filling Mode"), QString::number(c.stored));
        EXPECT_EQ(readRecord(record, c.version)->GetFillingStyle(), c.read) << c.stored << " @" << c.version;
    }

    // An "FT Picture" holding another class is ignored (and freed); the shape keeps its own.
    QVariantMap record = recordOf(shape);
    CFTFilledBasicShape other(nullptr);
    record.insert(QStringLiteral("FT Picture"), recordOf(other));
    back = readRecord(record);
    ASSERT_TRUE(back);
    auto *read = static_cast<CFTFilledBasicShape *>(back.get());
    ASSERT_TRUE(read->fillPicture());
    EXPECT_EQ(read->fillPicture()->getClassID(), CFTPicture::kClassID);
    // The 4 by 4 image belonged to the entry that was replaced, so the shape's own picture has
    // none.
    EXPECT_FALSE(read->fillPicture()->objectImage());
}

TEST(CFTFilledBasicShape, ShadowPassFillsGradientsSolid)
{
    CFTFilledBasicShape star(10, 10, 60, 60, nullptr);
    star.setType(30);
    star.SetStroked(false);
    star.SetFilled(true);
    star.SetFillingType(kFillLinearGradient);
    const CDDColor first{QColor(Qt::blue)}, second{QColor(Qt::yellow)};
    star.SetFirstGradientFillColor(&first);
    star.SetSecondGradientFillColor(&second);
    const QImage image = render(80, 80, [&](CDDDrawer &drawer) {
        // The flag belongs to the drawer and must be set before Draw. The stroke is off, so only
        // the fill can colour the sampled pixels.
        drawer.shadowPass = true;
        star.Draw(&drawer, false, false, true);
    });
    // Two heights are sampled because a gradient would mix in yellow at one of them at least. The
    // last point lies inside the box but outside the star and must keep the background.
    EXPECT_EQ(image.pixelColor(40, 20), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(40, 45), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(12, 12), QColor(Qt::white));
}
