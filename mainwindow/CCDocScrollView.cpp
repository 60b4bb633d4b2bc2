/*
 * Frames the scrolled canvas with rulers, small controls on the scroll bar and a web strip, and
 * keeps them in step with the canvas and the window's controller. User actions (zoom menu, side
 * pop-up, layer switch, split handle, Ctrl with the wheel) go out to the controller, while
 * zoomChanged() and updateSideAndLayer() bring its state back without echoing it. tile() places
 * the rulers, strip and text ruler and feeds the rulers their origin and scale; it runs after each
 * resize, scroll or change of what is shown. The controller arrives after construction and is held
 * weakly, so the handlers test it first.
 */
#include "mainwindow/CCDocScrollView.h"

#include "foundation/CCEnvironment.h"
#include "foundation/FTBundle.h"
#include "foundation/FTUnits.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCInternetView.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTCoreView.h"
#include "text/editor/CCRulerView.h"
#include "text/editor/CCTextEditView.h"
#include "platform/NotificationCenter.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

// ---- Rulers ---------------------------------------------------------------------------------

CCDocRulerView::CCDocRulerView(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
    , m_orientation(orientation)
{
    // Only the thickness is fixed here; the length comes from the geometry that tile() sets.
    if (orientation == Qt::Horizontal)
        setFixedHeight(kThickness);
    else
        setFixedWidth(kThickness);
}

void CCDocRulerView::setOrigin(double zero, double zoom)
{
    // The zoom must stay above zero: painting divides by it, and with a zoom of 0 the tick loop
    // would never move along the ruler and never end.
    zoom = zoom > 0 ? zoom : 1;
    // tile() calls this on each scroll step, so an unchanged origin and zoom must not cost a
    // repaint.
    if (zero == m_zero && zoom == m_zoom)
        return;
    m_zero = zero;
    m_zoom = zoom;
    update();
}

void CCDocRulerView::setEchoLines(const QList<double> &lines)
{
    if (lines == m_echo)
        return;
    m_echo = lines;
    update();
}

void CCDocRulerView::setUnit(int unit)
{
    m_unit = unit;
    update();
}

void CCDocRulerView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(236, 236, 236));
    p.setPen(QColor(150, 150, 150));
    const bool horizontal = m_orientation == Qt::Horizontal;
    if (horizontal)
        p.drawLine(0, height() - 1, width(), height() - 1);
    else
        p.drawLine(width() - 1, 0, width() - 1, height());
    // Points per unit, and a label step that keeps labels at least 40 pixels apart.
    const cardUnits unit = cardUnits(m_unit);
    // The lower bound keeps the division finite if the conversion answers 0.
    const double perUnit = 1.0 / std::max(1e-9, convertDotToMeasurementUnits(unit));
    const double pixelsPerUnit = perUnit * m_zoom;
    // Takes the first candidate whose labels are far enough apart. With 72 points per unit and a
    // zoom of 0.25 a unit is 18 pixels: steps 1 and 2 give 18 and 36, too close, so 5 is taken at
    // 90. If no candidate reaches 40 pixels, the last one, 1000, stays.
    double step = 1;
    for (double candidate : {1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0}) {
        step = candidate;
        if (candidate * pixelsPerUnit >= 40)
            break;
    }
    // Small ticks divide a step into 10, 5 or 4 parts: step 20 has one every 2 units, step 5 every
    // unit, step 1 every quarter.
    const double minor = step / (step >= 10 ? 10 : (step >= 5 ? 5 : 4));
    const int length = horizontal ? width() : height();
    // The last small tick at or before the ruler's start, so that a tick cut by the edge is still
    // drawn. With the zero at -100, 72 pixels per unit and quarter ticks, the start lies at 1.39
    // units, which is rounded down to 1.25, at pixel -10.
    const double firstUnit = std::floor(-m_zero / pixelsPerUnit / minor) * minor;
    QFont font = p.font();
    font.setPixelSize(9);
    p.setFont(font);
    p.setPen(QColor(80, 80, 80));
    for (double u = firstUnit; (u * pixelsPerUnit + m_zero) < length; u += minor) {
        // Half a pixel past a whole one puts a line one pixel wide on a single pixel column or
        // row.
        const double pos = std::floor(u * pixelsPerUnit + m_zero) + 0.5;
        // Adding up `minor` gathers rounding errors, so a multiple of the step is recognised
        // within half a small tick. The remainder is taken to the nearest multiple, so a value
        // just below a step counts as well as one just above it.
        const bool major = std::fabs(std::remainder(u, step)) < minor / 2;
        const int tick = major ? kThickness - 2 : kThickness / 4;
        if (horizontal)
            p.drawLine(QPointF(pos, kThickness - tick), QPointF(pos, kThickness));
        else
            p.drawLine(QPointF(kThickness - tick, pos), QPointF(kThickness, pos));
        if (major) {
            // Labelled ticks lie on multiples of a step of at least 1, so rounding only removes
            // the gathered error. Ticks before the page's zero get negative numbers.
            const QString text = QString::number(std::lround(u));
            if (horizontal) {
                p.drawText(QPointF(pos + 2, 9), text);
            } else {
                // The label is turned to read downwards along the vertical ruler; the saved state
                // is restored so that the next tick is not turned and shifted too.
                p.save();
                p.translate(9, pos + 2);
                p.rotate(90);
                p.drawText(QPointF(0, 0), text);
                p.restore();
            }
        }
    }
    p.setPen(QPen(QColor(0, 0, 0, 160), 1, Qt::DotLine));
    // Echo lines are already in ruler pixels, so neither the origin nor the zoom is applied to
    // them; they stay put when the page scrolls until new ones are set.
    for (double at : m_echo) {
        const double pos = std::floor(at) + 0.5;
        if (horizontal)
            p.drawLine(QPointF(pos, 0), QPointF(pos, kThickness));
        else
            p.drawLine(QPointF(0, pos), QPointF(kThickness, pos));
    }
}

