// Every shipped template draws its texts in the colours the design gives them: each design
// element exported to PDF as a script exports it (the current element, through the document's
// own export) and previewed by Lumorapeek from the saved package. The fill colour in force at
// each text object of both PDFs is one of the colours stored in the texts' runs, and every
// stored colour is drawn, in the export as in the preview; texts set around the disc included.

#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "document/CADocument.h"
#include "foundation/CAEnvironment.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "shell/CCDocumentController.h"
#include "model/CFTADocument.h"
#include "model/CFTCircleText.h"
#include "model/CFTCoreDoc.h"

#include <QDir>
#include <QFile>
#include <QPolygonF>
#include <QProcess>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using lumora::test::LumoraAppFixture;

namespace {

using Colours = std::set<QRgb>;

QString named(QRgb c)
{
    return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

std::string named(const Colours &colours)
{
    QStringList names;
    for (QRgb c : colours)
        names << named(c);
    return names.join(QLatin1Char(' ')).toStdString();
}

// The colours the runs of a text hold where they have something to show; a run without a
// colour shows in black.
void addStoredColours(const QTextDocument &text, Colours *colours)
{
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.text().trimmed().isEmpty())
                continue;
            const QTextCharFormat f = fragment.charFormat();
            const QColor c = f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush
                                 ? f.foreground().color()
                                 : QColor(Qt::black);
            colours->insert(c.rgb() | 0xFF000000u);
        }
}

// The objects of a PDF that Qt wrote (no object streams, no cross-reference streams).
std::map<int, QByteArray> pdfObjects(const QByteArray &pdf)
{
    std::map<int, QByteArray> objects;
    static const QRegularExpression start(QStringLiteral("(?:^|[\\r\\n])(\\d+) 0 obj"));
    QRegularExpressionMatchIterator it = start.globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype from = m.capturedEnd();
        const qsizetype to = pdf.indexOf("endobj", from);
        if (to > from)
            objects[m.captured(1).toInt()] = pdf.mid(from, to - from);
    }
    return objects;
}

// The data of an object's stream, inflated when it is compressed.
QByteArray streamOf(const QByteArray &object)
{
    qsizetype from = object.indexOf("stream");
    if (from < 0)
        return {};
    from += 6;
    if (object.mid(from, 2) == "\r\n")
        from += 2;
    else if (object.at(from) == '\n')
        ++from;
    const qsizetype to = object.lastIndexOf("endstream");
    QByteArray data = object.mid(from, to - from);
    if (!object.contains("/FlateDecode"))
        return data;
    // qUncompress takes zlib data behind its expected size (big-endian); a guess suffices.
    QByteArray sized(4, '\0');
    qToBigEndian<quint32>(quint32(std::max<qsizetype>(data.size() * 32, 1 << 20)), sized.data());
    return qUncompress(sized + data);
}

// The fill colour in force at each text object (BT) of a content stream.
Colours textColours(const QByteArray &content)
{
    Colours colours;
    QRgb fill = 0xFF000000u; // a page starts filling in black
    std::vector<QRgb> saved;
    QList<QByteArray> operands;
    auto number = [&](qsizetype i) { return qBound(0.0, operands.at(operands.size() - i).toDouble(), 1.0); };
    auto channel = [](double v) { return int(std::lround(v * 255)); };
    static const QRegularExpression op(QStringLiteral("^[A-Za-z'\"*]+$"));
    for (const QByteArray &token : content.simplified().split(' ')) {
        if (!op.match(QString::fromLatin1(token)).hasMatch()) {
            operands << token;
            continue;
        }
        const qsizetype n = operands.size();
        if (token == "q") {
            saved.push_back(fill);
        } else if (token == "Q" && !saved.empty()) {
            fill = saved.back();
            saved.pop_back();
        } else if ((token == "rg" || token == "sc" || token == "scn") && n >= 3) {
            fill = qRgb(channel(number(3)), channel(number(2)), channel(number(1)));
        } else if ((token == "g" || token == "sc" || token == "scn") && n >= 1) {
            fill = qRgb(channel(number(1)), channel(number(1)), channel(number(1)));
        } else if (token == "BT") {
            colours.insert(fill);
        }
        operands.clear();
    }
    return colours;
}

// The text colours of every page of a PDF that Qt wrote, in page order.
QList<Colours> pdfTextColours(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::map<int, QByteArray> objects = pdfObjects(file.readAll());
    static const QRegularExpression kids(QStringLiteral("/Kids\\s*\\[([^\\]]*)\\]"));
    static const QRegularExpression reference(QStringLiteral("(\\d+) 0 R"));
    static const QRegularExpression contents(QStringLiteral("/Contents\\s+(\\d+) 0 R"));
    QList<Colours> pages;
    for (const auto &[id, object] : objects) {
        const QRegularExpressionMatch list = kids.match(QString::fromLatin1(object));
        if (!object.contains("/Type /Pages") || !list.hasMatch())
            continue;
        QRegularExpressionMatchIterator page = reference.globalMatch(list.captured(1));
        while (page.hasNext()) {
            const auto found = objects.find(page.next().captured(1).toInt());
            const QRegularExpressionMatch c =
                found == objects.end() ? QRegularExpressionMatch() : contents.match(QString::fromLatin1(found->second));
            const auto content = c.hasMatch() ? objects.find(c.captured(1).toInt()) : objects.end();
            pages << (content == objects.end() ? Colours() : textColours(streamOf(content->second)));
        }
    }
    return pages;
}

class TemplateColours : public LumoraAppFixture
{
protected:
    QDir shipped() const { return QDir(QDir(CCEnvironment::resourcePath()).filePath(QStringLiteral("templates"))); }

