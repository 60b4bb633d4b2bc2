/*
 * Shows one web address as a clickable link and keeps it in step with the window's selection. A
 * selection notice makes the strip walk the selected components in order and show the first
 * non-empty address. If none has one, the previous link stays.
 */
#include "mainwindow/CCInternetView.h"

#include "mainwindow/CCMainWindowController.h"
#include "model/CFTComponent.h"
#include "model/CFTCoreView.h"
#include "platform/NotificationCenter.h"

#include <QHBoxLayout>
#include <QTextBrowser>
#include <QUrl>

CCInternetView::CCInternetView(QWidget *parent)
    : QWidget(parent)
    , m_text(new QTextBrowser(this))
{
    setFixedHeight(kHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 1, 4, 1);
    layout->addWidget(m_text);
    // Without this the text browser would try to load a clicked link as its own document.
    m_text->setOpenExternalLinks(true);
    m_text->setLineWrapMode(QTextEdit::NoWrap);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setFrameShape(QFrame::NoFrame);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);
    // A plain child widget does not paint its Window colour unless asked to.
    setAutoFillBackground(true);
    NotificationCenter::defaultCenter()->addObserver(this, QStringLiteral("Change Selection Notification"), nullptr,
                                                     [this](const Notification &) { selectionChanged(); });
}

QString CCInternetView::anchorHtml(const QString &address)
{
    // A quote in the address becomes &quot; and so cannot end the href attribute early.
    const QString escaped = address.toHtmlEscaped();
    // One arg call fills both markers, and a %20 inside the address is not taken for another
    // marker.
    return QStringLiteral("<a href=\"%1\">%1</a>").arg(escaped);
}

void CCInternetView::setAddress(const QString &address)
{
    if (address == m_address)
        return;
    m_address = address;
    m_text->setHtml(anchorHtml(address));
}

void CCInternetView::selectionChanged()
{
    if (!m_controller)
        return;
    CFTCoreView *view = m_controller->ftView();
    if (!view)
        return;
    for (CFTComponent *component : view->selection) {
        // A null entry counts as having no address and is passed over.
        const QUrl url = component ? component->getWebSiteURL() : QUrl();
        if (!url.isEmpty()) {
            setAddress(url.toString());
            return;
        }
    }
}
