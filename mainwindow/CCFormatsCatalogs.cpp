/*
 * Adapts the formats library to the two catalogue interfaces through which documents ask about
 * design elements and papers. Each query goes straight to the library and nothing is cached here;
 * answers leave as plain structs, strings or sizes, so callers need not know the library's own
 * types. The installer at the end hands one adapter of each kind to the document services.
 */
#include "mainwindow/CCFormatsCatalogs.h"

#include "document/CCDocumentLinks.h"
#include "formats/CCDDesignElementFormat.h"
#include "formats/CCDPaperFormats.h"

#include <QPageSize>

namespace {

class DesignElements : public CCDesignElementCatalog
{
public:
    // A kind and id without a format give nullopt, not a blank shape, so a caller can tell a
    // missing format from one whose measures are zero.
    std::optional<CCDesignElementShape> designElementFormat(int kind, const QString &id) const override
    {
        const std::optional<CCDDesignElementFormat> format = CCDDesignElementFormat::designElementFormat(kind, id);
        if (!format)
            return std::nullopt;
        CCDesignElementShape shape;
        shape.designType = format->getDesignType();
        shape.width = format->getWidth();
        shape.height = format->getHeight();
        shape.ID = format->getID();
        shape.description = format->getDescription();
        shape.cornerRadius = format->getCornerRadius();
        shape.innerDiameterLarge = format->getInnerDiameterLarge();
        shape.outerDiameter = format->getOuterDiameter();
        shape.leftIndent = format->getLeftIndent();
        shape.leftHeightIndent = format->getLeftHeightIndent();
        shape.rightIndent = format->getRightIndent();
        shape.rightHeightIndent = format->getRightHeightIndent();
        shape.skewHeight = format->getSkewHeight();
        shape.skewLength = format->getSkewLength();
        shape.ellipse = format->isEllipse();
        shape.units = format->getUnits();
        // Appended one at a time, so the library's container and the shape's need not be of the
        // same type.
        for (const auto &line : format->getFoldLines())
            shape.foldLines.push_back(line);
        return shape;
    }
    QString designElementUserName(int kind, const QString &id) const override
    {
        return CCDDesignElementFormat::designElementUserName(kind, id);
    }
};

class Papers : public CCPaperCatalog
{
public:
    QString firstPaperIdForDesignElementType(int kind) const override
    {
        const CCDPaperFormatPtr paper = CCDPaperFormats::getShared().paperFormatByDesignElementType(kind);
        return paper ? paper->idString() : QString();
    }
    std::optional<QSizeF> paperSizeForPaperId(const QString &id) const override
    {
        CCDPaperFormatPtr paper = CCDPaperFormats::getShared().paperFormatById(id);
        // Custom formats are asked only when the shared list has no such id; nullopt follows only
        // if both fail.
        if (!paper)
            paper = CCDPaperFormats::customFormatByID(id);
        if (!paper)
            return std::nullopt;
        const QSizeF custom = paper->customPaperSize();
        // Both sides must be positive, so a size with one side zero falls through to the named
        // size.
        if (custom.width() > 0 && custom.height() > 0)
            return custom;
        const QString name = paper->paperSize();
        // Only "Letter", in any case, selects Letter; every other name, an empty one included,
        // becomes A4.
        const QPageSize size(name.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0 ? QPageSize::Letter
                                                                                              : QPageSize::A4);
        return size.size(QPageSize::Point);
    }
};

} // namespace

void CCInstallFormatsCatalogs()
{
    // The services receive bare pointers, so the adapters are static and outlive this call; a
    // second call would pass the same two objects.
    static DesignElements designElements;
    static Papers papers;
    CCDocumentServices::setDesignElementCatalog(&designElements);
    CCDocumentServices::setPaperCatalog(&papers);
}
