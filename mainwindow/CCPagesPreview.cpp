/*
 * Draws the pages or master pages of a document as a column of thumbnails and turns mouse actions
 * on them into page commands. Changes come back as notices and undo signals: the two views around
 * the lists then rebuild the rows or mark single rows dirty, and a dirty row is rendered when it
 * is next painted. A drag takes its rows out of the source list for a while, and loadPages puts
 * the list back in step with the model. The controller at the end places both views in a tab
 * widget.
 */
#include "mainwindow/CCPagesPreview.h"

#include "document/CADocument.h"
#include "foundation/CCPictureFileReader.h"
#include "foundation/CDDDrawer.h"
#include "foundation/CDDString.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCPageCommands.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>

#include <algorithm>
#include <cmath>

// Fits the longer page edge to side and keeps the proportions. A page of 600 by 800 with side 100
// and ratio 2 has scale 0.125, so the image is 150 by 200 pixels and counts as 75 by 100 in widget
// units.
QImage CCRenderPagePreview(CFTCoreDoc *document, int index, bool master, double side, qreal ratio,
                           const CDDDrawer::PictureReading &readPicture)
{
    if (!document || index < 0 || index >= document->getSidesCount(master))
        return QImage();
    const double w = document->getDocumentSizeX(index, master), h = document->getDocumentSizeY(index, master);
    if (w <= 0 || h <= 0)
        return QImage();
    const double scale = side / std::max(w, h);
    // A very long, thin page could round to zero pixels on its short edge, and an image without
    // width or height cannot be painted on.
    const QSize pixels(std::max(1, int(std::lround(w * scale * ratio))), std::max(1, int(std::lround(h * scale * ratio))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // From here on the painter works in page units, so the clip and DrawPage take unscaled sizes.
    painter.scale(scale * ratio, scale * ratio);
    painter.setClipRect(QRectF(0, 0, w, h));
    CDDDrawer drawer(&painter, scale * ratio);
    drawer.readPicture = readPicture;
    document->DrawPage(index, &drawer, master);
    painter.end();
    // Set after painting: a painter opened on an image that already had this ratio would apply it
    // a second time, on top of the scale above.
    image.setDevicePixelRatio(ratio);
    return image;
}

namespace {

// Null when the commands or their controller are gone, so callers need a single test.
CFTCoreView *engineOf(CCPageCommands *commands)
{
    return commands && commands->controller() ? commands->controller()->ftView() : nullptr;
}

CFTCoreDoc *coreOf(CCPageCommands *commands)
{
    return commands && commands->controller() ? commands->controller()->ftDocument() : nullptr;
}

// Whether the commands' window still has a model for the thumbnail views to follow.
bool isLive(CCPageCommands *commands)
{
    return engineOf(commands) && coreOf(commands);
}

// The label under a thumbnail: "1." for pages, "A." for master pages.
QString labelFor(int page, bool master)
{
    return (master ? CDDString::getAlphasFromInt(page, true).getData() : QString::number(page + 1)) + QLatin1Char('.');
}

QToolButton *smallButton(QWidget *parent, const QString &name, const QString &text, const QString &toolTip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(toolTip);
    button->setFixedSize(24, 22);
    return button;
}

// The panel's list above a row of its add and remove buttons and one wide control.
void layOutPanel(QWidget *panel, QScrollArea *list, QWidget *add, QWidget *remove, QWidget *wide)
{
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(2, 2, 2, 2);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(wide, 1);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(list, 1);
    layout->addLayout(buttons);
}

QScrollArea *scrollAround(CCDocPagesPreviewCatalog *list, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    // The scroll area makes its viewport the parent of the list. sizeToCells and eventFilter rely
    // on parentWidget() being that viewport.
    scroll->setWidget(list);
    scroll->setWidgetResizable(false);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list fills the visible height, so a drop below the last thumbnail lands on it.
    scroll->viewport()->installEventFilter(list);
    return scroll;
}

// Reads the page numbers a notice carries as its object. A wrong object gives an empty list, and a
// wrong element is skipped with a warning while the others are kept.
QList<int> numbersOf(const Notification &n)
{
    QList<int> numbers;
    if (n.object.typeId() != QMetaType::QVariantList) {
        qWarning().noquote() << QStringLiteral("%1 must have object is NSArray's type").arg(n.name);
        return numbers;
    }
    for (const QVariant &v : n.object.toList()) {
        bool ok = false;
        const int number = v.toInt(&ok);
        // toInt also succeeds for text such as "3", so the stored type is checked as well.
        if (ok && (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::UInt))
            numbers << number;
        else
            qWarning().noquote() << QStringLiteral("%1 must have object is NSArray containing NSNumbers").arg(n.name);
    }
    return numbers;
}

} // namespace

// ---- The list ---------------------------------------------------------------------------------------

CCDocPagesPreviewCatalog::CCDocPagesPreviewCatalog(CCPageCommands *commands, bool master, QWidget *parent)
    : QWidget(parent), m_commands(commands), m_master(master)
{
    setObjectName(master ? QStringLiteral("masterPagesPreview") : QStringLiteral("pagesPreview"));
    // Qt does not clear the background for such a widget, so paintEvent has to fill the whole
    // exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedWidth(kCellSize);
}

bool CCDocPagesPreviewCatalog::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport's size is the lower limit of the list's height, so the height is worked out
    // again when the viewport changes.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        sizeToCells();
    return QWidget::eventFilter(watched, event);
}

int CCDocPagesPreviewCatalog::totalPages() const
{
    CFTCoreDoc *doc = coreOf(m_commands);
    return doc ? doc->getSidesCount(m_master) : 0;
}

QList<int> CCDocPagesPreviewCatalog::shownPages() const
{
    QList<int> pages;
    for (const Row &row : m_rows)
        pages << row.page;
    return pages;
}

void CCDocPagesPreviewCatalog::loadPages()
{
    // Without a model the old rows stay as they are instead of being emptied.
    if (!coreOf(m_commands))
        return;
    m_rows.clear();
    // Rows start dirty and without an image. Rendering waits for drawCell, so a long document
    // costs nothing for thumbnails that are not scrolled into view.
    for (int i = 0; i < totalPages(); ++i)
        m_rows.append(Row{i, QImage(), true, false, QStaticText()});
    sizeToCells();
    update();
}

void CCDocPagesPreviewCatalog::sizeToCells()
{
    const int rows = int(m_rows.size());
    // Gaps lie between cells and not after the last one: three rows take three cells and two gaps.
    int height = rows > 0 ? rows * kCellSize + (rows - 1) * kSpacing : 0;
    if (QWidget *enclosing = parentWidget())
        height = std::max(height, enclosing->height() - 1);
    setFixedHeight(std::max(height, 1));
}

void CCDocPagesPreviewCatalog::updatePageSelection()
{
    update();
}

// Marks the thumbnail as out of date and asks for a repaint; the rendering itself happens in
// drawCell. Several calls before the next paint therefore cost one rendering.
void CCDocPagesPreviewCatalog::updatePageWithNumber(int page)
{
    for (Row &row : m_rows)
        if (row.page == page)
            row.dirty = true;
    update(cellRect(page));
}

QRect CCDocPagesPreviewCatalog::cellRect(int row) const
{
    // Each row starts one cell and one gap below the row before it. Row numbers equal page numbers
    // as long as the rows are as loadPages made them.
    return QRect(0, row * (kCellSize + kSpacing), kCellSize, kCellSize);
}

int CCDocPagesPreviewCatalog::rowAt(const QPoint &point) const
{
    if (point.x() < 0 || point.x() >= kCellSize || point.y() < 0)
        return -1;
    const int row = point.y() / (kCellSize + kSpacing);
    // The remainder within one cell and gap tells whether the point is on the cell or in the gap
    // below it. A point in a gap belongs to no row and gives -1.
    if (row >= int(m_rows.size()) || point.y() - row * (kCellSize + kSpacing) >= kCellSize)
        return -1;
    return row;
}

void CCDocPagesPreviewCatalog::setAllowsDragAndDrop(bool allow)
{
    m_allowsDragAndDrop = allow;
    setAcceptDrops(allow);
}

// Renders one page through the picture reader of the window's canvas, if there is one. When
// waiting is given, it is set to whether a picture was still missing, so the caller can render the
// page again later.
QImage CCDocPagesPreviewCatalog::renderPage(int page, double side, qreal ratio, bool *waiting)
{
    // The window's picture reader reads picture files away from the window's thread; thumbnails
    // that showed a picture's place are drawn again as pictures arrive.
    CCDocView *canvas = m_commands && m_commands->controller() ? m_commands->controller()->docView() : nullptr;
    CCPictureFileReader *reader = canvas ? canvas->pictureReader() : nullptr;
    // The reader is remembered so that its signal is connected once and not on each rendering. A
    // different reader gets its own connection.
    if (reader && reader != m_pictureReader) {
        m_pictureReader = reader;
        connect(reader, &CCPictureFileReader::picturesArrived, this, [this] {
            // Rows whose last rendering had every picture are left alone. A row drawn again works
            // out its waiting flag afresh, so it can wait through several arrivals.
            for (int i = 0; i < int(m_rows.size()); ++i)
                if (m_rows[i].waiting) {
                    m_rows[i].dirty = true;
                    update(cellRect(i));
                }
        });
    }
    bool placeShown = false;
    CDDDrawer::PictureReading read;
    // The function holds a reference to the local placeShown, so it must not be kept beyond this
    // call. CCRenderPagePreview uses it while drawing and then drops it with its drawer.
    if (reader)
        read = [reader, &placeShown](const QString &ref, CDDImageRef *image) {
            const bool asked = reader->picture(ref, image);
            // The reader took the request but has no image yet. One such picture is enough to make
            // the whole page wait.
            placeShown = placeShown || (asked && !*image);
            return asked;
        };
    const QImage image = CCRenderPagePreview(coreOf(m_commands), page, m_master, side, ratio, read);
    if (waiting)
        *waiting = placeShown;
    return image;
}

void CCDocPagesPreviewCatalog::drawCell(QPainter &painter, const QRect &frame, Row &row, bool on)
{
    CFTCoreDoc *doc = coreOf(m_commands);
    // A row that is dirty while the model is gone keeps its old image and stays dirty.
    if (row.dirty && doc) {
        row.image = renderPage(row.page, kCellSize - 20, devicePixelRatioF(), &row.waiting);
        row.dirty = false;
        ++m_renders;
    }
    const QRectF square(frame.x() + 10, frame.y() + 10, frame.height() - 20, frame.height() - 20);
    // Dividing by the device pixel ratio gives widget units, in which the cell is measured too.
    const QSizeF size = row.image.isNull() ? QSizeF() : QSizeF(row.image.size()) / row.image.devicePixelRatio();
    const bool portrait = size.height() >= size.width();
    QRectF fitted = square;
    if (!size.isEmpty()) {
        // The short side shrinks and is centred. An image of 75 by 100 gives 0.75, so in a square
        // of 100 it is 75 wide and starts 12.5 from the left.
        const double ratio = std::min(size.width(), size.height()) / std::max(size.width(), size.height());
        if (portrait)
            fitted = QRectF(square.x() + (square.width() - square.width() * ratio) / 2, square.y(), square.width() * ratio, square.height());
        else
            fitted = QRectF(square.x(), square.y() + (square.height() - square.height() * ratio) / 2, square.width(), square.height() * ratio);
        // Cells are square and the margin is 10 on each side, so either branch fills the whole
        // cell. It has to come before the shadow and the image, which are painted over it.
        if (on) {
            const QColor highlight = QColor::fromRgbF(181 / 255.0, 213 / 255.0, 1.0);
            if (portrait)
                painter.fillRect(QRectF(frame.x(), square.y() - 10, frame.width(), square.height() + 20), highlight);
            else
                painter.fillRect(QRectF(square.x() - 10, frame.y(), square.width() + 20, frame.height()), highlight);
        }
        // A translucent rectangle one unit larger on each side and moved down by one. The image
        // covers its middle, which leaves a thin shadow, strongest at the lower edge.
        painter.fillRect(fitted.translated(0, 1).adjusted(-1, -1, 1, 1), QColor(0, 0, 0, 60));
        painter.drawImage(fitted, row.image);
    }
    // The label is laid out once per row and reused. It cannot go stale, because loadPages makes
    // new rows whenever numbers may have shifted.
    if (row.label.text().isEmpty()) {
        row.label.setText(labelFor(row.page, m_master));
        row.label.setTextFormat(Qt::PlainText);
    }
    // A portrait page leaves room at its left, so the label sits in the lower left corner. Under a
    // landscape page it is centred across the cell.
    const QRectF label = portrait ? QRectF(frame.x() + 3, frame.y() + frame.height() - 20, 20, 12)
                                  : QRectF(frame.x() + 10, frame.y() + frame.height() - 15, frame.width() - 20, 12);
    const QSizeF textSize = row.label.size();
    painter.drawStaticText(QPointF(label.center().x() - textSize.width() / 2, label.top()), row.label);
}

void CCDocPagesPreviewCatalog::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor::fromRgbF(0.95, 0.95, 0.95));
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    const QSet<int> selected = m_commands ? m_commands->selectedPages() : QSet<int>();
    const bool masterShown = m_commands && m_commands->editMasterPageMode();
    const int current = m_commands && m_commands->controller() ? m_commands->controller()->currentSide() : -1;
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const QRect frame = cellRect(r);
        // Skipping hidden rows is also what keeps their rendering from being done, since drawCell
        // renders dirty rows.
        if (!frame.intersects(event->rect()))
            continue;
        // currentSide counts master pages in master mode and ordinary pages otherwise. The mode is
        // therefore tested first, or the same number would light up in both lists.
        const bool on = m_master ? (masterShown && m_rows[r].page == current)
                                 : (!masterShown && selected.contains(m_rows[r].page));
        drawCell(painter, frame, m_rows[r], on);
    }
    // Marks the gap where a drop would land. With four rows, target 2 puts the bar just above the
    // third cell, and target 4 puts it along the bottom of the last one.
    if (m_isDragNDrop && m_destCellNumber >= 0) {
        const int rows = int(m_rows.size());
        QRect bar;
        if (rows == 0)
            bar = QRect(3, 0, kCellSize - 6, 3);
        else if (m_destCellNumber >= rows)
            bar = QRect(3, cellRect(rows - 1).bottom() - 2, kCellSize - 6, 3);
        else if (m_destCellNumber == 0)
            bar = QRect(3, 0, kCellSize - 6, 3);
        else
            bar = QRect(3, cellRect(m_destCellNumber).top() - 3, kCellSize - 6, 3);
        painter.fillRect(bar, Qt::lightGray);
    }
}

