#pragma once

#include <QMimeData>
#include <QPointer>

class CCDocument;

// The clipboard data of components copied from a document. It serves the components' document
// data ("application/x-lumora-components") and renders a PDF (600/72), a TIFF with alpha
// (150/72) and a white-backed PNG only when a reader asks. Everything is made from the
// document's cache: once another owner took the clipboard (or the document is gone), nothing
// is served.
class CCComponentsMimeData : public QMimeData
{
    Q_OBJECT
public:
    explicit CCComponentsMimeData(CCDocument *document);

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
};

// Renderings of components read from document data, drawn at their document positions inside
// the union of their drawing rectangles. Empty when nothing in the data reads or draws.
namespace CCComponentsRendering {
QByteArray pdf(const QByteArray &documentData);
QByteArray tiff(const QByteArray &documentData);
QByteArray whiteBackedPng(const QByteArray &documentData);
} // namespace CCComponentsRendering
