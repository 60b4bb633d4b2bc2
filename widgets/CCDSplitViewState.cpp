// Stored split state: one string per named split view in the settings, and the same state as
// nested lists.

#include "widgets/CCDSplitView.h"

#include <QRegularExpression>
#include <QSettings>

#include <cmath>

namespace {

// The number a text starts with (leading blanks skipped); 0 when it starts with none.
double leadingNumber(const QString &text)
{
    // Trailing text is ignored, so "60H" reads as 60 and "-40.5" keeps its sign.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return 0;
    const double value = match.captured(1).toDouble();
    // A number too large for a double, such as 1e999, converts to infinity and is treated as 0.
    return std::isfinite(value) ? value : 0;
}

long leadingInteger(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1).toLong() : 0;
}

} // namespace

QString CCDSplitView::defaultsKeyForName(const QString &name, bool horizontal)
{
    // The orientation is part of the key, so one name can hold separate states for "V" and "H".
    return QStringLiteral("CCDSplitView %1 %2").arg(horizontal ? QStringLiteral("H") : QStringLiteral("V"), name);
}

void CCDSplitView::removeStateUsingName(const QString &name)
{
    if (name.isEmpty())
        return;
    QSettings settings;
    settings.remove(defaultsKeyForName(name, true));
    settings.remove(defaultsKeyForName(name, false));
}

void CCDSplitView::setAutosaveName(const QString &name, bool recursively)
{
    // The state stored under the previous name is dropped for both orientations, even if the new
    // name is the same.
    removeStateUsingName(m_autosaveName);
    m_autosaveName = name.isNull() ? QString(QLatin1String("")) : name;
    if (!recursively)
        return;
    const QList<CCDSplitSubview *> all = allSubviews();
    for (int i = 0; i < all.size(); ++i) {
        // Nested names derive from the position among all panes, hidden ones included: the second
        // pane of "Main" becomes "Main[1]". An empty name clears the nested names as well.
        if (CCDSplitView *nested = all.at(i)->asSplitView())
            nested->setAutosaveName(m_autosaveName.isEmpty() ? QString() : m_autosaveName + QString::asprintf("[%d]", i), true);
    }
}

QString CCDSplitView::stringWithSavedState() const
{
    const QList<CCDSplitSubview *> all = allSubviews();
    QString state = QString::asprintf("%d", int(all.size()));
    for (const CCDSplitSubview *subview : all) {
        // The sign carries the collapsed flag and a trailing H the hidden one. An open pane of
        // 120.25, a collapsed one of 80 and a hidden one of 60 give "3 120.25 -80 60H".
        const double value = subview->isCollapsed() ? -subview->dimension() : subview->dimension() + subview->fractionValue();
        state += QString::asprintf(subview->isSubviewHidden() ? " %gH" : " %g", value);
    }
    return state;
}

bool CCDSplitView::saveState(bool recurse)
{
    // Saving stays off until restoreState has run, so that an initial layout does not overwrite
    // the stored one, and also while a divider is being dragged.
    if (!m_canSaveState || m_isDragging || m_autosaveName.isEmpty())
        return false;
    QSettings().setValue(defaultsKeyForName(m_autosaveName, isHorizontal()), stringWithSavedState());
    if (recurse) {
        for (CCDSplitSubview *subview : allSubviews()) {
            if (CCDSplitView *nested = subview->asSplitView())
                nested->saveState(true);
        }
    }
    return true;
}

bool CCDSplitView::restoreState(bool recurse)
{
    bool applied = false;
    if (!m_autosaveName.isEmpty()) {
        const QString state = QSettings().value(defaultsKeyForName(m_autosaveName, isHorizontal())).toString();
        applied = setStateFromString(state);
        if (applied && recurse) {
            for (CCDSplitSubview *subview : allSubviews()) {
                if (CCDSplitView *nested = subview->asSplitView())
                    nested->restoreState(true);
            }
        }
    }
    // Set even if nothing was stored or the text did not fit, as a first run must be able to save
    // too.
    m_canSaveState = true;
    return applied;
}

bool CCDSplitView::setStateFromString(const QString &state)
{
    if (state.isEmpty())
        return false;
    const QStringList parts = state.split(QLatin1Char(' '));
    const QList<CCDSplitSubview *> all = allSubviews();
    const long count = all.size();
    // The pane count has to agree with both the leading number and the number of entries. This is
    // checked before any pane is touched, so a rejected text changes nothing.
    if (parts.size() < 2 || leadingInteger(parts.first()) != count || parts.size() != count + 1)
        return false;
    for (int i = 0; i < all.size(); ++i) {
        CCDSplitSubview *subview = all.at(i);
        const QString &part = parts.at(i + 1);
        const bool hidden = part.endsWith(QLatin1Char('H'));
        double value = leadingNumber(part);
        // Zero counts as collapsed, which also covers "-0" and an entry without a readable number.
        const bool collapse = value <= 0;
        if (collapse)
            value = -value;
        // Keep a damaged value from giving a pane an absurd size.
        value = std::min(value, subview->maxDimension());
        // 120.25 becomes a whole size of 120 and a fraction of 0.25. Going through float lifts a
        // value a hair below a whole number, such as 119.9999999999, to 120 before the floor.
        const double whole = std::floor(float(value));
        QSizeF size = boundsSize();
        if (isVertical())
            size.setWidth(whole);
        else
            size.setHeight(whole);
        // The size is set before the collapse and the hiding, so the pane already has its stored
        // dimension when either takes effect. The layout is requested once, after the loop.
        subview->setFrameWithFraction(QRectF(QPointF(0, 0), size), value - whole, false);
        if (collapse)
            subview->collapseNow();
        subview->setHiddenWithoutLayout(hidden);
    }
    setMustAdjust();
    return true;
}

QVariantList CCDSplitView::arrayWithStates() const
{
    // The first element is this view's own string, followed by one entry per pane: a nested list
    // for a split view, an invalid variant for any other pane.
    QVariantList states{stringWithSavedState()};
    for (CCDSplitSubview *subview : allSubviews()) {
        if (CCDSplitView *nested = subview->asSplitView())
            states.append(QVariant(nested->arrayWithStates()));
        else
            states.append(QVariant());
    }
    return states;
}

bool CCDSplitView::setStatesFromArray(const QVariantList &states)
{
    const QList<CCDSplitSubview *> all = allSubviews();
    // This view's string is applied before the nested entries are examined, so a false result from
    // the loop below leaves the outer panes already changed.
    if (states.size() != all.size() + 1 || states.first().typeId() != QMetaType::QString
        || !setStateFromString(states.first().toString()))
        return false;
    for (int i = 0; i < all.size(); ++i) {
        const QVariant &entry = states.at(i + 1);
        const bool isList = entry.typeId() == QMetaType::QVariantList;
        CCDSplitView *nested = all.at(i)->asSplitView();
        // Lists and nested split views must pair up exactly; a list for a plain pane is refused
        // just like a missing one for a split view.
        if (isList != (nested != nullptr))
            return false;
        if (nested && !nested->setStatesFromArray(entry.toList()))
            return false;
    }
    return true;
}

QString CCDSplitView::description() const
{
    return QStringLiteral("%1 {%2}").arg(CCDSplitSubview::description(), stringWithSavedState());
}
