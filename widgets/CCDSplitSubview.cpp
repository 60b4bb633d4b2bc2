/*
 * Implements one pane of a split view: its exact frame, its size limits, and collapsing and
 * expanding it at once or over time. The pane keeps a fractional frame and rounds it only for the
 * widget, so repeated layouts lose no precision. Size changes pass through setFrame, which also
 * lets the content follow, while collapses and expansions end in finishResize, which stops the
 * animation, stores frame and fraction, and then tells the delegate. While collapsed, a pane
 * remembers its share of the split view as a fraction. Animation state is one static record shared
 * by the panes, so a second pane cannot animate meanwhile.
 */
#include "widgets/CCDSplitSubview.h"

#include "widgets/CCDSplitView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// One frame of the screen: animations shorter than this are not run.
constexpr double kFrame = 1.0 / 60.0;

// Seconds on a monotonic clock.
double now()
{
    // Starts on the first call, so the values mean something only when subtracted from each other.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

// The one collapse or expansion animation the application runs at a time.
struct CCDSplitSubview::Animation {
    CCDSplitSubview *owner = nullptr;
    // Full length of the pane along the split axis: where a collapse starts and where an expansion
    // ends.
    double dimension = 0;
    int stepsDone = 0;
    // Seconds spent so far inside the steps on layout and display; divided by stepsDone it
    // predicts the cost of the next step.
    double elapsed = 0;
    // Moment on the now() clock at which the movement must be over.
    double finishTime = 0;
    double totalTime = 0;
    bool collapsing = false;
    // When false, the content keeps its full layout and is merely clipped while the pane moves;
    // resizeContent reads this.
    bool resizing = false;
    // Single-shot and restarted by each step. As a member it dies with the record, so deleting the
    // record also cancels a pending step.
    QTimer timer;
};

static CCDSplitSubview::Animation *s_currentAnimation = nullptr;

CCDSplitSubview::CCDSplitSubview(const QRectF &frame, QWidget *parent)
    : QWidget(nullptr)
    , m_savedSize(frame.size())
    , m_frame(frame)
{
    // Attached in the body, not through the base constructor, so the parent's child event already
    // finds a CCDSplitSubview when it casts the child.
    if (parent)
        setParent(parent);
    // Panes do not inherit the divider cursor that their split view shows over a divider.
    setCursor(Qt::ArrowCursor);
    // Marks a geometry change as the pane's own, so that resizeEvent does not take the rounded
    // size back into m_frame.
    m_settingFrame = true;
    setGeometry(frame.toRect());
    m_settingFrame = false;
}

CCDSplitSubview::~CCDSplitSubview()
{
    // A record left behind would keep a dangling owner and make animationData refuse every other
    // pane.
    stopAnimation();
}

QString CCDSplitSubview::description() const
{
    const QString platform = QStringLiteral("<%1: 0x%2>")
                                 .arg(QString::fromLatin1(metaObject()->className()))
                                 .arg(quintptr(this), 0, 16);
    if (m_identifier.isEmpty())
        return platform;
    return QStringLiteral("%1(%2)").arg(platform, m_identifier);
}

// Null when the pane is a window or sits directly in some other widget, so callers have to test
// the result.
CCDSplitView *CCDSplitSubview::splitView() const
{
    return qobject_cast<CCDSplitView *>(parentWidget());
}

CCDSplitView *CCDSplitSubview::couplingSplitView() const
{
    return splitView();
}

CCDSplitView *CCDSplitSubview::outermostSplitView() const
{
    CCDSplitView *outer = splitView();
    while (outer && outer->splitView())
        outer = outer->splitView();
    return outer;
}

bool CCDSplitSubview::splitViewIsHorizontal() const
{
    const CCDSplitView *container = splitView();
    return container && container->isHorizontal();
}

bool CCDSplitSubview::isOpaqueSubview() const
{
    const CCDSplitView *container = couplingSplitView();
    return container && container->isOpaqueSubview();
}

unsigned CCDSplitSubview::position() const
{
    const CCDSplitView *container = splitView();
    if (!container)
        return 0;
    return unsigned(container->allSubviews().indexOf(const_cast<CCDSplitSubview *>(this)));
}

void CCDSplitSubview::setPosition(unsigned position)
{
    CCDSplitView *container = splitView();
    if (!container)
        return;
    // The pane is taken out first, so the position counts among the others. With A, B, C, moving A
    // to 1 leaves B, C and puts A under C, giving B, A, C. A position past the end raises the pane
    // to last.
    QList<CCDSplitSubview *> all = container->allSubviews();
    all.removeOne(this);
    if (position < unsigned(all.size()))
        stackUnder(all.at(int(position)));
    else
        raise();
    container->setMustAdjust();
}

// A horizontal split view stacks its panes from top to bottom, so the length it shares out is the
// height. Without a split view the width is used.
double CCDSplitSubview::axisOf(const QSizeF &size) const
{
    return splitViewIsHorizontal() ? size.height() : size.width();
}

double CCDSplitSubview::crossOf(const QSizeF &size) const
{
    return splitViewIsHorizontal() ? size.width() : size.height();
}

void CCDSplitSubview::setAxisOf(QSizeF &size, double value) const
{
    if (splitViewIsHorizontal())
        size.setHeight(value);
    else
        size.setWidth(value);
}

void CCDSplitSubview::applyFrame(const QRectF &frame)
{
    m_frame = frame;
    // Whole pixels, and nothing absurd from a damaged value.
    auto pixel = [](double v) { return std::isfinite(v) ? int(std::lround(std::clamp(v, -1e7, 1e7))) : 0; };
    // Negative sizes become 0 and NaN or infinity becomes 0. The clamp keeps the rounded value
    // inside the range of int.
    const QRect pixels(pixel(frame.x()), pixel(frame.y()), std::max(0, pixel(frame.width())), std::max(0, pixel(frame.height())));
    m_settingFrame = true;
    // Outside a split view only the size is applied; the position is left to the window or the
    // foreign parent.
    if (isWindow() || !splitView())
        resize(pixels.size());
    else
        setGeometry(pixels);
    m_settingFrame = false;
}

void CCDSplitSubview::setFrame(const QRectF &frame)
{
    // Must be read before applyFrame overwrites m_frame, because resizeContent works from the
    // difference between old and new size.
    const QSizeF oldSize = m_frame.size();
    applyFrame(frame);
    if (oldSize != frame.size()) {
        resizeContent(oldSize);
        frameSizeChanged(oldSize, frame.size());
    }
}

void CCDSplitSubview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_settingFrame)
        return;
    // Qt delivers the resize event of a hidden widget only when it is shown, after m_settingFrame
    // was cleared. Comparing with the rounded frame recognises such a late event, and a width of
    // 100.4 survives an event reporting 100.
    const QSize pixels(std::max(0, int(std::lround(m_frame.width()))), std::max(0, int(std::lround(m_frame.height()))));
    if (event->size() == pixels)
        return;
    // Sized from outside (a layout or the window): follow it.
    const QSizeF oldSize = m_frame.size();
    m_frame.setSize(event->size());
    resizeContent(oldSize);
    frameSizeChanged(oldSize, m_frame.size());
}

