/*
 * Turns pictures and text arriving from files, the clipboard, a drop or the image generator into
 * objects of the window's design, or puts a picture into objects already there; movies go to an
 * opener set from outside. Incoming data is first resolved to a CDDImageRef whose name can record
 * its source. insertImage reads that name to copy the source file, fits the picture to the page
 * and gives it to the controller, while putImageInto and replaceBySelection change existing
 * objects through their CComponent wrappers. Files that are slow to read go to a reading job,
 * which inserts its pictures as one undo step.
 */
#include "mainwindow/CCContentMakers.h"

#include "model/CFTGroup.h"

#include "document/CADocument.h"
#include "document/CComponent.h"
#include "foundation/CCEnvironment.h"
#include "foundation/CCEnvironmentServices.h"
#include "foundation/CDDImageRegistry.h"
#include "foundation/FTBundle.h"
#include "foundation/ICoreImageFilter.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCImageEditing.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCObjectCommands.h"
#include "mainwindow/CCPictureReading.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/CFTFilledBasicShape.h"
#include "model/CFTPicture.h"
#include "model/CFTTextExt.h"
#include "platform/UndoManager.h"
#include "widgets/GUIBinder.h"

#include <QClipboard>
#include <QDateTime>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QTextDocument>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// These prefixes mark in an image's name where the image came from. sourcePathOfName cuts them off
// by fixed lengths (11, 10, 9 and 11 characters), so a changed prefix needs its length changed
// there too.
const QString kPrefixFile = QStringLiteral("PREFIX_FILE");
const QString kPrefixUrl = QStringLiteral("PREFIX_URL");
const QString kPrefixUrlNeedLoad = QStringLiteral("PREFIX_URL_NEED_LOAD");
const QString kFullSize = QStringLiteral("FULLSIZE_");
const QString kMovieFile = QStringLiteral("QT_MOVIE_FILE");
const QString kPrefixMask = QStringLiteral("PREFIX_MASK");
const QString kModDate = QStringLiteral("\t#modDate:");

// A name that can only mean a file inside the folder it is looked up in.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1String("..")) &&
           !name.contains(QChar(0));
}

// Rich text from outside: no resource (picture, style sheet) it names is ever loaded.
class InertTextDocument : public QTextDocument
{
protected:
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

// The picture of a file named by its path and modification time, loaded once per state of the
// file; null for anything but a regular readable picture file.
CDDImageRef imageOfListedFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return {};
    // The modification time is part of the name, so a file saved again gets a new name and is read
    // afresh instead of being answered from the registry.
    return CDDImageRegistry::imageOfFile(info.absoluteFilePath(),
                                         info.absoluteFilePath() + kModDate + info.lastModified().toString(Qt::ISODateWithMs));
}

// The picture of a local file, named "PREFIX_FILE<path>"; null when it holds none.
CDDImageRef imageOfFile(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable())
        return {};
    return CDDImageRegistry::imageOfFile(info.absoluteFilePath(), kPrefixFile + info.absoluteFilePath());
}

// How the pictures of files are read: named by path and modification time (`listed`, the files
// of a file list) or by path.
CCPictureReadingJob::Read pictureOfFile(bool listed)
{
    // The returned function holds nothing but the flag, so it can be handed to another thread and
    // outlive this call.
    return [listed](const QString &path) { return listed ? imageOfListedFile(path) : imageOfFile(path); };
}

// The picture data of a clipboard or drop: the first picture type that holds a readable
// picture (TIFF first), then whatever Qt reads as an image.
CDDImageRef imageOfData(const QMimeData *data)
{
    QStringList types = data->formats();
    // The partition is stable: TIFF moves to the front and the other types keep the order in which
    // the source offered them.
    std::stable_partition(types.begin(), types.end(), [](const QString &t) { return t == QLatin1String("image/tiff"); });
    for (const QString &type : types) {
        if (!type.startsWith(QLatin1String("image/")) && type != QLatin1String("application/pdf"))
            continue;
        // A type whose data does not decode is passed over and the next one is tried.
        if (CDDImageRef image = CDDImage::fromData(data->data(type)))
            return image;
    }
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull())
            return CDDImage::fromImage(image);
    }
    return {};
}

