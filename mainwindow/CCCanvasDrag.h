#pragma once

#include "document/CCComponentsDragData.h"

#include <QByteArray>
#include <QMimeData>
#include <QPointF>
#include <QString>
#include <QVariantMap>


// The private drag and clipboard types the canvas writes and reads.
namespace CCCanvasDragTypes {
// The document data of components.
inline const QString kComponents = QStringLiteral("application/x-lumora-components");
// Where a drag out of a canvas began, in window coordinates, as text ("%f").
inline const QString kStartX = QStringLiteral("application/x-lumora-drag-start-x");
inline const QString kStartY = QStringLiteral("application/x-lumora-drag-start-y");
// "YES": the dragged component is a text box made for this drag; it fills the page from the
// drop point to the right and bottom edges.
inline const QString kNewTextBox = QStringLiteral("application/x-lumora-new-text-box");
// A text in the text engine's own coding (a dragged list of records).
inline const QString kAttributedText = QStringLiteral("application/x-lumora-text");
} // namespace CCCanvasDragTypes

// The data of components dragged out of a canvas: their archive and where the drag began are
// there at once. A canvas of this program makes the components from the archive; their document
// data (the archive's text form, seconds of work for large photographs), the PDF and the pictures
// (TIFF, PNG) are written only when a receiver asks for them.
class CCCanvasDragMimeData : public CCComponentsDragData
{
    Q_OBJECT
public:
    // `root`: the archive's root dictionary of the dragged components.
    CCCanvasDragMimeData(const QVariantMap &root, const QPointF &windowStart);

    QStringList formats() const override;
    FTComponentList makeComponents() const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    const QByteArray &documentData() const;

    QVariantMap m_root;
    mutable QByteArray m_data;
    mutable bool m_dataWritten = false;
    QByteArray m_startX, m_startY;
};
