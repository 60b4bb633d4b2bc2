#pragma once

#include <QList>
#include <QVariantMap>
#include <QWidget>

class CCDDragTextImageView;
class CCDImportPictureCatalog;
class QSplitter;

// The video group of the import pane: the imported records as tagged text above and, below,
// the preview pictures of the last video import (poster frames, or the pictures of an iDVD
// project) in the picture catalog the user drags them from onto the design; the catalog says
// "No Pictures" while there are none. A picture entry holds "name" (a movie's "QT_MOVIE_FILE"
// reference or a picture's path), "hint" (its caption), and "image" (the poster) or
// "Image Path" (a picture file). The heights of the two panes are kept under
// "FTImportSplitPosition" ("video_top", "video_bottom"), beside the other groups' entries.
class CCDImportVideoView : public QWidget
{
    Q_OBJECT
public:
    explicit CCDImportVideoView(QWidget *parent = nullptr);
    ~CCDImportVideoView() override;

    CCDDragTextImageView *recordsView() const { return m_importObjectView; }
    QSplitter *splitView() const { return m_splitView; }

    void setImportedImages(const QList<QVariantMap> &images) { m_imagesArray = images; }
    const QList<QVariantMap> &importedImages() const { return m_imagesArray; }
    // Shows the kept pictures (replacing those shown before).
    void loadVideosPreview();

    CCDImportPictureCatalog *catalog() const { return m_pictCatalog; }

    void loadObjectViewHeight();
    void saveObjectViewHeight();

private:
    QList<QVariantMap> m_imagesArray;
    QSplitter *m_splitView = nullptr;
    CCDDragTextImageView *m_importObjectView = nullptr;
    CCDImportPictureCatalog *m_pictCatalog = nullptr;
};