// The local files of a file list, in order.
QStringList localFiles(const QMimeData *data)
{
    QStringList paths;
    if (!data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths << url.toLocalFile();
    return paths;
}

// The file a picture's name says it came from; empty when none.
QString sourcePathOfName(const QString &name)
{
    // This test has to come before the one for PREFIX_URL, which is the beginning of the longer
    // prefix and would otherwise return "_NEED_LOAD..." as a path.
    if (name.isEmpty() || name.startsWith(kPrefixUrlNeedLoad))
        return {};
    if (name.startsWith(kPrefixFile))
        return name.mid(11);
    if (name.startsWith(kPrefixUrl))
        return name.mid(10);
    if (name.startsWith(kFullSize)) {
        const QString file = name.mid(9);
        // The rest of the name must be a plain file name: "FULLSIZE_guitar.png" gives guitar.png
        // in the clip art folder, while "FULLSIZE_../x.png" gives nothing, so the path cannot
        // leave that folder.
        return isPlainFileName(file) ? CCEnvironment::clipArtPath() + QLatin1Char('/') + file : QString();
    }
    if (name.startsWith(kPrefixMask))
        return name.mid(11);
    // A listed file: its path before the modification time.
    const int tab = name.indexOf(kModDate);
    // A name without the marker is returned whole and may be no path at all; insertImage therefore
    // checks that the result is a readable picture file before using it.
    return tab > 0 ? name.left(tab) : name;
}

} // namespace

void CCContentMakers::attachToWindows()
{
    // Registers a factory under this class's meta object, the class that `of` later asks the
    // controller for.
    CCMainWindowController::attachCommands(&staticMetaObject, [](CCMainWindowController *controller) {
        return new CCContentMakers(controller);
    });
}

CCContentMakers *CCContentMakers::of(CCMainWindowController *controller)
{
    return controller ? controller->findCommands<CCContentMakers>() : nullptr;
}

QStringList CCContentMakers::keys() const
{
    return {QStringLiteral("openImageGenerator")};
}

QVariant CCContentMakers::valueForKey(const QString &) const
{
    // A null value means the command can be run and the marker that it cannot. The key is not
    // looked at, as `keys` lists just one.
    return canOpenImageGenerator() ? QVariant() : kv::notApplicableMarker();
}

void CCContentMakers::setValueForKey(const QVariant &, const QString &)
{
    openImageGenerator();
}

CCContentMakers::CCContentMakers(CCMainWindowController *controller)
    : CCWindowCommands(controller)
    , m_controller(controller)
{
    answerAction(QStringLiteral("insertImage:"), [this](const QVariant &) { insertImageFromFile(); });
}

// Names the undo step with the localised text of the key; without a controller or an undo manager
// it does nothing.
void CCContentMakers::nameAction(const char *key) const
{
    if (m_controller && m_controller->undoManager())
        m_controller->undoManager()->setActionName(FTLocalizedString(key, "cc"));
}

QPointF CCContentMakers::pageCentre() const
{
    CFTCoreView *view = m_controller ? m_controller->ftView() : nullptr;
    // A page of 400 by 300 gives (200, 150); without a view the answer is (0, 0).
    return view ? QPointF(view->getDocumentSizeX() / 2, view->getDocumentSizeY() / 2) : QPointF();
}

QPointF CCContentMakers::visibleCentre() const
{
    CCDocView *canvas = m_controller ? m_controller->docView() : nullptr;
    const QRectF visible = canvas ? canvas->visiblePageRect() : QRectF();
    // Without a canvas, or when the visible area is empty, the page centre stands in.
    return visible.isValid() ? visible.center() : pageCentre();
}

// ---- Pictures from files and data -------------------------------------------------------------

bool CCContentMakers::makeNewImageFromURL(const QUrl &url, const QPointF &point)
{
    // Remote addresses are refused, not fetched.
    if (!url.isValid() || !url.isLocalFile())
        return false;
    return makeNewImageFromContentsOfFile(url.toLocalFile(), point);
}

