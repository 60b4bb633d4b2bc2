/*
 * Fills a window's text and picture holders from an import or a dropped list. Texts are handled at
 * once: CCFillTextualDataHolders walks the holders and formats the records, and replaceText leads
 * into replaceTextWith, which registers the way back before it changes a holder. Pictures go
 * through a CCImagePass: rearrangeImageDataHolders lists the components, run deals the pictures
 * out on a worker thread, and its calls to apply, then finish, are queued to the main thread.
 * m_pass admits one pass at a time until finish clears it. The loaded pictures are shared between
 * threads, with one future per picture telling when it may be read.
 */
#include "mainwindow/CCDataHolderCommands.h"

#include "document/AComponent.h"
#include "document/CADocument.h"
#include "document/CCComponentsDragData.h"
#include "foundation/CAEnvironment.h"
#include "foundation/CCEnvironment.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCImportLinks.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTADocument.h"
#include "model/CFTCircleText.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTPicture.h"
#include "model/CFTTextExt.h"
#include "platform/KeyValueArrayController.h"
#include "widgets/IArrayController.h"
#include "platform/UndoManager.h"
#include "text/CCTextTabStops.h"
#include "text/CDDTextBlock.h"
#include "widgets/GUIBinder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <future>

#include <memory>

namespace {

// Page 0 of an element, foreground then background, groups opened up.
QList<FTComponentList> holderLists(const CFTCoreDoc *element)
{
    QList<FTComponentList> lists;
    // Foreground comes before background, and rearrangeImageDataHolders keeps this order in its
    // plan, so the foreground pictures of an element are served first.
    for (bool back : {false, true})
        lists << GetRespondingComponentsFromComponents(element->GetComponents(0, back, false), kSituationContent);
    return lists;
}

// The picture a holder takes: a replaceable picture itself, or a shape's replaceable filling.
CFTPicture *holderPicture(CFTComponent *component, bool *crop)
{
    // A picture that is not replaceable ends in null here and is not tried as a shape below. The
    // crop value then has no effect, because run skips entries without a picture.
    if (auto *picture = dynamic_cast<CFTPicture *>(component)) {
        *crop = true;
        return picture->isReplaceable() ? picture : nullptr;
    }
    if (component->getClassID() != 19)
        return nullptr;
    // A dynamic_cast of a null pointer gives null, so a shape without a filling ends in the same
    // null answer as one whose filling cannot be replaced.
    auto *fill = dynamic_cast<CFTPicture *>(component->GetFTFillingPicture());
    *crop = false;
    return fill && fill->isReplaceable() ? fill : nullptr;
}

// The flag belongs to the shared environment and not to one pass, so whoever sets it stops the
// pass at its next holder.
bool isTerminated()
{
    return CAEnvironment::sharedEnvironment()->isTerminateScriptExecutionFlag();
}

// A picture file's copy in the run's temporary folder, which the picture keeps as its data
// reference; empty when there is no file or the copy failed. The copy is written from the
// bytes the picture was read from (the file is not read a second time). The readers copy
// side by side: a free name is taken by creating its file under one lock, and the bytes are
// written after it is released.
QString temporaryCopy(const QString &path, const QByteArray &bytes)
{
    const QString folder = CCEnvironment::tempPath();
    if (path.isEmpty() || folder.isEmpty() || bytes.isEmpty())
        return QString();
    QFile copy;
    {
        static QMutex naming;
        QMutexLocker lock(&naming);
        // Choosing the name and creating the file have to stay under the same lock: two readers
        // could otherwise be given the same free name, and the second would fail at NewOnly, which
        // refuses a file that already exists.
        copy.setFileName(CCEnvironment::nextTempFileGUID(QFileInfo(path).fileName(), folder));
        if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return QString();
    }
    // A full disk may show only when the buffer is written out, so the flush counts as part of the
    // write.
    const bool written = copy.write(bytes) == bytes.size() && copy.flush();
    copy.close();
    // The error is read after close, since closing can fail as well.
    if (!written || copy.error() != QFileDevice::NoError) {
        // A partly written file is removed, so that no picture ends up with a reference to a
        // truncated copy.
        copy.remove();
        return QString();
    }
    return copy.fileName();
}

// An empty answer stands for a text without a format and also for a component that is neither kind
// of text, null included, so callers need only one isEmpty test.
QString formatOf(const CFTComponent *c)
{
    if (auto *box = dynamic_cast<const CFTTextExt *>(c))
        return box->GetFormatString().getData();
    if (auto *circle = dynamic_cast<const CFTCircleText *>(c))
        return circle->GetFormatString().getData();
    return QString();
}

QString delimiterOf(const CFTComponent *c)
{
    if (auto *box = dynamic_cast<const CFTTextExt *>(c))
        return box->GetDelimiterString().getData();
    if (auto *circle = dynamic_cast<const CFTCircleText *>(c))
        return circle->GetDelimiterString().getData();
    return QString();
}

// A holder's typing attributes on a list, and for a text box its tab stops (by columns when
// the box adjusts them, else the default ones).
void styleListFor(CFTComponent *c, QTextDocument *list)
{
    // The attributes are copied first and the tab stops set on top of them. A component that is
    // neither kind of text leaves the list as it was.
    if (auto *box = dynamic_cast<CFTTextExt *>(c)) {
        box->block().copyAttributesToString(list);
        if (box->needAutoAdjustTabstops()) {
            adjustTabstopsForString(list);
            // The columns stay within the lines the box leaves them (a disc's rim, a narrow box).
            fitTabstopsToWidth(list, narrowestLineRoom(box->layoutManager()));
        } else
            defaultTabstopsForString(list);
    } else if (auto *circle = dynamic_cast<CFTCircleText *>(c)) {
        circle->copyAttributesToString(list);
    }
}

} // namespace