void CCDSplitSubview::setMinDimension(double minimum, double maximum)
{
    // Limits are whole numbers with a minimum of at least 1; a maximum below 1 means practically
    // unlimited. If they conflict the minimum wins: 80.7 and 50 become 80 and 80.
    m_minDimension = std::max(1.0, std::floor(minimum));
    m_maxDimension = maximum < 1 ? 1000000.0 : std::floor(maximum);
    m_maxDimension = std::max(m_maxDimension, m_minDimension);
    // For a collapsed pane dimension() is already clamped to the new limits, so only a visible
    // pane asks for a new layout here.
    const double d = dimension();
    if (d < m_minDimension || d > m_maxDimension) {
        if (CCDSplitView *container = splitView())
            container->setMustAdjust();
    }
}

double CCDSplitSubview::visibleDimension() const
{
    return std::max(0.0, axisOf(m_frame.size()));
}

double CCDSplitSubview::dimension() const
{
    const double visible = axisOf(m_frame.size());
    // A pane with no visible length answers with the length it would have if expanded. With 600 to
    // share and a minimum of 100, a fraction of 0.25 gives 150, while 0.1 gives 60, raised to 100.
    if (visible > 0 || std::isnan(visible))
        return visible;
    const CCDSplitView *container = splitView();
    if (!container)
        return 0;
    double d = container->dimensionWithoutDividers() * m_fraction;
    d = std::max(d, m_minDimension);
    return std::min(d, m_maxDimension);
}

