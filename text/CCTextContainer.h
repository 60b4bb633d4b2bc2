#pragma once

#include <QRectF>
#include <QSizeF>

class CCLayoutManager;
class QTextDocument;

// A region into which a layout manager lays lines: a plain rectangle here; subclasses shape
// each line (circle text, boxes that keep clear of other objects). Coordinates are the
// container's own: origin at its top left, y downwards, points.
//
// A container belongs to at most one layout manager at a time; it does not own it, and the
// layout manager does not own its containers (their text component or block does).
class CCTextContainer
{
public:
    static constexpr qreal kHugeSize = 1000000.0;

    explicit CCTextContainer(const QSizeF &size = QSizeF(kHugeSize, kHugeSize));
    virtual ~CCTextContainer();
    CCTextContainer(const CCTextContainer &) = delete;
    CCTextContainer &operator=(const CCTextContainer &) = delete;

    QSizeF containerSize() const { return mSize; }
    // Changing the size asks the layout manager to lay the text out again from this container.
    void setContainerSize(const QSizeF &size);

    // Space kept free at both ends of every line, points.
    qreal lineFragmentPadding() const { return mPadding; }
    void setLineFragmentPadding(qreal padding);

    CCLayoutManager *layoutManager() const { return mLayoutManager; }
    // Called by the layout manager when the container joins or leaves it.
    virtual void setLayoutManager(CCLayoutManager *lm) { mLayoutManager = lm; }

    // The position in the layout manager's chain, renumbered when containers come and go.
    virtual void setIndex(int) {}

    virtual bool isSimpleRectangularTextContainer() const { return true; }

    // The rectangle one line may use, for a line proposed at `proposed` (x, y, the full
    // remaining width, the line's height). An empty rectangle means no room left in this
    // container. `remaining`, when given, receives where the line could continue.
    virtual QRectF lineFragmentRectForProposedRect(const QRectF &proposed, QRectF *remaining) const;

protected:
    // Lets the layout manager know that the lines of this container must be laid out again.
    void geometryChanged();

private:
    QSizeF mSize;
    qreal mPadding = 0.0;
    CCLayoutManager *mLayoutManager = nullptr;
};