CCDataHolderCommands::CCDataHolderCommands(CCMainWindowController *controller)
    : CCWindowCommands(controller), m_controller(controller)
{
}

void CCDataHolderCommands::attachToWindows()
{
    CCMainWindowController::attachCommands(&staticMetaObject, [](CCMainWindowController *controller) {
        return new CCDataHolderCommands(controller);
    });
}

CCDataHolderCommands *CCDataHolderCommands::of(CCMainWindowController *controller)
{
    return controller ? controller->findCommands<CCDataHolderCommands>() : nullptr;
}

void CCDataHolderCommands::rearrangeDataHolders(const CCImportSource &source)
{
    rearrangeTextualDataHolders(source);
    rearrangeImageDataHolders(source);
}

int CCFillTextualDataHolders(CADocument *document, const QVariantList &records, const CCTextHolderApply &apply)
{
    const CCImportLinks::RecordFormatter &formatter = CCImportLinks::recordFormatter();
    // Without records the walk does not start, so an empty import leaves the present texts in
    // place instead of emptying them.
    if (!document || records.isEmpty() || !formatter.formatList || !formatter.isFormatAvailable || !apply)
        return 0;
    int filled = 0;
    for (unsigned e = 0; e < document->designElementsCount(); ++e)
        for (const FTComponentList &list : holderLists(document->designByIndex(e)))
            for (CFTComponent *c : list) {
                auto *box = dynamic_cast<CFTTextExt *>(c);
                // Passes a text box that is not vertical, or a circle text. For other components
                // both casts give null and the loop moves on.
                if (!(box && !box->IsVerticalForms()) && !dynamic_cast<CFTCircleText *>(c))
                    continue;
                const QString format = formatOf(c), delimiter = delimiterOf(c);
                if (format.isEmpty() || delimiter.isEmpty() || !formatter.isFormatAvailable(records, format))
                    continue;
                // Each holder gets a freshly formatted document, which styleListFor may then
                // restyle without touching another holder's text.
                const std::unique_ptr<QTextDocument> text = formatter.formatList(records, format, delimiter);
                // A format that yields nothing for these records keeps the holder's old text, and
                // the holder is not counted.
                if (!text || text->isEmpty())
                    continue;
                styleListFor(c, text.get());
                apply(c, *text, format, delimiter);
                ++filled;
            }
    return filled;
}

