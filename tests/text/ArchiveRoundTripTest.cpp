// A whole document's worth of objects through the archive, a property list and a package on
// disk, and back.
#include "foundation/CDDArchive.h"
#include "foundation/CDDColor.h"
#include "foundation/CDDPen.h"
#include "foundation/CDDPicture.h"
#include "foundation/CDDString.h"
#include "foundation/FTDocumentPackage.h"
#include "platform/PropertyList.h"
#include "text/CDDText.h"

#include "TextTestSupport.h"

#include <QBuffer>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The bytes of a small picture file, made once per format: a PDF carries its creation time, so a
// second one made a second later would differ.
QByteArray makePictureFile(const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (qstrcmp(format, "pdf") == 0) {
        QPdfWriter pdf(&buffer);
        // The page measures 40 by 30 points, but painting uses the writer's device units. At its
        // default 1200 dots per inch, the 200 by 100 rectangle covers 12 by 6 points.
        pdf.setPageSize(QPageSize(QSizeF(40, 30), QPageSize::Point));
        QPainter p(&pdf);
        p.fillRect(QRectF(0, 0, 200, 100), Qt::darkGreen);
        // The painter must end before the bytes are copied, because the PDF is completed only
        // then. The comma expression fixes that order.
        return (p.end(), bytes);
    }
    QImage img(24, 16, QImage::Format_RGB32);
    img.fill(QColor(10, 120, 230));
    // One odd pixel keeps the image from being a single flat colour. JPEG may blur it, which does
    // no harm, as the tests compare file bytes and not pixels.
    img.setPixelColor(3, 4, Qt::yellow);
    img.save(&buffer, format);
    return bytes;
}

QByteArray pictureFile(const char *format)
{
    // Lives as long as the process, so the bytes put into a component and the bytes expected later
    // come from one and the same creation.
    static QHash<QByteArray, QByteArray> made;
    auto it = made.find(format);
    if (it == made.end())
        it = made.insert(format, makePictureFile(format));
    return *it;
}

// One component with a value of every kind the archive stores.
struct Component
{
    // Plain defaults make a value that was not loaded stand out: flags, for example, would stay 0
    // instead of 0xdeadbeef. The root's page is 0 as well, so it is the children, with pages 1 to
    // 3, that prove this field.
    int page = 0;
    unsigned int flags = 0;
    long count = 0;
    unsigned long big = 0;
    long long huge = 0;
    double angle = 0;
    float opacity = 0;
    bool stroke = false;
    QString name;
    CDDString label;
    QVariantList list;
    QFont font;
    CDDColor color;
    // Holds a nil colour on purpose, to show that "no colour" comes back as nil and not as some
    // real colour.
    CDDColor noColor;
    CDDPen pen;
    QRectF bounds;
    QPointF origin;
    int classId = 0;
    documentType kind = kDocTypeLabel;
    CDDText text;
    CDDPicture picture;
    std::vector<std::unique_ptr<Component>> children;