bool CCContentMakers::makeNewImageFromContentsOfFile(const QString &path, const QPointF &point)
{
    // imageOfFile names the picture by its path, and from that name insertImage finds the file to
    // copy along with the document.
    const CDDImageRef image = imageOfFile(path);
    return image && insertImage(image, point);
}

// Gives an existing object the image through its wrapper; a component without a wrapper or a null
// image changes nothing. For a basic shape the image becomes its fill, and keepMerging has no
// effect. For other objects keepMerging chooses between setForCFTPictureImage and replaceImage.
void CCContentMakers::putImageInto(CFTComponent *component, const CDDImageRef &image, bool isBasicShape,
                                   bool keepMerging)
{
    CComponent *w = CComponent::componentWithFTComponent(component, m_controller ? m_controller->document() : nullptr);
    if (!w || !image)
        return;
    const QVariant value = QVariant::fromValue(image);
    if (isBasicShape) {
        // The fill is switched on and its type set before the image is handed over.
        w->setValueForKey(true, QStringLiteral("hasFill"));
        w->setValueForKey(1, QStringLiteral("fillingType"));
        w->setValueForKey(value, QStringLiteral("fillImageImage"));
    } else if (keepMerging) {
        w->setForCFTPictureImage(value, false);
    } else {
        w->replaceImage(value, false);
    }
}

// Tries the sources from the most specific to the most general: a collection name, a file path
// from this program, the file list, then raw picture data. With a target the picture goes into it,
// otherwise a new one is inserted at the point. The result is true when the data was used, which
// includes a movie opened and files whose reading has merely begun.
bool CCContentMakers::makeNewImageFromPasteboard(const QMimeData *data, const QPointF &point, CFTComponent *target,
                                                 CFTComponent *basicShape, bool isBasicShape, bool fromThisProgram,
                                                 const char *actionKey)
{
    if (!data || !m_controller)
        return false;
    // isBasicShape counts as a target even when basicShape is null, and then no new picture is
    // inserted.
    const bool hasTarget = target || isBasicShape;

    // A picture of the program's collections by name: only from this program, and only a plain
    // name (a path would reach any file).
    const QString namedType = QLatin1String(namedImageMimeType());
    if (fromThisProgram && data->hasFormat(namedType)) {
        const QString name = QString::fromUtf8(data->data(namedType)).trimmed();
        // A web result's placeholder is taken only as the image registered under its name.
        if (name.startsWith(kPrefixUrl)) {
            // The name is only looked up; when no image is registered under it, the code below
            // goes on with the other kinds of data.
            if (CDDImageRef image = CDDImageRegistry::imageNamed(name)) {
                if (basicShape)
                    putImageInto(basicShape, image, true, false);
                else if (target)
                    putImageInto(target, image, false, false);
                else if (!hasTarget)
                    insertImage(image, point);
                m_controller->showInternet();
                return true;
            }
        }
        if (isPlainFileName(name)) {
            CDDImageRef image;
            const QImage clipArt = CCEnvironment::loadFullSizedImage(name);
            if (!clipArt.isNull() && clipArt.width() > 0 && clipArt.height() > 0) {
                // The prefix is added just once, so "guitar.png" and "FULLSIZE_guitar.png" lead to
                // the same registered image. An image already registered is reused; a new one is
                // registered so that the next use finds it and sourcePathOfName can trace it to
                // the clip art folder.
                image = CDDImageRegistry::imageNamed(name.startsWith(kFullSize) ? name : kFullSize + name);
                if (!image) {
                    image = CDDImage::fromImage(clipArt);
                    CDDImageRegistry::setName(image, name.startsWith(kFullSize) ? name : kFullSize + name);
                }
            }
            // When no clip art could be loaded, an image registered under the bare name will do.
            if (!image)
                image = CDDImageRegistry::imageNamed(name);
            if (image) {
                if (hasTarget) {
                    if (basicShape)
                        putImageInto(basicShape, image, true, false);
                    else if (target)
                        putImageInto(target, image, false, false);
                } else {
                    insertImage(image, point);
                }
                return true;
            }
        }
    }

    // The path of a picture file, from this program only.
    CDDImageRef image;
    QString rememberedName;
    const QString refType = QLatin1String(dataRefMimeType());
    if (fromThisProgram && data->hasFormat(refType)) {
        const QString path = QString::fromUtf8(data->data(refType)).trimmed();
        if (path.startsWith(kMovieFile) && !hasTarget && openMovie(path.mid(kMovieFile.size())))
            return true;
        // A movie path that was not opened above is not tried as a picture; the search goes on
        // with the file list.
        if (!path.isEmpty() && !path.startsWith(kMovieFile)) {
            const QString name = kPrefixFile + path;
            // The path is used just as a key to the registry and the file is not read here. If the
            // image is unknown, the name is remembered for the picture that the rest of the data
            // may yield.
            image = CDDImageRegistry::imageNamed(name);
            if (!image)
                rememberedName = name;
        }
    }

    if (!image) {
        const QStringList files = localFiles(data);
        // Several files become new pictures even when a target is given.
        if (files.size() > 1)
            return insertPictureFiles(files, point, true, actionKey);
        // A movie opens the movie frame capture instead.
        if (files.size() == 1 && !hasTarget && !CFTPicture::isReadablePictureFile(files.first())
            && openMovie(files.first()))
            return true;
        // Without a target, a single file takes the same route as several, so a slow one can be
        // read by the job. With a target the image is needed at once and is read below.
        if (files.size() == 1 && !hasTarget)
            return insertPictureFiles(files, point, true, actionKey);
        if (files.size() == 1)
            image = imageOfListedFile(files.first());
        else
            image = imageOfData(data);
    }

    // The remembered name is given only to an image without one, so an image that was registered
    // by file keeps its own name.
    if (image && !rememberedName.isEmpty() && image->name().isEmpty())
        CDDImageRegistry::setName(image, rememberedName);
    m_controller->postDocViewBoundsMayBeChanged(false);
    if (!image)
        return false;
    if (hasTarget) {
        if (basicShape)
            putImageInto(basicShape, image, true, true);
        else if (target)
            putImageInto(target, image, false, true);
        return true;
    }
    return insertImage(image, point) != nullptr;
}