void CCDSplitSubview::setDimension(double dimension)
{
    CCDSplitView *container = splitView();
    if (!container)
        return;
    if (!isCollapsed()) {
        QRectF frame = m_frame;
        QSizeF size = frame.size();
        setAxisOf(size, dimension);
        frame.setSize(size);
        setFrame(frame);
        container->adjustSubviewsExcepting(this);
    } else {
        // The pane stays collapsed and only its remembered share changes: 150 of 600 is stored as
        // 0.25.
        m_fraction = dimension / container->dimensionWithoutDividers();
    }
}

bool CCDSplitSubview::canShrink() const
{
    return canCollapse() ? visibleDimension() > 0 : visibleDimension() > m_minDimension;
}

bool CCDSplitSubview::canExpand() const
{
    return m_maxDimension > visibleDimension();
}

bool CCDSplitSubview::canCollapse() const
{
    // The last remaining pane cannot collapse, whatever the delegate says. Otherwise a delegate
    // that answers the question overrides m_canCollapse.
    CCDSplitView *container = splitView();
    if (!container || container->numberOfSubviews() < 2)
        return false;
    CCDSplitViewDelegate *delegate = container->delegate();
    if (delegate && delegate->answers(CCDSplitViewDelegate::CanCollapse))
        return delegate->canCollapse(container, const_cast<CCDSplitSubview *>(this));
    return m_canCollapse;
}

// Changes the length by delta within the limits and returns the signed change. Deltas smaller than
// 1 are ignored. With move set, the origin shifts so that the far edge stays in place.
double CCDSplitSubview::changeDimensionBy(double delta, bool mayCollapse, bool move)
{
    CCDSplitView *container = splitView();
    if (!container || std::fabs(delta) < 1)
        return 0;
    const double old = axisOf(m_frame.size());
    double next = std::max(0.0, old + delta);
    if (next < old && next < m_minDimension) {
        // Below 45 percent of the minimum the pane snaps shut, otherwise it stops at the minimum.
        // From 100 with a minimum of 100, a delta of -60 leaves 40 and collapses, while -50 leaves
        // 50 and goes back to 100.
        if (mayCollapse && canCollapse() && next < std::max(0.45 * m_minDimension, 1.0))
            return collapseNow();
        next = m_minDimension;
    }
    if (next > old) {
        if (old < 1) {
            // Opening needs more than 55 percent of the minimum: with 100, a delta of 50 does
            // nothing and 60 opens the pane at 100. The gap between the two thresholds keeps small
            // movements from flipping the pane back and forth.
            if (next > 0.55 * m_minDimension)
                next = std::max(expandAndSetToMinimum(true), next);
            else
                return 0;
        }
        next = std::min(next, m_maxDimension);
    }
    if (std::trunc(next) == std::trunc(old))
        return next - old;
    QRectF frame = m_frame;
    QSizeF size = frame.size();
    setAxisOf(size, next);
    frame.setSize(size);
    // Growing by 20 from left 200 and width 100 gives left 180 and width 120, so the right edge
    // stays at 300.
    if (move) {
        if (splitViewIsHorizontal())
            frame.moveTop(frame.top() - (next - old));
        else
            frame.moveLeft(frame.left() - (next - old));
    }
    setFrame(frame);
    container->setMustClearFractions();
    container->setMustAdjust();
    return next - old;
}

