/*
 * Builds a grid of checkable thumbnail buttons from a folder of masks and hands out the chosen
 * mask at full size. fill() keeps the names and cells in two lists that share an index, and the
 * selection is an index into both, or -1. A click selects its cell and then emits activated; the
 * full picture is loaded only when maskImage() is called, and is kept in the image registry for
 * later calls.
 */
#include "inspector/IMaskCatalog.h"

#include "foundation/CCEnvironment.h"
#include "foundation/CDDImageRegistry.h"
#include "foundation/FTMaskImage.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLoggingCategory>
#include <QToolButton>

Q_LOGGING_CATEGORY(lcMasks, "lumora.inspector.masks")

namespace {

constexpr int kColumns = 3;
constexpr int kCellWidth = 66;
constexpr int kCellHeight = 65;

QString fullSizeName(const QString &name)
{
    return QStringLiteral("FULLSIZE_") + name;
}

} // namespace

IMaskCatalog::IMaskCatalog(QWidget *parent) : QWidget(parent), m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
}

void IMaskCatalog::fill(const QString &maskFolder, const QString &thumbFolder)
{
    m_maskFolder = maskFolder;
    // Deleting a button also takes it out of the grid layout, so filling again starts with an
    // empty one.
    qDeleteAll(m_cells);
    m_cells.clear();
    m_names.clear();
    m_selected = -1;

    QStringList entries;
    QDirIterator it(maskFolder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(maskFolder).relativeFilePath(it.next());
    // Folder iteration promises no order; sorting gives the same files the same cells each time.
    entries.sort();

    QStringList accepted;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        accepted << QString::fromLatin1(format).toLower();
    // Added by hand because a mask may be a PDF even where Qt's readers list no such format; only
    // its jpg thumbnail is read here.
    accepted << QStringLiteral("pdf");

    for (const QString &entry : std::as_const(entries)) {
        QImage thumb;
        if (const CDDImageRef known = CDDImageRegistry::imageNamed(entry)) {
            thumb = known->image();
        } else {
            const QFileInfo info(entry);
            if (!accepted.contains(info.suffix().toLower()))
                continue;
            // "Shapes/star.png" looks for "Shapes/star.jpg" in the thumbnails folder. For a file
            // at the top the path is ".", which is dropped to leave plain "star.jpg".
            const QString thumbPath = QDir(thumbFolder).filePath(
                (info.path() == QLatin1String(".") ? QString() : info.path() + QLatin1Char('/')) + info.completeBaseName()
                + QStringLiteral(".jpg"));
            thumb = QImage(thumbPath);
        }
        if (thumb.isNull())
            continue;
        // Numbered after the skips above, so entries left out make no gaps in the grid.
        const int index = int(m_names.size());
        auto *cell = new QToolButton(this);
        cell->setObjectName(QStringLiteral("maskCell_%1").arg(index));
        cell->setCheckable(true);
        cell->setAutoRaise(false);
        cell->setFixedSize(kCellWidth, kCellHeight);
        cell->setIconSize(QSize(kCellWidth - 6, kCellHeight - 6));
        cell->setIcon(QIcon(QPixmap::fromImage(thumb)));
        cell->setToolTip(QFileInfo(entry).completeBaseName());
        cell->setFocusPolicy(Qt::NoFocus);
        connect(cell, &QToolButton::clicked, this, [this, index] {
            // A checkable button toggles itself on a click; selecting by index checks it again
            // when it was already the chosen one. It also comes before the signal, so receivers
            // find the new selection.
            selectIndex(index);
            Q_EMIT activated();
        });
        m_grid->addWidget(cell, index / kColumns, index % kColumns);
        m_cells << cell;
        m_names << entry;
    }
    setFixedSize(kCellWidth * kColumns, kCellHeight * rowCount());
}

int IMaskCatalog::rowCount() const
{
    // Rounds up to whole rows: 7 cells give (7 + 2) / 3 = 3 rows, and an empty catalog gives 0.
    return (cellCount() + kColumns - 1) / kColumns;
}

void IMaskCatalog::selectIndex(int index)
{
    // An index out of range clears the selection.
    m_selected = index >= 0 && index < cellCount() ? index : -1;
    for (int i = 0; i < m_cells.size(); ++i)
        m_cells[i]->setChecked(i == m_selected);
}

bool IMaskCatalog::setMaskImage(const CDDImageRef &image)
{
    // Cleared first, so a picture that is not in the catalog leaves no earlier cell checked.
    selectIndex(-1);
    if (!image)
        return false;
    QString name = image->name();
    if (name.startsWith(QLatin1String("FULLSIZE_")))
        name = name.mid(9);
    const int index = int(m_names.indexOf(name));
    if (index < 0)
        return false;
    selectIndex(index);
    return true;
}

CDDImageRef IMaskCatalog::maskImage() const
{
    if (m_selected < 0)
        return {};
    const QString name = m_names.at(m_selected);
    // A mask converted once is reused from the registry; the file is read only on a miss.
    if (CDDImageRef known = CDDImageRegistry::imageNamed(fullSizeName(name)))
        return known;
    QImage picture(QDir(m_maskFolder).filePath(name));
    if (picture.isNull()) {
        qCWarning(lcMasks).noquote() << QStringLiteral("Can't load mask image '%1'").arg(name);
        return {};
    }
    // Converted before it is registered, so later calls get the alpha mask and not the raw
    // picture.
    convertMaskImage(picture);
    CDDImageRef image = CDDImage::fromImage(picture);
    CDDImageRegistry::setName(image, fullSizeName(name), true);
    return image;
}
