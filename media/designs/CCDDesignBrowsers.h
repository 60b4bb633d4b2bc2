#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class CADocumentCatalog;
class CCMainWindowController;
class QPushButton;
class QScrollArea;

// A browser of the Design pane: a document catalog in a scroller over the browser's folders,
// loaded on first display, checked again on its validate notification (reloaded when an entry
// came, went or changed: names and modification times, not only the count) and reloaded on its
// reload notification. The backgrounds and the picture collection add the selection to the
// user's folder and show that folder.
class CCDDesignBrowserView : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Generators, Collages, Backgrounds };
    CCDDesignBrowserView(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    bool isLoaded() const { return m_isLoaded; }
    // Fills the catalog from the folders; `scroll` shows the newest entries (the end of the
    // collages and pictures, the start of the backgrounds, where the user's own come first).
    bool loadPictures(bool reload, bool scrollToRecent);
    // Reloads when the folders changed since the last load.
    void validate();
    // The folders, user folder first (collages: the shipped folder only).
    QStringList folders() const;
    // The window whose selection the add button saves (null disables it).
    void updateWithCoreView(CCMainWindowController *controller);

    CADocumentCatalog *catalog() const { return m_catalog; }
    QScrollArea *scrollView() const { return m_scrollView; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *rearrangeButton() const { return m_rearrangeButton; }
    int loadCount() const { return m_loadCount; }

    // The size of the buttons' box in a browser of `size`: 0.9 of each side, within 120..250
    // wide and 50..200 high.
    static QSize controlsBoxSize(const QSize &size);

    // The signature a validation compares: each direct entry of the folders with its time.
    QStringList folderSignature() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The columns follow the width of the scroll view's viewport itself, which a layout may
    // settle after this view's own resize (or after a load made while the pane was hidden).
    bool eventFilter(QObject *watched, QEvent *event) override;
    void fitToViewport();

private:
    void addButtonClicked();
    void rearrangeButtonClicked();
    QVariantList entries() const;

    Kind m_kind;
    CADocumentCatalog *m_catalog = nullptr;
    QScrollArea *m_scrollView = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_rearrangeButton = nullptr;
    QWidget *m_controlsBox = nullptr;
    QPointer<CCMainWindowController> m_controller;
    QStringList m_signature;
    bool m_isLoaded = false;
    int m_loadCount = 0;
    int m_lastWidth = 0;
};