CCUnitsView::CCUnitsView(QWidget *parent) : QWidget(parent)
{
    setFixedSize(CCDocRulerView::kThickness, CCDocRulerView::kThickness);
    // The unit is read from the environment at each paint, so a change of unit needs only a
    // repaint.
    NotificationCenter::defaultCenter()->addObserver(this, QStringLiteral("MeasurementUnitsChangedNotify"), nullptr,
                                                     [this](const Notification &) { update(); });
}

void CCUnitsView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(236, 236, 236));
    p.setPen(QColor(150, 150, 150));
    p.drawLine(width() - 1, 0, width() - 1, height());
    p.drawLine(0, height() - 1, width(), height() - 1);
    const QString name = nameOfMeasurementUnit(cardUnits(CCEnvironment::measurementUnits()), true);
    if (name.isEmpty())
        return;
    // The rulers' own lettering: a face of its own would be loaded for these two letters.
    QFont font = p.font();
    font.setPixelSize(9);
    p.setFont(font);
    p.setPen(QColor(60, 60, 60));
    p.drawText(rect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, name);
}

// ---- Layer switch and split handle ------------------------------------------------------------

BackgoundForegroundButton::BackgoundForegroundButton(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFixedSize(sizeHint());
    // A click on the switch leaves the keyboard focus where it was, for instance in a text being
    // edited.
    setFocusPolicy(Qt::NoFocus);
    setToolTip(FTLocalizedString("Switch between Foreground and Background layers", "cc"));
}

// At the fixed width of 64 the split lies at 27: with the foreground shown, presses between 27 and
// 57 toggle; with the background shown, those between 2 and 27 do. A press exactly on the split
// does nothing.
bool BackgoundForegroundButton::pressToggles(double x) const
{
    const double w = width();
    if (x <= 2 || x >= w - 7)
        return false;
    const double split = w * 0.5 - 5;
    // On: the background tab is shown; only the other tab switches.
    return isChecked() ? x < split : x > split;
}

// Only a press handed to the base class arms the button, and the toggle follows on release. A
// press that must not toggle is ignored, so its release has no effect either.
void BackgoundForegroundButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && pressToggles(event->position().x()))
        QAbstractButton::mousePressEvent(event);
    else
        event->ignore();
}

void BackgoundForegroundButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double split = width() * 0.5 - 5;
    // The tabs overlap: at a width of 64 the front one spans 0.5 to 32.5 and the back one 27 to
    // 63. The hidden tab must therefore be drawn first, so that the shown one covers the shared
    // part.
    const QRectF front(0.5, 0.5, split + 5, height() - 1), back(split, 0.5, width() - split - 1, height() - 1);
    // The shown tab is drawn in front, light; the other behind it, darker.
    const QRectF &shown = isChecked() ? back : front;
    const QRectF &hidden = isChecked() ? front : back;
    p.setPen(QColor(130, 130, 130));
    p.setBrush(QColor(205, 205, 205));
    p.drawRoundedRect(hidden, 3, 3);
    p.setBrush(QColor(250, 250, 250));
    p.drawRoundedRect(shown, 3, 3);
    QFont font = p.font();
    font.setPixelSize(9);
    p.setFont(font);
    p.setPen(QColor(40, 40, 40));
    p.drawText(front, Qt::AlignCenter, FTLocalizedString("Fg", "cc"));
    p.drawText(back, Qt::AlignCenter, FTLocalizedString("Bg", "cc"));
}

CCVerticalSplitHandler::CCVerticalSplitHandler(QWidget *parent) : QWidget(parent)
{
    setFixedSize(15, 15);
    setCursor(Qt::SplitHCursor);
}

void CCVerticalSplitHandler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(236, 236, 236));
    p.setPen(QColor(140, 140, 140));
    for (int x = 5; x <= 9; x += 2)
        p.drawLine(x, 4, x, height() - 4);
}

// Positions are taken on the screen, not in the widget: if the handle itself moves during the
// drag, local positions would shift with it and falsify the steps.
void CCVerticalSplitHandler::mousePressEvent(QMouseEvent *event)
{
    m_lastX = int(event->globalPosition().x());
}

// Sends the step since the last event, not the distance from the press: moving from 100 to 103 and
// then 110 sends 3 and 7. Without mouse tracking, moves arrive only while a button is held.
void CCVerticalSplitHandler::mouseMoveEvent(QMouseEvent *event)
{
    const int x = int(event->globalPosition().x());
    if (x != m_lastX)
        Q_EMIT dragged(x - m_lastX);
    m_lastX = x;
}

// ---- The scroll view ------------------------------------------------------------------------

namespace {

// The side pop-up, in the small font of the scroll bar's controls. A combo box gives a new font to
// its list at once, making the list and its pop-up window; a font given before the pop-up is first
// shown reaches the list when it first opens, so a window whose element has one side (the pop-up
// hidden) never makes them.
class SidePopUp final : public QComboBox
{
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        // Hands the postponed font over once, before the base class opens the list. The font is
        // read now, so after several early changes the latest one counts.
        if (m_listFontPending) {
            m_listFontPending = false;
            view()->window()->setFont(font());
            view()->setFont(font());
        }
        QComboBox::showPopup();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange) {
            // Before the widget is polished for its first show, the combo box's own handler is
            // bypassed, as that is what would create the list. The general widget handling and the
            // new size hint are still needed.
            if (!testAttribute(Qt::WA_WState_Polished)) {
                m_listFontPending = true;
                QWidget::changeEvent(event);
                updateGeometry();
                return;
            }
            // From here the base class passes the font to the list itself, so nothing remains to
            // be handed over.
            m_listFontPending = false;
        }
        QComboBox::changeEvent(event);
    }

private:
    bool m_listFontPending = false;
};

} // namespace

