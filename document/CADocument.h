#pragma once

#include "document/CCDocument.h"

#include <QImage>
#include <QPainterPath>
#include <QSizeF>
#include <QVariantList>

#include <memory>

class CFTADocument;
class CFTDocumentController;

// One open project: the project root with its design elements in order, the index of the one
// being edited and the elements deleted but kept for undo. It answers the shared layer's
// design element from that root and exposes the measures of the current element as undoable
// keys ("outerDiameter", "innerDiameter", "cornerRadius", "margineOuterDiameter",
// "margineInnerDiameter", "marginCauseTextWrap", "sizeOfFoldLine").
class CADocument : public CCDocument
{
    Q_OBJECT
public:
    // A new project: one disc-label element shaped by the formats database.
    explicit CADocument(QObject *parent = nullptr);
    // A document around a prepared project (ownership passes to the document).
    explicit CADocument(std::unique_ptr<CFTDocumentController> root, QObject *parent = nullptr);
    ~CADocument() override;

    CFTDocumentController *ftDocumentController() const { return m_root.get(); }
    void setftDocumentController(CFTDocumentController *root);

    CFTCoreDoc *ftDocument() const override;
    CFTADocument *currentElement() const;

    unsigned designElementsCount() const;
    // Null for an index out of range.
    CFTADocument *designByIndex(unsigned index) const;
    int currentDesignElementIndex() const;
    // Switches the current element; false (and nothing changes) for an index out of range.
    bool setCurrentDesignElementIndex(int index);
    int activeDocument() const;
    int addDesignElement(CFTCoreDoc *element);
    int deleteDesignElement(CFTCoreDoc *element);
    void deleteAllDesignElements();
    QVariantList availableDocumentTypes() const;
    QString descriptionByDocIndex(unsigned index) const;
    int documentTypeByDocIndex(unsigned index) const;

    // Copies a design-element shape into an element (no undo, no notice).
    static void setDesignElementFormat(const CCDesignElementShape *format, CFTADocument *element,
                                       const QString &paperID);
    void setPrintInfoPaperSize(const QSizeF &paperSize);

    void makeWindowControllers() override;
    void printDocument();

    QString paperName() const;
    QString presetName() const;
    void setPresetName(const QString &name);
    double getWidth() const;
    double getHeight() const;
    // Page size of the current element; the content moves to stay centred. No undo.
    void setWidth(double width);
    void setHeight(double height);
    bool getDocumentHorizontal() const;
    void setDocumentHorizontal(bool horizontal);
    const std::vector<_foldLine> *getFoldLines() const;
    void setFoldLines(const std::vector<_foldLine> &lines);

    // The measures (keys above, plus the element keys of the shared layer).
    QVariant valueForKey(const QString &key) const override;
    void setValueForKey(const QVariant &value, const QString &key) override;

    bool serialize(CDDArchive &archive) override;

    // ---- Previews (CADocumentPreview.cpp) -----------------------------------------------------

    // A page of a design element as a picture, drawn at resolution / 72 pixels a point, or
    // fitted into `fitSize` (both positive; an empty size does not fit); transparent outside the element's outline (and
    // its paper colour painted only with `drawBackground`).
    static QImage createImageWithftDocument(CFTCoreDoc *element, int pageIndex, bool isModeMasterEdit,
                                            QSizeF fitSize, int resolution, bool drawBackground, bool drawFrame);
    // The size in points (pixels at 72) that picture is drawn to; the image holds it rounded up.
    static QSizeF previewSize(const CFTCoreDoc *element, int pageIndex, bool isModeMasterEdit, QSizeF fitSize,
                              int resolution);
    QImage createImageWithftDocumentForPagePreview(int pageIndex, bool isModeMasterEdit, QSizeF fitSize) const;
    // The outline that every renderer clips to, laid into `rect` (odd-even rule).
    static QPainterPath documentSurfacePathForRect(const QRectF &rect, const CFTCoreDoc *element, double innerBleed);
    // One entry per design element of a saved document ("Document Preview": the picture),
    // from the preview cache while it is newer than the document. `index` gets the document's
    // current element. Empty when the document cannot be read.
    static QVariantList documentPreviewWithPath(const QString &path, int *index, bool drawBackground, bool drawFrame);
    // The folder of the cached previews of the documents in `folder`.
    static QString previewCacheFolder(const QString &folder);
    // The scripting export: page 0 of the current element as "tif"/"tiff", "jpg" or "pdf" at
    // the resolution, written beside `path` with that extension. False when nothing was written.
    bool exportDocumentToImageFile(const QString &path, const QString &fileType, int resolution,
                                   QString *error = nullptr);

protected:
    void afterRevert() override;
    void serializeWhole(CDDArchive &archive) override;

private:
    void newProject();
    bool changeMeasure(const QString &key, const QVariant &value);

    std::unique_ptr<CFTDocumentController> m_root;
};