// Picks one of three ways by the cost of reading: at once, through the reading job, or on a thread
// of its own while the job runner is busy. With the job, true means that reading was started, not
// that a picture went in; the other two ways return true when at least one was inserted.
bool CCContentMakers::insertPictureFiles(const QStringList &paths, const QPointF &point, bool listed,
                                         const char *actionKey)
{
    if (!m_controller || paths.isEmpty())
        return false;
    if (CCPictureReading::quickToRead(paths))
        return insertPictures(CCPictureReading::readAll(paths, pictureOfFile(listed)), point) > 0;
    // The callback keeps actionKey as a bare pointer until the reading ends, so callers have to
    // pass text that lives that long, such as a string literal.
    if (CCPictureReadingJob::launch(
            this, paths, pictureOfFile(listed),
            [this, point, actionKey](const std::vector<CDDImageRef> &images, bool cancelled) {
                if (!cancelled)
                    insertPicturesAsOneStep(images, point, actionKey);
            },
            m_controller->window(), lableFor(FTLocalizedString("Inserting pictures", "cc"), kLabelEllipsis)))
        return true;
    // The runner is busy with another window's work: the pictures are decoded on a worker while
    // this window goes on painting, and inserted here.
    auto images = std::make_shared<std::vector<CDDImageRef>>();
    // The worker fills a shared vector, which stays alive for both sides. It is read here only
    // after the finished signal has ended the loop, so the two threads never use it at the same
    // time.
    QThread *worker = QThread::create([images, paths, listed] {
        *images = CCPictureReading::readAll(paths, pictureOfFile(listed));
    });
    // Events handled inside the loop may destroy this object, so the guard is tested before any
    // member is used again.
    QPointer<CCContentMakers> guard(this);
    QEventLoop loop;
    // The loop belongs to this thread and the signal comes from the worker, so the call is queued:
    // a worker that ends before exec starts still ends the loop.
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    // Painting and timers go on, but clicks and keys are held back, so the user cannot change the
    // design before the pictures are in.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return guard && insertPictures(*images, point) > 0;
}