void CCDataHolderCommands::rearrangeTextualDataHolders(const CCImportSource &source)
{
    if (!m_controller)
        return;
    // A source without data becomes an empty list here, which the walk answers with 0.
    const std::optional<QVariantList> records = source.getData();
    const int filled = CCFillTextualDataHolders(
        m_controller->document(), records.value_or(QVariantList()),
        [this](CFTComponent *holder, const QTextDocument &text, const QString &format, const QString &delimiter) {
            replaceText(text, format, delimiter, holder);
        });
    // Every holder has registered its own way back in replaceText by now. The action name is set
    // once after them, and not at all when no holder was filled.
    if (filled > 0)
        if (UndoManager *undo = m_controller->undoManager())
            undo->setActionName(FTLocalizedString("Change Text", "vosk"));
    m_controller->setNeedsDisplay();
}

void CCDataHolderCommands::replaceText(const QTextDocument &text, const QString &format, const QString &delimiter,
                                       CFTComponent *component)
{
    // The text is captured by reference, which holds because replaceTextWith calls the function
    // before it returns and does not store it.
    replaceTextWith([&text](AComponent *wrapper, CFTComponent *c) {
        if (wrapper)
            wrapper->setAttributedText(text);
        else
            c->SetAttributedString(text);
    }, text, format, delimiter, component);
}

bool CCDataHolderCommands::pourText(const CCComponentsDragData &dragged, const QString &format, const QString &delimiter,
                                    CFTComponent *component)
{
    auto *box = dynamic_cast<CFTTextExt *>(component);
    // A holder that is a list takes its list's markers over the whole text: it takes it whole.
    if (!box || box->IsVerticalForms() || box->block().isEditing() || formatOf(component).isEmpty()
        || delimiterOf(component).isEmpty() || box->GetListType() != kListNone)
        return false;
    const CCTextLook look = box->block().textLook();
    // Read before replaceTextWith runs, because that switches the flag off ahead of the pour when
    // the new delimiter is not a newline.
    const bool columns = box->needAutoAdjustTabstops();
    // The pour below writes into the storage fetched here, before the text is cleared, so clearing
    // the text must leave this same storage object in the block.
    auto *storage = qobject_cast<CCTextStorage *>(box->block().textStorage());
    if (!storage || !dragged.canPourInto(look))
        return false;
    const QTextDocument none;
    // The checks above come first so that a refusal changes nothing. The old text is cleared and
    // the new one poured inside the callback, where undo registration is off, so undoing brings
    // the whole old text back in one step. The list type needs no restoring, as only holders with
    // kListNone get this far.
    replaceTextWith([&](AComponent *wrapper, CFTComponent *c) {
        if (wrapper)
            wrapper->setAttributedText(none);
        else
            c->SetAttributedString(none);
        dragged.pourInto(storage, look, columns, box->GetSizeY());
        // The pour goes straight to the storage, past the wrapper, which therefore has to be told
        // to redraw.
        if (wrapper)
            wrapper->invalidate();
    }, none, format, delimiter, component, false);
    return true;
}

