/*
 * Places collage and background packages on the current page of a document window, and adds
 * numbered entries to the user's picture and background folders. Placing reads the package into a
 * temporary project, takes first-page components out of it, resizes them to the page and passes
 * them to the window's object commands, grouped as one undo step. Adding locks the folder, picks a
 * free number and writes while the lock is held. A package that does not read is reported here at
 * once, while the functions that write entries hand their error text back for the button commands
 * to show. install() connects canvas drops and menu commands to this code.
 */
#include "media/designs/CCDesignLibrary.h"

#include "document/CADocument.h"
#include "foundation/CAEnvironment.h"
#include "foundation/CDDArchive.h"
#include "foundation/CDDImage.h"
#include "foundation/CDDImageRegistry.h"
#include "foundation/FTBundle.h"
#include "foundation/FTGeometry.h"
#include "mainwindow/CCContentMakers.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCObjectCommands.h"
#include "media/designs/CCDCollageAlertController.h"
#include "media/catalog/CCatalogTabView.h"
#include "platform/KeyValueObjectController.h"
#include "shell/CCMainMenuBar.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/CFTDocumentController.h"
#include "model/CFTPicture.h"
#include "platform/NotificationCenter.h"
#include "platform/SafeFile.h"
#include "platform/UndoManager.h"

#include <QBuffer>
#include <QCollator>
#include <QDir>
#include <QImageWriter>
#include <QLockFile>
#include <QLoggingCategory>
#include <QMessageBox>

#include <algorithm>
#include <memory>

Q_LOGGING_CATEGORY(lcDesignLibrary, "lumora.media.library")

namespace {

// The project read from a collage or background package: its own root, never a document, so
// no wrapper or window sees it. Components taken out of it belong to the caller.
std::unique_ptr<CFTDocumentController> readProject(const QString &path, QString *error)
{
    QVariantMap root;
    QStringList notes;
    // The notes gathered while reading are dropped; only a failed read reaches the caller, through
    // `error`.
    if (!CCDocument::readRootFromPath(path, &root, &notes, error))
        return nullptr;
    CDDArchive archive(false, kPackageDocument, QString());
    archive.Attach(root);
    archive.SetArchivePath(path);
    auto project = std::make_unique<CFTDocumentController>();
    // A project without any element counts as damaged, so callers may index `documents` without
    // testing for an empty list.
    if (!project->Serialize(archive) || project->documents.empty()) {
        if (error)
            *error = QStringLiteral("The document \"%1\" is damaged.").arg(path);
        return nullptr;
    }
    int current = 0;
    // The stored page number is forced into the range of elements that were read: 7 in a project
    // of three becomes 2, and -1 becomes 0. Without the key, currentIndex stays as Serialize left
    // it.
    if (archive.GetData(key_CDCurrentPageNumber, &current))
        project->currentIndex = unsigned(std::clamp(current, 0, int(project->documents.size()) - 1));
    return project;
}

// Takes the first page's components (in the order asked) out of an element of a read project.
FTComponentList takeFirstPage(CFTCoreDoc *element, bool backFirst)
{
    // Stays empty when the page has neither layer. The flag decides which layer comes first, and
    // callers insert in list order, so it also decides which components are inserted first.
    FTComponentList taken;
    for (bool back : {backFirst, !backFirst}) {
        FTComponentList *layer = element->GetComponentsPtr(0, back, false);
        if (!layer)
            continue;
        taken.insert(taken.end(), layer->begin(), layer->end());
        // Emptying the layer is what hands the components over. Otherwise the temporary project
        // would still list them when it is destroyed at the end of the caller.
        layer->clear();
    }
    return taken;
}

// Shared by the two public resize functions; `cover` chooses between filling R with the overhang
// left outside and staying within it. Each component is given the same old and new group frame, so
// their arrangement to each other is kept.
void fitComponents(const QRectF &R, const FTComponentList &list, const QRectF &C, bool cover)
{
    // The negated comparisons also turn away NaN sizes, which `<= 0` would let through. The
    // components then keep their size.
    if (!(C.width() > 0) || !(C.height() > 0) || !(R.width() > 0) || !(R.height() > 0))
        return;
    const FTSize size = cover ? FTFitOut(FTMakeSize(C.width(), C.height()), FTMakeSize(R.width(), R.height()))
                              : FTFit(FTMakeSize(C.width(), C.height()), FTMakeSize(R.width(), R.height()));
    // Half of the leftover space goes on each side. With both origins at 0, a result 80 wide in a
    // target 120 wide starts at 20; a covering result 200 wide starts at -40, so 40 hangs over at
    // either side.
    const float ox = float(R.x() + (R.width() - size.width) / 2 + C.x());
    const float oy = float(R.y() + (R.height() - size.height) / 2 + C.y());
    for (CFTComponent *component : list)
        component->ResizeWithGroupSize(C.x(), C.y(), C.width(), C.height(), ox, oy, float(size.width),
                                       float(size.height));
}

void showFailure(CCMainWindowController *controller, const QString &title, const QString &text)
{
    // The text goes to the log as well as to the screen. With a controller the box runs as a sheet
    // of its window, otherwise as a dialog of its own.
    qCWarning(lcDesignLibrary, "%s %s", qPrintable(title), qPrintable(text));
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, controller ? controller->window() : nullptr);
    box.setObjectName(QStringLiteral("designLibraryAlert"));
    if (controller)
        controller->runSheet(&box);
    else
        box.exec();
}