// Inserts the pictures in order and returns how many went in. Null images, such as unreadable
// files, are skipped.
int CCContentMakers::insertPictures(const std::vector<CDDImageRef> &images, const QPointF &point)
{
    if (!m_controller)
        return 0;
    QPointF at = point;
    int inserted = 0;
    for (const CDDImageRef &image : images) {
        if (!image || !insertImage(image, at))
            continue;
        ++inserted;
        // The point moves only after a success, so failures leave no gap: with three pictures at
        // (100, 100) and the second unreadable, the first is centred there and the third at (110,
        // 110).
        at += QPointF(10, 10);
    }
    m_controller->postDocViewBoundsMayBeChanged(false);
    return inserted;
}

void CCContentMakers::insertPicturesAsOneStep(const std::vector<CDDImageRef> &images, const QPointF &point,
                                              const char *actionKey)
{
    UndoManager *undo = m_controller ? m_controller->undoManager() : nullptr;
    // The group makes one undo undo all the pictures. It is closed even when none went in, and
    // only a group that holds pictures is named.
    if (undo)
        undo->beginUndoGrouping();
    const int inserted = insertPictures(images, point);
    if (undo) {
        undo->endUndoGrouping();
        if (inserted > 0)
            nameAction(actionKey);
    }
}

bool CCContentMakers::makeNewTextFromPasteboard(const QMimeData *data, const QPointF &point)
{
    if (!data || !m_controller || !m_controller->ftView())
        return false;
    const bool html = data->hasHtml();
    if (!html && !data->hasText())
        return false;
    // The point is the top left corner of the box, whereas a picture is centred on its point.
    auto *box = m_controller->newTextBox(QRectF(point.x(), point.y(), 100, 100));
    if (html) {
        // HTML is preferred to plain text, and goes through the inert document so that setting it
        // loads no resources.
        InertTextDocument text;
        text.setHtml(data->html());
        box->SetAttributedString(text);
    } else {
        box->SetString(CDDString(data->text()));
    }
    return m_controller->insertNewObject(box);
}

// Pastes data at the centre of the visible area. Files come first, then text, then picture data,
// because one clipboard often offers several forms of the same content: a copied file may also
// carry its path as text.
bool CCContentMakers::pasteOutsideData(const QMimeData *data, bool fromThisProgram)
{
    if (!data || !m_controller)
        return false;
    const QPointF at = visibleCentre();
    UndoManager *undo = m_controller->undoManager();
    // The serial taken before the paste shows afterwards whether it has changed the document yet.
    const quint64 serial = undo ? undo->changeSerial() : 0;
    bool done = false;
    if (!localFiles(data).isEmpty()) {
        done = makeNewImageFromPasteboard(data, at, nullptr, nullptr, false, fromThisProgram, "Paste");
    } else if ((data->hasHtml() || data->hasText()) && !(data->hasImage() && data->text().trimmed().isEmpty())) {
        // Text, unless it is only the markup around a copied picture.
        done = makeNewTextFromPasteboard(data, at);
    } else {
        done = makeNewImageFromPasteboard(data, at, nullptr, nullptr, false, fromThisProgram, "Paste");
    }
    // Pictures still being read name their step when they come in: no earlier step is renamed.
    if (done && undo && undo->changeSerial() != serial)
        nameAction("Paste");
    return done;
}

// ---- Pictures into the design -------------------------------------------------------------------

