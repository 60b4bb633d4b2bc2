// The design-element commands of a document window: the type menu, adding, changing,
// duplicating, selecting and deleting design elements, each undoable.
#include "mainwindow/CCPageCommands.h"

#include "document/CADocument.h"
#include "document/CCDocumentLinks.h"
#include "document/CCFormatsCatalogs.h"
#include "formats/CCDDesignElementFormat.h"
#include "formats/CCDPaperFormat.h"
#include "formats/FTPaperChoice.h"
#include "formats/ui/CCDPaperInterface.h"
#include "formats/ui/CCDPaperSelectionController.h"
#include "foundation/CDDArchive.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCDesignElementStrip.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTADocument.h"
#include "model/CFTComponent.h"
#include "model/CFTCoreView.h"
#include "model/CFTDocumentController.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "widgets/GUIBinder.h"

#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace {

// Holds the one replaceable question function. While it is empty, the commands below show their
// own message boxes.
CCPageCommands::Confirmation &confirmation()
{
    static CCPageCommands::Confirmation confirm;
    return confirm;
}

// The same three kinds as in the Multipage Booklet submenu. changeDesignElementFormat uses the
// test to find out when an element has to shrink to a single page.
bool isBooklet(int type)
{
    return type == 41 || type == 42 || type == 43;
}

// The shape an element has now, so that a change of format can be undone exactly.
CCDesignElementShape shapeOf(const CFTADocument *element)
{
    // The result is fed back through changeDesignElementFormat on undo. A property of the format
    // that is left out here would not come back, so a new field of the shape has to be read here
    // too.
    CCDesignElementShape shape;
    const FTLayoutRecord &layout = element->getLayout();
    shape.designType = element->getDocumentType();
    shape.width = element->getDocumentSizeX(0, false);
    shape.height = element->getDocumentSizeY(0, false);
    shape.ID = element->GetID().getData();
    shape.description = layout.description.getData();
    shape.cornerRadius = layout.cornerRadius;
    shape.innerDiameterLarge = layout.innerDiameter;
    shape.outerDiameter = layout.outerDiameter;
    shape.leftIndent = element->GetLeftIndent();
    shape.leftHeightIndent = element->GetLeftHeightIndent();
    shape.rightIndent = element->GetRightIndent();
    shape.rightHeightIndent = element->GetRightHeightIndent();
    shape.skewHeight = element->GetSkewHeight();
    shape.skewLength = element->GetSkewLength();
    shape.ellipse = layout.ellipse;
    shape.units = element->getUnits();
    shape.foldLines = element->getFoldLines();
    return shape;
}

// Answers nothing when no catalog is installed, and the commands then stop before they change the
// document.
std::optional<CCDesignElementShape> formatOfType(int type)
{
    if (CCDesignElementCatalog *catalog = CCDocumentServices::designElementCatalog())
        return catalog->designElementFormat(type, QString());
    return std::nullopt;
}

QString typeName(int type)
{
    // Without a catalog the bare number serves as the menu title, for example "28".
    if (CCDesignElementCatalog *catalog = CCDocumentServices::designElementCatalog())
        return catalog->designElementUserName(type, QString());
    return QString::number(type);
}

// The element the chosen label makes: the label's size with the shape of the predefined format
// of its kind. None when the label or its kind's format is missing.
std::optional<CCDesignElementShape> formatOfLabel(const CCDLabelFormat *label)
{
    if (!label)
        return std::nullopt;
    const std::optional<CCDDesignElementFormat> templ =
        CCDDesignElementFormat::designElementFormat(label->labelType(), label->name());
    if (!templ)
        return std::nullopt;
    // The template is passed by address and lives only in this function.
    const std::optional<CCDDesignElementFormat> format =
        CCDDesignElementFormat::designElementFormatWithLabelFormat(label, &*templ);
    if (!format)
        return std::nullopt;
    return CCDesignElementShapeOf(*format);
}