CCDocScrollView::CCDocScrollView(QWidget *parent)
    : QScrollArea(parent)
    , m_zoomPopUp(new QToolButton(this))
    , m_zoomMenu(new QMenu(this))
    , m_side(new SidePopUp(this))
    , m_layer(new BackgoundForegroundButton(this))
    , m_split(new CCVerticalSplitHandler(this))
    , m_hRuler(new CCDocRulerView(Qt::Horizontal, this))
    , m_vRuler(new CCDocRulerView(Qt::Vertical, this))
    , m_units(new CCUnitsView(this))
{
    // The canvas keeps the size it is given instead of being stretched to the viewport.
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The controls added below sit beside the horizontal scroll bar, so it has to stay even when
    // the whole page fits.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    QPalette back = palette();
    // The same grey that CCDocView paints around the page, so that the canvas's edge does not show
    // where it is smaller than the viewport.
    back.setColor(QPalette::Window, QColor::fromRgbF(0.932, 0.932, 0.932));
    viewport()->setPalette(back);
    viewport()->setAutoFillBackground(true);

    // The zoom pop-up: the percentages, then the fit modes with their check marks.
    m_zoomPopUp->setObjectName(QStringLiteral("zoomPopUp"));
    m_zoomPopUp->setPopupMode(QToolButton::InstantPopup);
    m_zoomPopUp->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_zoomPopUp->setFixedSize(61, 17);
    m_zoomPopUp->setToolTip(FTLocalizedString("Click to enlarge or reduce the view", "cc"));
    QFont small = m_zoomPopUp->font();
    small.setPixelSize(10);
    m_zoomPopUp->setFont(small);
    m_zoomPopUp->setMenu(m_zoomMenu);
    for (const char *title : {"25%", "50%", "75%", "100%", "150%", "200%", "400%"}) {
        QAction *item = m_zoomMenu->addAction(QString::fromLatin1(title));
        // Percentages carry 0 and are not checkable; the fit modes carry 1 to 3. The check marks
        // below rely on this difference.
        item->setData(0);
    }
    m_zoomMenu->addSeparator();
    const std::pair<const char *, int> fits[] = {{"Fit Width", 1}, {"Fit Height", 2}, {"Fit Page", 3}};
    for (const auto &[title, tag] : fits) {
        QAction *item = m_zoomMenu->addAction(FTLocalizedString(title, "cc"));
        item->setData(tag);
        item->setCheckable(true);
    }
    m_zoomPopUp->setText(QStringLiteral("200%"));
    connect(m_zoomMenu, &QMenu::triggered, this, [this](QAction *item) {
        if (m_controller)
            m_controller->setZoom(item);
    });
    // Choosing a checkable item flips its mark by itself, so the marks are set from the controller
    // at each opening. Item tags and modes differ for one entry: Fit Page has tag 3 but mode 0.
    // Without a controller the mode is -1 and nothing is checked.
    connect(m_zoomMenu, &QMenu::aboutToShow, this, [this] {
        const int mode = m_controller ? m_controller->fitSizeMode() : -1;
        for (QAction *item : m_zoomMenu->actions())
            if (item->isCheckable())
                item->setChecked((item->data().toInt() == 1 && mode == 1) || (item->data().toInt() == 2 && mode == 2)
                                 || (item->data().toInt() == 3 && mode == 0));
    });

    // The side pop-up: shown for elements with two sides or more (filled as the sides change).
    m_side->setObjectName(QStringLiteral("sidePopUp"));
    m_side->setFixedHeight(15);
    m_side->setFont(small);
    m_side->setFocusPolicy(Qt::NoFocus);
    // This signal comes only from a choice by the user, not from setCurrentIndex(). The index is
    // the side's number because the list is filled in side order.
    connect(m_side, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (m_controller)
            m_controller->setCurrentSide(index);
    });
    // Unlike the pop-up's signal, this one also follows a change made in code, which is why
    // updateSideAndLayer() blocks it.
    connect(m_layer, &QAbstractButton::toggled, this, [this](bool on) {
        if (m_controller)
            m_controller->setEditBackgroundMode(on);
    });

    addScrollBarWidget(m_split, Qt::AlignLeft);
    addScrollBarWidget(m_layer, Qt::AlignLeft);
    addScrollBarWidget(m_side, Qt::AlignLeft);
    addScrollBarWidget(m_zoomPopUp, Qt::AlignRight);
    tile();
}

void CCDocScrollView::setWindowController(CCMainWindowController *controller)
{
    m_controller = controller;
    if (m_internet)
        m_internet->setWindowController(controller);
    // The controller is also the connection's context: the connection ends with it, so the
    // captured pointer is not used after its deletion.
    connect(m_split, &CCVerticalSplitHandler::dragged, controller,
            [controller](int dx) { controller->moveSourcePanelDivider(dx); });
    updateSideAndLayer();
}

// Null while no widget is set or when it is not a canvas; callers have to check.
CCDocView *CCDocScrollView::docView() const
{
    return qobject_cast<CCDocView *>(widget());
}

// Made on first use and left hidden; showing it, and making room for it, is the work of
// setShowGoogleImageSearchWarningPanel(). It takes the controller known at that time, and
// setWindowController() passes on a later one.
CCInternetView *CCDocScrollView::internetView()
{
    if (!m_internet) {
        m_internet = new CCInternetView(this);
        m_internet->setWindowController(m_controller);
        m_internet->hide();
    }
    return m_internet;
}