CFTPicture *CCContentMakers::insertImage(const CDDImageRef &image, const QPointF &point)
{
    // Makes a picture object centred on the point and returns it, or null when there is no view,
    // no image or the controller does not take it. Showing or hiding the internet panel comes
    // before the image is tested, so it happens for a null image too.
    if (!m_controller || !m_controller->ftView())
        return nullptr;
    const QString name = image ? image->name() : QString();
    // The panel is shown for a web picture whose name has at least two spaces, that is, three
    // parts or more.
    if (name.startsWith(kPrefixUrl) && name.split(QLatin1Char(' ')).size() > 2)
        m_controller->showInternet();
    else
        m_controller->hideInternet();
    if (!image)
        return nullptr;

    auto *picture = new CFTPicture(CDDPicture(image));
    picture->SetOrigin(1, 1);
    picture->SetSize(1, 1);

    // A copy of the source file travels with the document. Only a regular readable picture
    // file is copied: a name is not a licence to copy whatever it points at.
    const QString source = sourcePathOfName(name);
    if (!source.isEmpty() && CFTPicture::isReadablePictureFile(source)) {
        const QString fileName = QFileInfo(source).fileName();
        QString reference;
        // A source that passes the temp-file check keeps its file name in the temp folder, any
        // other gets a new name from nextTempFileGUID. The picture's data reference is the path of
        // that copy, not of the source.
        if (CCEnvironment::isValidateTempFileGUID(source)) {
            CCEnvironment::removeFilePathFromTempPath(fileName);
            reference = CCEnvironment::tempPath() + QLatin1Char('/') + fileName;
        } else {
            reference = CCEnvironment::nextTempFileGUID(fileName, CCEnvironment::tempPath());
        }
        CCEnvironment::copyFilePathToTempFilePath(source, QFileInfo(reference).fileName());
        picture->setDataRef(CDDString(reference));
    }

    // One pixel counts as one page unit, and a picture that fits keeps that size.
    double w = float(image->width()), h = float(image->height());
    CFTCoreView *view = m_controller->ftView();
    const double pageW = view->getDocumentSizeX(), pageH = view->getDocumentSizeY();
    if (w * h > pageW * pageH && h > 0) {
        // Half the page's area, in the picture's proportions.
        const double ratio = w / h;
        // On a page of 400 by 300, a picture of 2000 by 1000 has ratio 2: h = sqrt(120000 * 0.5 /
        // 2), about 173, and w about 346, together half of the page's 120000.
        h = std::sqrt(pageW * pageH * 0.5 / ratio);
        w = ratio * h;
    }
    // Never past the design element's edges: a tall, narrow picture (a guitar) fits its height.
    if (w > pageW || h > pageH) {
        // The smaller factor fits both sides. A picture of 500 by 100 is below the page's area but
        // too wide for 400 by 300: the factor is min(0.8, 3) = 0.8 and the result 400 by 80. The
        // lower bound of 1e-9 keeps the divisors above zero.
        const double fit = std::min(pageW / std::max(w, 1e-9), pageH / std::max(h, 1e-9));
        w *= fit;
        h *= fit;
    }
    // The size is final here, and the origin is derived from it so that the picture's centre falls
    // on the point.
    picture->SetSize(w, h);
    picture->SetOrigin(point.x() - w / 2, point.y() - h / 2);
    view->cropMode = false;
    return m_controller->insertNewObject(picture) ? picture : nullptr;
}