// The user's custom design elements (kind 44), their list built on first use.
QList<CCDDesignElementFormat> customFormats()
{
    // A null list means that it has not been loaded yet. It can still be null after loading, which
    // the last line turns into an empty list, so callers can loop without a test.
    if (!CCDDesignElementFormat::customDesignElementFormats())
        CCDDesignElementFormat::loadCustomDesignElementFormats();
    const QList<CCDDesignElementFormat> *list = CCDDesignElementFormat::customDesignElementFormats();
    return list ? *list : QList<CCDDesignElementFormat>();
}

std::optional<CCDesignElementShape> customFormatNamed(const QString &name)
{
    // The comparison is exact, and the first match wins. The names come from getID, just as those
    // in the menu do, so an entry whose format has since gone finds nothing.
    for (const CCDDesignElementFormat &format : customFormats())
        if (format.getID() == name)
            return CCDesignElementShapeOf(format);
    return std::nullopt;
}

void showDefaultPaper(int type, CFTADocument *element)
{
    if (CCPaperCatalog *papers = CCDocumentServices::paperCatalog())
        papers->showInPaperChooser(papers->firstPaperIdForDesignElementType(type), type, element);
}

} // namespace

void CCPageCommands::setConfirmation(Confirmation confirm)
{
    // Setting an empty function brings the message boxes back.
    confirmation() = std::move(confirm);
}

namespace {

std::function<double(QWidget *)> &discT2Measurer()
{
    static std::function<double(QWidget *)> measure;
    return measure;
}

} // namespace

void CCPageCommands::setDiscT2Measurer(std::function<double(QWidget *window)> measure)
{
    discT2Measurer() = std::move(measure);
}

double CCPageCommands::detectDiscT2Size(QWidget *window)
{
    // The value -1.0 is the agreed sign for "not measured": the callers compare with exactly that
    // and give up. Any other result lets them go on.
    if (discT2Measurer())
        return discT2Measurer()(window);
    // No Labelflash drive can be reached on this system yet: tell so and measure nothing.
    const QString title = FTLocalizedString("No Labelflash drive was found.", "vosk");
    const QString text = FTLocalizedString("Connect a Labelflash drive with a DiscT@2 disc inserted and try again.", "vosk");
    // The answer is ignored, because this is a notice with nothing to decide.
    if (confirmation())
        confirmation()(window, title, text);
    else
        QMessageBox::warning(window, title, text);
    return -1.0;
}

QStringList CCPageCommands::customDesignElementNames()
{
    QStringList names;
    for (const CCDDesignElementFormat &format : customFormats())
        names << format.getID();
    return names;
}