double CCDSplitSubview::collapse()
{
    return collapseNow();
}

double CCDSplitSubview::expand()
{
    return expandAndSetToMinimum(false);
}

double CCDSplitSubview::collapseNow()
{
    CCDSplitView *container = splitView();
    if (isCollapsed() || !container || !canCollapse())
        return -0.0;
    // Done while the pane still has a size, so that keyboard focus does not stay inside a pane
    // nobody can see.
    clearResponder();
    const double old = visibleDimension();
    QRectF frame = m_frame;
    QSizeF size = frame.size();
    setAxisOf(size, 0);
    frame.setSize(size);
    // Taken from the length before the collapse; dimension() and a later expansion work from this
    // share.
    const double share = float(old) / float(container->dimensionWithoutDividers());
    finishCollapse(frame, share);
    return -old;
}

double CCDSplitSubview::expandAndSetToMinimum(bool toMinimum)
{
    CCDSplitView *container = splitView();
    if (!container || !isCollapsed())
        return 0;
    QRectF frame = m_frame;
    QSizeF size = frame.size();
    double answer;
    if (toMinimum) {
        setAxisOf(size, m_minDimension);
        answer = m_minDimension;
    } else {
        const double total = container->dimensionWithoutDividers();
        const double f = m_fraction;
        double d = total * f;
        // The frame is made larger than the share on purpose. With 600 and a fraction of 0.25 it
        // becomes 200; next to others filling 600 that is 800 in all, and scaling this to 600
        // leaves 150, the wanted quarter. From a fraction of 1 upwards the division has no usable
        // result.
        if (f < 1)
            d = d / (1 - f);
        setAxisOf(size, std::floor(d));
        // The caller gets the intended share, 150 in that example, not the enlarged length put in
        // the frame.
        answer = std::floor(total * f);
    }
    frame.setSize(size);
    finishExpand(frame, 0);
    return answer;
}

void CCDSplitSubview::finishCollapse(const QRectF &frame, double fraction)
{
    finishResize(frame, fraction, true);
}

void CCDSplitSubview::finishExpand(const QRectF &frame, double fraction)
{
    finishResize(frame, fraction, false);
}

void CCDSplitSubview::finishResize(const QRectF &frame, double fraction, bool collapsed)
{
    // Comes first so that status() no longer reports movement and resizeContent applies the normal
    // limits again when the final frame is set. The delegate is called last and sees the finished
    // state.
    const bool ran = stopAnimation();
    setFrameWithFraction(frame, fraction, true);
    CCDSplitView *container = splitView();
    if (container)
        container->setMustClearFractions();
    if (ran)
        display();
    CCDSplitViewDelegate *delegate = container ? container->delegate() : nullptr;
    if (!delegate)
        return;
    if (collapsed && delegate->answers(CCDSplitViewDelegate::DidCollapse))
        delegate->didCollapse(container, this);
    else if (!collapsed && delegate->answers(CCDSplitViewDelegate::DidExpand))
        delegate->didExpand(container, this);
}

// Returns true only if focus was inside this pane and was really given up.
bool CCDSplitSubview::clearResponder()
{
    QWidget *focus = window() ? window()->focusWidget() : nullptr;
    if (!focus || !(focus == this || isAncestorOf(focus)))
        return false;
    focus->clearFocus();
    if (focus->hasFocus())
        return false;
    focus->update();
    return true;
}

// Returns true only when an animation was started. False can also mean that the pane collapsed at
// once, for example because another pane is animating or the duration is too short.
bool CCDSplitSubview::collapseWithAnimation(bool animate, bool resize)
{
    if (status() != Expanded || !canCollapse())
        return false;
    if (animate && animationData(true, resize)) {
        clearResponder();
        stepAnimation();
        return true;
    }
    collapseNow();
    return false;
}

