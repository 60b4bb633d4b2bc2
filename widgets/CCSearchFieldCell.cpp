/*
 * Keeps the state behind a search field and paints it: mode menu, placeholder, progress and focus
 * ring. Choosing a menu item goes through changeMode, which updates the placeholder and check
 * marks and asks the field to search again if the mode differs. Progress is a position between two
 * limits, drawn as coloured pieces over the white background. The field feeds in text length,
 * position and button state, and calls draw before painting its own text.
 */
#include "widgets/CCSearchFieldCell.h"

#include "foundation/FTBundle.h"
#include "widgets/CCSearchField.h"
#include "widgets/CCWidgetImages.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

CCSearchFieldCell::CCSearchFieldCell(CCSearchField *field)
    : QObject(field)
    , m_field(field)
    , m_menu(new QMenu(field))
{
    m_collection = m_menu->addAction(FTLocalizedString("Collection", "cc"));
    m_internet = m_menu->addAction(FTLocalizedString("Internet", "cc"));
    for (QAction *item : {m_collection, m_internet})
        item->setCheckable(true);
    connect(m_collection, &QAction::triggered, this, [this] { switchToCollection(m_collection); });
    connect(m_internet, &QAction::triggered, this, [this] { switchToInternet(m_internet); });
    // Sets the starting mode through the normal path, so placeholder and check mark agree with it.
    switchToCollection(m_collection);
}

CCSearchFieldCell::~CCSearchFieldCell() = default;

void CCSearchFieldCell::switchToCollection(QAction *item)
{
    changeMode(item, SearchText);
}

void CCSearchFieldCell::switchToInternet(QAction *item)
{
    changeMode(item, SearchInternet);
}

void CCSearchFieldCell::changeMode(QAction *item, Action action)
{
    // The ampersand marks a keyboard shortcut in menu text and must not appear in the placeholder.
    if (item)
        setEmptyString(item->text().remove(QLatin1Char('&')));
    if (m_menu) {
        for (QAction *other : m_menu->actions())
            other->setChecked(false);
    }
    // Triggering a checkable item toggles it, so choosing the present mode again would uncheck it
    // without this.
    if (item)
        item->setChecked(true);
    // The very first call never starts a search. It comes from the constructor, when the field has
    // not yet received its cell pointer.
    const bool changed = m_actionSet && m_action != action;
    m_action = action;
    m_actionSet = true;
    if (changed)
        m_field->performClick();
}

// Clearing the menu deletes the actions it owns, so both pointers are reset. The empty menu then
// keeps popupSearchMenu from opening anything.
void CCSearchFieldCell::setSimpleMode()
{
    m_simpleMode = true;
    if (m_menu)
        m_menu->clear();
    m_collection = nullptr;
    m_internet = nullptr;
    setEmptyString(QString());
    m_field->update();
}

void CCSearchFieldCell::popupSearchMenu(const QPointF &pointInField)
{
    if (!m_menu || m_menu->actions().isEmpty())
        return;
    m_menu->popup(m_field->mapToGlobal(pointInField.toPoint()));
}

void CCSearchFieldCell::setMinValue(double value)
{
    m_minValue = value;
}

void CCSearchFieldCell::setMaxValue(double value)
{
    m_maxValue = value;
}

void CCSearchFieldCell::setDoubleValue(double value)
{
    // Reaching the maximum counts as finished and returns to the minimum: with limits 0 and 100,
    // setting 100 stores 0 and the bar disappears. The comparison uses the maximum in force at
    // this moment, so set the limits first.
    m_value = value == m_maxValue ? m_minValue : value;
}

void CCSearchFieldCell::setEmptyString(const QString &placeholder)
{
    m_emptyString = placeholder.isNull() ? QString(QLatin1String("")) : placeholder;
}

QRectF CCSearchFieldCell::textRectForFrame(const QRectF &frame) const
{
    // The text area is 12 narrower while searching.
    return QRectF(frame.x() + kCapWidth, frame.y() + 3, frame.width() - (isSearching() ? 43 : 31), frame.height());
}

// Splits the filled length over left cap, middle and right cap, each starting once the one before
// is full. With limits 0 and 100, position 50 and width 200, the length is 100: a full left cap,
// 100 less one cap in the middle, and nothing on the right. Equal limits would divide by zero, so
// they return early.
CCSearchFieldCell::ProgressPieces CCSearchFieldCell::progressPieces(double w) const
{
    ProgressPieces pieces;
    if (m_maxValue == m_minValue)
        return pieces;
    const double p = (m_value - m_minValue) / (m_maxValue - m_minValue) * w;
    if (p > 0)
        pieces.left = std::min(kCapWidth, p);
    if (p > kCapWidth)
        pieces.middle = std::min(w - 2 * kCapWidth, p - kCapWidth);
    if (p > w - kCapWidth)
        pieces.right = std::min(p - (w - kCapWidth), kCapWidth);
    return pieces;
}