void CCDataHolderCommands::replaceTextWith(const std::function<void(AComponent *, CFTComponent *)> &set,
                                           const QTextDocument &text, const QString &format, const QString &delimiter,
                                           CFTComponent *component, bool restoreList)
{
    if (!component || !component->canSetText() || !m_controller)
        return;
    auto *box = dynamic_cast<CFTTextExt *>(component);
    auto *circle = dynamic_cast<CFTCircleText *>(component);
    if (box && box->IsVerticalForms())
        return;
    // The holder must already carry a format and a delimiter of its own; the new ones replace them
    // but do not turn a plain text into a holder. A component that fails this test is only
    // redrawn.
    if ((box || circle) && !formatOf(component).isEmpty() && !delimiterOf(component).isEmpty()) {
        const listType type = component->GetListType();
        // The undo closure shares ownership of the old text, which keeps it alive for as long as
        // the step exists. A missing text is stored as an empty document, so the closure can
        // dereference it without a test.
        std::shared_ptr<QTextDocument> oldText = component->GetAttributedString();
        if (!oldText)
            oldText = std::make_shared<QTextDocument>();
        const QString oldFormat = formatOf(component), oldDelimiter = delimiterOf(component);
        const bool oldAdjust = box && box->needAutoAdjustTabstops();
        UndoManager *undo = m_controller->undoManager();
        QPointer<CCDataHolderCommands> self(this);
        // The way back calls replaceText, which registers its own opposite in turn, and that is
        // how redo comes about. All old values are read before this point, since the lines below
        // overwrite them.
        if (undo)
            undo->registerUndo(this, [self, oldText, oldFormat, oldDelimiter, oldAdjust, component] {
                if (!self)
                    return;
                self->replaceText(*oldText, oldFormat, oldDelimiter, component);
                // replaceText may have switched the adjustment off because of the old delimiter,
                // so the old flag is set again after it.
                if (auto *b = dynamic_cast<CFTTextExt *>(component))
                    b->setNeedAutoAdjustTabstops(oldAdjust);
            });
        if (box) {
            // Any delimiter but a newline ends the adjustment of tab stops: with ", " the flag
            // goes off, with "\n" it stays as it was. This has to happen before the text is set.
            if (delimiter != QLatin1String("\n"))
                box->setNeedAutoAdjustTabstops(false);
            // Through the wrapper (its panels follow); the step is the one registered above.
            auto *wrapper = dynamic_cast<AComponent *>(CComponent::componentWithFTComponent(component, m_controller->document()));
            // Must stay paired with the enabling call after set, or later changes would go
            // unrecorded. Without the pair, a setter that registers its own step would add a
            // second one to the same change.
            if (undo)
                undo->disableUndoRegistration();
            set(wrapper, component);
            if (undo)
                undo->enableUndoRegistration();
            box->SetFormatString(CDDString(format));
            box->SetDelimeterString(CDDString(delimiter));
        } else {
            // A circle text takes the document passed as text and does not go through set. That is
            // why pourText, which passes an empty document, accepts text boxes only.
            CCSetCircleTextHolderText(circle, text, format, delimiter);
        }
        if (restoreList)
            component->SetListType(type);
    }
    m_controller->invalidateObject(component);
    m_controller->selectionChanged();
    m_controller->setNeedsDisplay();
}

bool CCDataHolderCommands::replaceTextOfSelection(const QTextDocument &list, const QString &format,
                                                  const QString &delimiter)
{
    if (!m_controller || !m_controller->selectedComponents2Controller())
        return false;
    bool changed = false;
    // The caller's list is const, so the styling is done on a clone, which serves the selected
    // holders one after the other.
    std::unique_ptr<QTextDocument> copy(list.clone());
    for (KeyValueObject *object : m_controller->selectedComponents2Controller()->selectedObjects()) {
        // An object that is no CComponent gives a null component, and both casts below then fail,
        // so it is skipped.
        auto *w = qobject_cast<CComponent *>(object);
        CFTComponent *c = w ? w->ftComponent() : nullptr;
        auto *box = dynamic_cast<CFTTextExt *>(c);
        if (!(box && !box->IsVerticalForms()) && !dynamic_cast<CFTCircleText *>(c))
            continue;
        styleListFor(c, copy.get());
        replaceText(*copy, format, delimiter, c);
        changed = true;
    }
    if (changed && m_controller->undoManager())
        m_controller->undoManager()->setActionName(FTLocalizedString("Change Text", "vosk"));
    m_controller->setNeedsDisplay();
    return changed;
}