void CCPageCommands::fillMenuWithElementTypes(QMenu *menu, bool forAdding, const std::function<void(int)> &act,
                                              const std::function<void(const QString &)> &actCustom)
{
    // Both captures are copies, since submenus call this long after fillMenuWithElementTypes has
    // returned.
    const auto item = [menu, act](QMenu *into, int type) {
        QAction *a = into->addAction(typeName(type));
        a->setData(type);
        // The menu is the context object, so the connection ends with it.
        QObject::connect(a, &QAction::triggered, menu, [act, type] { act(type); });
    };
    // A family's kinds are listed when its submenu first opens: the pull-downs are made with
    // every window and remade with the custom elements, and most are never opened.
    const auto submenu = [menu, item](const QString &title, std::initializer_list<int> types) {
        QMenu *sub = menu->addMenu(title);
        // The kinds are copied into a vector because the array behind an initializer_list does not
        // outlive the call. The emptiness test fills the submenu at its first opening only;
        // without it, each opening would add the same entries again.
        QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, item, kinds = std::vector<int>(types)] {
            if (sub->isEmpty())
                for (int type : kinds)
                    item(sub, type);
        });
    };
    // The lists give the order on screen, which is not numeric: 17 stands between 8 and 9. A kind
    // may appear in several families, as 3 does under CD, DVD and Blu-Ray.
    submenu(QStringLiteral("CD"), {3, 4, 5, 6, 7, 8, 17, 9, 18, 19, 20, 21});
    submenu(QStringLiteral("DVD"), {3, 10, 11, 12, 13, 22, 23, 24});
    submenu(FTLocalizedString("Blu-Ray", "vosk"), {3, 14, 15, 16});
    submenu(QStringLiteral("LightScribe"), {25, 26, 27});
    item(menu, 28);
    item(menu, 29);
    menu->addSeparator();
    submenu(FTLocalizedString("Multipage Booklet", "vosk"), {41, 42, 43});
    menu->addSeparator();
    item(menu, 0);
    item(menu, 40);
    submenu(QStringLiteral("VHS"), {30, 31, 32});
    submenu(FTLocalizedString("Vizav", "vosk"), {33, 34, 35, 36, 37, 38, 39});
    // The submenu appears only when the caller handles custom elements and there are some. The
    // names are read now, so a menu has to be filled again after the custom elements change.
    if (const QStringList names = customDesignElementNames(); actCustom && !names.isEmpty()) {
        QMenu *custom = menu->addMenu(FTLocalizedString("Custom Design Elements", "vosk"));
        custom->setObjectName(QStringLiteral("customDesignElements"));
        for (const QString &name : names) {
            QAction *a = custom->addAction(name);
            // All custom entries carry the same kind number, so the name in the closure is what
            // tells them apart.
            a->setData(int(kDocTypeCustomElement));
            QObject::connect(a, &QAction::triggered, menu, [actCustom, name] { actCustom(name); });
        }
    }
    menu->addSeparator();
    if (forAdding) {
        QAction *duplicate = menu->addAction(FTLocalizedString("Duplicate Design Element", "vosk"));
        // Negative numbers are commands and not kinds. addDesignElement reads -3 as duplicate and
        // -2 as the layout sheet; changeDesignElement knows only -2.
        duplicate->setData(-3);
        QObject::connect(duplicate, &QAction::triggered, menu, [act] { act(-3); });
    }
    QAction *fromLayout = menu->addAction(lableFor(FTLocalizedString("Design Element From Layout", "vosk"), kLabelEllipsis));
    fromLayout->setData(-2);
    QObject::connect(fromLayout, &QAction::triggered, menu, [act] { act(-2); });
}

void CCPageCommands::addDesignElement(int tag)
{
    CADocument *project = document();
    // The tag -1 stands for no choice and does nothing.
    if (!project || tag == -1)
        return;
    if (tag == -3) {
        duplicateDesignElement();
        return;
    }
    if (tag == -2) {
        runLayoutSheet(true, false);
        return;
    }
    // The tag -4 is another way to ask for kind 3. Other negative tags end at the next test.
    const int type = tag == -4 ? 3 : tag;
    if (type < 0)
        return;
    // The measuring comes before any change, so a failed one leaves neither a new element nor an
    // undo step.
    if (type == 29 && detectDiscT2Size(m_controller->window()) == -1.0)
        return;
    const std::optional<CCDesignElementShape> format = formatOfType(type);
    if (!format)
        return;
    addDesignElementWithFormat(*format);
    // The insertion has made the new element current, so currentElement is the one whose paper is
    // shown. The action name follows once the steps are registered.
    showDefaultPaper(type, project->currentElement());
    if (UndoManager *undo = m_controller->undoManager())
        undo->setActionName(FTLocalizedString("Insert Design Element", "vosk"));
}

void CCPageCommands::changeDesignElement(int tag)
{
    CADocument *project = document();
    CFTADocument *element = project ? project->currentElement() : nullptr;
    // The sheet opens for a replacement, and the test below then ends the method, as -2 is
    // negative; the change itself is made in the sheet's callback.
    if (element && tag == -2)
        runLayoutSheet(false, false);
    if (!element || tag < 0)
        return;
    // Changing kind 3 into kind 3 is skipped altogether. Another kind may be chosen again and is
    // then applied afresh.
    if (tag == 3 && element->getDocumentType() == 3)
        return;
    if (tag == 29 && detectDiscT2Size(m_controller->window()) == -1.0)
        return;
    const std::optional<CCDesignElementShape> format = formatOfType(tag);
    if (!format)
        return;
    // The empty paper ID leaves the project's print paper size as it is.
    changeDesignElementFormat(*format, QString());
    showDefaultPaper(tag, project->currentElement());
    if (UndoManager *undo = m_controller->undoManager())
        undo->setActionName(FTLocalizedString("Change Design Element", "vosk"));
}

