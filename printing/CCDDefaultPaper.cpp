/*
 * Chooses the paper for a design element and can report the choice through a settings map.
 * Plain-paper cases return early; otherwise the element's kind, its paper name and the medium are
 * first adjusted to the drives present, and only then handed to FTPaperChoice. The remembered
 * medium may be rewritten on the way, so a call has effects beyond its result. The drive probes
 * are shared by all calls.
 */
#include "printing/CCDDefaultPaper.h"

#include "document/CADocument.h"
#include "foundation/FTBundle.h"
#include "foundation/FTDocumentType.h"
#include "formats/FTPaperChoice.h"
#include "model/CFTADocument.h"
#include "model/CFTDocumentController.h"
#include "printing/CCDPrintInfo.h"


namespace CCDDefaultPaper {

namespace {

DriveProbes &probes()
{
    static DriveProbes p;
    return p;
}

bool isDiscKind(int t)
{
    switch (t) {
    case kDocTypeDisc:
    case kDocTypeMiniDisc:
    case kDocTypeBusinessCard:
    case kDocTypeVizavVinylCD:
    case kDocTypeVizavSuperCD:
        return true;
    default:
        // Counts on every value from kDocTypeLightScribeFull to kDocTypeDiscT2 being a disc kind;
        // a new value inserted between them is taken for one.
        return t >= kDocTypeLightScribeFull && t <= kDocTypeDiscT2;
    }
}

// Returns null in either case, which is how the caller learns of plain paper; the map is filled
// only when one is given.
CCDPaperFormatPtr plain(QVariantMap *settings, bool a4)
{
    if (settings) {
        settings->insert(QStringLiteral("Default Paper Size"), a4 ? QStringLiteral("A4") : QStringLiteral("Letter"));
        settings->insert(QStringLiteral("Is Plain Paper"), true);
        settings->insert(QStringLiteral("Paper Title"),
                         FTLocalizedString(a4 ? "A4 Plain" : "US Plain", "vosk"));
    }
    return nullptr;
}

} // namespace

void setDriveProbes(DriveProbes p)
{
    probes() = std::move(p);
}

CCDPaperFormatPtr defaultPaperFormatForFTDocument(CFTADocument *element, CADocument *document, QVariantMap *settings,
                                                  bool ignoreMediaType)
{
    int t = element ? element->getDocumentType() : kDocTypeDisc;
    QString p = element ? element->mPaperFormatName.getData() : QString();
    CFTDocumentController *root = document ? document->ftDocumentController() : nullptr;
    const QString q = root ? root->preferredPaperID.getData() : QString();

    if (t == kDocTypeCustomElement)
        return plain(settings, false);
    // The preference ends the search here only when it is one of the two plain titles and the
    // element names no paper itself.
    if (!q.isEmpty() && p.isEmpty()) {
        if (q == FTLocalizedString("US Plain", "vosk"))
            return plain(settings, false);
        if (q == FTLocalizedString("A4 Plain", "vosk"))
            return plain(settings, true);
    }

    QStringList others;
    if (document)
        for (unsigned i = 0; i < document->designElementsCount(); ++i)
            if (CFTADocument *e = document->designByIndex(i)) {
                const QString id = e->mPaperFormatName.getData();
                if (!id.isEmpty())
                    others << id;
            }

    // Comes before the medium is read below, so that the read follows the reset.
    if (ignoreMediaType && !isDiscKind(t))
        CCDPrintDefaults::setMediaType(0);
    int m = CCDPrintDefaults::mediaType();

    if (m == 2 || m == 3 || (t >= kDocTypeLightScribeFull && t <= kDocTypeDiscT2)) {
        const DriveProbes &d = probes();
        // An uninstalled probe is an empty std::function, hence the test before the call. The
        // Labelflash probe, which may unmount a disc, runs only when no LightScribe drive is
        // reported.
        if (d.lightScribePresent && d.lightScribePresent()) {
            if (t == kDocTypeLightScribeFull)
                p = FTLocalizedString("LightScribe Full Label", "vosk");
            else if (t == kDocTypeLightScribeContent)
                p = FTLocalizedString("LightScribe Content Label", "vosk");
            else if (t == kDocTypeLightScribeTitle)
                p = FTLocalizedString("LightScribe Title Label", "vosk");
            else if (t != kDocTypeDisc)
                CCDPrintDefaults::setMediaType(m = 0);
        } else if (d.labelFlashPresent && d.labelFlashPresent(t)) {
            if (t == kDocTypeLabelFlashFull)
                p = FTLocalizedString("Labelflash™ Full Label", "vosk");
            else if (t == kDocTypeDiscT2)
                p = FTLocalizedString("DiscT@2™ Label", "vosk");
            else if (t != kDocTypeDisc)
                CCDPrintDefaults::setMediaType(m = 0);
        } else {
            // With no drive, a kind made for burning is looked up as an ordinary disc, and its
            // paper name is dropped with it.
            if (t >= kDocTypeLightScribeFull && t <= kDocTypeDiscT2) {
                t = kDocTypeDisc;
                p.clear();
            }
            // Without a drive a remembered burning medium cannot print: paper again.
            m = 0;
            CCDPrintDefaults::setMediaType(m);
        }
    }

    CCDPaperFormatPtr paper = FTPaperChoice::paperFormatWithDesignElementType(t, p, others, q, m);
    // No match falls back to US plain paper and leaves the recent papers untouched.
    if (!paper)
        return plain(settings, false);
    CCDRecentPapers::record(paper->idString());
    if (settings) {
        settings->insert(QStringLiteral("Default Paper Size"), paper->paperSize());
        settings->insert(QStringLiteral("Is Plain Paper"), false);
        settings->insert(QStringLiteral("Paper Title"), paper->idString());
    }
    return paper;
}

} // namespace CCDDefaultPaper