// Control toggles one page, Shift selects a range and a plain click makes the page current. With
// both keys down Control wins. The master list takes every click as plain.
void CCDocPagesPreviewCatalog::click(int row, Qt::KeyboardModifiers modifiers)
{
    CCPageCommands *c = m_commands;
    if (!c || row < 0 || row >= int(m_rows.size()))
        return;
    const int page = m_rows[row].page;
    const bool plain = m_master || !(modifiers & (Qt::ControlModifier | Qt::ShiftModifier));
    if (!plain && (modifiers & Qt::ControlModifier)) {
        if (c->selectedPages().contains(page))
            c->unselectPageWithNumber(page);
        else
            c->selectPageWithNumber(page);
    } else if (!plain) {
        const int current = c->controller()->currentSide();
        c->setSelectedPages({});
        // The range runs from the lower to the higher page, both included: with page 5 current, a
        // Shift click on page 2 selects 2, 3, 4 and 5.
        for (int p = std::min(current, page); p <= std::max(current, page); ++p)
            c->selectPageWithNumber(p);
    } else {
        c->controller()->setCurrentSide(page);
        c->setSelectedPages({});
    }
    update();
}

void CCDocPagesPreviewCatalog::mousePressEvent(QMouseEvent *event)
{
    // The press just remembers its row and the click is carried out on release. Several selected
    // pages thus stay selected when a drag starts on one of them.
    m_pressRow = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint()) : -1;
    m_pressPoint = event->position().toPoint();
    m_dragRecognised = false;
}