void CCDataHolderCommands::rearrangeImageDataHolders(const CCImportSource &source)
{
    if (!m_controller)
        return;
    const std::optional<QList<QVariantMap>> artWorks = source.getArtWorks();
    CADocument *document = m_controller->document();
    // A second import during a running pass is dropped for its pictures. In these cases
    // picturesFilled is not emitted, so a caller that waits for it should first ask
    // isFillingPictures.
    if (!artWorks || artWorks->isEmpty() || !document || m_pass) {
        m_controller->setNeedsDisplay();
        return;
    }
    QList<CCImagePass::Holder> plan;
    for (unsigned e = 0; e < document->designElementsCount(); ++e) {
        bool first = true;
        for (const FTComponentList &list : holderLists(document->designByIndex(e)))
            for (CFTComponent *c : list) {
                CCImagePass::Holder holder;
                holder.component = c;
                holder.picture = holderPicture(c, &holder.crop);
                // Components without a picture stay in the plan too: the first one of an element
                // carries the elementStart mark, which would be lost if only holders were listed.
                holder.elementStart = first;
                first = false;
                plan << holder;
            }
    }
    auto *pass = new CCImagePass(this, plan, *artWorks);
    // Set before anything is started, so that an event handled meanwhile cannot begin a second
    // pass. The pass is a child of this object and is deleted with it.
    m_pass = pass;
    const CCLongWork::Runner *runner = CCLongWork::runner();
    if (runner && !runner->isRunning()) {
        runner->launch(pass, "run", m_controller->window(), QVariant(0),
                       lableFor(FTLocalizedString("Replacing images", "vosk"), kLabelEllipsis));
        return;
    }
    // Inside a running job (or without a runner) the pass runs here: its worker reads, this
    // thread keeps handling events and fills the holders.
    QPointer<QObject> guard(pass);
    // Clears a cancel left over from earlier work. Inside a running job the flag is left alone, so
    // that cancelling the job also cancels this pass.
    if (!runner)
        CAEnvironment::sharedEnvironment()->setTerminateScriptExecutionFlag(false);
    QThread *worker = QThread::create([pass] { pass->run(QVariant()); });
    QEventLoop loop;
    // The signal cannot be missed between start and exec: finish is queued to this thread and runs
    // only once events are handled here.
    connect(this, &CCDataHolderCommands::picturesFilled, &loop, &QEventLoop::quit);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    // User input is held back while the loop runs, so the document cannot be edited by hand
    // between two holders.
    if (guard)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void CCDataHolderCommands::passEnded()
{
    m_pass = nullptr;
}

// ---- the picture pass ------------------------------------------------------------------------

CCImagePass::CCImagePass(CCDataHolderCommands *owner, QList<Holder> plan, QList<QVariantMap> artWorks)
    : QObject(owner), m_owner(owner), m_plan(std::move(plan)), m_artWorks(std::move(artWorks)),
      m_loaded(size_t(m_artWorks.size())), m_ready(size_t(m_artWorks.size()))
{
}

// The stop flag is raised before the wait, so a run in progress leaves at its next holder. RunEnd
// then clears m_running and wakes this thread; until that happens the members are still in use by
// the worker.
CCImagePass::~CCImagePass()
{
    m_stop = true;
    std::unique_lock<std::mutex> lock(m_runMutex);
    m_runEnded.wait(lock, [this] { return !m_running; });
}

const CCImagePass::Loaded &CCImagePass::load(int index)
{
    // The future is ready once the reader has finished with this slot, so the entry can be read
    // without a lock. It must have been assigned first, which run does for all indexes before
    // dealing.
    m_ready[size_t(index)].wait();
    return m_loaded[size_t(index)];
}

void CCImagePass::read(int index)
{
    // The vector keeps the size given in the constructor, and each reader writes only the slot of
    // its own index, so the readers need no lock between them.
    Loaded &loaded = m_loaded[size_t(index)];
    const QVariantMap &art = m_artWorks.at(index);
    const QString path = art.value(QStringLiteral("Image Path")).toString();
    if (!path.isEmpty())
        loaded.image = CDDImage::fromFile(path);
    // A picture from a file gets a reference to its copy. The image stored in the map is used only
    // when the file gave none, and its reference stays empty.
    if (loaded.image) {
        loaded.ref = temporaryCopy(path, loaded.image->fileData());
    } else {
        const QImage image = art.value(QStringLiteral("image")).value<QImage>();
        if (!image.isNull())
            loaded.image = CDDImage::fromImage(image);
    }
}

void CCImagePass::run(const QVariant &)
{
    {
        // Testing m_stop and setting m_running under one lock means the destructor either sees a
        // run to wait for or has its stop seen here.
        std::lock_guard<std::mutex> lock(m_runMutex);
        if (m_stop)
            return;
        m_running = true;
    }
    // Clears m_running on every way out of run. It is declared before the thread pool and so
    // destroyed after it, when no reader is left.
    struct RunEnd
    {
        CCImagePass *pass;
        ~RunEnd()
        {
            // The notification is sent with the lock held: the destructor cannot return from its
            // wait, and destroy the condition variable, until this block is done with both.
            std::lock_guard<std::mutex> lock(pass->m_runMutex);
            pass->m_running = false;
            pass->m_runEnded.notify_all();
        }
    } runEnd{this};
    const CCLongWork::Runner *runner = CCLongWork::runner();
    const bool reporting = runner && runner->isRunning();
    if (reporting) {
        runner->setStatus(lableFor(FTLocalizedString("Replacing images", "vosk"), kLabelEllipsis));
        // The count covers all plan entries, pictures or not, and matches the increment at the top
        // of the loop.
        runner->setCount(quint32(m_plan.size()));
    }
    const int n = int(m_artWorks.size());
    // The pictures are read a few at a time, in order, while the holders are dealt.
    QThreadPool readers;
    // Leaves one core free within the bounds 1 and 4: 8 cores give 4 readers, 3 give 2, and a
    // single core still gives 1.
    readers.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 4));
    for (int i = 0; i < n; ++i) {
        // A packaged_task can only be moved, while the pool's function has to be copyable, so the
        // task is held through a shared pointer.
        auto task = std::make_shared<std::packaged_task<void()>>([this, i] { read(i); });
        m_ready[size_t(i)] = task->get_future().share();
        readers.start([task] { (*task)(); });
    }
    int k = 0;
    for (int i = 0; i < m_plan.size(); ++i) {
        if (reporting)
            runner->increment(1);
        if (isTerminated() || m_stop)
            break;
        const Holder &holder = m_plan.at(i);
        // Each element starts again at the first art work. With two art works, an element with
        // three holders receives 0, 1, 0, and the next element begins at 0.
        if (holder.elementStart)
            k = 0;
        if (!holder.picture)
            continue;
        // An art work that gives no picture is passed over for good, not tried again for
        // every later holder.
        int tries = 0;
        // Steps over art works that gave no image, at most once round. With three art works of
        // which number 1 failed, the holders receive 0, 2, 0, 2. The list is not empty here, as
        // rearrangeImageDataHolders refuses one that is, so the remainder by n is defined.
        while (tries < n && !load(k).image) {
            k = (k + 1) % n;
            ++tries;
        }
        const Loaded &art = load(k);
        // A whole round without an image means that no later holder can be served either.
        if (!art.image)
            break;
        // The image and reference are captured by value, and queued calls keep their order, so the
        // holders are filled in plan order on the main thread.
        QMetaObject::invokeMethod(
            this, [this, i, image = art.image, ref = art.ref] { apply(i, image, ref); }, Qt::QueuedConnection);
        k = (k + 1) % n;
    }
    // A cancelled pass reads no further picture.
    readers.clear();
    // Tasks already started still use this object, so run waits for them after the waiting ones
    // were cleared.
    readers.waitForDone();
    // Queued last, so it runs after every apply. It is sent for a cancelled pass too, which keeps
    // the holders filled so far and makes them undoable.
    QMetaObject::invokeMethod(this, [this] { finish(); }, Qt::QueuedConnection);
}