    // A copy of the shipped template `package`, opened as a user opens it (File > Open); its
    // window, or null.
    CCMainWindowController *openCopyOf(const QString &package, QString *copy)
    {
        *copy = folder.filePath(QStringLiteral("copies/") + package);
        const QDir source(shipped().filePath(package));
        if (!QDir().mkpath(*copy))
            return nullptr;
        for (const QString &entry : source.entryList(QDir::Files))
            if (!QFile::copy(source.filePath(entry), QDir(*copy).filePath(entry)))
                return nullptr;
        return openThroughFileOpen(*copy);
    }
};

} // namespace

TEST_F(TemplateColours, EveryShippedTemplateDrawsItsTextsInTheirStoredColoursInTheExportAndInLumorapeek)
{
    const QStringList packages = shipped().entryList({QStringLiteral("*.voskdoc")}, QDir::Dirs, QDir::Name);
    ASSERT_EQ(packages.size(), 20);
    int circleTexts = 0;
    for (const QString &package : packages) {
        SCOPED_TRACE(package.toStdString());
        QString copy;
        ASSERT_TRUE(openCopyOf(package, &copy));
        CADocument *doc = documents()->documents().last();

        const QString preview = folder.filePath(package + QStringLiteral("-preview.pdf"));
        QProcess peek;
        peek.start(QStringLiteral(LUMORAPEEK_PATH), {QStringLiteral("--preview"), QUrl::fromLocalFile(copy).toString(), preview});
        ASSERT_TRUE(peek.waitForFinished(60000));
        ASSERT_EQ(peek.exitCode(), 0) << peek.readAllStandardError().toStdString();
        const QList<Colours> previewed = pdfTextColours(preview);
        ASSERT_EQ(previewed.size(), qsizetype(doc->designElementsCount()));

        for (unsigned e = 0; e < doc->designElementsCount(); ++e) {
            SCOPED_TRACE(e);
            doc->setCurrentDesignElementIndex(e);
            lumora::test::drainEvents();
            CFTADocument *element = doc->designByIndex(e);
            Colours stored;
            for (bool back : {true, false})
                for (CFTComponent *component : element->GetComponents(0, back, false))
                    if (const std::unique_ptr<QTextDocument> text = component->GetAttributedString()) {
                        addStoredColours(*text, &stored);
                        circleTexts += dynamic_cast<CFTCircleText *>(component) != nullptr;
                    }

            const QString exported = folder.filePath(QStringLiteral("%1-%2.pdf").arg(package).arg(e));
            QString error;
            ASSERT_TRUE(doc->exportDocumentToImageFile(exported, QStringLiteral("pdf"), 150, &error)) << error.toStdString();
            const QList<Colours> inExport = pdfTextColours(exported);
            ASSERT_EQ(inExport.size(), 1);
            EXPECT_EQ(named(inExport.first()), named(stored)) << "the export's text colours against the stored ones";
            EXPECT_EQ(named(previewed.at(e)), named(stored)) << "Lumorapeek's text colours against the stored ones";
        }
        closeAll();
    }
    EXPECT_EQ(circleTexts, 10);
}

// The light title of Music_Night_Drive, as its file holds it, shows light on its dark disc in
// the document window too.
TEST_F(TemplateColours, TheNightDriveTitleShowsInItsLightColourOnTheCanvas)
{
    QString copy;
    CCMainWindowController *opened = openCopyOf(QStringLiteral("Music_Night_Drive.voskdoc"), &copy);
    ASSERT_TRUE(opened);
    CCDocView *canvas = opened->docView();
    lumora::test::drainEvents();
    const QImage view = canvas->grab().toImage();
    const CFTCircleText *title = nullptr;
    for (CFTComponent *component : documents()->documents().last()->designByIndex(0)->GetComponents(0, false, false))
        if (auto *circle = dynamic_cast<CFTCircleText *>(component))
            title = circle;
    ASSERT_TRUE(title);
    Colours stored;
    addStoredColours(*title->GetAttributedString(), &stored);
    ASSERT_EQ(named(stored), "#FAE6FF");
    ASSERT_FALSE(title->glyphLocations().empty());

    // The pixels inside the boxes of the title's glyphs, as the canvas drew them last.
    const QColor light(0xFA, 0xE6, 0xFF);
    int lit = 0, dark = 0;
    for (const FTAGlyphLocation &g : title->glyphLocations()) {
        const double c = std::cos(g.angle), s = std::sin(g.angle);
        QPolygonF box;
        for (QPointF corner : {QPointF(0, 0), QPointF(g.width, 0), QPointF(g.width, g.height), QPointF(0, g.height)})
            box << canvas->widgetPointFromPage(QPointF(g.x + corner.x() * c - corner.y() * s, g.y + corner.x() * s + corner.y() * c));
        const QRect area = box.boundingRect().toAlignedRect().intersected(view.rect());
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                if (!box.containsPoint(QPointF(x + 0.5, y + 0.5), Qt::OddEvenFill))
                    continue;
                const QColor px = view.pixelColor(x, y);
                lit += std::abs(px.red() - light.red()) + std::abs(px.green() - light.green()) + std::abs(px.blue() - light.blue()) < 40;
                dark += px.red() + px.green() + px.blue() < 30;
            }
    }
    EXPECT_GT(lit, 100) << "pixels of the title's colour in its glyphs";
    EXPECT_LT(dark, 5) << "black pixels in the title's glyphs";
    lumora::test::saveArtifact(view, QStringLiteral("night-drive-canvas.png"));
}
