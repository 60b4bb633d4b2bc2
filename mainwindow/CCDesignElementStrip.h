#pragma once

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QToolBar>
#include <QWidget>

class CADocument;
class CCPageCommands;
class QButtonGroup;
class QToolButton;

// The row of design-element buttons (24 × 24, one per element of the project, its kind's
// picture and its name as tool tip) between a left and a right scroll arrow. A click on a
// button or an arrow makes that element current. It follows "Page Count Changed" and "Active
// Page Changed" of its own document only.
class CCDPagesRadioMode : public QWidget
{
    Q_OBJECT
public:
    CCDPagesRadioMode(CADocument *document, QWidget *parent = nullptr);

    int selectedPage() const { return m_selectedPageIndex; }
    int firstPageOrigin() const { return m_firstPageOrigin; }
    int itemCount() const { return int(m_items.size()); }
    // The design elements shown, in column order.
    QList<int> shownElements() const;
    QToolButton *prevButton() const { return m_prev; }
    QToolButton *nextButton() const { return m_next; }
    QToolButton *cellButton(int column) const { return m_cells.value(column); }

    void pageCountChanged();
    void activePageChanged();
    void selectPrevPage();
    void selectNextPage();
    void updateMatrixWithWidth(int width);
    void updateActivePage();
    // The picture of a design-element kind; a null icon (and a log line) for kinds without one.
    static QIcon imageByDocumentType(int type);
    static QString imageNameByDocumentType(int type);

Q_SIGNALS:
    // A button or an arrow chose another element (selectedPage() tells which).
    void changePage();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Item
    {
        QIcon image;
        QString toolTip;
    };
    QPointer<CADocument> m_document;
    QToolButton *m_prev;
    QToolButton *m_next;
    QList<QToolButton *> m_cells;
    QButtonGroup *m_group;
    QList<Item> m_items;
    int m_selectedPageIndex = 0;
    int m_firstPageOrigin = 0;
};

// The design-element controls of a document window: the pull-down that adds an element, the
// button that deletes the current one, and the strip.
class CCDesignElementStrip : public QToolBar
{
    Q_OBJECT
public:
    CCDesignElementStrip(CCPageCommands *commands, QWidget *window);
    ~CCDesignElementStrip() override;
    // Refills the add pull-down (the kinds, and the user's custom elements).
    void updateCustomDesignList();

    CCDPagesRadioMode *pagesMatrix() const { return m_pagesMatrix; }
    QToolButton *pagesPopup() const { return m_pagesPopup; }
    QToolButton *pageRemove() const { return m_pageRemove; }
    QToolButton *togglePagesPreviewPanel() const { return m_togglePagesPreviewPanel; }
    void selectNextPage();
    void selectPrevPage();
    // The remove button is enabled only with more than one element; the thumbnail toggle is
    // shown only for a booklet.
    void updateMediaMatrix();

private:
    QPointer<CCPageCommands> m_commands;
    CCDPagesRadioMode *m_pagesMatrix;
    QToolButton *m_pagesPopup;
    QToolButton *m_pageRemove;
    QToolButton *m_togglePagesPreviewPanel;
    QAction *m_toggleItem = nullptr;
};