CCImagePass::PictureState CCImagePass::stateOf(const CFTPicture *picture)
{
    PictureState state;
    state.image = picture->objectImage();
    state.hasCrop = picture->hasSrcRect();
    state.crop = QRectF(picture->getSrcRectX(), picture->getSrcRectY(), picture->getSrcRectWidth(),
                        picture->getSrcRectHeight());
    state.ref = picture->getDataRef();
    return state;
}

void CCImagePass::restore(CFTPicture *picture, const PictureState &state)
{
    // Origin and size are read first and set last, so whatever the setters between do to the
    // bounds has no lasting effect.
    const double x = picture->GetOriginX(), y = picture->GetOriginY(), w = picture->GetSizeX(), h = picture->GetSizeY();
    picture->setObjectImage(state.image);
    if (state.hasCrop)
        picture->setSrcRect(state.crop.x(), state.crop.y(), state.crop.width(), state.crop.height());
    else
        picture->clearSrcRect();
    picture->setDataRef(state.ref);
    picture->SetOrigin(x, y);
    picture->SetSize(w, h);
}

void CCImagePass::apply(int index, const CDDImageRef &image, const QString &ref)
{
    const Holder &holder = m_plan.at(index);
    // The state is recorded on both sides of the change: the first list serves undo, the second
    // redo.
    m_before.append({holder.picture, stateOf(holder.picture)});
    holder.picture->setDataWithoutChangingBounds(image, holder.crop);
    holder.picture->setDataRef(CDDString(ref));
    m_after.append({holder.picture, stateOf(holder.picture)});
    if (m_owner && m_owner->m_controller)
        m_owner->m_controller->invalidateObject(holder.component);
}

