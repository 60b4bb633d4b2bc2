#pragma once

#include "text/CCTextContainer.h"
#include "text/CCTextWrap.h"

#include <QPointF>

#include <functional>

// The container of one extended text box. It knows where its box stands in the document
// (origin, rotation about the box's centre), which box owns it and its place in the chain, and
// shapes every line so that it keeps clear of the wrapping outlines of other objects: moved
// sideways and narrowed, moved down by whole line heights, or refused when the box is full.
class CCTextExtContainer : public CCTextContainer
{
public:
    explicit CCTextExtContainer(const QSizeF &size = QSizeF(kHugeSize, kHugeSize));

    void setOriginX(double x) { mdOriginX = x; }
    double getOriginX() const { return mdOriginX; }
    void setOriginY(double y) { mdOriginY = y; }
    double getOriginY() const { return mdOriginY; }
    void setAngle(double a);
    double getAngle() const { return mdAngle; }

    void setOwner(CCTextContainerOwner *owner) { _owner = owner; }
    CCTextContainerOwner *owner() const { return _owner; }

    // Told the storage of every layout manager the container joins (null when it leaves one):
    // the text block that owns the container keeps that storage alive.
    void setStorageKeeper(std::function<void(QTextDocument *)> keeper) { mKeeper = std::move(keeper); }

    // While its box shows vertical text: the character after the last one the box shows when
    // its text starts at `start` (the box's text block answers it). Boxes that follow in the
    // chain start there.
    void setVerticalTextEnd(std::function<int(int start)> end) { mVerticalTextEnd = std::move(end); }
    bool showsVerticalText() const { return bool(mVerticalTextEnd); }
    int verticalTextEnd(int start) const { return mVerticalTextEnd ? mVerticalTextEnd(start) : start; }

    void setIndex(int index) override { _index = index; }
    int index() const { return _index; }

    // Size = r's size, origin = r's origin (document coordinates).
    void setBounds(const QRectF &r);
    QRectF bounds() const;

    void setLayoutManager(CCLayoutManager *lm) override;
    bool isSimpleRectangularTextContainer() const override { return false; }
    QRectF lineFragmentRectForProposedRect(const QRectF &proposed, QRectF *remaining) const override;

    // Geometry helpers of the line computation.
    static bool areLinesIntersected(QPointF p1, QPointF p2, QPointF p3, QPointF p4);
    static bool getLinesCrossPoint(QPointF *out, QPointF a1, QPointF a2, QPointF b1, QPointF b2);
    static double distBetweenPointAndLine(QPointF p, QPointF a, QPointF b);

private:
    double mdOriginX = 0;
    double mdOriginY = 0;
    double mdAngle = 0;
    CCTextContainerOwner *_owner = nullptr;
    int _index = 0;
    std::function<void(QTextDocument *)> mKeeper;
    std::function<int(int)> mVerticalTextEnd;
};
