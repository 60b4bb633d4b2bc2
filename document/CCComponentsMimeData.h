#pragma once

#include <QHash>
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
// (150/72) and a white-backed PNG only when a reader asks, each once. The components are read
// back from the copy's archive when copying and kept ready, so that a request only draws. Once
// another owner took the clipboard (the document's cache is gone) or the document is gone,
// nothing is served.
class CCComponentsMimeData : public QMimeData
{
    Q_OBJECT
public:
    // `root`: the archive's root dictionary of the document's cache.
    CCComponentsMimeData(CCDocument *document, const QVariantMap &root);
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
    QPointer<CCDocument> m_document;
    std::unique_ptr<CCCopiedComponents> m_components;
    mutable QHash<QString, QByteArray> m_renderings;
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