    // One method serves both directions, chosen by a.storing, and both halves must use the same
    // keys. A new field needs a line in each half, a value in makeComponent() and a check in
    // expectSame(). The second parameter is not used.
    void Serialize(const CDDArchive &a, std::vector<Component *> *)
    {
        if (a.storing) {
            a.SetClassID(classId);
            a.SetDocumentType(kind);
            a.SetData(key_Page, page);
            a.SetData("Flags", flags);
            a.SetData("Count", count);
            a.SetData("Big", big);
            a.SetData("Huge", huge);
            a.SetData(key_Angle, angle);
            a.SetData(key_Opacity, opacity);
            a.SetData(key_Stroke, stroke);
            a.SetData(key_Comment, name);
            a.SetData("Name", label);
            a.SetData(key_DataArray, list);
            a.SetData(key_Font, font);
            a.SetData(key_Color, color);
            a.SetData(key_OutlineColor, noColor);
            a.SetData(key_PenWidth, pen);
            a.SetRectData(key_Bounds, bounds.x(), bounds.y(), bounds.width(), bounds.height());
            a.SetPointData(key_Origin, origin);
            a.SetData(key_TextStorage2, text);
            // Storing the picture may change its reference, so the old one is copied first. The
            // order matters: the picture is stored, the reference it then has is written under
            // key_DataRef, and the old one is put back so that saving leaves the component as it
            // was.
            const CDDString kept = picture.getDataRef();
            a.SetData(key_Picture, picture);
            a.SetData(key_DataRef, picture.getDataRef());
            picture.setDataRef(kept);
            // Children are added between the begin and end calls with a null key, since array
            // elements have no names; the key for the whole array is given at the end. Each child
            // archive is built from this one, and the cast gives the null argument a concrete
            // pointer type.
            a.BeginArrayData();
            for (const auto &child : children)
                a.SetData(nullptr, CDDArchive(&a, child.get(), static_cast<std::vector<Component *> *>(nullptr)));
            a.EndArrayData(key_GroupsCompoments);
            return;
        }
        a.GetClassID(&classId);
        a.GetDocumentType(&kind);
        a.GetData(key_Page, &page);
        a.GetData("Flags", &flags);
        a.GetData("Count", &count);
        a.GetData("Big", &big);
        a.GetData("Huge", &huge);
        a.GetData(key_Angle, &angle);
        a.GetData(key_Opacity, &opacity);
        a.GetData(key_Stroke, &stroke);
        a.GetData(key_Comment, &name);
        a.GetData("Name", &label);
        a.GetData(key_DataArray, &list);
        a.GetData(key_Font, &font);
        a.GetData(key_Color, &color);
        a.GetData(key_OutlineColor, &noColor);
        a.GetData(key_PenWidth, &pen);
        // These are left unset, so they may be read only when GetRectData() reports success.
        double x, y, w, h;
        if (a.GetRectData(key_Bounds, &x, &y, &w, &h))
            bounds = QRectF(x, y, w, h);
        a.GetPointData(key_Origin, &origin);
        a.GetData(key_TextStorage2, text);
        QString ref;
        // A picture held inline wins. Failing that, the reference names a file in the package,
        // which is loaded from there, and the reference is kept with the picture. The in-memory
        // test takes the first way and the package test the second.
        if (!a.GetData(key_Picture, picture) && a.GetData(key_DataRef, &ref)) {
            picture.setData(CDDImage::fromFile(a.packageFilePath(ref)));
            picture.setDataRef(ref);
        }
        // Index -1 stands for no element: this archive is filled by GetData() with the whole
        // array, and each element is then opened from it by its index.
        CDDArchive group(&a, -1);
        if (a.GetData(key_GroupsCompoments, group)) {
            for (int i = 0; i < group.countObjectsInArray(); ++i) {
                CDDArchive element(&group, i);
                children.push_back(std::make_unique<Component>());
                // The child reads its own children in the same way, so nesting may go to any
                // depth.
                children.back()->Serialize(element, nullptr);
            }
        }
    }
};

std::unique_ptr<Component> makeComponent(int n, const QByteArray &picture)
{
    auto c = std::make_unique<Component>();
    c->page = n;
    // The integers are picked to break a type that is too narrow or has the wrong sign. 0xdeadbeef
    // does not fit a signed 32-bit int, count needs more than 32 bits, and big has its top bit
    // set, so it does not fit a signed 64-bit value.
    c->flags = 0xdeadbeefu;
    c->count = -1234567890123L;
    c->big = 0xfedcba9876543210UL;
    c->huge = -0x7edcba9876543210LL;
    // 1.25 and 0.5, like the colour parts below, are exact in binary, so expectSame() can compare
    // them without a tolerance.
    c->angle = 1.25;
    c->opacity = 0.5f;
    c->stroke = true;
    // Letters outside ASCII together with angle brackets, an ampersand and quotes test both the
    // encoding and the escaping of strings.
    c->name = QStringLiteral("Grüße <&> \"quoted\" %1").arg(n);
    c->label = CDDString(QStringLiteral("Label %1").arg(n));
    c->list = {QStringLiteral("a"), QStringLiteral("b")};
    c->font = lumora::test::pinnedFont(QStringLiteral("Liberation Sans"), 11.5, true);
    c->color = CDDColor(0.25f, 0.5f, 0.75f, 1);
    c->noColor = CDDColor(QColor());
    c->pen = CDDPen(2.5, 3);
    c->bounds = QRectF(10.5, 20, 100.25, 40);
    c->origin = QPointF(1.5, -2);
    // Class number and kind move with n, so components that were swapped or read twice would not
    // match. The root gets class 3 and component 3 gets class 6.
    c->classId = 3 + n;
    c->kind = documentType(kDocTypeDisc + n);
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat tagged = lumora::test::fontFormat(QStringLiteral("DejaVu Sans"), 12);
    CCText::setTextTag(tagged, CCTextTagAttribute(6));
    // The text has two runs, the first tagged and the second not, in different fonts. expectSame()
    // looks for the tag and the font on the first.
    cursor.insertText(QStringLiteral("Track %1").arg(n), tagged);
    cursor.insertText(QStringLiteral(" plain"), lumora::test::fontFormat(QStringLiteral("DejaVu Serif"), 10));
    c->text.setAttributedString(doc);
    c->picture.setData(CDDImage::fromData(picture));
    return c;
}