void CCDocPagesPreviewCatalog::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressRow < 0 || m_dragRecognised || !(event->buttons() & Qt::LeftButton) || !m_commands)
        return;
    const QPoint p = event->position().toPoint();
    // A press in the rightmost 5 pixels never starts a drag. Elsewhere the pointer has to move
    // more than 10 pixels in one direction, so a slightly shaky click remains a click.
    if (m_pressPoint.x() >= width() - 5
        || (std::abs(p.x() - m_pressPoint.x()) <= 10 && std::abs(p.y() - m_pressPoint.y()) <= 10))
        return;
    m_dragRecognised = true;
    // m_pressRow is still set here, so in a list without dragging the release counts as a click
    // even after the pointer has moved.
    if (!m_allowsDragAndDrop)
        return;
    const int row = m_pressRow;
    // Cleared before the drag, so the release that ends it is not taken for a click.
    m_pressRow = -1;
    CCPagePreviewMimeData *data = mimeDataForDrag(row);
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // A side of 68 with a margin of 5 all round fills the pixmap of 78.
    QImage preview = renderPage(m_rows[row].page, 68, 1);
    QPixmap image(78, 78);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setOpacity(0.65);
        painter.drawImage(QRectF(5, 5, preview.width(), preview.height()), preview);
    }
    drag->setPixmap(image);
    drag->setHotSpot(QPoint(-10, 39));
    // Returns when the drag is over. Drag and drop handlers run in the meantime and may rebuild
    // m_rows, so row must not be used after this call.
    drag->exec(Qt::MoveAction);
}

