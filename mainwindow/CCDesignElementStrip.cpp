/*
 * Draws a toolbar row of document pages as icon cells between two scroll arrows, with controls to
 * add, delete and preview pages. The matrix keeps its own copy of the page list and selected
 * index, refreshed from the document through notices. A click or arrow changes that index first
 * and then emits changePage; the strip compares it with the document's index and either passes the
 * selection to the page commands or has the matrix read the document's index again. Cells are
 * rebuilt whenever the visible window of pages moves, so the check mark is set after a rebuild.
 */
#include "mainwindow/CCDesignElementStrip.h"

#include "document/CADocument.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCPageCommands.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "widgets/CCSvgIcon.h"

#include <QButtonGroup>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QToolButton>
#include <QtDebug>

namespace {
// Arrows and cells share this size. paintEvent writes the same geometry as literals, 48.0 for the
// two arrows and 26 for kCell + 2, so those must change with it.
constexpr int kCell = 24;
}

CCDPagesRadioMode::CCDPagesRadioMode(CADocument *document, QWidget *parent)
    : QWidget(parent)
    , m_document(document)
    , m_prev(new QToolButton(this))
    , m_next(new QToolButton(this))
    , m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("pagesMatrix"));
    setMinimumHeight(kCell + 2);
    m_group->setExclusive(true);
    for (auto [button, image] : {std::pair{m_prev, "left_scr_arrow"}, std::pair{m_next, "right_scr_arrow"}}) {
        button->setAutoRaise(true);
        button->setIcon(CCSvgIcon(QStringLiteral(":/resources/mainwindow/%1.svg").arg(QLatin1String(image)), button->iconSize()));
        button->setGeometry(0, 0, kCell, kCell);
    }
    m_prev->setObjectName(QStringLiteral("prevScrollButton"));
    m_next->setObjectName(QStringLiteral("nextScrollButton"));
    connect(m_prev, &QToolButton::clicked, this, &CCDPagesRadioMode::selectPrevPage);
    connect(m_next, &QToolButton::clicked, this, &CCDPagesRadioMode::selectNextPage);
    m_next->move(2 * kCell, 0);
    // Only this document's notices.
    NotificationCenter *center = NotificationCenter::defaultCenter();
    center->addObserver(this, CCPageNotices::PageCountChanged, document, [this](const Notification &) { pageCountChanged(); });
    center->addObserver(this, CCPageNotices::ActivePageChanged, document, [this](const Notification &) { activePageChanged(); });
    // Fills the matrix at once, since the observers above only react to later notices.
    pageCountChanged();
}

// Several type codes may share one picture. The returned text becomes part of a resource path, so
// its spelling, odd or not, has to match the svg file's name. A new type needs a case here;
// otherwise it gets the null string, which imageByDocumentType turns into a warning and an empty
// icon.
QString CCDPagesRadioMode::imageNameByDocumentType(int type)
{
    switch (type) {
    case 0: return QStringLiteral("page_label");
    case 3: case 25: case 26: case 27: case 28: case 29: case 34: return QStringLiteral("page_disc");
    case 4: case 19: return QStringLiteral("page_cover");
    case 5: return QStringLiteral("page_tray");
    case 6: return QStringLiteral("page_doublecover");
    case 7: return QStringLiteral("page_slim");
    case 8: return QStringLiteral("page_spine");
    case 9: return QStringLiteral("page_coredisc");
    case 10: case 14: return QStringLiteral("page_dvdcover");
    case 11: case 15: return QStringLiteral("page_dvddinsert");
    case 12: case 16: return QStringLiteral("page_dvdinsert");
    case 13: case 22: return QStringLiteral("page_slimcover");
    case 17: case 33: return QStringLiteral("page_minidisc");
    case 18: return QStringLiteral("page_businesscard");
    case 20: return QStringLiteral("page_sjb_inside");
    case 21: return QStringLiteral("page_sjb_outside");
    case 23: return QStringLiteral("page_dvdsjb_inside");
    case 24: return QStringLiteral("page_dvdsjb_outside");
    case 30: return QStringLiteral("page_vhswrap");
    case 31: return QStringLiteral("page_vhsspacelable");
    case 32: return QStringLiteral("page_vhsspinelable");
    case 35: return QStringLiteral("page_pappashort");
    case 36: return QStringLiteral("page_pappamedium");
    case 37: return QStringLiteral("page_pappalong");
    case 38: return QStringLiteral("page_pappafullshort");
    case 39: return QStringLiteral("page_pappafulllong");
    case 40: return QStringLiteral("page_cdenvelope");
    case 41: return QStringLiteral("page_multipage_cd");
    case 42: case 43: return QStringLiteral("page_multipage_dvd");
    case 44: return QStringLiteral("page_custom");
    default: return QString();
    }
}

