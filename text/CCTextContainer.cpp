/*
 * Gives a layout manager plain rectangular lines and tells it when the size or padding changes, so
 * that the text is laid out again; without a layout manager the new values are just stored.
 */
#include "text/CCTextContainer.h"

#include "text/CCLayoutManager.h"

CCTextContainer::CCTextContainer(const QSizeF &size) : mSize(size) {}

CCTextContainer::~CCTextContainer()
{
    if (mLayoutManager)
        mLayoutManager->forgetTextContainer(this);
}

void CCTextContainer::setContainerSize(const QSizeF &size)
{
    if (size == mSize)
        return;
    mSize = size;
    geometryChanged();
}

void CCTextContainer::setLineFragmentPadding(qreal padding)
{
    if (padding == mPadding)
        return;
    mPadding = padding;
    geometryChanged();
}

void CCTextContainer::geometryChanged()
{
    if (mLayoutManager)
        mLayoutManager->textContainerChangedGeometry(this);
}

QRectF CCTextContainer::lineFragmentRectForProposedRect(const QRectF &proposed, QRectF *remaining) const
{
    if (remaining)
        *remaining = QRectF();
    const qreal x = qMax<qreal>(0.0, proposed.x());
    // The width comes from the container and not from the proposal: at x 30 in a width of 100 the
    // line gets 70. The tolerance below lets a last line fit despite rounding.
    const qreal w = mSize.width() - x;
    if (proposed.height() <= 0 || w <= 0 || proposed.y() + proposed.height() > mSize.height() + 1e-6)
        return QRectF();
    return QRectF(x, proposed.y(), w, proposed.height());
}