void CCDocPagesPreviewCatalog::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressRow >= 0 && event->button() == Qt::LeftButton) {
        const int row = m_pressRow;
        m_pressRow = -1;
        click(row, event->modifiers());
    }
}

void CCDocPagesPreviewCatalog::contextMenuEvent(QContextMenuEvent *event)
{
    const int row = rowAt(event->pos());
    // A right click outside the selection first makes that page current, while one inside leaves
    // the selection whole for the menu's commands.
    if (row >= 0 && m_commands && !m_commands->selectedPages().contains(m_rows[row].page))
        m_commands->controller()->setCurrentSide(m_rows[row].page);
    update();
    if (m_menu)
        m_menu->popup(event->globalPos());
}

CCPagePreviewMimeData *CCDocPagesPreviewCatalog::mimeDataForDrag(int row)
{
    auto *data = new CCPagePreviewMimeData;
    if (!m_commands || row < 0 || row >= int(m_rows.size()))
        return data;
    const int page = m_rows[row].page;
    // Dragging a selected page takes the whole selection along. With 1, 3 and 4 selected, a drag
    // on 3 carries "1 3 4" and a drag on 2 carries just "2". The list is also kept in m_movedPages
    // for dragEnterEvent and dropEvent.
    m_movedPages = m_commands->selectedPages().contains(page) ? m_commands->sortedArrayOfSelectedPages() : QList<int>{page};
    data->pages = m_movedPages;
    data->source = this;
    QByteArray bytes;
    for (int p : m_movedPages)
        bytes += QByteArray::number(p) + ' ';
    data->setData(CCPagePreviewMimeData::mimeType(), bytes.trimmed());
    return data;
}