// Gives 0 when no digit follows the prefix, so "genius.tif" with the prefix "gen" has no number,
// and neither does "gen000.tif". The caller must have checked that the entry begins with the
// prefix, because mid() cuts by length alone.
int entryNumber(const QString &entry, const QString &prefix)
{
    // The leading digits after the prefix ("002.tif" counts as 2).
    int digits = 0;
    const QString rest = entry.mid(prefix.size());
    // At most nine digits are read, as 999999999 still fits an int and leaves room for the caller
    // to add one.
    while (digits < rest.size() && digits < 9 && rest.at(digits).isDigit())
        ++digits;
    return digits == 0 ? 0 : rest.left(digits).toInt();
}

// Whether any entry of the folder carries the name `base` (whatever its extension).
bool nameTaken(const QDir &dir, const QString &base)
{
    // Hidden entries are listed too, since they occupy a name just the same.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &entry : entries)
        if (entry == base || entry.startsWith(base + QLatin1Char('.')))
            return true;
    return false;
}

// A free name under the folder's lock: the walk's name, then the next ones while a name is
// taken (numbers past 999 no longer sort last).
QString freeName(const QDir &dir, const QString &prefix)
{
    // The caller must hold the folder's lock until its file is written, or another window could
    // arrive at the same name. The result has no extension.
    QString base = CCDesignLibrary::nextLibraryName(dir.path(), prefix);
    int number = entryNumber(base, prefix);
    // With gen999 and gen1000 present, the text order puts gen999 last, so the walk proposes
    // gen1000 again. The loop finds it taken and moves on to gen1001.
    while (nameTaken(dir, base))
        base = prefix + QString::asprintf("%03d", ++number);
    return base;
}

// The library folder made and locked (the lock file is hidden from the browsers) while a name
// is taken and its entry written; null with the reason when it cannot be.
std::unique_ptr<QLockFile> lockFolder(const QString &folder, QString *error)
{
    // mkpath also succeeds when the folder is already there, so the first entry and later ones
    // take the same way.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("The folder \"%1\" could not be made.").arg(folder);
        return nullptr;
    }
    // The lock lasts as long as the returned object, whose destructor releases it. Callers keep it
    // in a local variable until after the write.
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral(".library.lock")));
    // Waits up to five seconds for another holder to finish. Any reason for not getting the lock
    // is reported as a busy folder.
    if (!lock->tryLock(5000)) {
        if (error)
            *error = QStringLiteral("The folder \"%1\" is busy.").arg(folder);
        return nullptr;
    }
    return lock;
}

