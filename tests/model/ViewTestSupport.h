/*
 * A fixture wires a document, an owner and a view together, and tests drive the view while reading
 * the results from the other two. The view reaches the document through the owner, so a test can
 * take the document away by clearing one pointer. The members are declared in the order document,
 * owner, view, and C++ destroys them in reverse, so the view goes while the objects it refers to
 * still exist. Set-up also replaces two registered component makers, and tear-down has to put them
 * back because the registration outlives the fixture.
 */
#pragma once

// A small page for driving the view engine: a design element with one page, an owner that
// records what the engine asks of the window, and a plain box component that is picked on its
// edge band (action 3) and inside (action 6).

#include "foundation/CDDDrawer.h"
#include "model/CFTComponent.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/CFTLayoutGuideline.h"
#include "model/FTComponentFactory.h"
#include "model/FTViewOwner.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace viewtest {

// Each constant is a single bit, so the two can be joined in one modifiers argument.
constexpr int kShift = 0x20000;
constexpr int kCommand = 0x100000;

// A component without content of its own, whose minimum size a test can raise to have a resize
// refused and which records the operations started on it.
class TestBox : public CFTComponent
{
public:
    TestBox(double x, double y, double w, double h, QColor fill = QColor(120, 160, 220))
        : CFTComponent(x, y, w, h)
        , fill(fill)
    {
    }

    int getClassID() const override { return classID; }
    compType getType() const override { return kind; }
    void setType(compType type) override { kind = type; }
    // With the default minimum of 0 an empty box is accepted, as a shape just being created needs,
    // but a negative size is refused.
    bool canHaveSize(double w, double h) const override { return w >= minSize && h >= minSize; }

    CFTComponent *PickMe(double px, double py, bool &flag, double tol, actionType &action, int n) override
    {
        // The edge is asked first because its band reaches into the body: in a box at (10, 10),
        // the point (12, 30) is inside too but must count as the edge.
        if (CFTComponent *edge = CFTComponent::PickMe(px, py, flag, tol, action, n))
            return edge;
        const double x = GetOriginX(), y = GetOriginY();
        // Strict comparisons, so a box of zero width or height has no inside. On a miss, action is
        // not written here.
        if (px > x && px < x + GetSizeX() && py > y && py < y + GetSizeY()) {
            action = kActionInside;
            return this;
        }
        return nullptr;
    }

    void Draw(const CDDDrawer *drawer, bool, bool, bool) override
    {
        // Without a drawer or a painter nothing is drawn.
        if (QPainter *p = drawer ? drawer->painter() : nullptr)
            p->fillRect(QRectF(GetOriginX(), GetOriginY(), GetSizeX(), GetSizeY()), fill);
    }

    void StartOperation(operModeType mode, const CFTCoreView *view, int modifiers, int dot) override
    {
        CFTComponent::StartOperation(mode, view, modifiers, dot);
        // One entry for each call, repeats included, so a test can count the starts as well as see
        // their modes.
        startedModes.push_back(mode);
    }

    QRectF frame() const { return QRectF(GetOriginX(), GetOriginY(), GetSizeX(), GetSizeY()); }

    QColor fill;
    int classID = 19;
    // The makers leave this at 0; creation sets it afterwards, to 1 for a rectangle and 17 for a
    // circle.
    compType kind = 0;
    double minSize = 0;
    std::vector<int> startedModes;
};

// Stands in for the window: it answers from plain fields that a test may change at any time and
// notes redraw requests without painting.
class TestOwner : public FTViewOwner
{
public:
    CFTCoreDoc *ftDocument() override { return document; }
    bool isShowLayoutElements() override { return showGuides; }
    void setShowLayoutElements(bool show) override { showGuides = show; }
    bool showForegroundObjects() override { return showForeground; }
    void invalidateObject(CFTComponent *c) override { invalidated.push_back(c); }
    void setNeedsDisplay() override { ++redraws; }

    CFTCoreDoc *document = nullptr;
    bool showGuides = true;
    bool showForeground = true;
    // In the order of the requests, with duplicates kept, until a test clears it.
    std::vector<CFTComponent *> invalidated;
    int redraws = 0;
};

// One page of 400 by 300 points, the engine at scale 1 (tolerance 4.5 points), the snapping
// preferences at their defaults (edges on, centres off) and the creating tools making TestBox.
class ViewFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc.SetLabelSizeX(400);
        doc.SetLabelSizeY(300);
        // The page may come out turned, with 300 as its width. The rotation is then flipped so
        // that x runs to 400, which the coordinates in the tests rely on.
        if (doc.getDocumentSizeX(0, false) != 400)
            doc.SetDocumentRotateOn90RelativeLabel(!doc.IsDocumnetRotatedOn90RelativeLabel(0, false), 0, false);
        owner.document = &doc;
        view.scale = 1.0;
        // Registering returns the maker that was there before, which is kept for TearDown.
        previousMaker = FTRegisterComponentClass(19, [](const CFTComponent *) -> CFTComponent * {
            return new TestBox(0, 0, 0, 0, QColor(230, 120, 80));
        });
        previousCircleMaker = FTRegisterComponentClass(4, [](const CFTComponent *) -> CFTComponent * {
            auto *c = new TestBox(0, 0, 0, 0, QColor(90, 200, 120));
            // The class number must match the one registered, since TestBox starts with 19.
            c->classID = 4;
            return c;
        });
    }

    void TearDown() override
    {
        // Otherwise tests that run later in the same process would still get TestBox from these
        // makers.
        FTRegisterComponentClass(19, previousMaker);
        FTRegisterComponentClass(4, previousCircleMaker);
    }

    // The order of the last arguments differs from AddObject, which takes the page before the
    // layer and master flags.
    TestBox *addBox(double x, double y, double w, double h, bool back = false, bool master = false, int page = 0)
    {
        auto *box = new TestBox(x, y, w, h);
        doc.AddObject(box, page, back, master);
        return box;
    }

    CFTLayoutGuideline *addGuide(int type, double position)
    {
        auto *g = new CFTLayoutGuideline(type, position);
        doc.AddLayoutGuideline(g, 0, false);
        return g;
    }

    // The front layer of page 0. Boxes added to the back layer don't appear in it.
    const FTComponentList &page() const { return doc.GetComponents(0, false, false); }

    CFTCoreDoc doc;
    TestOwner owner;
    CFTCoreView view{&owner};
    FTComponentMaker previousMaker = nullptr;
    FTComponentMaker previousCircleMaker = nullptr;
};

} // namespace viewtest