// Finds the cell whose centre is nearest and goes before or after it. With cells of 100 and gaps
// of 10 the centres are 49.5, 159.5 and 269.5; y 170 is nearest to row 1 and below its centre, so
// the index is 2. The index counts the rows now in the list, without dragged ones.
int CCDocPagesPreviewCatalog::insertionIndexAt(int y) const
{
    if (m_rows.isEmpty())
        return 0;
    int best = 0;
    double bestDistance = std::numeric_limits<double>::max();
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const double distance = std::abs(cellRect(r).center().y() + 0.5 - y);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = r;
        }
    }
    return y > cellRect(best).center().y() + 0.5 ? best + 1 : best;
}

void CCDocPagesPreviewCatalog::dragEnterEvent(QDragEnterEvent *event)
{
    // The cast succeeds for drags begun by a list in this process. Data from another program is of
    // a different class and is refused.
    const auto *data = qobject_cast<const CCPagePreviewMimeData *>(event->mimeData());
    if (!data || !data->source || !m_allowsDragAndDrop) {
        event->ignore();
        return;
    }
    // The dragged rows leave this list while the drag is over it.
    if (data->source == this)
        m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(), [this](const Row &r) { return m_movedPages.contains(r.page); }),
                     m_rows.end());
    m_isDragNDrop = true;
    // No target yet, so no bar is drawn until the first move, and dropEvent can tell that none has
    // come.
    m_destCellNumber = -1;
    update();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CCDocPagesPreviewCatalog::dragMoveEvent(QDragMoveEvent *event)
{
    m_destCellNumber = insertionIndexAt(event->position().toPoint().y());
    update();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CCDocPagesPreviewCatalog::endDrag()
{
    m_isDragNDrop = false;
    m_destCellNumber = -1;
    // Cleared before loadPages, which brings back the rows that dragEnterEvent took out.
    m_movedPages.clear();
    loadPages();
}

void CCDocPagesPreviewCatalog::dragLeaveEvent(QDragLeaveEvent *)
{
    // m_movedPages is kept, unlike in endDrag: the same drag may come back into this list, and
    // dragEnterEvent then needs it to take the rows out again.
    m_isDragNDrop = false;
    m_destCellNumber = -1;
    loadPages();
}

void CCDocPagesPreviewCatalog::dropEvent(QDropEvent *event)
{
    const auto *data = qobject_cast<const CCPagePreviewMimeData *>(event->mimeData());
    CCPageCommands *c = m_commands;
    if (!data || !data->source || !c || !m_isDragNDrop) {
        event->ignore();
        endDrag();
        return;
    }
    // A drop that comes before any position update takes its index from the drop point.
    const int d = m_destCellNumber >= 0 ? m_destCellNumber : insertionIndexAt(event->position().toPoint().y());
    UndoManager *undo = c->controller()->undoManager();
    // The moves or insertions below become one undo step. Nothing returns between here and
    // endUndoGrouping, so the group is closed on each path.
    if (undo)
        undo->beginUndoGrouping();
    if (data->source == this) {
        const int n = totalPages();
        QList<int> moved = m_movedPages;
        std::sort(moved.begin(), moved.end());
        // The pages go to the end from the highest down, so the numbers of those still to move
        // stay valid. The lowest ends up last, and each step of the second loop takes the last
        // page to its place. Of A to F, moving 1 and 3 to index 2 gives A C E F D B, then A C B E
        // F D, then A C B D E F. This counts on movePage leaving the page at its target index.
        for (auto it = moved.rbegin(); it != moved.rend(); ++it)
            c->movePage(*it, n - 1);
        for (int i = 0; i < int(moved.size()); ++i)
            c->movePage(n - 1, d + i);
        if (undo)
            undo->setActionName(FTLocalizedString("Move Page", "cc"));
    } else if (CCPageCommands *from = data->source->commands()) {
        // Pages from another list are inserted in ascending order at d, d + 1 and so on, so they
        // keep their sequence whatever order the data had. Nothing is taken out of the source
        // here.
        QList<int> pages = data->pages;
        std::sort(pages.begin(), pages.end());
        for (int k = 0; k < int(pages.size()); ++k)
            c->insertPage(pages[k], from, d + k);
    }
    if (undo)
        undo->endUndoGrouping();
    event->setDropAction(Qt::MoveAction);
    event->accept();
    endDrag();
}

// ---- The pages view -----------------------------------------------------------------------------------

CCDocPagesPreviewView::CCDocPagesPreviewView(CCPageCommands *commands, QWidget *parent)
    : QWidget(parent), m_commands(commands), m_list(new CCDocPagesPreviewCatalog(commands, false))
{
    setObjectName(QStringLiteral("documentPreviewView"));
    m_scroll = scrollAround(m_list, this);
    m_add = smallButton(this, QStringLiteral("addPageButton"), QStringLiteral("+"), FTLocalizedString("Insert a new page.", "cc"));
    m_remove = smallButton(this, QStringLiteral("removePageButton"), QStringLiteral("\u2212"),
                           FTLocalizedString("Remove selected pages.", "cc"));
    m_masterPopup = new QToolButton(this);
    m_masterPopup->setObjectName(QStringLiteral("masterPagePopup"));
    m_masterPopup->setToolTip(FTLocalizedString("Set or edit Master pages.", "cc"));
    m_masterPopup->setPopupMode(QToolButton::InstantPopup);
    m_masterPopup->setMenu(new QMenu(m_masterPopup));
    // The items are checked again each time the menu opens, because the state they depend on may
    // have changed since it was filled.
    connect(m_masterPopup->menu(), &QMenu::aboutToShow, this, [this] {
        if (m_commands)
            m_commands->validateMasterPageItems(m_masterPopup->menu()->actions());
    });
    m_masterPopup->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_masterPopup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_add, &QToolButton::clicked, this, [this] { if (m_commands) m_commands->addPage(); });
    connect(m_remove, &QToolButton::clicked, this, [this] { if (m_commands) m_commands->removePage(); });
    layOutPanel(this, m_scroll, m_add, m_remove, m_masterPopup);

    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pagesPreviewContextMenu"));
    // A null entry stands for a separator. A name the commands have no action for is left out of
    // the menu.
    for (const char *name : std::initializer_list<const char *>{"addPage:", "insertPage:", nullptr, "removePage:", "duplicatePage:", nullptr,
                             "selectAllPages:", "selectAllOddOrEvenPages:"}) {
        if (!name)
            menu->addSeparator();
        else if (QAction *a = commands->action(QString::fromLatin1(name)))
            menu->addAction(a);
    }
    m_list->setContextMenu(menu);
    // Needed for both ends of a drag: the flag lets one start or enter, and accepting drops makes
    // Qt deliver the events. The master view makes no such call.
    m_list->setAllowsDragAndDrop(true);

    NotificationCenter *center = NotificationCenter::defaultCenter();
    auto live = [this] { return isLive(m_commands); };
    // The constructor loads no rows itself. They come with reload, which this notice triggers.
    center->addObserver(this, CCPageNotices::PagesChanges, nullptr, [this](const Notification &) { reload(); });
    center->addObserver(this, CCPageNotices::ContentOfPagesChanges, nullptr, [this, live](const Notification &n) {
        if (!live())
            return;
        for (int page : numbersOf(n))
            if (page >= 0 && page < m_list->totalPages())
                m_list->updatePageWithNumber(page);
        updateMPMenu();
        updateMPMenuItem0();
    });
    center->addObserver(this, CCPageNotices::ListOfSelectedPagesChanges, nullptr, [this, live](const Notification &) {
        if (live())
            m_list->updatePageSelection();
    });
    center->addObserver(this, CCPageNotices::CurrentPageChanges, nullptr, [this, live](const Notification &) {
        if (!live())
            return;
        m_list->updatePageSelection();
        scrollToCurrent();
        updateMPMenuItem0();
    });
    if (UndoManager *undo = commands->controller()->undoManager()) {
        // An edit that closes an undo group, an undo and a redo each refresh the current page. In
        // master mode currentSide is a master page number, which would mark the wrong row here.
        auto refresh = [this, live] {
            if (!live() || m_commands->editMasterPageMode())
                return;
            m_list->updatePageWithNumber(m_commands->controller()->currentSide());
            updateMPMenu();
            updateMPMenuItem0();
        };
        connect(undo, &UndoManager::didUndoChange, this, refresh);
        connect(undo, &UndoManager::didRedoChange, this, refresh);
        connect(undo, &UndoManager::didCloseUndoGroup, this, refresh);
    }
}