QString CCSearchFieldCell::leftCapImage() const
{
    return m_simpleMode ? QStringLiteral("search_white_left_simple") : QStringLiteral("search_white_left");
}

QString CCSearchFieldCell::rightCapImage(bool progressColour) const
{
    const QString colour = progressColour ? QStringLiteral("color") : QStringLiteral("white");
    // Both colours have a stop button version, so the button stays visible when the progress
    // reaches the right cap.
    if (m_value > 0)
        return QStringLiteral("search_%1_%2_del").arg(colour, m_clearButtonPressed ? QStringLiteral("pr") : QStringLiteral("unpr"));
    return QStringLiteral("search_%1_right").arg(colour);
}

// Layers are painted from back to front: background, progress, focus ring, placeholder. The
// painter's state is saved and restored, so the caller's pen, font and hints survive.
void CCSearchFieldCell::draw(QPainter &painter, const QRectF &frame, bool focused, bool showPlaceholder)
{
    const double w = frame.width();
    const double x = frame.x();
    const double y = frame.y();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // Background: caps at their size, the middle stretched between them.
    CCDrawWidgetImage(painter, leftCapImage(), QRectF(x, y, kCapWidth, kHeight));
    CCDrawWidgetImage(painter, QStringLiteral("search_white_middle"), QRectF(x + kCapWidth, y, w - 2 * kCapWidth, kHeight));
    CCDrawWidgetImage(painter, rightCapImage(false), QRectF(x + w - kCapWidth, y, kCapWidth, kHeight));

    // Progress: the same pieces in the progress colour, as far as the position reaches.
    if (m_drawProgress) {
        const ProgressPieces pieces = progressPieces(w);
        if (pieces.left > 0) {
            const QString cap = m_simpleMode ? QStringLiteral("search_color_left_simple") : QStringLiteral("search_color_left");
            // The source is cut to the same width as the target, so a partly filled cap is
            // uncovered gradually instead of being squeezed.
            CCDrawWidgetImage(painter, cap, QRectF(x, y, pieces.left, kHeight), QRectF(0, 0, pieces.left, kHeight));
        }
        if (pieces.middle > 0)
            CCDrawWidgetImage(painter, QStringLiteral("search_color_middle"), QRectF(x + kCapWidth, y, pieces.middle, kHeight));
        if (pieces.right > 0) {
            CCDrawWidgetImage(painter, rightCapImage(true), QRectF(x + w - kCapWidth, y, pieces.right, kHeight),
                              QRectF(0, 0, pieces.right, kHeight));
        }
    }

    // Focus ring: a capsule around the field.
    m_haveFocusRing = false;
    if (focused && m_drawsFocusRing) {
        m_haveFocusRing = true;
        QPainterPath capsule;
        capsule.moveTo(x + 12, y + 0.5);
        capsule.lineTo(x + w - 12, y + 0.5);
        // The control points lie 15.5 beyond the end of the straight line, and such a curve
        // reaches three quarters of that, 11.625. Its outermost point is therefore 0.375 inside
        // the field's edge.
        capsule.cubicTo(x + w + 3.5, y + 0.5, x + w + 3.5, y + 20.5, x + w - 12, y + 20.5);
        capsule.lineTo(x + 12, y + 20.5);
        capsule.cubicTo(x - 3.5, y + 20.5, x - 3.5, y + 0.5, x + 12, y + 0.5);
        QColor ring = m_field->palette().color(QPalette::Highlight);
        ring.setAlphaF(0.75);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(capsule);
    }

    // Placeholder naming the mode.
    if (showPlaceholder && !m_emptyString.isEmpty() && m_length == 0) {
        const QRectF text = textRectForFrame(frame).translated(2, 0);
        painter.setPen(QColor(128, 128, 128));
        painter.setFont(m_field->font());
        // Uses the field's full height rather than the text rectangle, which starts 3 lower, so
        // the placeholder is centred vertically on the pictures.
        const QRectF line(text.x(), y, text.width(), kHeight);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(m_emptyString, Qt::ElideRight, int(text.width())));
    }
    painter.restore();
}