void CCPageCommands::addCustomDesignElement(const QString &name)
{
    CADocument *project = document();
    // The format is looked up by name at the time of the click, and an unknown name ends the
    // command before the document is touched.
    const std::optional<CCDesignElementShape> format = customFormatNamed(name);
    if (!project || !format)
        return;
    addDesignElementWithFormat(*format);
    showDefaultPaper(kDocTypeCustomElement, project->currentElement());
    if (UndoManager *undo = m_controller->undoManager())
        undo->setActionName(FTLocalizedString("Insert Design Element", "vosk"));
}

void CCPageCommands::changeToCustomDesignElement(const QString &name)
{
    CADocument *project = document();
    const std::optional<CCDesignElementShape> format = customFormatNamed(name);
    if (!project || !project->currentElement() || !format)
        return;
    changeDesignElementFormat(*format, QString());
    // The paper is looked up under the common custom kind, whichever custom element was chosen.
    showDefaultPaper(kDocTypeCustomElement, project->currentElement());
    if (UndoManager *undo = m_controller->undoManager())
        undo->setActionName(FTLocalizedString("Change Design Element", "vosk"));
}

void CCPageCommands::addDesignElementWithFormat(const CCDesignElementShape &format, const QString &paperID)
{
    CADocument *project = document();
    if (!project)
        return;
    // Created only after the project test, so no element is made without a place to go. It gets
    // its format before it is inserted, and the notices sent on insertion therefore meet a
    // finished element.
    auto *element = new CFTADocument();
    CADocument::setDesignElementFormat(&format, element, paperID);
    // The print paper follows only when an ID was given and the catalog knows its size; otherwise
    // the project keeps the one it has.
    if (!paperID.isEmpty())
        if (CCPaperCatalog *papers = CCDocumentServices::paperCatalog())
            if (const std::optional<QSizeF> size = papers->paperSizeForPaperId(paperID))
                project->setPrintInfoPaperSize(*size);
    insertDesignElement(element);
}

void CCPageCommands::customPaperDialog()
{
    runLayoutSheet(true, true);
}

void CCPageCommands::runLayoutSheet(bool adding, bool customTab)
{
    CADocument *project = document();
    CFTADocument *element = project ? project->currentElement() : nullptr;
    if (!element)
        return;
    if (!customTab) {
        // Start on the paper this element prints on, else the one the project would choose.
        QStringList otherIds;
        // Gathers the papers named by the project's elements, the current one included. An element
        // without a paper name adds nothing.
        for (unsigned i = 0; i < project->designElementsCount(); ++i)
            if (const CFTADocument *e = project->designByIndex(i))
                if (!e->mPaperFormatName.getData().isEmpty())
                    otherIds << e->mPaperFormatName.getData();
        const CFTDocumentController *root = project->ftDocumentController();
        const CCDPaperFormatPtr paper = FTPaperChoice::paperFormatWithDesignElementType(
            element->getDocumentType(), element->mPaperFormatName.getData(), otherIds,
            root ? root->preferredPaperID.getData() : QString(), 0);
        CCDPaperSelectionController *chooser = CCDPaperSelectionController::sharedPaperSelectionController();
        // An element kept on plain paper opens on it; plain paper is no paper of the database.
        QString id = paper ? paper->idString() : QString();
        // Plain papers are compared by ID, and a match overrides the paper found above.
        for (const CCDPaperFormatPtr &plain : chooser->plainPapers())
            if (plain->idString() == element->mPaperFormatName.getData())
                id = plain->idString();
        chooser->setCurrentFormat(id, element->getDocumentType(), element, false);
    }
    // The answer may come after the window has closed, so the callback holds a guarded pointer and
    // tests it, and the controller, before any use.
    QPointer<CCPageCommands> self(this);
    CCDPaperInterface::openPaperChooser(
        m_controller->window(), adding, [self, adding, customTab](int code, const CCDPaperFormatPtr &paper, const CCDLabelFormat *label) {
            // Code 3 inserts a new element and code 2 replaces the current one. With the custom
            // tab, replacing is ruled out and only 3 has an effect. Any other code, or an answer
            // without a paper, changes nothing.
            const bool replacing = code == 2 && !customTab;
            if (!self || !self->m_controller || !paper || (code != 3 && !replacing))
                return;
            const std::optional<CCDesignElementShape> format = formatOfLabel(label);
            if (!format)
                return;
            // A DiscT@2 disc is measured when the chooser's answer matches the command that
            // opened it.
            if (format->designType == 29 && !customTab && (code == 3) == adding
                && detectDiscT2Size(self->m_controller->window()) == -1.0)
                return;
            UndoManager *undo = self->m_controller->undoManager();
            // The code in the answer decides, not the command that opened the sheet: a sheet
            // opened for adding can still end in a replacement.
            if (code == 3) {
                self->addDesignElementWithFormat(*format, paper->idString());
                if (undo)
                    undo->setActionName(FTLocalizedString("Insert Design Element", "vosk"));
            } else {
                self->changeDesignElementFormat(*format, paper->idString());
                if (undo)
                    undo->setActionName(FTLocalizedString("Change Design Element", "vosk"));
            }
        });
    // The tab is selected after the chooser has been opened, which is why this stands outside the
    // callback.
    if (customTab)
        CCDPaperSelectionController::sharedPaperSelectionController()->selectCustomTab();
}

