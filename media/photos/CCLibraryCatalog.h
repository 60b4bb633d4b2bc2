#pragma once

#include "media/catalog/CCCellGrid.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include <memory>
#include <optional>

class CCAperture;
class CCiPhoto;
class QMimeData;

// One picture of a library grid: its key in the library (Photos: the item's "ImagePath"), its
// caption, the file its thumbnail is read from and, for Photos, the item dictionary.
struct CCLibraryCell
{
    QString reference;
    QString hint;
    QString thumbPath;
    QVariantMap item;
};

// The grids that show one album of a photo library (CCiPhotoCatalog, CCApertureCatalog,
// CCPhotosCatalog): cells of 74 x 90 points, 3 apart, 2.5 from the top and left, in as many
// columns as the picture matrix fits into the width (CCCellGrid::columnsForWidth). The grid
// is one widget in a scroll area that draws only the rows in view; thumbnails are read on the
// pool of CCPhotoThumbnails when a cell is first drawn. A picture without a thumbnail file takes
// no cell and is not counted.
//
// A click selects the cell and emits cellActivated; a click on a movie of the iPhoto or Photos
// library first hands it to the movie frame capture (CCContentMakers::openMovie). A drag carries
// the picture (image data) and its path in the program's private picture-file type
// ("application/x-lumora-dataref", a movie as "QT_MOVIE_FILE" + path), so a drop on the canvas
// inserts the picture, or opens the movie in the frame capture.
class CCLibraryCatalog : public CCCellGrid
{
    Q_OBJECT
public:
    ~CCLibraryCatalog() override;

    // Fills the grid: iPhoto and Aperture keys are texts, Photos keys item dictionaries.
    void loadPicturesWithKeys(const QVariantList &keys);
    void clearMatrix();
    int imagesCount() const { return int(m_cells.size()); }
    const CCLibraryCell &cellAt(int index) const { return m_cells.at(index); }

    // Refits the columns for a new width (the picture matrix's rule); answers the width.
    double fitMatrixWithSize(const QSizeF &newSize, const QSizeF &oldSize, bool liveResize) override;

    // The picture file of a cell (symbolic links resolved), a movie as "QT_MOVIE_FILE" + path;
    // empty when the library names none.
    virtual QString pathOfCell(int index) const = 0;
    // What a drag of the cell carries; null when its picture cannot be found.
    QMimeData *dragData(int index) const;
    // A click on the cell: a movie goes to the frame capture (iPhoto, Photos), then the cell is
    // selected and cellActivated emitted. False when the cell's picture cannot be found.
    bool clickCell(int index);

protected:
    explicit CCLibraryCatalog(QWidget *parent = nullptr);
    // The cell of a key; false when the key shows nothing.
    virtual bool cellForKey(const QVariant &key, CCLibraryCell &cell) const = 0;
    // Whether a click on a movie opens the frame capture.
    virtual bool opensMovies() const { return true; }
    // The cells of a library reader's keys (texts).
    void loadPicturesWithTextKeys(const std::optional<QStringList> &keys);

    int gridCellCount() const override { return int(m_cells.size()); }
    void drawCell(QPainter &painter, int index) override;
    void startDrag(int index) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void sizeToCells();

    QVector<CCLibraryCell> m_cells;
};

// What the iPhoto and Aperture grids share: an album of the reader the grid keeps is a list of
// text keys, each key's thumbnail, caption and picture file asked of that reader.
template <class Reader>
class CCReaderLibraryCatalog : public CCLibraryCatalog
{
public:
    void setReader(std::shared_ptr<Reader> reader) { m_reader = std::move(reader); }
    std::shared_ptr<Reader> reader() const { return m_reader; }
    // The pictures of the album at that index of the reader's album list (none outside it).
    void changeAlbum(int index);
    QString pathOfCell(int index) const override;

protected:
    // `fileWithoutThumbnail`: a picture without a thumbnail shows its own file.
    CCReaderLibraryCatalog(bool fileWithoutThumbnail, QWidget *parent);
    // The reader asked for an album when none was set.
    virtual std::shared_ptr<Reader> defaultReader() const = 0;
    bool cellForKey(const QVariant &key, CCLibraryCell &cell) const override;

private:
    bool m_fileWithoutThumbnail;
    std::shared_ptr<Reader> m_reader;
};

// The grid of an iPhoto album. It keeps the reader it shows (the shared one when it is first
// asked for an album), so a library read again elsewhere never changes under it.
class CCiPhotoCatalog : public CCReaderLibraryCatalog<CCiPhoto>
{
    Q_OBJECT
public:
    explicit CCiPhotoCatalog(QWidget *parent = nullptr);
    // The shared iPhoto reader (made anew with `readAgain`); while Preferences name no library
    // folder, an empty reader that reads and logs nothing.
    static std::shared_ptr<CCiPhoto> libraryReader(bool readAgain = false);

protected:
    std::shared_ptr<CCiPhoto> defaultReader() const override { return libraryReader(); }
};

// The grid of an Aperture album; a picture without a thumbnail shows its own file.
class CCApertureCatalog : public CCReaderLibraryCatalog<CCAperture>
{
    Q_OBJECT
public:
    explicit CCApertureCatalog(QWidget *parent = nullptr);

protected:
    std::shared_ptr<CCAperture> defaultReader() const override;
    bool opensMovies() const override { return false; }
};

// The grid of a Photos album (an album dictionary of Photoquill's listing, its "KeyList" of item
// dictionaries). A picture Shotwell made no thumbnail for is drawn from its own file.
class CCPhotosCatalog : public CCLibraryCatalog
{
    Q_OBJECT
public:
    explicit CCPhotosCatalog(QWidget *parent = nullptr);
    void changeAlbum(const QVariantMap &album);
    QString pathOfCell(int index) const override;

protected:
    bool cellForKey(const QVariant &key, CCLibraryCell &cell) const override;
};
