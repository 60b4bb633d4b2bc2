/*
 * Turns entries of the formats library into the plain values that document code works with.
 * CCInstallFormatsCatalogs hands two long-lived catalogs to CCDocumentServices, and later lookups
 * arrive through their overrides. The design-element catalog copies a format into a shape, while
 * the paper catalog reduces a paper to its id or size, or passes it on to the chooser hook.
 */
#include "document/CCFormatsCatalogs.h"

#include "formats/CCDDesignElementFormat.h"
#include "formats/CCDPaperFormats.h"

// Copies field by field, so a field added to CCDesignElementShape keeps its initial value until it
// is also filled here.
CCDesignElementShape CCDesignElementShapeOf(const CCDDesignElementFormat &format)
{
    CCDesignElementShape s;
    s.designType = format.getDesignType();
    s.width = format.getWidth();
    s.height = format.getHeight();
    s.ID = format.getID();
    s.description = format.getDescription();
    s.cornerRadius = format.getCornerRadius();
    s.innerDiameterLarge = format.getInnerDiameterLarge();
    s.outerDiameter = format.getOuterDiameter();
    s.leftIndent = format.getLeftIndent();
    s.leftHeightIndent = format.getLeftHeightIndent();
    s.rightIndent = format.getRightIndent();
    s.rightHeightIndent = format.getRightHeightIndent();
    s.skewHeight = format.getSkewHeight();
    s.skewLength = format.getSkewLength();
    s.ellipse = format.isEllipse();
    s.units = format.getUnits();
    s.foldLines = format.getFoldLines();
    return s;
}

std::optional<CCDesignElementShape> CCFormatsDesignElementCatalog::designElementFormat(int kind,
                                                                                       const QString &id) const
{
    const auto f = CCDDesignElementFormat::designElementFormat(kind, id);
    if (!f)
        return std::nullopt;
    return CCDesignElementShapeOf(*f);
}

QString CCFormatsDesignElementCatalog::designElementUserName(int kind, const QString &id) const
{
    return CCDDesignElementFormat::designElementUserName(kind, id);
}

QString CCFormatsPaperCatalog::firstPaperIdForDesignElementType(int kind) const
{
    const CCDPaperFormatPtr p = CCDPaperFormats::getShared().paperFormatByDesignElementType(kind);
    return p ? p->idString() : QString();
}

std::optional<QSizeF> CCFormatsPaperCatalog::paperSizeForPaperId(const QString &id) const
{
    CCDPaperFormatPtr p = CCDPaperFormats::getShared().paperFormatById(id);
    // Custom formats are asked only when no shared paper has the id, so a shared paper wins if
    // both know it.
    if (!p)
        p = CCDPaperFormats::customFormatByID(id);
    if (!p)
        return std::nullopt;
    return CCDPaperFormat::paperSizeForPaperFormat(*p);
}

void CCFormatsPaperCatalog::showInPaperChooser(const QString &paperId, int kind, CFTADocument *element)
{
    // Without a hook the request is dropped.
    if (m_chooser)
        m_chooser(paperId, kind, element);
}

void CCInstallFormatsCatalogs(CCFormatsPaperCatalog::ChooserHook chooser)
{
    // CCDocumentServices receives bare addresses, so both catalogs are static and outlive this
    // call. Calling again keeps the same objects and replaces only the hook.
    static CCFormatsDesignElementCatalog designElements;
    static CCFormatsPaperCatalog papers;
    papers.setChooserHook(std::move(chooser));
    CCDocumentServices::setDesignElementCatalog(&designElements);
    CCDocumentServices::setPaperCatalog(&papers);
}