// The common last step of inserting, removing, selecting and reformatting. It expects the current
// index to be final, since the panels and observers read the project from here on. Editing of the
// background ends with each such change.
void CCPageCommands::announceDocumentChange(bool countChanged)
{
    CADocument *project = document();
    m_controller->postDocViewBoundsMayBeChanged(false);
    m_controller->selectionChanged();
    m_controller->setEditBackgroundMode(false);
    updatePagesPreviewPanel();
    NotificationCenter::defaultCenter()->post(countChanged ? CCPageNotices::PageCountChanged
                                                           : CCPageNotices::ActivePageChanged,
                                              project);
    m_controller->updateMediaMatrix();
    m_controller->setNeedsDisplay();
    validateActions();
}

void CCPageCommands::insertDesignElement(CFTADocument *element, int index)
{
    CADocument *project = document();
    CFTDocumentController *root = project ? project->ftDocumentController() : nullptr;
    if (!root || !element)
        return;
    // Inserting and removing register each other as their opposites, which gives redo as well. A
    // null element has been turned away before, so no empty step is recorded.
    registerUndo([element](CCPageCommands *c) { c->removeDesignElement(element); });
    m_controller->deselectAll();
    int at = project->addDesignElement(element);
    // Undoing a deletion puts the element back where it stood.
    if (at >= 0 && index >= 0 && index < at) {
        // The element was added at the end, so turning the tail by one moves it into place and
        // keeps the order of the rest. With A, C, D and B put back at index 1, the list goes from
        // A C D B to A B C D, and at changes from 3 to 1.
        std::rotate(root->documents.begin() + index, root->documents.end() - 1, root->documents.end());
        at = index;
    }
    // A negative position leaves the current index as it was.
    if (at >= 0)
        project->setCurrentDesignElementIndex(at);
    announceDocumentChange(true);
}

void CCPageCommands::removeDesignElement(CFTADocument *element)
{
    CADocument *project = document();
    CFTDocumentController *root = project ? project->ftDocumentController() : nullptr;
    if (!root || !element)
        return;
    const auto found = std::find(root->documents.begin(), root->documents.end(), element);
    // An element that is not in the project ends the method before an undo step is registered.
    if (found == root->documents.end())
        return;
    const int index = int(found - root->documents.begin());
    // The index is taken before the deletion, as it is the place to return to. The step holds the
    // element by pointer and inserts the same object again, so deleteDesignElement must take it
    // out of the list without destroying it.
    registerUndo([element, index](CCPageCommands *c) { c->insertDesignElement(element, index); });
    m_controller->deselectAll();
    // The returned index is the element to show next; a negative one selects nothing.
    const int current = project->deleteDesignElement(element);
    if (current >= 0)
        project->setCurrentDesignElementIndex(current);
    announceDocumentChange(true);
    if (UndoManager *undo = m_controller->undoManager())
        undo->setActionName(FTLocalizedString("Delete Design Element", "vosk"));
}

