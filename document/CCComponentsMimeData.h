#pragma once

#include <QHash>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QVariantMap>

#include <memory>
#include <vector>

class CCDocument;
class CFTComponent;
class QTimer;
struct CCCopiedComponents;
using FTComponentList = std::vector<CFTComponent *>;

// The clipboard data of components copied from a document. It serves the components' document
// data ("application/x-lumora-components") and renders a PDF (600/72), a TIFF with alpha
// (150/72) and a white-backed PNG only when a reader asks, each once. Copying keeps the copied
// components and the archive written of them, and from then on, a slice at a time while the
// window is idle, the clipboard's own components are read from that archive: once they are all
// read, a request draws them, whatever became of the document's. Until then a request draws
// each copied component that is still as copied (on a page, or kept for undo after Cut) and
// reads only the others' entries. Once another owner took the clipboard (the document's cache
// is gone) or the document is gone, nothing is served.
class CCComponentsMimeData : public QMimeData
{
    Q_OBJECT
public:
    // `root`: the archive's root dictionary written of `components` for the document's cache.
    CCComponentsMimeData(CCDocument *document, const FTComponentList &components, const QVariantMap &root);
    ~CCComponentsMimeData() override;

    static const char *componentsMimeType() { return "application/x-lumora-components"; }

    QStringList formats() const override;
    // The document whose components these are (null once it is gone).
    CCDocument *document() const { return m_document; }
    // The archive's root dictionary of the copied components, as copied.
    const QVariantMap &root() const { return m_root; }
    // Whether the clipboard's own components are all read from the archive (the window's idle
    // time reads them after the copy).
    bool copyIsRead() const;
    // How many renderings were made in this process (PDF, TIFF, PNG).
    static int renderCount();

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    // Reads entries of the archive for a few milliseconds; stops the reading when all are read.
    void readSome();
    // The components to draw, each as copied.
    const FTComponentList &drawn() const;
    const QImage &picture() const;

    QPointer<CCDocument> m_document;
    FTComponentList m_copied;
    QVariantMap m_root;
    std::unique_ptr<CCCopiedComponents> m_own;
    QTimer *m_reading = nullptr;
    mutable FTComponentList m_drawn;
    mutable QHash<QString, QByteArray> m_renderings;
    mutable QImage m_picture;
    mutable bool m_pictureMade = false;
};

// Renderings of components read from document data, drawn at their document positions inside
// the union of their drawing rectangles. Empty when nothing in the data reads or draws.
namespace CCComponentsRendering {
QByteArray pdf(const QByteArray &documentData);
QByteArray tiff(const QByteArray &documentData);
QByteArray whiteBackedPng(const QByteArray &documentData);
// The same of components in hand.
QByteArray pdf(const FTComponentList &components);
QByteArray tiff(const FTComponentList &components);
QByteArray whiteBackedPng(const FTComponentList &components);
} // namespace CCComponentsRendering