bool CCDocScrollView::isInternetViewShown() const
{
    return m_internetShown;
}

void CCDocScrollView::setShowGoogleImageSearchWarningPanel(bool show)
{
    // Hiding a strip that was never shown does not create it. The flag must be set before tile(),
    // which reads it for the bottom margin.
    if (show)
        internetView();
    m_internetShown = show;
    if (m_internet)
        m_internet->setVisible(show);
    tile();
}

void CCDocScrollView::setRulersVisible(bool visible)
{
    m_rulersVisible = visible;
    tile();
}

// The title is the canvas scale relative to real size. On a display of 96 dots per inch the factor
// is 192 / 144 = 1.33, so a canvas scale of 2.67 reads "200%".
void CCDocScrollView::zoomChanged()
{
    CCDocView *canvas = docView();
    double p = 0;
    if (m_controller && canvas && canvas->displayModeFactor() > 0)
        p = canvas->convertToPoint(1) / canvas->displayModeFactor();
    m_zoomPopUp->setText(QStringLiteral("%1%").arg(int(std::lround(p * 100))));
}

void CCDocScrollView::updateSideAndLayer()
{
    if (!m_controller)
        return;
    // Without the blocking, setting the layer switch here would call the controller back with its
    // own state.
    const QSignalBlocker blockSide(m_side), blockLayer(m_layer);
    // Two sides are the front and the back; a booklet lists its pages by number.
    const int sides = m_controller->sidesCount();
    // The number of sides alone decides the entries, so the list is refilled only when that number
    // changes.
    if (m_side->count() != sides) {
        m_side->clear();
        if (sides == 2) {
            m_side->addItem(FTLocalizedString("Front", "cc"), 0);
            m_side->addItem(FTLocalizedString("Back (MainWindowItem)", "cc"), 1);
        } else {
            for (int side = 0; side < sides; ++side)
                m_side->addItem(QString::number(side + 1), side);
        }
    }
    m_side->setVisible(sides > 1);
    // The inner maximum keeps the upper limit from falling below the lower one when there are no
    // sides, which std::clamp requires.
    m_side->setCurrentIndex(std::clamp(m_controller->currentSide(), 0, std::max(0, sides - 1)));
    m_layer->setChecked(m_controller->editBackgroundMode());
}

namespace {

// Raises `widgets` so that they stand, in this order, above their siblings; widgets already
// standing so are left alone (each raise repaints the raised widget and what lies below it).
void raiseInOrder(QWidget *parent, const QList<QWidget *> &widgets)
{
    // Qt keeps child widgets in stacking order, the topmost last, so comparing the end of this
    // list shows whether anything must be raised. `widgets` must be children of `parent`.
    QList<QWidget *> top;
    for (QObject *child : parent->children())
        if (child->isWidgetType())
            top << static_cast<QWidget *>(child);
    if (top.size() >= widgets.size() && top.mid(top.size() - widgets.size()) == widgets)
        return;
    // Each raise puts its widget on top, so the last in the list ends above the others.
    for (QWidget *widget : widgets)
        widget->raise();
}

} // namespace

