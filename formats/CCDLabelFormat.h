#pragma once

#include "formats/FTFoldLineCalculations.h"

#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QVariantMap>

#include <optional>

class CCDDesignElementFormat;
class QPainter;

// The label-type string of a kind ("CDDisc" for 3); empty for 1, 2, 44 and above, negatives.
QString FTLabelTypeString(int type);
// The kind of a label-type string, exact; 44 (user-defined) for any other text.
int FTLabelTypeFromString(const QString &string);
// Kinds whose labels are discs: size stored as one diameter, no corner radius.
bool FTIsCircularLabelType(int type);

// One printable area on a sheet: its kind, place (from the sheet's top-left corner), size,
// hole, corners, grid and fold lines (in the label's own frame). Lengths in points.
class CCDLabelFormat
{
public:
    CCDLabelFormat() = default;

    int labelType() const { return m_labelType; }
    // Sets the name to the kind's label-type string.
    void setLabelType(int type);
    float x() const { return m_x; }
    void setX(float v) { m_x = v; }
    float y() const { return m_y; }
    void setY(float v) { m_y = v; }
    float width() const { return m_width; }
    void setWidth(float v) { m_width = v; }
    float height() const { return m_height; }
    void setHeight(float v) { m_height = v; }
    float holeDiameter() const { return m_holeDiameter; }
    void setHoleDiameter(float v) { m_holeDiameter = v; }
    float cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(float v) { m_cornerRadius = v; }
    QString name() const { return m_name; }
    // Sets the kind from the name (44 for a name that is no label-type string).
    void setName(const QString &name);
    // A null string: no description.
    QString description() const { return m_description; }
    void setDescription(const QString &d) { m_description = d; }
    int getColumns() const { return m_columns; }
    void setColumns(int v) { m_columns = v; }
    int getRows() const { return m_rows; }
    void setRows(int v) { m_rows = v; }
    float getHSpace() const { return m_hSpace; }
    void setHSpace(float v) { m_hSpace = v; }
    float getVSpace() const { return m_vSpace; }
    void setVSpace(float v) { m_vSpace = v; }
    bool isEllipse() const { return m_ellipse; }
    void setEllipse(bool e) { m_ellipse = e; }
    FTFoldLineList getFoldLines() const { return m_foldLines; }
    const FTFoldLineList &foldLines() const { return m_foldLines; }
    void setFoldLines(const FTFoldLineList &lines) { m_foldLines = lines; }

    // The copy of the design: every field, then the name set again (so a label of a kind
    // without a label-type string comes out user-defined) and the description.
    CCDLabelFormat copy() const;
    // A quarter turn about the centre; fold lines stay (see rotateFoldLines).
    void rotate();
    void rotateFoldLines();
    void calculateNewFoldLinesWidth(double delta);
    void calculateNewFoldLinesHeigth(double delta);

    // A label shaped like a design element, at (0, 0).
    static CCDLabelFormat labelFormatWithDesignElementFormat(const CCDDesignElementFormat &format, bool isSmallDiameter);
    // The label's outline (that of its design element, sized to the label) fitted to `rect`.
    static std::optional<QPainterPath> labelSurfacePathForRect(const QRectF &rect, const CCDLabelFormat &label, double k,
                                                               double innerBleed);
    std::optional<QPainterPath> labelSurfacePathForRect(const QRectF &rect, double innerBleed) const
    {
        return labelSurfacePathForRect(rect, *this, 1.0, innerBleed);
    }
    // Strokes the fold lines into `rect` (dashed, half-transparent black).
    static void drawFoldLinesForRect(QPainter *painter, const QRectF &rect, const CCDLabelFormat &label, double k,
                                     double convertSize);
    // The fold lines drawFoldLinesForRect strokes, in the label's own frame.
    static FTFoldLineList drawnFoldLines(const CCDLabelFormat &label);

    // The form kept in the user's custom papers, and its reader (older entries converted).
    static QVariantMap dictionaryFromLabel(const CCDLabelFormat &label);
    static CCDLabelFormat labelFromDictionary(const QVariantMap &dictionary);
    // The label's part of a mailed paper (XML text; element texts escaped).
    static QString dictionaryForMailFromLabel(const CCDLabelFormat &label);

private:
    int m_labelType = 0;
    float m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    float m_holeDiameter = 0, m_cornerRadius = 0;
    QString m_description;
    QString m_name;
    int m_columns = 0, m_rows = 0;
    float m_hSpace = 0, m_vSpace = 0;
    bool m_ellipse = false;
    FTFoldLineList m_foldLines;
};

// Shared by the mail texts of labels and papers.
QString FTMailEscaped(const QString &text);
QString FTMailMillimetres(double points);
