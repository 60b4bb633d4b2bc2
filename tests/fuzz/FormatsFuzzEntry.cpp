/*
 * Runs the same bytes through several parsers in turn, so input that one of them rejects still
 * reaches the next. What a parser accepts goes to exerciseFormat or exercisePaper, or is set on a
 * size preset object, and the results are dropped: no value is checked here, so a problem shows
 * only as a crash, a hang or a sanitizer report. The last part reads the bytes as a property list
 * and builds papers and labels straight from its dictionaries, without going through the XML
 * parsers.
 */
#include "FormatsFuzzEntry.h"

#include "ArchiveFuzzEntry.h"
#include "formats/CCDDesignElementFormat.h"
#include "formats/CCDPageSizeFormats.h"
#include "formats/CCDPaperFormats.h"
#include "formats/CCDSizePresets.h"
#include "platform/PropertyList.h"

#include <QLoggingCategory>

namespace {

// Takes the paper through its dictionary form and back, then changes a copy of each label, so the
// labels being looped over stay as they were read.
void exercisePaper(const CCDPaperFormat &paper)
{
    CCDPaperFormat::dictionaryForMailFromPaperFormat(paper);
    const QVariantMap d = CCDPaperFormat::dictionaryFromPaperFormat(paper);
    const CCDPaperFormat back = CCDPaperFormat::paperFormatFromDictionary(d);
    back.copy();
    paper.paperSizeString(0);
    for (const CCDLabelFormat &l : paper.labelArray()) {
        CCDLabelFormat c = l.copy();
        c.rotate();
        c.rotateFoldLines();
        // One positive and one negative value, so both signs reach the fold line arithmetic.
        c.calculateNewFoldLinesWidth(10);
        c.calculateNewFoldLinesHeigth(-10);
        // The lookup gets the altered copy, so it may be asked for a label the paper does not
        // hold.
        paper.labelIndexWithLabel(c);
    }
}

void exerciseFormat(const CCDDesignElementFormat &f)
{
    const CCDLabelFormat label = CCDLabelFormat::labelFormatWithDesignElementFormat(f, false);
    // The rectangle has the label's own size but starts at (3, 4), so the path is built away from
    // the origin, once without bleed and once with it.
    for (double bleed : {0.0, 2.0})
        CCDDesignElementFormat::designSurfacePathForRect(QRectF(3, 4, label.width(), label.height()), f, label, 1.5,
                                                         bleed);
    // Icons are drawn at a fixed small size, whatever the format claims.
    CCDDesignElementFormat::createImageForDesignElementFormat(f, QSize(24, 24));
    CCDDesignElementFormat::designElementFormatWithLabelFormat(&label, &f);
}

} // namespace

int lumoraFuzzFormats(const uint8_t *data, size_t size)
{
    lumoraFuzzEnsureGuiApplication();
    // The initializer of a local static runs once, on the first call, and so before any of the
    // readers below.
    static const bool quiet = [] {
        // No database lies where the readers look; their log lines would flood the output.
        qputenv("LUMORA_RESOURCE_DIR", "/nonexistent-lumora-fuzz");
        QLoggingCategory::setFilterRules(QStringLiteral("lumora.formats=false"));
        return true;
    }();
    (void)quiet;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const auto formats = CCDDesignElementFormat::parseDesignElementFormats(bytes))
        for (const CCDDesignElementFormat &f : *formats)
            exerciseFormat(f);
    CCDPageSizeFormats::parsePageSizeFormats(bytes);
    if (const auto presets = CCDSizePresets::parseSizePresets(bytes))
        for (const CCDSizePresetsPtr &p : *presets)
            CCDSizePresets().setFormat(&p->getFormat());
    const CCDPaperFormats papers = CCDPaperFormats::fromBytes(bytes);
    for (const CCDPaperFormatPtr &p : papers.formatArray())
        exercisePaper(*p);

    PropertyListLimits limits;
    // The node limit also bounds the loop over the entries further down, where each entry costs
    // several conversions.
    limits.maxNodes = 200000;
    const PropertyList::ReadResult plist = PropertyList::read(bytes, limits);
    if (!plist.ok)
        return 0;
    // A dictionary root gives an empty list here and is added below, followed by its custom
    // papers: a root with two of them makes three entries.
    QVariantList entries = plist.value.toList();
    if (plist.value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap root = plist.value.toMap();
        entries << root;
        entries += root.value(QStringLiteral("FTCustomPaperFormats")).toList();
    }
    for (const QVariant &entry : entries) {
        // An entry that is not a dictionary becomes an empty map, so the conversions also meet
        // input with every key absent.
        const QVariantMap d = entry.toMap();
        exercisePaper(CCDPaperFormat::paperFormatFromDictionary(d));
        const CCDLabelFormat label = CCDLabelFormat::labelFromDictionary(d);
        CCDLabelFormat::dictionaryForMailFromLabel(label);
        CCDLabelFormat::dictionaryFromLabel(label);
        // The coordinates are fixed; only the label type and the old fold lines come from the
        // input.
        CalculateFoldLinesCoordinatesFromOldFoldLines(0, 0, 400, 300, 10, 20, 30, 40, 5, 6, label.labelType(),
                                                      d.value(QStringLiteral("Fold Lines")).toList());
    }
    return 0;
}