// Null when no window holder exists or when its content is not a main window controller; the menu
// commands look it up afresh at each use.
CCMainWindowController *frontWindow()
{
    KeyValueObjectController *holder = CCMainWindowController::mainWCController();
    return holder ? qobject_cast<CCMainWindowController *>(holder->content()) : nullptr;
}

} // namespace

namespace CCDesignLibrary {

void setSizeAccordingToRect(const QRectF &target, const FTComponentList &list, const QRectF &components)
{
    fitComponents(target, list, components, false);
}

void setSizeAccordingOutRect(const QRectF &target, const FTComponentList &list, const QRectF &components)
{
    fitComponents(target, list, components, true);
}

bool replaceCollage(CCMainWindowController *controller, const QString &path, bool fromDrop)
{
    CFTCoreView *view = controller ? controller->ftView() : nullptr;
    if (!view || path.isEmpty())
        return false;
    // The tip comes before the package is read, so it is shown even if the read then fails.
    CCDCollageAlertController *tip = CCDCollageAlertController::collageAlert();
    if (tip->showDialogAtStartupCheck())
        tip->runOn(controller);
    QString error;
    // The package is read before the undo group is opened, so a damaged one leaves the page and
    // the undo list untouched.
    std::unique_ptr<CFTDocumentController> collage = readProject(path, &error);
    if (!collage) {
        showFailure(controller, FTLocalizedString("The collage cannot be placed.", "vosk"), error);
        return false;
    }
    CCObjectCommands *commands = CCObjectCommands::of(controller);
    if (!commands)
        return false;
    UndoManager *undo = controller->undoManager();
    // A copy, because inserting and deleting below may change the view's own selection. A drop
    // replaces nothing, so its list is empty.
    const FTComponentList replaced = fromDrop ? FTComponentList() : view->selection;
    const QRectF page(0, 0, view->getDocumentSizeX(), view->getDocumentSizeY());
    if (undo)
        undo->beginUndoGrouping();
    // The first page of each element in the collage lands on the same current page, each fitted
    // from its own size.
    for (CFTCoreDoc *element : collage->documents) {
        const QRectF size(0, 0, element->getDocumentSizeX(0, false), element->getDocumentSizeY(0, false));
        const FTComponentList *backLayer = element->GetComponentsPtr(0, true, false);
        // Copied before takeFirstPage empties the layer; afterwards nothing would tell backdrop
        // components from frames.
        const FTComponentList backdrop = backLayer ? *backLayer : FTComponentList();
        // Front components come first here, followed by the backdrop, which is what the anchor
        // below relies on.
        const FTComponentList list = takeFirstPage(element, false);
        setSizeAccordingToRect(page, list, size);
        // The frames go on top in their order; the collage's backdrop (its background list)
        // goes under everything on the page, frames included, keeping its own order.
        const FTComponentList &layer = view->GetCurrentComponents();
        // The lowest component before this element is inserted. It serves as a fixed anchor:
        // backdrop pieces are inserted relative to it and not to whatever is lowest by then.
        CFTComponent *bottom = layer.empty() ? nullptr : layer.front();
        for (CFTComponent *component : list) {
            const bool isBackdrop = std::find(backdrop.begin(), backdrop.end(), component) != backdrop.end();
            if (isBackdrop && bottom)
                commands->insertObject(component, view->masterMode ? view->masterIndex : view->pageIndex,
                                       view->backgroundMode, view->masterMode, false, bottom);
            else
                commands->insertObject(component);
            // On an empty page the first frame becomes the anchor. Frames F1 and F2 with the
            // backdrop B1 go in as F1, then F2 on top, then B1 under F1, giving B1, F1, F2 from
            // the bottom up.
            if (!bottom)
                bottom = component;
        }
    }
    // The old selection goes only after the insertions, since the anchor may be one of the
    // selected components and has to be on the page until then.
    for (CFTComponent *component : replaced)
        commands->deleteObject(component, view->masterMode ? view->masterIndex : view->pageIndex, view->backgroundMode,
                               view->masterMode);
    if (undo) {
        undo->setActionName(FTLocalizedString("Insert Collage", "vosk"));
        // Closes the group opened above. There is no return between the two, so the group cannot
        // be left open.
        undo->endUndoGrouping();
    }
    controller->setNeedsDisplay();
    controller->selectionChanged();
    return true;
}

bool replaceCollageByAction(CCMainWindowController *controller, const QString &path)
{
    return replaceCollage(controller, path, false);
}

bool replaceBackgroundByAction(CCMainWindowController *controller, const QString &path)
{
    return replaceBackground(controller, path, false);
}

// Here the file is a plain picture and not a package, so it goes through the content makers and
// does not pass through readProject.
bool replaceImageByAction(CCMainWindowController *controller, const QString &path)
{
    CCContentMakers *makers = controller && controller->ftView() ? CCContentMakers::of(controller) : nullptr;
    if (!makers || path.isEmpty())
        return false;
    // Named as every picture read from a file, so the same file is one picture in the design.
    const QString name = QStringLiteral("PREFIX_FILE") + path;
    const CDDImageRef image = CDDImageRegistry::imageOfFile(path, name);
    // An unreadable or zero-sized picture is turned away before the design is touched.
    if (!image || image->width() <= 0 || image->height() <= 0)
        return false;
    makers->replaceImageNamed(name, image);
    return true;
}

bool replaceBackground(CCMainWindowController *controller, const QString &path, bool fromDrop)
{
    CFTCoreView *view = controller ? controller->ftView() : nullptr;
    if (!view || path.isEmpty())
        return false;
    QString error;
    std::unique_ptr<CFTDocumentController> background = readProject(path, &error);
    if (!background) {
        showFailure(controller, FTLocalizedString("The background cannot be placed.", "vosk"), error);
        return false;
    }
    CCObjectCommands *commands = CCObjectCommands::of(controller);
    if (!commands)
        return false;
    UndoManager *undo = controller->undoManager();
    if (undo)
        undo->beginUndoGrouping();
    // A click clears the selected components first; a drop leaves them on the page.
    if (!fromDrop) {
        // The loop runs over a copy, as deleting a component may take it out of the view's
        // selection.
        const FTComponentList selected = view->selection;
        for (CFTComponent *component : selected)
            commands->deleteObject(component, view->masterMode ? view->masterIndex : view->pageIndex,
                                   view->backgroundMode, view->masterMode);
    }
    // Unlike a collage, only one element is used. The index is limited again because currentIndex
    // is clamped on reading only if the package stores a page number.
    CFTCoreDoc *element = background->documents[std::min<size_t>(background->currentIndex, background->documents.size() - 1)];
    const QRectF size(0, 0, element->getDocumentSizeX(0, false), element->getDocumentSizeY(0, false));
    // Back components are taken first, so they are inserted before the front ones that belong
    // above them.
    const FTComponentList list = takeFirstPage(element, true);
    setSizeAccordingOutRect(QRectF(0, 0, view->getDocumentSizeX(), view->getDocumentSizeY()), list, size);
    for (CFTComponent *component : list)
        commands->insertObject(component);
    // The order command below is given no components and works on the selection, so the new ones
    // must be selected beforehand.
    for (CFTComponent *component : list)
        view->select(component);
    controller->selectionChanged();
    // With an empty background the command would otherwise act on whatever is still selected after
    // a drop.
    if (!list.empty())
        commands->order(CCObjectCommands::Order::ToBack);
    if (undo) {
        undo->setActionName(FTLocalizedString("Send to Back", "cc"));
        undo->endUndoGrouping();
    }
    controller->setNeedsDisplay();
    return true;
}

QString nextLibraryName(const QString &folder, const QString &prefix)
{
    // Hidden entries and the folder's lock file are left out of this listing. A folder that does
    // not exist yet gives an empty list and so the number 001.
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(entries.begin(), entries.end(), [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    // Walks from the end and stops at the first entry with a usable number. With gen001.tif,
    // gen007.pdf and genius.tif, the last is passed over and gen007 gives gen008; gaps below are
    // not filled.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (!it->startsWith(prefix, Qt::CaseSensitive))
            continue;
        const int value = entryNumber(*it, prefix);
        if (value != 0)
            return prefix + QString::asprintf("%03d", value + 1);
    }
    return prefix + QStringLiteral("001");
}

QString addSelectionToLibrary(CCMainWindowController *controller, const QString &folder, QString *error)
{
    // Cleared first, because an empty result with an empty error is how the caller learns that
    // there was no picture.
    if (error)
        error->clear();
    CFTCoreView *view = controller ? controller->ftView() : nullptr;
    if (!view)
        return QString();
    CFTPicture *picture = nullptr;
    // The first picture in selection order wins and other kinds are skipped. If there is none, the
    // last cast leaves `picture` null.
    for (CFTComponent *component : view->selection)
        if ((picture = dynamic_cast<CFTPicture *>(component)))
            break;
    const CDDImageRef image = picture ? picture->objectImage() : nullptr;
    if (!image)
        return QString();
    QByteArray data;
    QString extension;
    // PDF data is written byte for byte, so it is not turned into pixels. A PDF without its file
    // data falls through to the TIFF branch.
    if (image->kind() == CDDImage::Pdf && !image->fileData().isEmpty()) {
        data = image->fileData();
        extension = QStringLiteral("pdf");
    } else {
        // The conversion is done in memory before the lock is taken, so other windows wait only
        // for naming and writing.
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "tiff");
        if (!writer.write(image->image())) {
            if (error)
                *error = QStringLiteral("The picture could not be converted: %1").arg(writer.errorString());
            return QString();
        }
        extension = QStringLiteral("tif");
    }
    const QDir dir(folder);
    std::unique_ptr<QLockFile> lock = lockFolder(folder, error);
    if (!lock)
        return QString();
    // For example gen008 plus ".tif". `lock` is still alive here and through the write, which
    // keeps the name ours.
    const QString path = dir.filePath(freeName(dir, QStringLiteral("gen")) + QLatin1Char('.') + extension);
    const SafeFile::Result written = SafeFile::writeFile(path, data, false);
    if (!written.ok()) {
        if (error)
            *error = written.message;
        return QString();
    }
    return path;
}

QString addSelectionToBackgroundLibrary(CCMainWindowController *controller, const QString &folder, QString *error)
{
    if (error)
        error->clear();
    // The selection plays no part in this one; it only needs a document.
    CADocument *document = controller ? controller->document() : nullptr;
    if (!document)
        return QString();
    const QDir dir(folder);
    std::unique_ptr<QLockFile> lock = lockFolder(folder, error);
    if (!lock)
        return QString();
    const QString path = dir.filePath(freeName(dir, QStringLiteral("background")) + QStringLiteral(".voskdoc"));
    // The package is written beside and swapped in whole: a failure leaves nothing at the path.
    QString message;
    if (!document->writeToPath(path, CCDocument::SaveOperation::Autosave, &message)) {
        if (error)
            *error = message;
        return QString();
    }
    return path;
}

void generatorsBrowserViewGenerateAddButton(CCMainWindowController *controller)
{
    QString error;
    const QString written = addSelectionToLibrary(controller, CCEnvironment::generatorsPath(), &error);
    // An empty path with no message means that no picture was selected, which passes without an
    // alert.
    if (written.isEmpty() && !error.isEmpty())
        showFailure(controller, FTLocalizedString("The picture could not be added to the collection.", "vosk"), error);
    NotificationCenter::defaultCenter()->post(QStringLiteral("GeneratorsNeedsReloadData Notification"), controller);
}

void backgroundsBrowserViewGenerateAddButton(CCMainWindowController *controller)
{
    QString error;
    const QString written = addSelectionToBackgroundLibrary(controller, CAEnvironment::backgroundsPath(), &error);
    // Nothing new is in the folder, so the reload notification is skipped.
    if (written.isEmpty()) {
        if (!error.isEmpty())
            showFailure(controller, FTLocalizedString("The design could not be added to the backgrounds.", "vosk"), error);
        return;
    }
    NotificationCenter::defaultCenter()->post(QStringLiteral("BackgroundsNeedsReloadData Notification"), controller);
}

bool canAddToLibrary(CCMainWindowController *controller)
{
    const CFTCoreView *view = controller ? controller->ftView() : nullptr;
    // The empty test must come before front(), which is undefined on an empty list. Only the first
    // selected object counts.
    return view && !view->selection.empty() && view->selection.front()->getClassID() == 6;
}

bool canAddToBackgrounds(CCMainWindowController *controller)
{
    const CFTCoreView *view = controller ? controller->ftView() : nullptr;
    const CFTCoreDoc *element = view ? view->ftDocument() : nullptr;
    // A non-null element implies a non-null view, so the view can be used without another test.
    if (!element || !view->hasEditedPage())
        return false;
    const int page = view->masterMode ? view->masterIndex : view->pageIndex;
    // Both layers are looked at, so a page that holds nothing but a background still counts.
    return !element->GetComponents(page, true, view->masterMode).empty()
           || !element->GetComponents(page, false, view->masterMode).empty();
}

} // namespace CCDesignLibrary

