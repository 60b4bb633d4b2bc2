#include "widgets/CCCaptionLabel.h"

#include <QEvent>
#include <QStyle>
#include <QTextDocument>

bool CCCaptionLabel::isOneLine() const
{
    // (A picture, movie or drawing replaces the text: a label with text shows none of them.)
    if (wordWrap() || buddy() || margin() != 0 || indent() > 0 || frameWidth() != 0 || textFormat() == Qt::RichText
        || textFormat() == Qt::MarkdownText)
        return false;
    const QString shown = text();
    return !shown.isEmpty() && !shown.contains(QLatin1Char('\n'))
           && (textFormat() == Qt::PlainText || !Qt::mightBeRichText(shown));
}

QSize CCCaptionLabel::sizeHint() const
{
    if (!isOneLine())
        return QLabel::sizeHint();
    const QString shown = text();
    if (!m_size.isValid() || m_measured != shown) {
        // As QLabel lays it out: in a box 2000 wide, tabs expanded, the centring taken out of the
        // alignment (it only moves the text).
        const QMargins margins = contentsMargins();
        const Qt::LayoutDirection direction = shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        const int flags = (QStyle::visualAlignment(direction, alignment()) & ~(Qt::AlignVCenter | Qt::AlignHCenter))
                          | Qt::TextExpandTabs;
        const QRect bounds =
            fontMetrics().boundingRect(0, 0, 2000 - margins.left() - margins.right(), 2000, flags, shown);
        m_size = bounds.size() + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
        m_measured = shown;
    }
    return m_size.expandedTo(minimumSize());
}

QSize CCCaptionLabel::minimumSizeHint() const
{
    return isOneLine() ? sizeHint() : QLabel::minimumSizeHint();
}

void CCCaptionLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::ContentsRectChange)
        m_size = QSize();
    QLabel::changeEvent(event);
}
