#pragma once

#include "foundation/CDDDrawer.h"

#include <QImage>
#include <QList>
#include <QMimeData>
#include <QPointer>
#include <QSet>
#include <QStaticText>
#include <QStringList>
#include <QWidget>

class CCPictureFileReader;
class CCPageCommands;
class CFTCoreDoc;
class QMenu;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QToolButton;

// A page (or master page) drawn small: white page, its contents fitted into `side` × `side`
// points at the device ratio given. Null without a model or such a side. With `readPicture`,
// picture files are asked of it (`CDDDrawer::readPicture`) rather than read here.
QImage CCRenderPagePreview(CFTCoreDoc *document, int index, bool master, double side, qreal ratio = 1,
                           const CDDDrawer::PictureReading &readPicture = nullptr);

// What a page drag carries: the dragged page numbers and the list they come from. Only lists of
// this process make it, so a drop from anywhere else carries no such object and is refused.
class CCPagePreviewMimeData : public QMimeData
{
    Q_OBJECT
public:
    static QString mimeType() { return QStringLiteral("application/x-lumora-page-preview"); }
    QList<int> pages;
    QPointer<class CCDocPagesPreviewCatalog> source;
};

// The one-column list of page thumbnails (cells 88 × 88, 3 apart) of the pages, or of the
// master pages, of the current design element. Clicks select and make pages current (Ctrl
// toggles, Shift selects a range); dragging thumbnails between others reorders pages, and a
// drop from another document's list inserts copies.
class CCDocPagesPreviewCatalog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCellSize = 88;
    static constexpr int kSpacing = 3;

    CCDocPagesPreviewCatalog(CCPageCommands *commands, bool master, QWidget *parent = nullptr);

    CCPageCommands *commands() const { return m_commands; }
    bool isMasterList() const { return m_master; }
    int totalPages() const;
    int rowCount() const { return int(m_rows.size()); }
    // The page shown in each row (moved rows are left out while a drag is over this list).
    QList<int> shownPages() const;
    void loadPages();
    void sizeToCells();
    void updatePageSelection();
    // Renders one thumbnail again.
    void updatePageWithNumber(int page);
    int renderCount() const { return m_renders; }
    QRect cellRect(int row) const;
    int rowAt(const QPoint &point) const;
    void setAllowsDragAndDrop(bool allow);
    void setContextMenu(QMenu *menu) { m_menu = menu; }
    QMenu *contextMenu() const { return m_menu; }
    // The data of a drag starting on `row`: the selected pages when it is one of them, else it.
    CCPagePreviewMimeData *mimeDataForDrag(int row);
    int insertionIndex() const { return m_destCellNumber; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    struct Row
    {
        int page;
        QImage image;
        bool dirty = true;
        // Drawn while some of its pictures were still being read: drawn again as they arrive.
        bool waiting = false;
        QStaticText label;
    };
    int insertionIndexAt(int y) const;
    void drawCell(QPainter &painter, const QRect &frame, Row &row, bool on);
    // The thumbnail of `page`; `waiting` (when given) tells whether a picture was still being read.
    QImage renderPage(int page, double side, qreal ratio, bool *waiting = nullptr);
    void endDrag();
    void click(int row, Qt::KeyboardModifiers modifiers);

    QPointer<CCPageCommands> m_commands;
    bool m_master;
    QList<Row> m_rows;
    QList<int> m_movedPages;
    bool m_isDragNDrop = false;
    int m_destCellNumber = -1;
    bool m_allowsDragAndDrop = false;
    QMenu *m_menu = nullptr;
    int m_pressRow = -1;
    QPoint m_pressPoint;
    bool m_dragRecognised = false;
    int m_renders = 0;
    QPointer<CCPictureFileReader> m_pictureReader;
};

// The pages view of the thumbnail panel: the list, the add and remove buttons and the
// master-page pop-up. It follows the page notices from any window and re-reads its own.
class CCDocPagesPreviewView : public QWidget
{
    Q_OBJECT
public:
    CCDocPagesPreviewView(CCPageCommands *commands, QWidget *parent = nullptr);
    CCDocPagesPreviewCatalog *pagesPreview() const { return m_list; }
    QToolButton *addPageButton() const { return m_add; }
    QToolButton *removePageButton() const { return m_remove; }
    QToolButton *masterPagePopup() const { return m_masterPopup; }
    void updateMPMenu();
    void updateMPMenuItem0();
    // Reads the pages again: the list, the master-page pop-up and the remove button.
    void reload();

private:
    void scrollToCurrent();
    QPointer<CCPageCommands> m_commands;
    CCDocPagesPreviewCatalog *m_list;
    QScrollArea *m_scroll;
    QToolButton *m_add;
    QToolButton *m_remove;
    QToolButton *m_masterPopup;
    // The titles the master-page menu was last built with: an unchanged menu is only validated.
    QStringList m_mpMenuTitles;
};

// The master-pages view: the list, add, remove and "Return to Pages".
class CCDocMasterPagePreviewView : public QWidget
{
    Q_OBJECT
public:
    CCDocMasterPagePreviewView(CCPageCommands *commands, QWidget *parent = nullptr);
    CCDocPagesPreviewCatalog *masterPagesPreview() const { return m_list; }
    QToolButton *addPageButton() const { return m_add; }
    QToolButton *removePageButton() const { return m_remove; }
    QPushButton *returnToPagesButton() const { return m_return; }
    // Reads the master pages again: the list and the remove button.
    void reload();

private:
    void scrollToCurrent();
    QPointer<CCPageCommands> m_commands;
    CCDocPagesPreviewCatalog *m_list;
    QScrollArea *m_scroll;
    QToolButton *m_add;
    QToolButton *m_remove;
    QPushButton *m_return;
};

// Puts the two views into the window's thumbnail tab view.
class CCDocPagesPreviewController : public QObject
{
    Q_OBJECT
public:
    CCDocPagesPreviewController(CCPageCommands *commands, QTabWidget *tabs);
    CCDocPagesPreviewView *documentPreviewView() const { return m_documentPreviewView; }
    CCDocMasterPagePreviewView *masterPagePreviewView() const { return m_masterPagePreviewView; }

private:
    CCDocPagesPreviewView *m_documentPreviewView;
    CCDocMasterPagePreviewView *m_masterPagePreviewView;
};
