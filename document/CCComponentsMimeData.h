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
struct CCCopiedComponents;
using FTComponentList = std::vector<CFTComponent *>;

// The clipboard data of components copied from a document. It serves the components' document
// data ("application/x-lumora-components") and renders a PDF (600/72), a TIFF with alpha
// (150/72) and a white-backed PNG only when a reader asks, each once. Copying keeps the
// copied components and the archive written of them: while they are still in the document and
// still write that archive (a clipboard manager asks at once), a request draws them as they lay;
// otherwise the components are read back from the archive once and drawn. Once another owner
// took the clipboard (the document's cache is gone) or the document is gone, nothing is served.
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
    // How many renderings were made in this process (PDF, TIFF, PNG).
    static int renderCount();

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    // The components to draw: the copied ones while they are as copied, else those read back.
    const FTComponentList &drawn() const;
    const QImage &picture() const;

    QPointer<CCDocument> m_document;
    FTComponentList m_copied;
    QVariantMap m_root;
    mutable std::unique_ptr<CCCopiedComponents> m_readBack;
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