void CCDocPagesPreviewView::reload()
{
    if (!isLive(m_commands))
        return;
    // The rows come first, because scrolling needs the new height of the list.
    m_list->loadPages();
    scrollToCurrent();
    updateMPMenu();
    updateMPMenuItem0();
    // A document keeps at least one page, so the button is off when a single one is left.
    m_remove->setEnabled(coreOf(m_commands)->getSidesCount(false) > 1);
}

void CCDocPagesPreviewView::scrollToCurrent()
{
    // Aims at the middle of the cell with a margin of half a cell above and below, which brings
    // the whole thumbnail into view. Skipped in master mode, when the current side is not a page
    // of this list.
    if (m_commands && !m_commands->editMasterPageMode())
        m_scroll->ensureVisible(CCDocPagesPreviewCatalog::kCellSize / 2,
                                m_list->cellRect(m_commands->controller()->currentSide()).center().y(), 0,
                                CCDocPagesPreviewCatalog::kCellSize / 2);
}

void CCDocPagesPreviewView::updateMPMenu()
{
    CFTCoreDoc *doc = coreOf(m_commands);
    if (!doc || m_commands->editMasterPageMode())
        return;
    QMenu *menu = m_masterPopup->menu();
    const int masters = doc->getSidesCount(true);
    QStringList titles;
    for (int i = 0; i < masters; ++i)
        titles << doc->getPage(unsigned(i), true)->note.getData();
    // The fixed entries follow the master names in this order, and the code below finds them by
    // position: with two master pages they are at 2, 3 and 4.
    titles << FTLocalizedString("No Master Page", "cc") << FTLocalizedString("Edit Master Page", "cc")
           << FTLocalizedString("Add Master Page", "cc");
    // Every closed undo step asks again: the same master pages keep their items.
    if (titles == m_mpMenuTitles && !menu->actions().isEmpty()) {
        // Equal titles do not mean equal states, so the kept items are still validated.
        m_commands->validateMasterPageItems(menu->actions());
        return;
    }
    m_mpMenuTitles = titles;
    // Deletes the old actions, which the menu owns, and their connections with them.
    menu->clear();
    auto item = [this, menu](const QString &title, int tag) {
        QAction *a = menu->addAction(title);
        a->setData(tag);
        // The tag is captured by value, since the action outlives this call. Master page i carries
        // kMasterPageTag0 + i, and the fixed entries have tags of their own.
        connect(a, &QAction::triggered, this, [this, tag] {
            if (m_commands)
                m_commands->selectMasterPageMenu(tag);
        });
    };
    for (int i = 0; i < masters; ++i)
        item(titles.at(i), kMasterPageTag0 + i);
    if (masters > 0)
        menu->addSeparator();
    item(titles.at(masters), kNoMasterPageTag);
    menu->addSeparator();
    item(titles.at(masters + 1), kEditMasterPageTag);
    item(titles.at(masters + 2), kAddMasterPageTag);
    m_commands->validateMasterPageItems(menu->actions());
}