bool CCDSplitSubview::expandWithAnimation(bool animate, bool resize)
{
    if (status() != Collapsed)
        return false;
    if (animate && animationData(true, resize)) {
        stepAnimation();
        return true;
    }
    expandAndSetToMinimum(false);
    return false;
}

CCDSplitSubview::Status CCDSplitSubview::status() const
{
    // The record is asked first, because a moving pane has an intermediate size that says nothing
    // about its direction.
    if (s_currentAnimation && s_currentAnimation->owner == this)
        return s_currentAnimation->collapsing ? Collapsing : Expanding;
    return isCollapsed() ? Collapsed : Expanded;
}

bool CCDSplitSubview::animating()
{
    return s_currentAnimation != nullptr;
}

// Without create it only looks up this pane's running record. With create it fills the shared
// record, or returns null if another pane owns it or the movement would be too short to show.
CCDSplitSubview::Animation *CCDSplitSubview::animationData(bool create, bool resize)
{
    if (!create)
        return (s_currentAnimation && s_currentAnimation->owner == this) ? s_currentAnimation : nullptr;
    if (s_currentAnimation && s_currentAnimation->owner != this)
        return nullptr;
    CCDSplitView *container = splitView();
    if (!container)
        return s_currentAnimation;
    const double d = dimension();
    // Time in seconds grows with length: 300 pixels take 0.4. At 12 pixels the result is 0.016,
    // less than a frame, so nothing is animated unless the delegate sets another duration.
    double duration = d * 0.0013333333333333335;
    CCDSplitViewDelegate *delegate = container->delegate();
    if (delegate && delegate->answers(CCDSplitViewDelegate::WillAnimateSubview))
        duration = delegate->willAnimateSubview(container, this, d);
    // Written as a negation so that a NaN from the delegate also counts as too short.
    if (!(duration > kFrame)) {
        stopAnimation();
        return nullptr;
    }
    if (!s_currentAnimation) {
        s_currentAnimation = new Animation;
        s_currentAnimation->timer.setTimerType(Qt::PreciseTimer);
        s_currentAnimation->timer.setSingleShot(true);
        QObject::connect(&s_currentAnimation->timer, &QTimer::timeout, this, [this] { stepAnimation(); });
    }
    Animation *a = s_currentAnimation;
    a->owner = this;
    a->dimension = d;
    a->stepsDone = 0;
    a->elapsed = 0;
    // The direction is fixed here, before the first step changes the size.
    a->collapsing = !isCollapsed();
    a->totalTime = duration;
    a->finishTime = now() + duration;
    a->resizing = resize;
    // Stays set for the whole movement; stopAnimation clears it.
    container->setDragging(true);
    return a;
}

void CCDSplitSubview::stepAnimation()
{
    Animation *a = animationData(false, false);
    CCDSplitView *container = splitView();
    if (!a || !container)
        return;
    const double start = now();
    const double remaining = a->finishTime - start;
    const double d = a->dimension;
    if (remaining >= kFrame) {
        // The average step cost is subtracted so that the pane is placed where it should be when
        // the step is done, not when it began.
        const double average = a->stepsDone ? a->elapsed / a->stepsDone : a->elapsed;
        // Length still to go. With 300 pixels over 0.4 seconds, 0.3 left and an average of 0.05,
        // it is 187: a collapsing pane gets 187, an expanding one 113. At 4 or less the code falls
        // through to the final frame.
        const double f = std::floor(d * (remaining - average) / a->totalTime);
        if (f > 4) {
            QRectF frame = m_frame;
            QSizeF size = frame.size();
            setAxisOf(size, a->collapsing ? f : d - f);
            frame.setSize(size);
            // Intermediate frames are not reported to the delegate.
            setFrameWithFraction(frame, 0, false);
            container->adjustSubviews();
            display();
            a->elapsed += now() - start;
            a->stepsDone += 1;
            // Next step on the next frame; the steps place the pane by the clock, not by count.
            a->timer.start(int(kFrame * 1000));
            return;
        }
    }
    // The finish calls below delete the animation record through stopAnimation, so it must not be
    // read after them; the length was copied to a local for that reason.
    QRectF frame = m_frame;
    QSizeF size = frame.size();
    if (a->collapsing) {
        setAxisOf(size, 0);
        frame.setSize(size);
        finishCollapse(frame, d / container->dimensionWithoutDividers());
    } else {
        double savedMin = 0, savedMax = 0;
        // Both limits are pinned to the target while finishExpand lays out the split view, so a
        // layout that respects them keeps exactly this length. The real limits are put back
        // afterwards.
        const double v = setMinAndMaxTo(d, &savedMin, &savedMax);
        setAxisOf(size, v);
        frame.setSize(size);
        finishExpand(frame, 0);
        m_minDimension = savedMin;
        m_maxDimension = savedMax;
    }
}

