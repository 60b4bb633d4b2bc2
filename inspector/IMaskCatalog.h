#pragma once

#include "foundation/CDDImage.h"

#include <QList>
#include <QString>
#include <QWidget>

class QGridLayout;
class QToolButton;

// The grid of mask thumbnails: three columns of 66 x 65 cells, one per picture under the mask
// folder (found recursively, named by their path relative to it); its thumbnail is the file of
// the same path with the extension "jpg" under the thumbnails folder. Entries that are not
// pictures, or whose thumbnail cannot be read, are left out. At most one cell is selected.
class IMaskCatalog : public QWidget
{
    Q_OBJECT
public:
    explicit IMaskCatalog(QWidget *parent = nullptr);

    // Fills the grid from the folders (the environment's by default).
    void fill(const QString &maskFolder, const QString &thumbFolder);

    int rowCount() const;
    int cellCount() const { return int(m_names.size()); }
    QStringList names() const { return m_names; }
    QToolButton *cell(int index) const { return m_cells.value(index); }

    // Selects the cell whose name is the picture's name without "FULLSIZE_"; false (nothing
    // selected) when none has it or there is no picture.
    bool setMaskImage(const CDDImageRef &image);
    int selectedIndex() const { return m_selected; }
    void selectIndex(int index);
    // The selected mask at full size, converted to an alpha mask and registered as
    // "FULLSIZE_" + its name; null (and logged) when the file cannot be read.
    CDDImageRef maskImage() const;

Q_SIGNALS:
    // A thumbnail was clicked.
    void activated();

private:
    QString m_maskFolder;
    QGridLayout *m_grid;
    QStringList m_names;
    QList<QToolButton *> m_cells;
    int m_selected = -1;
};
