#pragma once

#include "formats/FTFoldLineCalculations.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <QString>

#include <any>
#include <optional>

class CCDLabelFormat;
namespace FTFormatsXml {
struct Node;
}

// The shape of one design element: kind, sizes, disc diameters, the indents and skews of
// inserts with spines, fold lines, units and orientation. Lengths in points. Copied by value.
struct _SDesignElementFormat
{
    int type = kDocTypeDisc;
    double width = 0;
    double height = 0;
    double cornerRadius = 0;
    double outerDiameter = 0;
    double innerDiameterSmall = 0; // kept and copied; nothing draws it
    double innerDiameterLarge = 0; // the centre hole; above 0.001 the element is circular
    FTFoldLineList foldLines;
    double leftIndent = 0;
    double leftHeightIndent = 0;
    double rightIndent = 0;
    double rightHeightIndent = 0;
    double skewHeight = 0;
    double skewLength = 0;
    int units = 0; // cardUnits of the values as the database gave them
    bool horizontal = true;
    bool ellipse = false;
};

// The kind of an identifier string of the databases ("Label" 0, "CDDisc" 3 ... "DiscT@2" 29);
// exact and case-sensitive; any other text (null and empty included) is a disc (3).
int documentTypeById(const QString &identifier);

// The identifier string of a kind; empty for 1, 2, 44 and above, and negative values.
QString documentTypeIdentifier(int type);

// One design-element format: a shape record with an identifier and a description.
class CCDDesignElementFormat
{
public:
    CCDDesignElementFormat() = default;

    QString getID() const { return m_id; }
    void setID(const QString &id) { m_id = id; }
    QString getDescription() const { return m_description; }
    void setDescription(const QString &d) { m_description = d; }

    int getDesignType() const { return m_format.type; }
    void setDesignType(int t) { m_format.type = t; }
    double getWidth() const { return m_format.width; }
    void setWidth(double v) { m_format.width = v; }
    double getHeight() const { return m_format.height; }
    void setHeight(double v) { m_format.height = v; }
    double getCornerRadius() const { return m_format.cornerRadius; }
    void setCornerRadius(double v) { m_format.cornerRadius = v; }
    double getOuterDiameter() const { return m_format.outerDiameter; }
    void setOuterDiameter(double v) { m_format.outerDiameter = v; }
    double getInnerDiameterSmall() const { return m_format.innerDiameterSmall; }
    void setInnerDiameterSmall(double v) { m_format.innerDiameterSmall = v; }
    double getInnerDiameterLarge() const { return m_format.innerDiameterLarge; }
    void setInnerDiameterLarge(double v) { m_format.innerDiameterLarge = v; }
    double getLeftIndent() const { return m_format.leftIndent; }
    void setLeftIndent(double v) { m_format.leftIndent = v; }
    double getLeftHeightIndent() const { return m_format.leftHeightIndent; }
    void setLeftHeightIndent(double v) { m_format.leftHeightIndent = v; }
    double getRightIndent() const { return m_format.rightIndent; }
    void setRightIndent(double v) { m_format.rightIndent = v; }
    double getRightHeightIndent() const { return m_format.rightHeightIndent; }
    void setRightHeightIndent(double v) { m_format.rightHeightIndent = v; }
    double getSkewHeight() const { return m_format.skewHeight; }
    void setSkewHeight(double v) { m_format.skewHeight = v; }
    double getSkewLength() const { return m_format.skewLength; }
    void setSkewLength(double v) { m_format.skewLength = v; }
    int getUnits() const { return m_format.units; }
    void setUnits(int u) { m_format.units = u; }
    bool isHorizontal() const { return m_format.horizontal; }
    void setHorizontal(bool h) { m_format.horizontal = h; }
    bool isEllipse() const { return m_format.ellipse; }
    void setEllipse(bool e) { m_format.ellipse = e; }
    FTFoldLineList getFoldLines() const { return m_format.foldLines; }
    void setFoldLines(const FTFoldLineList &lines) { m_format.foldLines = lines; }
    const _SDesignElementFormat &getFormat() const { return m_format; }
    _SDesignElementFormat &getFormat() { return m_format; }
    void setFormat(const _SDesignElementFormat *format)
    {
        if (format)
            m_format = *format;
    }

    // A custom element of the same name decides; otherwise the hole is at most 0.001.
    bool isRectangular() const;
    bool isMultipageBooklet() const;

    // ---- The predefined formats ("DesignElements", read on first use) ---------------------

    // The list in file order; null while it cannot be loaded (each call tries again).
    static const QList<CCDDesignElementFormat> *sharedDesignElementFormats();
    // (Re)reads the list; false (the list unchanged) when the resource is missing or damaged.
    static bool loadDesignElementFormats();
    // Starts reading the database on a thread of its own; the first load takes that reading.
    static void prefetchDesignElementFormats();
    // A copy of the first predefined format of the kind; none when there is no such format.
    // The identifier takes no part in the lookup.
    static std::optional<CCDDesignElementFormat> designElementFormat(int type, const QString &identifier = {});
    // Parses the bytes of a database (no caching, no log); none when they do not read.
    static std::optional<QList<CCDDesignElementFormat>> parseDesignElementFormats(const QByteArray &bytes);

    // ---- The user-defined formats (kind 44), one per custom design element ------------------

    static void loadCustomDesignElementFormats();
    // Null before the first build.
    static const QList<CCDDesignElementFormat> *customDesignElementFormats();

    // ---- Names --------------------------------------------------------------------------------

    static QString designElementUserName(int type, const QString &identifier);
    static QString designElementUserNameForMenu(int type, const QString &identifier);

    // ---- Outlines and preview icons -----------------------------------------------------------

    // The printable surface laid into `rect` (k: from the formats' points to the rect's unit;
    // innerBleed enlarges cut-outs, tabs and the hole). Filled with the odd-even rule. None when
    // a rectangular format fits no outline.
    static std::optional<QPainterPath> designSurfacePathForRect(const QRectF &rect, const CCDDesignElementFormat &format,
                                                                const CCDLabelFormat &label, double k, double innerBleed);
    // The palette icon: the outline in white under a soft shadow, fold lines dashed.
    static QImage createImageForDesignElementFormat(const CCDDesignElementFormat &format, const QSize &frameSize);
    // A format sized from a label with the template's shape data; none when either is null.
    static std::optional<CCDDesignElementFormat> designElementFormatWithLabelFormat(const CCDLabelFormat *label,
                                                                                    const CCDDesignElementFormat *templ);

    // Forgets both lists (tests only).
    static void resetForTesting();

private:
    static QList<CCDDesignElementFormat> formatsFromRoot(const FTFormatsXml::Node &root);
    // The same, as the database reader converts it (on the thread that parses the database).
    static std::any formatsValue(const FTFormatsXml::Node &root);

    QString m_id;
    QString m_description;
    _SDesignElementFormat m_format;
};
