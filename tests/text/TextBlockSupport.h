#pragma once

#include "text/CCLayoutManager.h"
#include "text/CCTextExtContainer.h"
#include "text/CCTextWrap.h"
#include "text/CDDTextBlock.h"

#include "text/CCTextEditingHost.h"
#include "text/CDDText.h"

#include <QApplication>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <vector>

namespace lumora::test {

// An extended text box as its block sees it: a frame, editing on request, spelling steps counted.
class TestBox : public CCTextContainerOwner
{
public:
    explicit TestBox(const QRectF &frame) : block(frame.width(), frame.height()), mFrame(frame)
    {
        block.textContainer()->setOwner(this);
        block.recalculateTextContainerBounds();
    }
    double GetOriginX() const override { return mFrame.x(); }
    double GetOriginY() const override { return mFrame.y(); }
    double GetSizeX() const override { return mFrame.width(); }
    double GetSizeY() const override { return mFrame.height(); }
    double GetAngle() const override { return 0; }
    const CCTextObstacleSource *obstacleSource() const override { return nullptr; }
    bool isEditing() const override { return block.isEditing(); }
    void startEditText(void *) override
    {
        ++startedEditing;
        block.startEditing();
    }
    void postNextStepForCheckSpelling() override { ++spellingSteps; }

    CDDTextBlock block;
    int startedEditing = 0;
    int spellingSteps = 0;

private:
    QRectF mFrame;
};

// Links `next` after `box`: its container moves into the chain's layout manager.
inline void linkAfter(TestBox &box, TestBox &next, int index)
{
    CCTextExtContainer *c = next.block.textContainer();
    if (CCLayoutManager *old = c->layoutManager())
        old->removeTextContainerAtIndex(old->indexOfTextContainer(c));
    box.block.layoutManager()->insertTextContainer(c, index);
}

// The front document window as the text engine sees it: a canvas, and the view engine's end
// of editing.
class TestHost : public CCTextEditingHost
{
public:
    TestHost()
    {
        canvas.resize(400, 400);
        canvas.show();
        QApplication::setActiveWindow(&canvas);
        CCTextEditingHost::setFront(this);
    }
    ~TestHost() override { CCTextEditingHost::setFront(nullptr); }
    QObject *docView() override { return &canvas; }
    void endEditingText() override
    {
        ++endings;
        if (editedText)
            editedText->endEditing();
    }
    void setupRulerView() override { ++rulerSetups; }
    UndoManager *undoManager() override { return undo; }

    QWidget canvas;
    CDDText *editedText = nullptr;
    int endings = 0;
    int rulerSetups = 0;
    UndoManager *undo = nullptr; // the document's undo manager, when the test has one
};

} // namespace lumora::test