QIcon CCDPagesRadioMode::imageByDocumentType(int type)
{
    const QString name = imageNameByDocumentType(type);
    if (name.isEmpty()) {
        qWarning("Unregistered Document Type");
        return QIcon();
    }
    return CCSvgIcon(QStringLiteral(":/resources/mainwindow/%1.svg").arg(name), QSize(kCell - 4, kCell - 4));
}

void CCDPagesRadioMode::pageCountChanged()
{
    if (!m_document)
        return;
    // The selection is read before the cells are laid out, because updateMatrixWithWidth scrolls
    // to keep that index in view.
    m_selectedPageIndex = m_document->activeDocument();
    m_items.clear();
    // Items keep the document's order, so a position in m_items is also the index used to select
    // the page.
    const QVariantList types = m_document->availableDocumentTypes();
    for (int i = 0; i < types.size(); ++i)
        m_items.append({imageByDocumentType(types[i].toInt()), m_document->descriptionByDocIndex(unsigned(i))});
    updateMatrixWithWidth(width());
    updateActivePage();
}

void CCDPagesRadioMode::activePageChanged()
{
    if (!m_document)
        return;
    // Overwrites whatever index a click or arrow had set, which makes the document's value win.
    m_selectedPageIndex = m_document->activeDocument();
    updateActivePage();
}

void CCDPagesRadioMode::selectPrevPage()
{
    // At the first page the index stays 0 but changePage is still emitted; the strip then finds
    // nothing to change and just refreshes the matrix.
    m_selectedPageIndex = std::max(0, m_selectedPageIndex - 1);
    Q_EMIT changePage();
}

void CCDPagesRadioMode::selectNextPage()
{
    // The outer max covers an empty list: with 0 items the inner min gives -1, which becomes 0.
    // With 3 items and index 2, min(3, 2) keeps the last page.
    m_selectedPageIndex = std::max(0, std::min(m_selectedPageIndex + 1, itemCount() - 1));
    Q_EMIT changePage();
}

QList<int> CCDPagesRadioMode::shownElements() const
{
    QList<int> shown;
    for (int c = 0; c < m_cells.size(); ++c)
        shown << m_firstPageOrigin + c;
    return shown;
}

void CCDPagesRadioMode::updateMatrixWithWidth(int width)
{
    const int n = itemCount();
    // The two arrows take one cell each. A width of 168 leaves 120, so 5 cells; a width of 24
    // gives -1.
    const int visible = (width - kCell - kCell) / kCell;
    // Compared as unsigned numbers: a negative visible count shows every element.
    const int shown = unsigned(n) < unsigned(visible) ? n : (visible < 0 ? n : visible);
    // Puts a selection at or past the shown count into the last cell: with 8 items, 5 shown and
    // index 6, the origin becomes 2 and the cells hold 2 to 6.
    if (shown <= m_selectedPageIndex)
        m_firstPageOrigin = m_selectedPageIndex - shown + 1;
    // Scrolls back when the selection lies left of the window. It must follow the step above,
    // which overshoots by one when no cell fits: shown 0 and index 0 give origin 1, and this
    // returns it to 0.
    if (m_selectedPageIndex < m_firstPageOrigin)
        m_firstPageOrigin = m_selectedPageIndex;
    // No scrolling when everything fits. A negative count turns into a huge unsigned number and
    // lands here too.
    if (unsigned(visible) >= unsigned(n))
        m_firstPageOrigin = 0;
    // Deleting a button also takes it out of m_group, so the group holds just the new cells.
    qDeleteAll(m_cells);
    m_cells.clear();
    for (int c = 0; c < shown; ++c) {
        const int index = m_firstPageOrigin + c;
        auto *cell = new QToolButton(this);
        cell->setObjectName(QStringLiteral("designElement%1").arg(index));
        cell->setCheckable(true);
        cell->setAutoRaise(true);
        cell->setIconSize(QSize(kCell - 4, kCell - 4));
        cell->setGeometry(kCell + c * kCell, 0, kCell, kCell);
        if (index >= 0 && index < n) {
            cell->setIcon(m_items[index].image);
            cell->setToolTip(m_items[index].toolTip);
        }
        // The index is captured by value; it stays right because the origin changes only in this
        // method, which also replaces the cells.
        connect(cell, &QToolButton::clicked, this, [this, index] {
            m_selectedPageIndex = index;
            Q_EMIT changePage();
        });
        m_group->addButton(cell);
        cell->show();
        m_cells << cell;
    }
    m_next->move(shown * kCell + kCell, 0);
    // Lets the toolbar shrink to the arrows plus one cell, 72 pixels, or 48 when no cell is shown.
    setMinimumWidth(std::min(shown, 1) * kCell + 2 * kCell);
    update();
}