// Takes the original as a and the loaded copy as b. An ASSERT here leaves only the current call,
// so after a failure in one child its siblings are still compared.
void expectSame(const Component &a, const Component &b)
{
    EXPECT_EQ(a.page, b.page);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.big, b.big);
    EXPECT_EQ(a.huge, b.huge);
    EXPECT_EQ(a.angle, b.angle);
    EXPECT_EQ(a.opacity, b.opacity);
    EXPECT_EQ(a.stroke, b.stroke);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.label, b.label);
    EXPECT_EQ(a.list, b.list);
    // Fonts are compared by family, size and weight, the attributes makeComponent() asks for,
    // rather than as whole objects.
    EXPECT_EQ(a.font.family(), b.font.family());
    EXPECT_EQ(a.font.pointSizeF(), b.font.pointSizeF());
    EXPECT_EQ(a.font.bold(), b.font.bold());
    EXPECT_EQ(a.color, b.color);
    EXPECT_TRUE(b.noColor.isNil());
    EXPECT_EQ(a.pen, b.pen);
    EXPECT_EQ(a.bounds, b.bounds);
    EXPECT_EQ(a.origin, b.origin);
    EXPECT_EQ(a.classId, b.classId);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.text.getString(), b.text.getString());
    const QTextBlock block = b.text.contents()->begin();
    // An empty block has no fragment, so this must hold before the first one is read.
    ASSERT_TRUE(block.begin() != block.end());
    const QTextCharFormat first = block.begin().fragment().charFormat();
    EXPECT_EQ(CCText::textTag(first).tag(), 6);
    EXPECT_EQ(first.font().family(), QStringLiteral("DejaVu Sans"));
    ASSERT_TRUE(a.picture.getData() && b.picture.getData());
    EXPECT_EQ(a.picture.getData()->fileData(), b.picture.getData()->fileData());
    // Equal sizes are required before the loop, which indexes both lists by the same number.
    ASSERT_EQ(a.children.size(), b.children.size());
    for (size_t i = 0; i < a.children.size(); ++i)
        expectSame(*a.children[i], *b.children[i]);
}

std::unique_ptr<Component> makeDocument()
{
    // Builds a root with a PNG and two children, one with a JPEG and one with a PDF; the PDF one
    // has a child that uses the PNG again. That gives four components, three different pictures
    // and two levels of nesting.
    const QByteArray png = pictureFile("png"), jpeg = pictureFile("jpg"), pdf = pictureFile("pdf");
    auto root = makeComponent(0, png);
    root->children.push_back(makeComponent(1, jpeg));
    root->children.push_back(makeComponent(2, pdf));
    root->children[1]->children.push_back(makeComponent(3, png));
    return root;
}

} // namespace

TEST(ArchiveRoundTrip, DocumentPackageOnDisk)
{
    const auto original = makeDocument();
    CDDArchive w(true, kPackageDocument);
    original->Serialize(w, nullptr);
    const QVariantMap root = w.Dettach();

    // The three kinds of picture are files of the package, in their original bytes.
    QSet<QByteArray> files;
    // A set ignores repeats, so the PNG used by two components counts once, whether the archive
    // keeps one entry for it or two.
    for (const CDDPackageEntry &e : w.packageContent())
        files.insert(e.data);
    EXPECT_EQ(files, (QSet<QByteArray>{pictureFile("png"), pictureFile("jpg"), pictureFile("pdf")}));
    // The root may hold only a reference. Were the picture inline as well, loading would never
    // turn to the package file.
    EXPECT_FALSE(root.contains(QString::fromLatin1(key_Picture)));

    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Round Trip.lumora"));
    QString error;
    ASSERT_TRUE(FTDocumentPackage::write(package, root, w.packageContent(), &error)) << error.toStdString();
    QVariantMap read;
    ASSERT_TRUE(FTDocumentPackage::read(package, &read, &error)) << error.toStdString();
    EXPECT_EQ(read, root);

    // The package path is needed here because Serialize() resolves each picture reference against
    // it.
    CDDArchive r(false, kPackageDocument, package);
    r.Attach(read);
    Component back;
    back.Serialize(r, nullptr);
    expectSame(*original, back);
}

TEST(ArchiveRoundTrip, InMemoryKeepsPicturesInline)
{
    const auto original = makeDocument();
    CDDArchive w(true, kPackageInMemory);
    original->Serialize(w, nullptr);
    // With no files beside it, the property list alone has to carry the pictures.
    EXPECT_TRUE(w.packageContent().isEmpty());

    QByteArray binary;
    // Going through real bytes, rather than handing the map straight over, shows that the format
    // can hold every value type used.
    ASSERT_TRUE(PropertyList::write(w.Dettach(), PropertyList::Format::Binary, &binary));
    const auto parsed = PropertyList::read(binary);
    ASSERT_TRUE(parsed.ok);
    // No package path is given, so a picture can come back only from its inline data.
    CDDArchive r(false, kPackageInMemory);
    r.Attach(parsed.value.toMap());
    Component back;
    back.Serialize(r, nullptr);
    expectSame(*original, back);
}
