/*
 * Handles the input, focus and signals of a search field, while its cell keeps the mode, the
 * progress range and the look. Value setters pass through to the cell and then refresh the text
 * margins, because the text area narrows during a search. Painting runs in two layers, first the
 * cell's pictures and then the line edit's text on a transparent base. Mouse presses are divided
 * by position between the mode menu, the editable text and the stop button.
 */
#include "widgets/CCSearchField.h"

#include "widgets/CCSearchFieldCell.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

CCSearchField::CCSearchField(QWidget *parent)
    : QLineEdit(parent)
    , m_cell(new CCSearchFieldCell(this))
{
    QFont f = QApplication::font();
    f.setPixelSize(12);
    setFont(f);
    m_measureFont = f;
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // The field draws its own background; the line edit draws only the text.
    QPalette p = palette();
    // With an opaque base colour the line edit would paint over the pictures drawn by the cell.
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
    setAutoFillBackground(false);
    setFixedHeight(int(CCSearchFieldCell::kHeight));
    m_width = width();
    connect(this, &QLineEdit::textChanged, this, &CCSearchField::textDidChange);
    connect(this, &QLineEdit::returnPressed, this, &CCSearchField::performClick);
    updateTextMargins();
}

CCSearchField::~CCSearchField() = default;

bool CCSearchField::drawsFocusRing() const { return m_cell->drawsFocusRing(); }
void CCSearchField::setDrawsFocusRing(bool flag) { m_cell->setDrawsFocusRing(flag); update(); }
double CCSearchField::minValue() const { return m_cell->minValue(); }
void CCSearchField::setMinValue(double value) { m_cell->setMinValue(value); updateTextMargins(); update(); }
double CCSearchField::maxValue() const { return m_cell->maxValue(); }
void CCSearchField::setMaxValue(double value) { m_cell->setMaxValue(value); updateTextMargins(); update(); }
double CCSearchField::doubleValue() const { return m_cell->doubleValue(); }
QString CCSearchField::emptyString() const { return m_cell->emptyString(); }
void CCSearchField::setEmptyString(const QString &placeholder) { m_cell->setEmptyString(placeholder); update(); }

void CCSearchField::setDoubleValue(double value)
{
    m_cell->setDoubleValue(value);
    updateTextMargins();
    update();
}

// Also reached from the cell when the user switches mode, so the text is searched again in the new
// place.
void CCSearchField::performClick()
{
    if (m_cell->action() == CCSearchFieldCell::SearchInternet)
        emit searchInternet(this);
    else
        emit searchText(this);
}

QSize CCSearchField::sizeHint() const
{
    return QSize(200, int(CCSearchFieldCell::kHeight));
}

QSize CCSearchField::minimumSizeHint() const
{
    return QSize(int(3 * CCSearchFieldCell::kCapWidth), int(CCSearchFieldCell::kHeight));
}

// Turns the cell's text rectangle into line edit margins. In a field 200 wide the text area is 169
// wide when idle and 157 during a search, so this must run after every change of size or progress.
void CCSearchField::updateTextMargins()
{
    const QRectF frame(0, 0, width(), height());
    const QRectF text = m_cell->textRectForFrame(frame);
    const int right = int(std::lround(frame.right() - text.right()));
    setTextMargins(int(text.left()), 1, std::max(0, right), 0);
}

void CCSearchField::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    updateTextMargins();
}

// The cell needs the length for its placeholder test. textChanged also fires for text set by code,
// so in simple mode that starts a search too.
void CCSearchField::textDidChange(const QString &text)
{
    m_cell->setLength(int(text.length()));
    const QRectF textRect = m_cell->textRectForFrame(QRectF(rect()));
    if (QFontMetricsF(m_measureFont).horizontalAdvance(text) > textRect.width() && window())
        window()->update();
    if (m_cell->hasSimpleMode())
        emit searchText(this);
}

// An inactive window shows the placeholder of an empty field even if the field holds the focus
// there; in an active window some other widget must have it.
bool CCSearchField::showsPlaceholder() const
{
    if (!text().isEmpty() || (hasFocus() && isActiveWindow()))
        return false;
    return !(isActiveWindow() && window()->focusWidget() == nullptr);
}

void CCSearchField::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before the base class opens its own on the same
        // widget; two active painters on one widget are not allowed.
        QPainter painter(this);
        m_cell->draw(painter, QRectF(rect()), hasFocus() && isActiveWindow(), showsPlaceholder());
    }
    QLineEdit::paintEvent(event);
}

void CCSearchField::focusInEvent(QFocusEvent *event)
{
    // While a search runs the field takes the focus but is not edited.
    m_cell->setDrawProgress(false);
    // A nonzero position means a search is running. The text then stays locked until focus is lost
    // or the search is stopped with the button.
    setReadOnly(m_cell->doubleValue() != 0);
    QLineEdit::focusInEvent(event);
    update();
}

void CCSearchField::focusOutEvent(QFocusEvent *event)
{
    m_cell->setDrawProgress(true);
    setReadOnly(false);
    QLineEdit::focusOutEvent(event);
    update();
}

void CCSearchField::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    // Taking the focus first lets focusInEvent set the read-only state before the press is
    // handled.
    setFocus(Qt::MouseFocusReason);
    m_clearButtonPressed = false;
    const QPointF p = event->position();
    if (p.x() <= CCSearchFieldCell::kCapWidth) {
        m_cell->popupSearchMenu(QPointF(0, p.y()));
        return;
    }
    // A press here only arms the button; whether there is a search to stop is decided on release.
    if (p.x() > width() - CCSearchFieldCell::kStopWidth) {
        m_cell->setClearButtonPressed(true);
        m_clearButtonPressed = true;
        update();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void CCSearchField::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_clearButtonPressed) {
        QLineEdit::mouseMoveEvent(event);
        return;
    }
    // Only the horizontal position counts. Dragging out of the cap releases the look of the button
    // and dragging back presses it again, while m_clearButtonPressed keeps the gesture alive.
    const bool inside = event->position().x() > width() - CCSearchFieldCell::kStopWidth;
    if (m_cell->clearButtonPressed() != inside) {
        m_cell->setClearButtonPressed(inside);
        update();
    }
}

void CCSearchField::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_clearButtonPressed) {
        QLineEdit::mouseReleaseEvent(event);
        return;
    }
    m_clearButtonPressed = false;
    // Releasing outside the cap cancels. The position is reset before the signal, so receivers
    // already see 0, and editing is unlocked because focusInEvent may have locked it.
    if (event->position().x() > width() - CCSearchFieldCell::kStopWidth && m_cell->doubleValue() != 0) {
        setDoubleValue(0);
        emit stopSearch(this);
        setReadOnly(false);
        setFocus(Qt::MouseFocusReason);
    }
    m_cell->setClearButtonPressed(false);
    update();
}