void CCDPagesRadioMode::updateActivePage()
{
    const int n = itemCount();
    if (n == 0) {
        m_prev->setEnabled(false);
        m_next->setEnabled(false);
        return;
    }
    const int r = m_selectedPageIndex - m_firstPageOrigin;
    // Rebuilds only if the selected page has no cell in the current window, for example index 7
    // while cells hold 2 to 6.
    if (r < 0 || r + 1 > int(m_cells.size()))
        updateMatrixWithWidth(width());
    // value() yields a null pointer for an index outside the list. setChecked does not emit
    // clicked, so this cannot start another changePage.
    if (QToolButton *cell = m_cells.value(m_selectedPageIndex - m_firstPageOrigin))
        cell->setChecked(true);
    m_prev->setEnabled(m_selectedPageIndex > 0);
    m_next->setEnabled(m_selectedPageIndex < n - 1);
}

void CCDPagesRadioMode::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const double x = std::round(48.0 + m_cells.size() * kCell);
    painter.setPen(QColor(0, 0, 0, int(0.10 * 255)));
    painter.setBrush(QColor(0, 0, 0, int(0.03 * 255)));
    // The frame follows the cell count, not the widget's width: 3 cells give x = 120 and a frame
    // from 3.5 to 117.5. Its top edge at -1 falls outside the widget, and the bottom one sits at
    // 25, the last row at minimum height.
    painter.drawRect(QRectF(3.5, -1, x - 6, 26));
}

void CCDPagesRadioMode::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the width decides how many cells fit, so a change of height alone keeps them. The
    // rebuilt cells start unchecked, hence the second call.
    if (event->size().width() != event->oldSize().width()) {
        updateMatrixWithWidth(event->size().width());
        updateActivePage();
    }
}

// ---- The window's design-element controls ------------------------------------------------------------