bool CCDSplitSubview::stopAnimation()
{
    if (!s_currentAnimation || s_currentAnimation->owner != this)
        return false;
    delete s_currentAnimation;
    s_currentAnimation = nullptr;
    if (CCDSplitView *container = splitView())
        container->setDragging(false);
    return true;
}

// Compares only the address and does not use the object, so it also works for one that is being
// destroyed. It leaves the split view's dragging flag alone.
void CCDSplitSubview::stopAnimationOf(const QObject *subview)
{
    if (s_currentAnimation && s_currentAnimation->owner == subview) {
        delete s_currentAnimation;
        s_currentAnimation = nullptr;
    }
}

double CCDSplitSubview::setMinAndMaxTo(double value, double *savedMin, double *savedMax)
{
    *savedMin = m_minDimension;
    *savedMax = m_maxDimension;
    value = std::min(std::max(value, m_minDimension), m_maxDimension);
    m_minDimension = value;
    m_maxDimension = value;
    return value;
}

void CCDSplitSubview::copyIntoCache(Cache &cache) const
{
    cache.sub = const_cast<CCDSplitSubview *>(this);
    cache.rect = m_frame;
    cache.size = visibleDimension();
    cache.fraction = m_fraction;
    cache.constrain = false;
}

// Writes a layout result back. Crossing a length of 1 in either direction goes through the finish
// methods, so the delegate hears of it. For a collapse the share comes from the old length, not
// from the cache.
void CCDSplitSubview::updateFromCache(const Cache &cache, double totalDimension)
{
    const double v = visibleDimension();
    if (v >= 1 && cache.size < 1) {
        clearResponder();
        finishCollapse(cache.rect, v / totalDimension);
    } else if (v < 1 && cache.size >= 1) {
        finishExpand(cache.rect, cache.fraction);
    } else {
        setFrameWithFraction(cache.rect, cache.fraction, true);
    }
}

void CCDSplitSubview::setFrameWithFraction(const QRectF &frame, double fraction, bool notify)
{
    CCDSplitView *container = splitView();
    CCDSplitViewDelegate *delegate = container ? container->delegate() : nullptr;
    // m_previous is the frame of the preceding call if that one was reported, otherwise an empty
    // rectangle, so the delegate may receive an empty old frame.
    const bool report = notify && delegate && delegate->answers(CCDSplitViewDelegate::ChangedFrameOfSubview)
        && frame != m_previous;
    if (container)
        container->setMustAdjust();
    setFrame(frame);
    m_fraction = fraction;
    if (report)
        delegate->changedFrameOfSubview(container, this, m_previous, frame);
    m_previous = report ? frame : QRectF();
}

void CCDSplitSubview::setFrameSizeWithFraction(const QSizeF &size, double fraction)
{
    if (CCDSplitView *container = splitView())
        container->setMustAdjust();
    setFrame(QRectF(m_frame.topLeft(), size));
    m_fraction = fraction;
}

bool CCDSplitSubview::isSubviewHidden() const
{
    // Both attributes are needed: a new widget that was not shown yet has the first one too, but
    // only an explicit hide counts here.
    return testAttribute(Qt::WA_WState_Hidden) && testAttribute(Qt::WA_WState_ExplicitShowHide);
}