void CCDocPagesPreviewView::updateMPMenuItem0()
{
    CFTCoreDoc *doc = coreOf(m_commands);
    if (!doc || m_commands->editMasterPageMode())
        return;
    // A negative index means the current page has no master page, and the button then shows the
    // fallback text.
    const int master = doc->getMasterPageIndexForPage(m_commands->controller()->currentSide());
    m_masterPopup->setText(master >= 0 ? doc->getPage(unsigned(master), true)->note.getData()
                                       : FTLocalizedString("No Master", "cc"));
}

// ---- The master-pages view ----------------------------------------------------------------------------

CCDocMasterPagePreviewView::CCDocMasterPagePreviewView(CCPageCommands *commands, QWidget *parent)
    : QWidget(parent), m_commands(commands), m_list(new CCDocPagesPreviewCatalog(commands, true))
{
    setObjectName(QStringLiteral("masterPagePreviewView"));
    m_scroll = scrollAround(m_list, this);
    m_add = smallButton(this, QStringLiteral("addMasterPageButton"), QStringLiteral("+"), FTLocalizedString("Add Master Page", "cc"));
    m_remove = smallButton(this, QStringLiteral("removeMasterPageButton"), QStringLiteral("\u2212"),
                           FTLocalizedString("Remove Master Page", "cc"));
    m_return = new QPushButton(FTLocalizedString("Return to Pages", "cc"), this);
    m_return->setObjectName(QStringLiteral("returnToPagesButton"));
    m_return->setToolTip(FTLocalizedString("Apply changes to Master Pages and return to document.", "cc"));
    connect(m_add, &QToolButton::clicked, this, [this] { if (m_commands) m_commands->addMasterPage(); });
    connect(m_remove, &QToolButton::clicked, this, [this] { if (m_commands) m_commands->removeMasterPage(); });
    connect(m_return, &QPushButton::clicked, this, [this] { if (m_commands) m_commands->switchToDocumentPreview(); });
    layOutPanel(this, m_scroll, m_add, m_remove, m_return);

    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("masterPagesPreviewContextMenu"));
    // Takes a member function of the commands and calls it when the item is chosen. The commands
    // are tested at that moment, as they may be gone by then.
    auto add = [this, menu](const QString &title, void (CCPageCommands::*run)()) {
        connect(menu->addAction(title), &QAction::triggered, this, [this, run] {
            if (m_commands)
                (m_commands->*run)();
        });
    };
    add(FTLocalizedString("Add Page", "cc"), &CCPageCommands::addMasterPage);
    add(FTLocalizedString("Delete Page", "cc"), &CCPageCommands::removeMasterPage);
    add(FTLocalizedString("Duplicate Page", "cc"), &CCPageCommands::duplicateMasterPage);
    m_list->setContextMenu(menu);

    NotificationCenter *center = NotificationCenter::defaultCenter();
    auto live = [this] { return isLive(m_commands); };
    center->addObserver(this, CCPageNotices::PagesChanges, nullptr, [this](const Notification &) { reload(); });
    center->addObserver(this, CCPageNotices::ContentOfMasterPagesChanges, nullptr, [this, live](const Notification &n) {
        if (!live())
            return;
        for (int page : numbersOf(n))
            if (page >= 0 && page < m_list->totalPages())
                m_list->updatePageWithNumber(page);
    });
    center->addObserver(this, CCPageNotices::CurrentMasterPageChanges, nullptr, [this, live](const Notification &) {
        if (!live())
            return;
        m_list->updatePageSelection();
        scrollToCurrent();
    });
    if (UndoManager *undo = commands->controller()->undoManager()) {
        // The counterpart of the refresh in the pages view: it acts in master mode alone, when
        // currentSide is a row of this list.
        auto refresh = [this, live] {
            if (live() && m_commands->editMasterPageMode())
                m_list->updatePageWithNumber(m_commands->controller()->currentSide());
        };
        connect(undo, &UndoManager::didUndoChange, this, refresh);
        connect(undo, &UndoManager::didRedoChange, this, refresh);
        connect(undo, &UndoManager::didCloseUndoGroup, this, refresh);
    }
}

