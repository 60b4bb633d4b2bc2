#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class CCApertureCatalog;
class CCLibraryCatalog;
class CCiPhotoCatalog;
class QComboBox;
class QLabel;
class QProgressBar;
class QScrollArea;

// A library browser: the album chooser above the grid of the same library. The chooser's first
// item is the placeholder "-", then the reader's albums in its order; it is filled once
// (loadPictures), with a busy indicator and a line of text shown instead of the grid meanwhile,
// and it selects the album remembered under the library's key ("RecentiPhotoCategory",
// "RecentApertureCategory"; 1 when absent, the last item when beyond it). Choosing an album in
// it shows that album's pictures and remembers the choice.
class CCLibraryBrowserView : public QWidget
{
    Q_OBJECT
public:
    ~CCLibraryBrowserView() override;

    // Fills the chooser the first time; false when it was filled already.
    bool loadPictures();
    bool isLoaded() const { return m_loaded; }
    // Shows the album at that index of the reader's album list.
    virtual void changeAlbum(int index) = 0;

    QComboBox *categoryPopup() const { return m_categoryPopup; }
    CCLibraryCatalog *catalog() const { return m_catalog; }
    QScrollArea *scrollView() const { return m_scrollView; }
    QProgressBar *progress() const { return m_progress; }
    QLabel *text() const { return m_text; }

protected:
    CCLibraryBrowserView(CCLibraryCatalog *catalog, QString recentKey, QWidget *parent);
    virtual QStringList albumNames() const = 0;

private:
    QComboBox *m_categoryPopup = nullptr;
    CCLibraryCatalog *m_catalog = nullptr;
    QScrollArea *m_scrollView = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_text = nullptr;
    QString m_recentKey;
    bool m_loaded = false;
};

// The iPhoto library's browser (the shared iPhoto reader's albums).
class CCiPhotoBrowserView : public CCLibraryBrowserView
{
    Q_OBJECT
public:
    explicit CCiPhotoBrowserView(QWidget *parent = nullptr);
    void changeAlbum(int index) override;
    CCiPhotoCatalog *pictCatalog() const;

protected:
    QStringList albumNames() const override;
};

// The Aperture library's browser (the shared Aperture reader's albums).
class CCApertureBrowserView : public CCLibraryBrowserView
{
    Q_OBJECT
public:
    explicit CCApertureBrowserView(QWidget *parent = nullptr);
    void changeAlbum(int index) override;
    CCApertureCatalog *pictCatalog() const;

protected:
    QStringList albumNames() const override;
};
