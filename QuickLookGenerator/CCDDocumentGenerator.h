#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CFTCoreDoc;
class CFTDocumentController;
class QPainter;

// One preview or thumbnail request: the document package read once, with the model it gave,
// and the drawing of its design elements. The generator owns its model; nothing is shared
// between generators, so each request reads the package afresh.
class CCDDocumentGenerator
{
public:
    // Reads the package at `packagePath`; a package that cannot be read leaves the generator
    // without a model and with a message. `beforeModel`, when given, is called between the
    // reading of the package's property list and the making of the model.
    explicit CCDDocumentGenerator(const QString &packagePath, const std::function<void()> &beforeModel = {});
    ~CCDDocumentGenerator();
    CCDDocumentGenerator(const CCDDocumentGenerator &) = delete;
    CCDDocumentGenerator &operator=(const CCDDocumentGenerator &) = delete;

    bool hasModel() const { return m_project != nullptr; }
    QString errorString() const { return m_error; }
    // The number of design elements; 0 without a model.
    int documentsCount() const;

    // Paints design element `designElementIndex` into `rect` (origin at its top left, y down,
    // the page's 400 × 400 points in the usual request): black, the element's printable surface
    // in its paper colour (a ring for the LightScribe kinds, over a dark translucent surface
    // for the content and title kinds), the components of page 0 fitted and clipped to it, and
    // the fold lines dashed on top. Master-page components are not drawn. Without a model or
    // element nothing is drawn.
    void drawInContext(QPainter *painter, int designElementIndex, const QRectF &rect) const;

    // The printable outline of an element in `rect` (the page rectangle), to be filled with the
    // odd-even rule: an ellipse, a rounded rectangle, a disc (cut by two chords when the page is
    // wider than tall) or a polygon from the fold lines, indents and skews, with the centre hole
    // where the element has one. `innerBleed` moves the outline inwards and widens the hole.
    // No answer when the element's stored shape gives no outline.
    static std::optional<QPainterPath> documentSurfacePathForRect(const QRectF &rect, const CFTCoreDoc &element,
                                                                  double innerBleed);

private:
    std::unique_ptr<CFTDocumentController> m_project;
    QString m_error;
};