void CCPageCommands::duplicateDesignElement()
{
    CADocument *project = document();
    CFTADocument *element = project ? project->currentElement() : nullptr;
    if (!element)
        return;
    // The copy is made by writing the element into an archive in memory and reading it back with
    // the same Serialize. Whatever Serialize leaves out is therefore missing from the duplicate.
    CDDArchive archive(true, kPackageInMemory);
    element->Serialize(archive);
    // Turns the same archive from writing to reading, so it has to stand between the two Serialize
    // calls.
    archive.storing = false;
    auto *copy = new CFTADocument();
    copy->Serialize(archive);
    insertDesignElement(copy);
    // The name is given only when the step has none yet, so a command that named it earlier keeps
    // its own wording.
    if (UndoManager *undo = m_controller->undoManager())
        undo->setActionNameOnlyIfEmpty(FTLocalizedString("Insert Design Element", "vosk"));
}

void CCPageCommands::deleteDesignElement()
{
    CADocument *project = document();
    CFTADocument *element = project ? project->currentElement() : nullptr;
    // The last element cannot be deleted, so a project with one element keeps it.
    if (!element || project->designElementsCount() < 2)
        return;
    // An empty element goes without a question, as there is no work to lose.
    if (!element->isEmpty()) {
        const QString title = FTLocalizedString("Do you want to delete this Design Element?", "vosk");
        const QString text = FTLocalizedString(
            "You can always revert this by using the Undo command in the Edit menu or by using Cmd+Z", "vosk");
        bool confirmed = false;
        if (confirmation()) {
            confirmed = confirmation()(m_controller->window(), title, text);
        } else {
            QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, m_controller->window());
            QPushButton *remove = box.addButton(FTLocalizedString("Delete", "vosk"), QMessageBox::AcceptRole);
            box.addButton(FTLocalizedString("Cancel", "vosk"), QMessageBox::RejectRole);
            box.setDefaultButton(remove);
            m_controller->runSheet(&box);
            // Closing the box in any way other than the Delete button counts as a refusal.
            confirmed = box.clickedButton() == remove;
        }
        if (!confirmed)
            return;
    }
    removeDesignElement(element);
    m_controller->setEditBackgroundMode(false);
}

void CCPageCommands::selectDesignElementByIndex(int index)
{
    CADocument *project = document();
    if (!project)
        return;
    UndoManager *undo = m_controller->undoManager();
    // Selecting alone adds no step to an empty history. Once there are steps, it has to be
    // recorded: the way back of changeDesignElementFormat works on the current element, so undo
    // must return to the right one first.
    if (undo && (undo->canUndo() || undo->canRedo())) {
        const int current = project->currentDesignElementIndex();
        registerUndo([current](CCPageCommands *c) { c->selectDesignElementByIndex(current); });
    }
    m_controller->deselectAll();
    // The index -1 keeps the present element and only runs the refresh below.
    if (index != -1)
        project->setCurrentDesignElementIndex(index);
    if (CFTADocument *element = project->currentElement()) {
        element->rearrangeWrappingPath();
        showDefaultPaper(element->getDocumentType(), element);
        element->validateObjectsValue(false);
    }
    announceDocumentChange(false);
    const int fit = m_controller->fitSizeMode();
    // The mode passes through -1 so that setting the old value counts as a change and the fit is
    // worked out again for the element now shown.
    m_controller->setFitSizeMode(-1);
    m_controller->setFitSizeMode(fit);
}