void CCDocMasterPagePreviewView::reload()
{
    if (!isLive(m_commands))
        return;
    m_list->loadPages();
    scrollToCurrent();
    // The last master page cannot be removed with this button.
    m_remove->setEnabled(coreOf(m_commands)->getSidesCount(true) > 1);
}

void CCDocMasterPagePreviewView::scrollToCurrent()
{
    if (m_commands && m_commands->editMasterPageMode())
        m_scroll->ensureVisible(CCDocPagesPreviewCatalog::kCellSize / 2,
                                m_list->cellRect(m_commands->controller()->currentSide()).center().y(), 0,
                                CCDocPagesPreviewCatalog::kCellSize / 2);
}

// ---- The controller -----------------------------------------------------------------------------------

CCDocPagesPreviewController::CCDocPagesPreviewController(CCPageCommands *commands, QTabWidget *tabs)
    : QObject(commands)
    , m_documentPreviewView(new CCDocPagesPreviewView(commands))
    , m_masterPagePreviewView(new CCDocMasterPagePreviewView(commands))
{
    // removeTab takes the page out of the tabs without deleting it, so the widget is fetched first
    // and deleted afterwards. Removing at 0 moves the next tab into its place until none is left.
    while (tabs->count() > 0) {
        QWidget *old = tabs->widget(0);
        tabs->removeTab(0);
        old->deleteLater();
    }
    // Both views were made without a parent; addTab hands them to the tab widget, which deletes
    // them with itself. The controller belongs to the commands instead, so the two may end at
    // different times.
    tabs->addTab(m_documentPreviewView, FTLocalizedString("Pages", "cc"));
    tabs->addTab(m_masterPagePreviewView, FTLocalizedString("Master Pages", "cc"));
    tabs->setMinimumWidth(CCDocPagesPreviewCatalog::kCellSize + 40);
}
