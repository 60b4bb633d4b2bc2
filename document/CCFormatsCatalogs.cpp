#include "document/CCFormatsCatalogs.h"

#include "formats/CCDDesignElementFormat.h"
#include "formats/CCDPaperFormats.h"

std::optional<CCDesignElementShape> CCFormatsDesignElementCatalog::designElementFormat(int kind,
                                                                                       const QString &id) const
{
    const auto f = CCDDesignElementFormat::designElementFormat(kind, id);
    if (!f)
        return std::nullopt;
    CCDesignElementShape s;
    s.designType = f->getDesignType();
    s.width = f->getWidth();
    s.height = f->getHeight();
    s.ID = f->getID();
    s.description = f->getDescription();
    s.cornerRadius = f->getCornerRadius();
    s.innerDiameterLarge = f->getInnerDiameterLarge();
    s.outerDiameter = f->getOuterDiameter();
    s.leftIndent = f->getLeftIndent();
    s.leftHeightIndent = f->getLeftHeightIndent();
    s.rightIndent = f->getRightIndent();
    s.rightHeightIndent = f->getRightHeightIndent();
    s.skewHeight = f->getSkewHeight();
    s.skewLength = f->getSkewLength();
    s.ellipse = f->isEllipse();
    s.units = f->getUnits();
    s.foldLines = f->getFoldLines();
    return s;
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
    if (!p)
        p = CCDPaperFormats::customFormatByID(id);
    if (!p)
        return std::nullopt;
    return CCDPaperFormat::paperSizeForPaperFormat(*p);
}

void CCFormatsPaperCatalog::showInPaperChooser(const QString &paperId, int kind, CFTADocument *element)
{
    if (m_chooser)
        m_chooser(paperId, kind, element);
}

void CCInstallFormatsCatalogs(CCFormatsPaperCatalog::ChooserHook chooser)
{
    static CCFormatsDesignElementCatalog designElements;
    static CCFormatsPaperCatalog papers;
    papers.setChooserHook(std::move(chooser));
    CCDocumentServices::setDesignElementCatalog(&designElements);
    CCDocumentServices::setPaperCatalog(&papers);
}