void CCContentMakers::insertImageFromFile()
{
    if (!m_controller)
        return;
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    // These formats are offered whether or not Qt's image readers list them.
    patterns << QStringLiteral("*.pdf") << QStringLiteral("*.eps") << QStringLiteral("*.ps");
    QFileDialog dialog(m_controller->window(), FTLocalizedString("Open", "cc"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(FTLocalizedString("Images", "cc") + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                         QLatin1Char(')'));
    // A cancelled dialog leaves the design and the name of the last undo step as they were.
    if (m_controller->runSheet(&dialog) != QDialog::Accepted || dialog.selectedUrls().isEmpty())
        return;
    if (makeNewImageFromURL(dialog.selectedUrls().first(), pageCentre()))
        nameAction("Insert");
}

namespace {

// Sets a picture's crop (an empty rectangle: none), registering the crop it had for undo.
void setPictureCrop(CComponent &w, const QRectF &crop)
{
    auto *p = dynamic_cast<CFTPicture *>(w.ftComponent());
    if (!p)
        return;
    // The old crop is read and registered before the change. Undoing calls this function again,
    // which registers the crop it replaces, so redo works in the same way. A null rectangle stands
    // for no crop and leads to clearSrcRect.
    const QRectF old = p->hasSrcRect() ? QRectF(p->getSrcRectX(), p->getSrcRectY(), p->getSrcRectWidth(),
                                                 p->getSrcRectHeight())
                                       : QRectF();
    w.registerUndo([old](CComponent &self) { setPictureCrop(self, old); });
    if (crop.isEmpty())
        p->clearSrcRect();
    else
        p->setSrcRect(crop.x(), crop.y(), crop.width(), crop.height());
}

} // namespace

// Gives a picture inside a group the image without taking it out of the group.
void CCContentMakers::replaceInGroup(CFTComponent *component, const CDDImageRef &image)
{
    auto *picture = dynamic_cast<CFTPicture *>(component);
    CComponent *w = CComponent::componentWithFTComponent(component, m_controller ? m_controller->document() : nullptr);
    if (!picture || !w)
        return;
    CFTGroup *group = nullptr;
    // Looks among the selected top objects for the group that holds the component at any depth.
    if (CFTCoreView *view = m_controller->ftView())
        for (CFTComponent *top : view->selection)
            if (auto *g = dynamic_cast<CFTGroup *>(top); g && g->containsDescendant(component))
                group = g;
    CComponent *groupWrapper = group ? CComponent::componentWithFTComponent(group, m_controller->document()) : nullptr;
    // This call and didSetForSubcomponents below belong together, so no return may come between
    // them; the crop and the image are both changed inside the pair.
    if (groupWrapper)
        groupWrapper->willSetForSubcomponents();
    if (picture->hasSrcRect())
        setPictureCrop(*w, QRectF());
    w->replaceImage(QVariant::fromValue(image), true);
    if (groupWrapper)
        groupWrapper->didSetForSubcomponents();
}

// Gives the image to each selected object, or member of a selected group, that can take one, and
// returns whether there was any. With byCopy, a picture lying directly on a page is replaced by a
// new object; otherwise the existing object is kept. False lets callers insert a new picture
// instead.
bool CCContentMakers::replaceBySelection(const CDDImageRef &image, bool byCopy)
{
    CFTCoreView *view = m_controller ? m_controller->ftView() : nullptr;
    if (!view || !image)
        return false;
    // A copy takes the place of a picture through the object commands: a window without them
    // replaces nothing.
    CCObjectCommands *commands = CCObjectCommands::of(m_controller);
    if (byCopy && !commands)
        return false;
    CADocument *document = m_controller->document();
    bool took = false;
    // The list is collected before the loop, because the loop deletes objects and selects their
    // copies.
    const FTComponentList leaves = GetRespondingComponentsFromComponents(view->selection, 1);
    for (CFTComponent *c : leaves) {
        if (!c->canSetImage())
            continue;
        took = true;
        // A basic shape takes the image as its fill in both modes and is never replaced by a copy.
        if (c->getClassID() == CFTFilledBasicShape::kClassID) {
            putImageInto(c, image, true, false);
            continue;
        }
        if (!byCopy) {
            putImageInto(c, image, false, false);
            continue;
        }
        // A new picture with every setting of the old one but its crop takes the image, keeping
        // the old frame's area and centre.
        int page = 0;
        bool back = false, master = false;
        if (!document)
            continue;
        if (!document->componentLaysOn(c, &page, &back, &master)) {
            // A picture inside a group keeps its place in the group: it takes the image with the
            // new proportions (area and centre kept) and loses its crop, undoably.
            replaceInGroup(c, image);
            continue;
        }
        auto *copy = new CFTPicture;
        copy->Copy(c);
        copy->clearSrcRect();
        // The neighbour above has to be found while the old picture is still in the page's order;
        // the copy is then inserted relative to it and keeps the old depth.
        CFTComponent *above = view->ftDocument()->higherCompInZOrder(c, page, back, master);
        commands->deleteObject(c, page, back, master);
        commands->insertObject(copy, page, back, master, false, above);
        if (CComponent *w = CComponent::componentWithFTComponent(copy, document))
            w->replaceImage(QVariant::fromValue(image), true);
        view->select(copy);
    }
    // The selection may now hold other objects, so the window is told once after the loop, whether
    // or not anything was replaced.
    m_controller->selectionChanged();
    m_controller->setNeedsDisplay();
    return took;
}

void CCContentMakers::insertImage(const CDDImageRef &image, const QPointF &point, bool replace)
{
    if (!m_controller || !image)
        return;
    // A plain insertion uses the given point and leaves naming the undo step to the caller. With
    // replace set, the point is not used: if nothing in the selection can take the image, it goes
    // to the page centre.
    if (!replace) {
        insertImage(image, point);
        return;
    }
    if (replaceBySelection(image, true)) {
        nameAction("Replace");
        return;
    }
    if (insertImage(image, pageCentre()))
        nameAction("Insert");
}

void CCContentMakers::replaceImageNamed(const QString &name, const CDDImageRef &cellImage)
{
    if (name.startsWith(kMovieFile) && openMovie(name.mid(kMovieFile.size())))
        return;
    CDDImageRef image = cellImage;
    if (name.startsWith(kPrefixUrl))
        m_controller->showInternet();
    else if (m_controller)
        m_controller->hideInternet();
    // A plain name without a prefix is tried as clip art, so "guitar.png" is loaded in full size
    // and kept as "FULLSIZE_guitar.png". If loading fails, the image handed in stays in use, and
    // the registry is asked only when that is null.
    if (!name.isEmpty() && !name.startsWith(kFullSize) && !name.startsWith(kPrefixUrl) && !name.startsWith(kPrefixFile) &&
        isPlainFileName(name)) {
        const QImage clipArt = CCEnvironment::loadFullSizedImage(name);
        if (!clipArt.isNull()) {
            image = CDDImageRegistry::imageNamed(kFullSize + name);
            if (!image) {
                image = CDDImage::fromImage(clipArt);
                CDDImageRegistry::setName(image, kFullSize + name);
            }
        }
    }
    if (!image && !name.isEmpty())
        image = CDDImageRegistry::imageNamed(name);
    insertImage(image, pageCentre(), true);
}

// Unlike replaceImageNamed, this changes the selected objects themselves and makes no copies, so
// pointers to them stay valid.
void CCContentMakers::replaceImageInPlace(const CDDImageRef &image)
{
    if (!m_controller || !image)
        return;
    m_controller->hideInternet();
    if (replaceBySelection(image, false)) {
        nameAction("Replace");
        return;
    }
    if (insertImage(image, pageCentre()))
        nameAction("Insert");
}

namespace {

std::function<bool(const QString &)> &movieOpener()
{
    // Shared by all windows, and empty until setMovieOpener is called.
    static std::function<bool(const QString &)> opener;
    return opener;
}

} // namespace

void CCContentMakers::setMovieOpener(std::function<bool(const QString &path)> opener)
{
    movieOpener() = std::move(opener);
}

bool CCContentMakers::openMovie(const QString &path)
{
    // False when no opener is set, the path is empty or the opener declines; callers then go on
    // treating the data in other ways.
    return movieOpener() && !path.isEmpty() && movieOpener()(path);
}

bool CCContentMakers::canOpenImageGenerator() const
{
    // Offered while there is a plug-in to ask (the built-in one or the user's choice); it is
    // loaded only when the command is chosen.
    return !CCEnvironmentServices::plugInCIFPath().isEmpty();
}

void CCContentMakers::openImageGenerator()
{
    if (!m_controller || !m_controller->ftView())
        return;
    ICoreImageFilter *generator = CCEnvironmentServices::sharedCIFInstance();
    if (!generator) {
        CCImageEditing::reportPlugInFailure(m_controller->window());
        return;
    }
    // A dialog that is dismissed, or a generator that yields a null image, changes nothing.
    if (!generator->GLIFShowDialog(QImage(), QRectF(0, 0, 400, 400)))
        return;
    const QImage generated = generator->CIFOutputImage();
    if (generated.isNull())
        return;
    // Groups among the selection recompute once, after every member took the picture.
    QList<CComponent *> wrappers;
    for (CFTComponent *c : m_controller->ftView()->selection)
        if (CComponent *w = CComponent::componentWithFTComponent(c, m_controller->document()))
            wrappers << w;
    // The wrappers are collected first so that the same ones get both calls. This relies on
    // replaceImageInPlace deleting none of the selected objects.
    for (CComponent *w : wrappers)
        w->willSetForSubcomponents();
    replaceImageInPlace(CDDImage::fromImage(generated));
    for (CComponent *w : wrappers)
        w->didSetForSubcomponents();
}