void CCDocScrollView::tile()
{
    const int ruler = m_rulersVisible ? CCDocRulerView::kThickness : 0;
    const int strip = m_internetShown ? CCInternetView::kHeight : 0;
    // Setting the margins lays the scroll bars out again and repaints them: only on a change.
    if (viewportMargins() != QMargins(ruler, ruler, 0, strip))
        setViewportMargins(ruler, ruler, 0, strip);
    m_hRuler->setVisible(m_rulersVisible);
    m_vRuler->setVisible(m_rulersVisible);
    m_units->setVisible(m_rulersVisible);
    // Read only after the margins are set, since they move and shrink the viewport. With rulers 17
    // thick and the viewport at (17, 17), the horizontal ruler starts at (17, 0), the vertical one
    // at (0, 17) and the unit corner at (0, 0).
    const QRect vp = viewport()->geometry();
    QList<QWidget *> above;
    if (m_rulersVisible) {
        m_hRuler->setGeometry(vp.x(), vp.y() - ruler, vp.width(), ruler);
        m_vRuler->setGeometry(vp.x() - ruler, vp.y(), ruler, vp.height());
        m_units->move(vp.x() - ruler, vp.y() - ruler);
        above << m_hRuler << m_vRuler << m_units;
    }
    if (m_internet && m_internetShown) {
        // QRect's bottom() is the last row inside, so one more is the first row of the margin. The
        // strip also reaches left under the vertical ruler.
        m_internet->setGeometry(vp.x() - ruler, vp.bottom() + 1, vp.width() + ruler, strip);
        above << m_internet;
    }
    if (CCDocView *canvas = docView()) {
        // The page's zero in viewport coordinates, which are also ruler pixels since the rulers
        // start at the viewport's edges. With bounds starting at -50 and a zoom of 2 the zero lies
        // at 100 on the canvas; scrolled by 300, the canvas stands at -300 and the ruler's zero at
        // -200.
        const QPointF exact = canvas->widgetPointFromPage(QPointF(0, 0)) + QPointF(canvas->pos());
        m_hRuler->setOrigin(exact.x(), canvas->convertToPoint(1));
        m_vRuler->setOrigin(exact.y(), canvas->convertToPoint(1));
    }
    if (m_textRuler) {
        // The text ruler takes the horizontal ruler's place, so it shows only with the rulers on,
        // a living editor and a client.
        const bool shown = m_rulersVisible && m_textEditor && m_textRuler->client();
        m_textRuler->setVisible(shown);
        if (shown) {
            // Both positions are measured in this view: an editor whose left edge is at 217 with
            // the ruler at 17 gives an offset of 200.
            m_textRuler->setGeometry(m_hRuler->geometry());
            // The text's x = 0 is the editor's left edge, wherever the canvas has scrolled it.
            m_textRuler->setOriginOffset(m_textEditor->mapTo(this, QPoint(0, 0)).x() - m_hRuler->x());
            if (auto *view = qobject_cast<CCTextEditView *>(m_textEditor.data()))
                m_textRuler->setScale(view->viewScale());
            // Added last, so that it is raised above the horizontal ruler it covers.
            above << m_textRuler;
        }
    }
    raiseInOrder(this, above);
}

// The text ruler is made for the first editor that is a ruler client and then reused. Null, or a
// widget that is no such client, detaches it, and tile() then hides it.
void CCDocScrollView::setTextRulerClient(QWidget *editor)
{
    auto *client = dynamic_cast<CCRulerClient *>(editor);
    if (client && !m_textRuler) {
        m_textRuler = new CCRulerView(this);
        m_textRuler->setObjectName(QStringLiteral("textRuler"));
        m_textRuler->setContextMenu(CCRulerView::tabMenu(m_textRuler));
    }
    m_textEditor = client ? editor : nullptr;
    if (m_textRuler)
        m_textRuler->setClient(client);
    tile();
}

bool CCDocScrollView::zoomByWheel(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier) || !m_controller) {
        // A turn without Ctrl drops the unfinished part of a step, so that it does not count
        // towards a later zoom.
        m_wheelZoom = 0;
        return false;
    }
    event->accept();
    const QPoint turn = event->angleDelta();
    // The axis with the larger turn counts, so a sideways turn zooms too. A step needs 120: three
    // turns of 50 make 150, which zooms in once and keeps 30 for the next event.
    m_wheelZoom += std::abs(turn.y()) >= std::abs(turn.x()) ? turn.y() : turn.x();
    for (; m_wheelZoom >= 120; m_wheelZoom -= 120)
        m_controller->zoomIn();
    for (; m_wheelZoom <= -120; m_wheelZoom += 120)
        m_controller->zoomOut();
    return true;
}

void CCDocScrollView::wheelEvent(QWheelEvent *event)
{
    if (!zoomByWheel(event))
        QScrollArea::wheelEvent(event);
}

void CCDocScrollView::resizeEvent(QResizeEvent *event)
{
    // The base class goes first so that tile() finds the new viewport; the signal goes last so
    // that its receivers find the controls in place.
    QScrollArea::resizeEvent(event);
    tile();
    Q_EMIT contentResized();
}

void CCDocScrollView::scrollContentsBy(int dx, int dy)
{
    // The base class moves the canvas, and tile() reads its position for the rulers; in the other
    // order they would lag one scroll step behind.
    QScrollArea::scrollContentsBy(dx, dy);
    tile();
}