void CCPageCommands::selectNextDesignElement()
{
    // Without a strip there is nothing to step through, and the command does nothing.
    if (m_strip)
        m_strip->selectNextPage();
}

void CCPageCommands::selectPrevDesignElement()
{
    if (m_strip)
        m_strip->selectPrevPage();
}

void CCPageCommands::changeDesignElementFormat(const CCDesignElementShape &format, const QString &paperID)
{
    CADocument *project = document();
    CFTADocument *element = project ? project->currentElement() : nullptr;
    CFTCoreView *view = m_controller->ftView();
    if (!element || !view)
        return;
    // The old shape, paper, preset and size are read before the first change, because the steps
    // below overwrite them.
    const CCDesignElementShape old = shapeOf(element);
    const QString oldPaper = element->mPaperFormatName.getData();
    const CDDString oldPreset = element->mPresetName;
    const double w0 = project->getWidth(), h0 = project->getHeight();

    // Only the way from a booklet to another kind cuts pages. Between two booklet kinds the pages
    // and master pages stay.
    if (!isBooklet(format.designType) && isBooklet(element->getDocumentType())) {
        m_controller->deselectAll();
        // Master pages from the last; master page 0 stays, emptied.
        while (element->getSidesCount(true) > 0) {
            // Works from the highest index down, so the remaining indexes stay valid. With three
            // master pages, 2 and 1 are emptied and deleted, then 0 is emptied and the break ends
            // the loop.
            const int m = element->getSidesCount(true) - 1;
            QList<int> pages;
            for (int p = 0; p < element->getSidesCount(false); ++p)
                if (element->getMasterPageIndexForPage(p) == m)
                    pages << p;
            removeComponentsOf(m, true);
            // Without this exit the loop would not end with the master page that stays, as the
            // count would remain at 1.
            if (element->getSidesCount(true) == 1)
                break;
            // The pages that used it get it back with the master page.
            deleteMasterPage(m, pages, -1);
        }
        while (element->getSidesCount(false) > 1)
            deletePage(element->getSidesCount(false) - 1);
        setMasterPageForPage(0, -1);
        // The page or master page on view may just have been removed, so the view returns to page
        // 0 outside master mode.
        view->masterMode = false;
        view->pageIndex = 0;
    }
    // Registered after the pages were cut down: undo runs backwards and so restores the booklet
    // format before it reaches those earlier steps.
    registerUndo([old, oldPaper, oldPreset](CCPageCommands *c) {
        c->changeDesignElementFormat(old, oldPaper);
        // The call above clears the preset name, as every change of format does, so the old one is
        // written back after it.
        if (CFTADocument *e = c->document() ? c->document()->currentElement() : nullptr)
            e->mPresetName = oldPreset;
    });
    element->mPresetName = CDDString(QStringLiteral(""));
    CADocument::setDesignElementFormat(&format, element, paperID);
    if (!paperID.isEmpty())
        if (CCPaperCatalog *papers = CCDocumentServices::paperCatalog())
            if (const std::optional<QSizeF> size = papers->paperSizeForPaperId(paperID))
                project->setPrintInfoPaperSize(*size);
    // The design stays centred on the resized element: page 0's components move, unscaled.
    const double dx = 0.5 * (project->getWidth() - w0), dy = 0.5 * (project->getHeight() - h0);
    // Half the growth goes on each side: when the width goes from 120 to 140, dx is 10 and a
    // component at x 30 moves to 40. Undoing runs the same code with the sizes swapped and moves
    // it back by 10, so no positions need storing.
    if (dx != 0 || dy != 0)
        for (bool back : {true, false})
            for (CFTComponent *component : element->GetComponents(0, back, false))
                component->SetOrigin(component->GetOriginX() + dx, component->GetOriginY() + dy);
    // The page size is read by key elsewhere, and observers of these keys learn of the new size
    // only through these calls.
    for (const char *key : {"document", "currentPageSizeX", "currentPageSizeY"})
        m_controller->didChangeValueForKey(QString::fromLatin1(key));
    // Announced as a change of count, because leaving a booklet may have removed pages.
    announceDocumentChange(true);
}
