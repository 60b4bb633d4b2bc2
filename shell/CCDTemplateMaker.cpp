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

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSaveFile>

#include <cmath>

namespace {

enum class Motif { Rings, Waves, Frames, Film, Grid, Dots };

// One template: its file name, what users see, its categories (the first is the one it
// prefers), colours, texts and the data its text holders are made for.
struct TemplateDesign
{
    const char *file;
    const char *name;
    const char *categories;
    QColor from, to, ink;
    Motif motif;
    const char *title;
    const char *subtitle;
    const char *format;     // the data tags of the list box
    const char *delimiter;
    const char *sample;     // what the list box shows before data fills it
    bool video;
};

const char kTracks[] = "#NO\t#SN\t#SD";
const char kTrackSample[] = "1\tOpening\t3:12\n2\tCity Lights\t4:05\n3\tLong Road Home\t5:41\n4\tAfter Hours\t3:58\n"
                            "5\tSlow Morning\t4:20\n6\tClosing Time\t6:02";

const TemplateDesign kDesigns[] = {
    {"Music_Night_Drive", "Night Drive", "Music", QColor(18, 20, 60), QColor(120, 40, 140), QColor(250, 230, 255),
     Motif::Rings, "Night Drive", "Songs for the road", kTracks, "\n", kTrackSample, false},
    {"Music_Acoustic_Session", "Acoustic Session", "Music", QColor(120, 72, 36), QColor(238, 196, 130),
     QColor(40, 24, 12), Motif::Waves, "Acoustic Session", "Live in the studio", kTracks, "\n", kTrackSample, false},
    {"Photos_Holiday_Album", "Holiday Album", "Photos", QColor(20, 120, 180), QColor(250, 220, 120),
     QColor(255, 255, 255), Motif::Frames, "Holiday Album", "Summer by the sea", "#PN", ", ",
     "Beach, Harbour, Old Town, Sunset, Market, Lighthouse", false},
    {"Photos_Family_Moments", "Family Moments", "Photos", QColor(230, 120, 110), QColor(255, 236, 210),
     QColor(90, 30, 30), Motif::Dots, "Family Moments", "A year together", "#PN", ", ",
     "Birthday, Garden, First Steps, Picnic, Snow Day", false},
    {"Video_Home_Movies", "Home Movies", "Video", QColor(10, 10, 10), QColor(160, 20, 30), QColor(255, 240, 220),
     Motif::Film, "Home Movies", "Feature presentation", "#NO\t#SN", "\n",
     "1\tArrival\n2\tThe Party\n3\tOn the Lake\n4\tGoodbyes", true},
    {"Video_Wedding_Film", "Wedding Film", "Video", QColor(240, 236, 228), QColor(200, 180, 150), QColor(90, 70, 40),
     Motif::Rings, "Our Wedding", "The film of the day", "#NO\t#SN", "\n",
     "1\tCeremony\n2\tVows\n3\tReception\n4\tFirst Dance", true},
    {"Data_Backup_Disc", "Backup Disc", "Files & Data", QColor(30, 50, 70), QColor(60, 140, 160),
     QColor(230, 250, 255), Motif::Grid, "Backup", "Documents and settings", "#00", "\n",
     "Documents\nPictures\nMail archive\nSettings", false},
    {"Data_Project_Archive", "Project Archive", "Files & Data", QColor(60, 60, 64), QColor(250, 170, 40),
     QColor(255, 255, 255), Motif::Grid, "Project Archive", "Source, drawings, notes", "#00", "\n",
     "Sources\nDrawings\nMeeting notes\nInvoices", false},
    {"General_Minimal_Label", "Minimal Label", "General", QColor(250, 250, 250), QColor(220, 224, 230),
     QColor(30, 30, 34), Motif::Dots, "Untitled Disc", "Notes", "#SN", "\n", "Write your contents here", false},
    {"General_Mixtape", "Mixtape", "General,Music", QColor(250, 90, 60), QColor(255, 200, 60), QColor(30, 20, 60),
     Motif::Waves, "Mixtape", "For you", kTracks, "\n", kTrackSample, false},
};

// Artwork drawn here, so every picture of the templates is the project's own.
QImage artwork(const TemplateDesign &design, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(width * 0.5, height * 0.5, std::max(width, height) * 0.6);
    glow.setColorAt(0, design.to.lighter(130));
    glow.setColorAt(1, design.from);
    p.fillRect(image.rect(), glow);
    QColor ink = design.ink;
    ink.setAlphaF(0.55f);
    p.setPen(QPen(ink, std::max(2.0, width / 120.0)));
    switch (design.motif) {
    case Motif::Rings:
        for (int i = 1; i <= 9; ++i)
            p.drawEllipse(QPointF(width * 0.5, height * 0.55), width * 0.05 * i, height * 0.05 * i);
        break;
    case Motif::Waves:
        for (int row = 0; row < 8; ++row) {
            QPainterPath wave;
            const double y0 = height * (0.15 + 0.1 * row);
            wave.moveTo(0, y0);
            for (int x = 0; x <= width; x += 4)
                wave.lineTo(x, y0 + std::sin(x * 6.283 / width * 2 + row) * height * 0.04);
            p.drawPath(wave);
        }
        break;
    case Motif::Frames:
        for (int i = 0; i < 5; ++i) {
            p.save();
            p.translate(width * (0.25 + 0.12 * i), height * (0.35 + 0.07 * (i % 2)));
            p.rotate(-12 + 6 * i);
            p.setBrush(QColor(255, 255, 255, 200));
            p.drawRect(QRectF(-width * 0.13, -height * 0.11, width * 0.26, height * 0.22));
            p.setBrush(design.to);
            p.drawRect(QRectF(-width * 0.11, -height * 0.09, width * 0.22, height * 0.15));
            p.restore();
        }
        break;
    case Motif::Film:
        p.setBrush(QColor(0, 0, 0, 170));
        p.drawRect(QRectF(0, height * 0.3, width, height * 0.4));
        p.setBrush(ink);
        for (double x = width * 0.02; x < width; x += width * 0.08) {
            p.drawRect(QRectF(x, height * 0.32, width * 0.04, height * 0.04));
            p.drawRect(QRectF(x, height * 0.64, width * 0.04, height * 0.04));
        }
        break;
    case Motif::Grid:
        for (double x = 0; x < width; x += width / 12.0)
            p.drawLine(QPointF(x, 0), QPointF(x, height));
        for (double y = 0; y < height; y += height / 12.0)
            p.drawLine(QPointF(0, y), QPointF(width, y));
        break;
    case Motif::Dots:
        p.setBrush(ink);
        for (int i = 0; i < 40; ++i) {
            const double x = std::fmod(i * 0.618034, 1.0) * width, y = std::fmod(i * 0.381966 + 0.1, 1.0) * height;
            const double r = width * (0.01 + 0.02 * std::fmod(i * 0.3, 1.0));
            p.drawEllipse(QPointF(x, y), r, r);
        }
        break;
    }
    return image;
}

CFTTextExt *textBox(const QRectF &frame, const QString &text, double size, bool bold, const QColor &colour,
                    textAlignment alignment)
{
    auto *box = new CFTTextExt(frame.x(), frame.y(), frame.width(), frame.height());
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(size);
    font.setBold(bold);
    box->SetFont(font);
    const CDDColor ink(colour);
    box->SetTextColor(&ink);
    box->SetAlignment(alignment);
    box->SetString(CDDString(text));
    return box;
}

CFTTextExt *listBox(const TemplateDesign &design, const QRectF &frame, double size)
{
    CFTTextExt *box = textBox(frame, QString::fromUtf8(design.sample), size, false, design.ink, kTextAlignmentLeft);
    box->SetFormatString(CDDString(design.format));
    box->SetDelimeterString(CDDString(design.delimiter));
    box->setNeedAutoAdjustTabstops(true);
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
    element->AddObject(shape, 0, true, false);
}

void addArtwork(CFTADocument *element, const TemplateDesign &design, const QRectF &frame)
{
    auto *picture = new CFTPicture();
    picture->setObjectImage(CDDImage::fromImage(artwork(design, 240, int(240 * frame.height() / frame.width()))));
    picture->SetOrigin(frame.x(), frame.y());
    picture->SetSize(frame.width(), frame.height());
    picture->setReplaceable(true);
    element->AddObject(picture, 0, false, false);
}

CFTADocument *newElement(const char *kindId)
{
    auto *element = new CFTADocument();
    const int kind = documentTypeById(QString::fromLatin1(kindId));
    element->setDocumentType(kind);
    if (CCDesignElementCatalog *catalog = CCDocumentServices::designElementCatalog()) {
        const auto format = catalog->designElementFormat(kind, QString());
        QString paper;
        if (CCPaperCatalog *papers = CCDocumentServices::paperCatalog())
            paper = papers->firstPaperIdForDesignElementType(kind);
        CADocument::setDesignElementFormat(format ? &*format : nullptr, element, paper);
        element->mPaperFormatName = CDDString(paper);
    }
    return element;
}

QRectF pageOf(const CFTADocument *element)
{
    return QRectF(0, 0, element->getDocumentSizeX(0, false), element->getDocumentSizeY(0, false));
}

CFTADocument *discLabel(const TemplateDesign &design)
{
    CFTADocument *element = newElement("CDDisc");
    const QRectF page = pageOf(element);
    const double w = page.width(), h = page.height();
    addBackground(element, design, page);
    addArtwork(element, design, QRectF(w * 0.18, h * 0.06, w * 0.64, h * 0.28));
    auto *arc = new CFTCircleText(w * 0.04, h * 0.04, w * 0.92, h * 0.92, nullptr);
    QVariant title(QString::fromUtf8(design.title).toUpper());
    arc->SetObjectData(&title);
    const CDDColor ink(design.ink);
    arc->SetTextColor(&ink);
    element->AddObject(arc, 0, false, false);
    element->AddObject(textBox(QRectF(w * 0.08, h * 0.36, w * 0.3, h * 0.1), QString::fromUtf8(design.title), 13,
                               true, design.ink, kTextAlignmentLeft),
                       0, false, false);
    // The track list under the hole, the subtitle right of it.
    element->AddObject(listBox(design, QRectF(w * 0.22, h * 0.68, w * 0.56, h * 0.2), 6.5), 0, false, false);
    element->AddObject(textBox(QRectF(w * 0.68, h * 0.44, w * 0.28, h * 0.1), QString::fromUtf8(design.subtitle), 8,
                               false, design.ink, kTextAlignmentLeft),
                       0, false, false);
    return element;
}

CFTADocument *cover(const TemplateDesign &design)
{
    CFTADocument *element = newElement(design.video ? "DVDCover" : "CDCover");
    const QRectF page = pageOf(element);
    double w = page.width(), h = page.height(), x = 0;
    addBackground(element, design, page);
    if (design.video) {
        // The front panel is the right half of the wrap; the back carries the chapters.
        x = w * 0.53;
        w = w * 0.47;
        element->AddObject(listBox(design, QRectF(page.width() * 0.04, h * 0.1, page.width() * 0.4, h * 0.5), 11), 0,
                           false, false);
    }
    addArtwork(element, design, QRectF(x + w * 0.08, h * 0.3, w * 0.84, h * 0.55));
    element->AddObject(textBox(QRectF(x + w * 0.06, h * 0.06, w * 0.88, h * 0.14), QString::fromUtf8(design.title),
                               design.video ? 30 : 24, true, design.ink, kTextAlignmentCenter),
                       0, false, false);
    element->AddObject(textBox(QRectF(x + w * 0.06, h * 0.88, w * 0.88, h * 0.07),
                               QString::fromUtf8(design.subtitle), 11, false, design.ink, kTextAlignmentCenter),
                       0, false, false);
    return element;
}

CFTADocument *trayInsert(const TemplateDesign &design)
{
    CFTADocument *element = newElement(design.video ? "DVDInsert" : "CDTrayInsert");
    const QRectF page = pageOf(element);
    const double w = page.width(), h = page.height();
    addBackground(element, design, page);
    element->AddObject(textBox(QRectF(w * 0.1, h * 0.06, w * 0.8, h * 0.1), QString::fromUtf8(design.title), 16,
                               true, design.ink, kTextAlignmentLeft),
                       0, false, false);
    element->AddObject(listBox(design, QRectF(w * 0.1, h * 0.2, w * 0.8, h * 0.7), 10), 0, false, false);
    return element;
}

CFTADocument *booklet(const TemplateDesign &design)
{
    CFTADocument *element = newElement(design.video ? "DVDBooklet" : "CDBooklet");
    const QRectF page = pageOf(element);
    const double w = page.width(), h = page.height();
    addBackground(element, design, page);
    // Left: the notes; right: the front with the artwork.
    element->AddObject(textBox(QRectF(w * 0.05, h * 0.08, w * 0.4, h * 0.1), QString::fromUtf8(design.subtitle), 12,
                               true, design.ink, kTextAlignmentLeft),
                       0, false, false);
    element->AddObject(listBox(design, QRectF(w * 0.05, h * 0.22, w * 0.4, h * 0.65), 9), 0, false, false);
    addArtwork(element, design, QRectF(w * 0.56, h * 0.25, w * 0.38, h * 0.5));
    element->AddObject(textBox(QRectF(w * 0.55, h * 0.08, w * 0.4, h * 0.12), QString::fromUtf8(design.title), 18,
                               true, design.ink, kTextAlignmentCenter),
                       0, false, false);
    return element;
}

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
        for (CFTADocument *element : {discLabel(design), cover(design), trayInsert(design), booklet(design)})
            document.addDesignElement(element);
        document.setCurrentDesignElementIndex(0);
        const QString path = QDir(folder).filePath(QString::fromLatin1(design.file) + QStringLiteral(".voskdoc"));
        if (!document.writeToPath(path, CCDocument::SaveOperation::SaveTo, error))
            return false;
        index += QByteArray(design.file) + ';' + design.name + ';' + design.categories + '\n';
    }
    if (!writeFile(QDir(folder).filePath(QStringLiteral("Templates.txt")), index, error))
        return false;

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
