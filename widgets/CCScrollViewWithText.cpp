/*
 * Paints an optional HTML placeholder over the viewport of a scroll area. paintEvent lets the base
 * class draw first, then loads the text on first use and lays it out at the current viewport
 * width. The flag set by the owner alone decides whether it is wanted; the content is not
 * inspected.
 */
#include "widgets/CCScrollViewWithText.h"

#include "widgets/CCMinSizeView.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPainter>
#include <QTextDocument>

CCScrollViewWithText::CCScrollViewWithText(QWidget *parent)
    : QScrollArea(parent)
{
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, CCMinSizeView::panelBackground());
    viewport()->setPalette(p);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
}

CCScrollViewWithText::~CCScrollViewWithText() = default;

QTextDocument *CCScrollViewWithText::emptyString() const
{
    // If the resource cannot be opened the pointer stays null, paintEvent draws nothing extra, and
    // the next call tries again.
    if (!m_emptyString) {
        QFile file(QStringLiteral(":/resources/widgets/NoImagesString.html"));
        if (file.open(QIODevice::ReadOnly)) {
            m_emptyString = std::make_unique<QTextDocument>();
            m_emptyString->setDocumentMargin(0);
            m_emptyString->setHtml(QString::fromUtf8(file.readAll()));
        }
    }
    return m_emptyString.get();
}

void CCScrollViewWithText::setDrawEmptyString(bool flag)
{
    m_drawEmptyString = flag;
    viewport()->update();
}

QRectF CCScrollViewWithText::emptyStringRect() const
{
    const QRect bounds = viewport()->rect();
    // A viewport 200 high puts the top at 90. The rectangle keeps the full height and so reaches
    // below the viewport.
    return QRectF(bounds.x(), bounds.height() * 0.5 - 10, bounds.width(), bounds.height());
}

void CCScrollViewWithText::paintEvent(QPaintEvent *event)
{
    QScrollArea::paintEvent(event);
    QTextDocument *placeholder = m_drawEmptyString ? emptyString() : nullptr;
    if (!placeholder)
        return;
    QPainter painter(viewport());
    const QRectF r = emptyStringRect();
    placeholder->setTextWidth(r.width());
    painter.translate(r.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    // The clip is in document coordinates, so it starts at zero after the translation.
    context.clip = QRectF(QPointF(0, 0), r.size());
    placeholder->documentLayout()->draw(&painter, context);
}

void CCScrollViewWithText::wheelEvent(QWheelEvent *event)
{
    QScrollArea::wheelEvent(event);
    if (parentWidget())
        parentWidget()->update();
}