namespace CCDesignLibrary {

namespace {

// A Window > Gallery command: the Design pane with one sub-view.
void designCommand(const char *selector, const QString &subView)
{
    // Registers one command from three callbacks: the action, the one that updates the menu item,
    // and one that always answers true. `subView` is captured by value because the callbacks run
    // long after this function has returned.
    CCMainMenuBar::setCommand(QString::fromLatin1(selector),
                              {[subView](QAction *) {
                                   CCMainWindowController *c = frontWindow();
                                   CCatalogTabView *panel = CCatalogTabView::of(c);
                                   if (!panel)
                                       return;
                                   // The tab and its sub-view are chosen before the panel is
                                   // shown, so it opens on the right browser.
                                   panel->selectTabViewWithIdentifier(QStringLiteral("design"));
                                   panel->selectDesignSubViewWithIdentifier(subView);
                                   c->selectSourceTab(QStringLiteral("design")); // shows the panel
                               },
                               [subView](QAction *item) {
                                   // Checked while the window shows this browser.
                                   CCMainWindowController *c = frontWindow();
                                   CCatalogTabView *panel = CCatalogTabView::of(c);
                                   item->setCheckable(true);
                                   // The panel is tested first, so `c` is not used when there is
                                   // none.
                                   item->setChecked(panel && c->isClipartPanelExpanded()
                                                    && panel->selectedIdentifier() == QLatin1String("design")
                                                    && panel->designSubViewWithIdentifier() == subView);
                                   return c != nullptr;
                               },
                               [] { return true; }});
}

} // namespace

void install()
{
    // Drops pass true for fromDrop, which keeps the selection on the page. The results are
    // ignored, as a package that does not read has already shown its message.
    CADocView::setDesignPlacer([](CCMainWindowController *controller, const QString &path, bool background) {
        if (background)
            replaceBackground(controller, path, true);
        else
            replaceCollage(controller, path, true);
    });
    designCommand("generatorsCollection:", QStringLiteral("generators"));
    designCommand("collagesCollection:", QStringLiteral("collages"));
    designCommand("backgroundsCollection:", QStringLiteral("backgrounds"));
    designCommand("picturesCollection:", QStringLiteral("pictures"));
}

} // namespace CCDesignLibrary