CCDesignElementStrip::CCDesignElementStrip(CCPageCommands *commands, QWidget *window)
    : QToolBar(FTLocalizedString("Design Elements", "vosk"), window)
    , m_commands(commands)
    , m_pagesMatrix(new CCDPagesRadioMode(commands->document(), this))
    , m_pagesPopup(new QToolButton(this))
    , m_pageRemove(new QToolButton(this))
    , m_togglePagesPreviewPanel(new QToolButton(this))
{
    // The given commands must not be null, as the initialiser list already reads their document;
    // later uses of m_commands test it first.
    setObjectName(QStringLiteral("designElementStrip"));
    setMovable(false);
    setFloatable(false);
    m_pagesPopup->setObjectName(QStringLiteral("pagesPopup"));
    m_pagesPopup->setIcon(CCSvgIcon(QStringLiteral(":/resources/mainwindow/page_add.svg"), iconSize()));
    m_pagesPopup->setToolTip(FTLocalizedString("Add a new design element.", "vosk"));
    m_pagesPopup->setPopupMode(QToolButton::InstantPopup);
    updateCustomDesignList();
    // The user's custom elements come and go with the custom design element dialog.
    NotificationCenter::defaultCenter()->addObserver(this, QStringLiteral("Custom Desing List Changed"), nullptr,
                                                     [this](const Notification &) { updateCustomDesignList(); });
    m_pageRemove->setObjectName(QStringLiteral("pageRemove"));
    m_pageRemove->setIcon(CCSvgIcon(QStringLiteral(":/resources/mainwindow/page_remove.svg"), iconSize()));
    m_pageRemove->setToolTip(FTLocalizedString("Delete current design element.", "vosk"));
    connect(m_pageRemove, &QToolButton::clicked, this, [this] {
        if (m_commands)
            m_commands->deleteDesignElement();
    });
    m_togglePagesPreviewPanel->setObjectName(QStringLiteral("togglePagesPreviewPanel"));
    m_togglePagesPreviewPanel->setText(FTLocalizedString("Pages", "vosk"));
    m_togglePagesPreviewPanel->setToolTip(FTLocalizedString("Show or hide page thumbnails.", "vosk"));
    connect(m_togglePagesPreviewPanel, &QToolButton::clicked, this, [this] {
        if (m_commands && m_commands->controller())
            m_commands->controller()->togglePagesPreviewPanel();
    });
    addWidget(m_pagesPopup);
    addWidget(m_pageRemove);
    addWidget(m_pagesMatrix);
    // The action is kept because a widget placed in a QToolBar is shown or hidden through its
    // action, not directly.
    m_toggleItem = addWidget(m_togglePagesPreviewPanel);
    m_pagesMatrix->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_pagesMatrix, &CCDPagesRadioMode::changePage, this, [this] {
        CADocument *document = m_commands ? m_commands->document() : nullptr;
        // Covers arrows pressed at either end and clicks on the current page: nothing is selected
        // and no undo name is set, but the cell and arrows are brought back in line with the
        // document.
        if (!document || m_pagesMatrix->selectedPage() == document->currentDesignElementIndex()) {
            m_pagesMatrix->activePageChanged();
            return;
        }
        m_commands->selectDesignElementByIndex(m_pagesMatrix->selectedPage());
        UndoManager *undo = document->undoManager();
        // The name is set only when the undo manager has something to undo or redo.
        if (undo && (undo->canUndo() || undo->canRedo()))
            undo->setActionName(FTLocalizedString("Change Design Element", "vosk"));
    });
    if (auto *main = qobject_cast<QMainWindow *>(window)) {
        // The break comes first so that the strip starts a row of its own. In a window of another
        // kind it stays a plain child widget.
        main->addToolBarBreak(Qt::TopToolBarArea);
        main->addToolBar(Qt::TopToolBarArea, this);
    }
    updateMediaMatrix();
}

CCDesignElementStrip::~CCDesignElementStrip()
{
    // The registered callback captures this, so it must not outlive the strip.
    NotificationCenter::defaultCenter()->removeObserver(this);
}

// Builds a whole new menu each time instead of editing the old one. Built-in types come back as an
// integer tag, custom elements by name.
void CCDesignElementStrip::updateCustomDesignList()
{
    QMenu *old = m_pagesPopup->menu();
    auto *menu = new QMenu(m_pagesPopup);
    menu->setObjectName(QStringLiteral("addDesignElementMenu"));
    CCPageCommands::fillMenuWithElementTypes(
        menu, true,
        [this](int tag) {
            if (m_commands)
                m_commands->addDesignElement(tag);
        },
        [this](const QString &name) {
            if (m_commands)
                m_commands->addCustomDesignElement(name);
        });
    // The new menu is attached before the old one goes. The button does not own a menu set this
    // way, and as its child the old one would otherwise linger until the button dies. deleteLater
    // lets a handler of the old menu that is still running finish first.
    m_pagesPopup->setMenu(menu);
    if (old)
        old->deleteLater();
}

void CCDesignElementStrip::selectNextPage()
{
    m_pagesMatrix->selectNextPage();
}

void CCDesignElementStrip::selectPrevPage()
{
    m_pagesMatrix->selectPrevPage();
}

// Reads the document's state at the moment of the call, so it has to be called again after the
// page count or document kind changes. Deletion needs at least two elements, which keeps the last
// one from being removed here; without a document, both controls are off.
void CCDesignElementStrip::updateMediaMatrix()
{
    CADocument *document = m_commands ? m_commands->document() : nullptr;
    m_pageRemove->setEnabled(document && document->designElementsCount() > 1);
    if (m_toggleItem)
        m_toggleItem->setVisible(document && document->isMultipageBooklet());
}
