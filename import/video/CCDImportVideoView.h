#pragma once

#include <QList>
#include <QVariantMap>
#include <QWidget>

class QLabel;
class QListWidget;
class QStackedLayout;

// The pictures part of the import pane's video group: the preview pictures of the last video
// import (poster frames, or the pictures of an iDVD project) in a grid the user drags them
// from onto the design; a placeholder text when there are none. A picture entry holds "name"
// (a movie's "QT_MOVIE_FILE" reference or a picture's path), "hint" (its caption), and "image"
// (the poster) or "Image Path" (a picture file).
class CCDImportVideoView : public QWidget
{
    Q_OBJECT
public:
    explicit CCDImportVideoView(QWidget *parent = nullptr);

    void setImportedImages(const QList<QVariantMap> &images) { m_imagesArray = images; }
    const QList<QVariantMap> &importedImages() const { return m_imagesArray; }
    // Shows the kept pictures (replacing those shown before).
    void loadVideosPreview();

    QListWidget *catalog() const { return m_pictCatalog; }
    QLabel *placeholder() const { return m_placeholder; }

private:
    QList<QVariantMap> m_imagesArray;
    QListWidget *m_pictCatalog = nullptr;
    QLabel *m_placeholder = nullptr;
    QStackedLayout *m_stack = nullptr;
};