namespace {

// Puts every picture of a pass into one state, registering the way back as one step.
void putPictures(QObject *target, UndoManager *undo, QPointer<CCMainWindowController> controller,
                 const QList<std::pair<CFTPicture *, CCImagePass::PictureState>> &to,
                 const QList<std::pair<CFTPicture *, CCImagePass::PictureState>> &back)
{
    for (auto it = to.crbegin(); it != to.crend(); ++it)
        CCImagePass::restore(it->first, it->second);
    // The two lists change places at each call, so undo and redo take turns without end.
    if (undo)
        undo->registerUndo(target, [target, undo, controller, to, back] { putPictures(target, undo, controller, back, to); });
    if (controller)
        controller->setNeedsDisplay();
}

} // namespace

void CCImagePass::finish()
{
    CCDataHolderCommands *owner = m_owner;
    const int filled = int(m_before.size());
    if (owner && owner->m_controller && filled > 0) {
        CCMainWindowController *controller = owner->m_controller;
        if (UndoManager *undo = controller->undoManager()) {
            // Copied because the closure outlives the pass, which is deleted at the end of this
            // method.
            const auto before = m_before, after = m_after;
            undo->registerUndo(owner, [owner, undo, controller = QPointer<CCMainWindowController>(controller), before, after] {
                putPictures(owner, undo, controller, before, after);
            });
            undo->setActionName(FTLocalizedString("Replace", "vosk"));
        }
        controller->setNeedsDisplay();
    }
    if (owner) {
        // The pass is released before the signal goes out, so a receiver already finds
        // isFillingPictures false and may start another import. The signal is sent even when no
        // holder was filled.
        owner->passEnded();
        Q_EMIT owner->picturesFilled(filled);
    }
    // Deletion waits for the event loop, since this method still runs on the object. The worker
    // may not have left run yet either; the destructor waits for that.
    deleteLater();
}

void CCSetCircleTextHolderText(CFTCircleText *circle, const QTextDocument &text, const QString &format,
                               const QString &delimiter)
{
    QTextDocument copy;
    QTextCursor(&copy).insertFragment(QTextDocumentFragment(&text));
    // The variant carries a bare pointer to a local document that dies when this function returns,
    // so SetObjectData has to take what it needs during the call.
    QVariant data = QVariant::fromValue<QObject *>(&copy);
    circle->SetObjectData(&data);
    circle->SetFormatString(CDDString(format));
    circle->SetDelimeterString(CDDString(delimiter));
}