void CCDSplitSubview::setVisible(bool visible)
{
    const bool wasHidden = isSubviewHidden();
    QWidget::setVisible(visible);
    // Only a real change of the explicit state triggers a layout, so the first show of a new pane
    // does not. After a hide the others share the room; after a show they fit around this pane.
    if (m_plainVisibility || wasHidden == isSubviewHidden())
        return;
    if (CCDSplitView *container = splitView()) {
        if (isSubviewHidden())
            container->adjustSubviews();
        else
            container->adjustSubviewsExcepting(this);
    }
}

void CCDSplitSubview::setHiddenWithoutLayout(bool hidden)
{
    if (hidden ? isSubviewHidden() : !isHidden())
        return;
    // The qualified call below already skips the override; the flag also covers setVisible calls
    // that arise while it runs.
    m_plainVisibility = true;
    QWidget::setVisible(!hidden);
    m_plainVisibility = false;
}

void CCDSplitSubview::display()
{
    CCDSplitView *container = splitView();
    if (container && container->mustAdjust()) {
        container->adjustSubviews();
        container->update();
    } else {
        update();
    }
}

void CCDSplitSubview::setFollowingContent(QWidget *content)
{
    m_content = content;
    if (content) {
        content->setParent(this);
        content->move(0, 0);
        m_savedSize = m_frame.size();
        // Setting a parent hides a widget, so the content is shown again unless it had been hidden
        // explicitly.
        if (!content->isHidden() || !content->testAttribute(Qt::WA_WState_ExplicitShowHide))
            content->show();
    }
}

void CCDSplitSubview::resizeContent(const QSizeF &oldSize)
{
    const CCDSplitView *container = splitView();
    if (!container)
        return;
    const double d = axisOf(m_frame.size());
    const double w = crossOf(m_frame.size());
    const Animation *a = (s_currentAnimation && s_currentAnimation->owner == this) ? s_currentAnimation : nullptr;
    // In an animation without resizing, the full length becomes the lower limit, so each shorter
    // intermediate size leaves the content untouched.
    const double lower = (a && !a->resizing) ? a->dimension : m_minDimension;
    const bool within = lower <= d && d <= m_maxDimension
        && container->minDimension() <= w && w <= container->maxDimension();
    if (!within) {
        // Out of limits: the content keeps its layout and catches up from the last good size.
        m_notInLimits = true;
        return;
    }
    // If the last good length was 300 and the pane went to 60 and then to 320, the content grows
    // by 20, as if the small size had not happened.
    const QSizeF base = m_notInLimits ? m_savedSize : oldSize;
    m_notInLimits = false;
    m_savedSize = m_frame.size();
    if (m_content) {
        const QSizeF delta = m_frame.size() - base;
        const QSize next = m_content->size() + QSize(int(std::lround(delta.width())), int(std::lround(delta.height())));
        // Rounded differences may shrink the content below nothing, so its size is held at zero or
        // more.
        m_content->resize(next.expandedTo(QSize(0, 0)));
    }
}

void CCDSplitSubview::paintEvent(QPaintEvent *event)
{
    CCDSplitView *container = splitView();
    if (!container)
        return;
    QPainter painter(this);
    const QRectF rect = event->rect();
    const QColor background = container->background();
    if (background.isValid())
        painter.fillRect(rect, background);
    CCDSplitViewDelegate *delegate = container->delegate();
    // Drawn after the background so that the delegate paints on top of it. It receives only the
    // area that needs repainting.
    if (delegate && delegate->answers(CCDSplitViewDelegate::WillDrawSubview))
        delegate->willDrawSubview(container, this, painter, rect);
}

void CCDSplitSubview::mousePressEvent(QMouseEvent *event)
{
    // A press that no content took: a plain background does nothing in this application.
    m_canDragWindow = !isOpaqueSubview();
    // The base implementation ignores the event, so the press travels on to the parent widget.
    QWidget::mousePressEvent(event);
}
