/*
 * Holds a project as a root with a list of design elements and routes reads and changes to the
 * current one. The root is swapped only through setftDocumentController, which drops the wrappers
 * and links that point into the old project before freeing it. Measures are read and written by
 * key; changeMeasure records an undo step that writes the old value back through the same path.
 * Loading fills a separate root and swaps it in after its checks, then selects the stored element
 * and looks up its paper.
 */
#include "document/CADocument.h"

#include "document/CComponent.h"
#include "foundation/CDDArchiveKeys.h"
#include "foundation/FTBundle.h"
#include "model/CFTADocument.h"
#include "model/CFTDocumentController.h"

#include <algorithm>

namespace {

const char kOuterDiameter[] = "outerDiameter";
const char kInnerDiameter[] = "innerDiameter";
const char kCornerRadius[] = "cornerRadius";
const char kMargineOuter[] = "margineOuterDiameter";
const char kMargineInner[] = "margineInnerDiameter";
const char kMarginWrap[] = "marginCauseTextWrap";
const char kFoldLineSize[] = "sizeOfFoldLine";

} // namespace

CADocument::CADocument(QObject *parent) : CCDocument(parent)
{
    newProject();
}

CADocument::CADocument(std::unique_ptr<CFTDocumentController> root, QObject *parent) : CCDocument(parent)
{
    setftDocumentController(root.release());
    // An index past the end is pulled back to the last element: 5 with two elements becomes 1. An
    // empty list is left out because its size minus one would wrap round to a huge unsigned
    // number.
    if (m_root && !m_root->documents.empty())
        m_root->currentIndex = std::min<unsigned>(m_root->currentIndex, unsigned(m_root->documents.size()) - 1);
    wrapCurrentElement();
}

CADocument::~CADocument()
{
    // Wrappers and links first: they point into the project.
    dropWrappersAndLinks();
    m_root.reset();
}

void CADocument::newProject()
{
    setftDocumentController(new CFTDocumentController());
    auto *element = new CFTADocument();
    element->setDocumentType(3);
    // Without a catalogue, or when it does not know the ID, the element keeps the values it was
    // constructed with; a null format makes setDesignElementFormat return at once.
    if (CCDesignElementCatalog *catalog = CCDocumentServices::designElementCatalog()) {
        const auto format = catalog->designElementFormat(3, element->GetID().getData());
        setDesignElementFormat(format ? &*format : nullptr, element, QString());
    }
    addDesignElement(element);
    // The element must be added first, since an index is refused while the list is empty.
    setCurrentDesignElementIndex(0);
    // This comes last, so that a fresh project starts with nothing to undo.
    undoManager()->removeAllActions();
}

// Takes ownership of the root. Callers must give up their own hold on it, as the constructor and
// serialize do with release.
void CADocument::setftDocumentController(CFTDocumentController *root)
{
    // Resetting the owner to the pointer it already holds would free the project and keep a
    // dangling pointer to it.
    if (root == m_root.get())
        return;
    dropWrappersAndLinks();
    m_root.reset(root);
}

CFTCoreDoc *CADocument::ftDocument() const
{
    return currentElement();
}

CFTADocument *CADocument::currentElement() const
{
    return m_root ? designByIndex(m_root->currentIndex) : nullptr;
}

unsigned CADocument::designElementsCount() const
{
    return m_root ? unsigned(m_root->documents.size()) : 0;
}

// Null means either an index past the end or an element that is not a CFTADocument, so callers
// have to test the result.
CFTADocument *CADocument::designByIndex(unsigned index) const
{
    if (!m_root || index >= m_root->documents.size())
        return nullptr;
    return dynamic_cast<CFTADocument *>(m_root->documents[index]);
}

int CADocument::currentDesignElementIndex() const
{
    return m_root ? int(m_root->currentIndex) : 0;
}

int CADocument::activeDocument() const
{
    return currentDesignElementIndex();
}

// Answers false and changes nothing for an index outside the list. A window controller is
// optional; if there is one, it returns to its default side first, and the switch itself happens
// between the two notices, so that observers of "document" can see the old and the new element.
bool CADocument::setCurrentDesignElementIndex(int index)
{
    if (index < 0 || unsigned(index) >= designElementsCount())
        return false;
    CCWindowController *controller = windowController();
    if (controller) {
        controller->setDefaultSide();
        controller->willChangeValueForKey(QStringLiteral("document"));
    }
    m_root->SetCurrentDocumentIndex(unsigned(index));
    if (controller)
        controller->didChangeValueForKey(QStringLiteral("document"));
    return true;
}

int CADocument::addDesignElement(CFTCoreDoc *element)
{
    return m_root && element ? m_root->AddDocument(element) : -1;
}

int CADocument::deleteDesignElement(CFTCoreDoc *element)
{
    return m_root && element ? m_root->DeleteDocument(element) : -1;
}

void CADocument::deleteAllDesignElements()
{
    if (!m_root)
        return;
    // Elements are taken from the front until one is left, so the last in the list survives: A, B,
    // C ends as C alone. The loop ends only because each deletion shortens the list.
    while (m_root->documents.size() >= 2)
        deleteDesignElement(m_root->documents.front());
    m_root->currentIndex = 0;
}

QVariantList CADocument::availableDocumentTypes() const
{
    QVariantList types;
    if (!m_root)
        return types;
    // One entry per element in list order; a type that occurs twice is listed twice.
    for (CFTCoreDoc *element : m_root->documents)
        types << element->getDocumentType();
    return types;
}

QString CADocument::descriptionByDocIndex(unsigned index) const
{
    const CFTADocument *element = designByIndex(index);
    CCDesignElementCatalog *catalog = CCDocumentServices::designElementCatalog();
    if (!element || !catalog)
        return QString();
    return catalog->designElementUserName(element->getDocumentType(), element->GetID().getData());
}

int CADocument::documentTypeByDocIndex(unsigned index) const
{
    const CFTADocument *element = designByIndex(index);
    // Without an element the answer is 3, the same type newProject gives its first element.
    return element ? element->getDocumentType() : 3;
}

// Copies a catalogue shape into the element. It records no undo step and posts no notice itself,
// so a caller that needs either must see to it.
void CADocument::setDesignElementFormat(const CCDesignElementShape *format, CFTADocument *element,
                                        const QString &paperID)
{
    if (!format || !element)
        return;
    element->setDocumentType(format->designType);
    element->setDocumentSizeX(format->width, 0, false);
    element->setDocumentSizeY(format->height, 0, false);
    element->SetID(CDDString(format->ID));
    element->layout().description = CDDString(format->description);
    element->layout().cornerRadius = format->cornerRadius;
    element->SetInnerDiameter(format->innerDiameterLarge);
    element->SetOuterDiameter(format->outerDiameter);
    element->SetLeftIndent(format->leftIndent);
    element->SetLeftHeightIndent(format->leftHeightIndent);
    element->SetRightIndent(format->rightIndent);
    element->SetRightHeightIndent(format->rightHeightIndent);
    element->SetSkewHeight(format->skewHeight);
    element->SetSkewLength(format->skewLength);
    element->layout().ellipse = format->ellipse;
    element->setUnits(format->units);
    element->setFoldLines(format->foldLines);
    element->mPaperFormatName = CDDString(paperID.isNull() ? QStringLiteral("") : paperID);
    // The wrapping path is rearranged once, after the sizes, diameters and indents are all in
    // place.
    element->rearrangeWrappingPath();
}

void CADocument::setPrintInfoPaperSize(const QSizeF &paperSize)
{
    setPrintPaperSize(paperSize);
}

void CADocument::makeWindowControllers()
{
    // Both steps may come up empty: with no maker set, or when the maker returns null, the
    // document simply gets no window.
    if (const auto &maker = CCDocumentServices::windowControllerMaker())
        if (CCWindowController *controller = maker(this))
            addWindowController(controller);
}

void CADocument::printDocument()
{
    for (CCWindowController *controller : windowControllers())
        controller->printShowingPrintPanel();
}

QString CADocument::paperName() const
{
    const CFTADocument *element = currentElement();
    return element ? element->mPaperFormatName.getData() : QString();
}

QString CADocument::presetName() const
{
    const CFTADocument *element = currentElement();
    return element ? element->mPresetName.getData() : QString();
}

void CADocument::setPresetName(const QString &name)
{
    if (CFTADocument *element = currentElement())
        element->mPresetName = CDDString(name);
}

double CADocument::getWidth() const
{
    const CFTADocument *element = currentElement();
    return element ? element->getDocumentSizeX(0, false) : 0;
}

double CADocument::getHeight() const
{
    const CFTADocument *element = currentElement();
    return element ? element->getDocumentSizeY(0, false) : 0;
}

void CADocument::setWidth(double width)
{
    CFTADocument *element = currentElement();
    if (!element)
        return;
    const double old = element->getDocumentSizeX(0, false);
    // Objects move by half the change so that they keep their place relative to the middle:
    // widening from 300 to 360 shifts them by 30. The old width has to be read before the new one
    // is stored.
    setOffsetForAllObjects(QPointF(float((width - old) / 2), 0));
    element->setDocumentSizeX(width, 0, false);
    postWrapNotice();
}

void CADocument::setHeight(double height)
{
    CFTADocument *element = currentElement();
    if (!element)
        return;
    const double old = element->getDocumentSizeY(0, false);
    // The same centring as in setWidth, on the vertical axis.
    setOffsetForAllObjects(QPointF(0, float((height - old) / 2)));
    element->setDocumentSizeY(height, 0, false);
}

bool CADocument::getDocumentHorizontal() const
{
    const CFTADocument *element = currentElement();
    return element && element->IsHorizontal(0, false);
}

void CADocument::setDocumentHorizontal(bool horizontal)
{
    if (CFTADocument *element = currentElement())
        element->SetHorizontal(horizontal, 0, false);
}

const std::vector<_foldLine> *CADocument::getFoldLines() const
{
    const CFTADocument *element = currentElement();
    return element ? &element->getFoldLines() : nullptr;
}

void CADocument::setFoldLines(const std::vector<_foldLine> &lines)
{
    if (CFTADocument *element = currentElement())
        element->setFoldLines(lines);
}

// ---- Measures ----------------------------------------------------------------------------------

QVariant CADocument::valueForKey(const QString &key) const
{
    const CFTADocument *e = currentElement();
    if (key == QLatin1String(kOuterDiameter))
        return e ? QVariant(e->getLayout().outerDiameter) : QVariant();
    if (key == QLatin1String(kInnerDiameter))
        return e ? QVariant(e->getLayout().innerDiameter) : QVariant();
    if (key == QLatin1String(kCornerRadius))
        return e ? QVariant(e->getLayout().cornerRadius) : QVariant();
    if (key == QLatin1String(kMargineOuter) || key == QLatin1String(kMargineInner)) {
        // The margins belong to the hole. With an inner diameter of 0 the answer is the
        // not-applicable marker, which changeMeasure recognises and then refuses the write.
        if (!e || e->getLayout().innerDiameter == 0)
            return kv::notApplicableMarker();
        return key == QLatin1String(kMargineOuter) ? e->GetMargineOuterDiameter() : e->GetMargineInnerDiameter();
    }
    if (key == QLatin1String(kMarginWrap))
        return e ? QVariant(e->mIsWrap) : QVariant();
    if (key == QLatin1String(kFoldLineSize)) {
        if (!e)
            return QVariant();
        // A single line's size is its x position; for a pair it is the gap between them, so lines
        // at 100 and 110 give 10. With no lines or more than two the measure has no value.
        const auto &lines = e->getFoldLines();
        if (lines.size() == 1)
            return lines[0].x1;
        if (lines.size() == 2)
            return lines[1].x1 - lines[0].x1;
        return QVariant();
    }
    if (key == QLatin1String("documentType"))
        return documentType();
    if (key == QLatin1String("layoutID"))
        return layoutID();
    return CCDocument::valueForKey(key);
}

void CADocument::setValueForKey(const QVariant &value, const QString &key)
{
    // True means that the key is a measure, even if nothing was changed, so a refused or unchanged
    // measure does not fall through to the base class.
    if (changeMeasure(key, value))
        return;
    if (key == QLatin1String("documentType")) {
        setDocumentType(value.toInt());
        return;
    }
    if (key == QLatin1String("layoutID")) {
        setLayoutID(value.toString());
        return;
    }
    CCDocument::setValueForKey(value, key);
}

// Changes one measure of the current element as an undoable step. It answers false only for a key
// that is not a measure; a missing element, a measure that does not apply, a value that is not a
// number and an unchanged value all answer true without an undo step.
bool CADocument::changeMeasure(const QString &key, const QVariant &given)
{
    static const QStringList measures{kOuterDiameter, kInnerDiameter, kCornerRadius, kMargineOuter,
                                      kMargineInner,  kMarginWrap,    kFoldLineSize};
    if (!measures.contains(key))
        return false;
    CFTADocument *e = currentElement();
    const QVariant old = valueForKey(key);
    // Nothing to change where the measure does not apply (no element, no hole, no fold lines).
    if (!e || !old.isValid() || kv::isMarker(old) || !kv::isNumber(given))
        return true;
    const bool isFlag = key == QLatin1String(kMarginWrap);
    // The given value is brought to the type of the measure before it is compared: the wrap flag
    // turns any non-zero number into true, the others become doubles. Equal values then stop at
    // the test below.
    const QVariant value = isFlag ? QVariant(given.toDouble() != 0) : QVariant(given.toDouble());
    if (old == value)
        return true;

    // The guarded pointer lets the step find out that the document is gone. Undoing writes the old
    // value through setValueForKey, so it registers its own reverse step and sends the same
    // notices.
    QPointer<CADocument> self(this);
    undoManager()->registerUndo(this, [self, old, key] {
        if (self)
            self->setValueForKey(old, key);
    });
    const double v = value.toDouble();
    const char *actionName = "Change Document Size";
    if (key == QLatin1String(kOuterDiameter)) {
        // The page follows the outer diameter: width and height both become v, and each call
        // shifts the objects by half its change. Going from 340 to 350 on both axes moves them by
        // 5 and 5.
        e->SetOuterDiameter(v);
        setWidth(v);
        setHeight(v);
        postBoundsNotice();
        postWrapNotice();
    } else if (key == QLatin1String(kInnerDiameter)) {
        e->SetInnerDiameter(v);
        postBoundsNotice();
        postWrapNotice();
    } else if (key == QLatin1String(kCornerRadius)) {
        e->layout().cornerRadius = v;
        postWrapNotice();
        postBoundsNotice();
    } else if (key == QLatin1String(kMargineOuter) || key == QLatin1String(kMargineInner)) {
        (key == QLatin1String(kMargineOuter) ? e->mMargineOuterDiameter : e->mMargineInnerDiameter) = v;
        // The margin was written straight into the element's field, so the wrapping path has to be
        // rearranged here.
        e->rearrangeWrappingPath();
        postBoundsNotice();
        actionName = "Change Inner Diameter Margine";
    } else if (isFlag) {
        e->mIsWrap = value.toBool();
        postWrapNotice();
        postBoundsNotice();
        actionName = "Set Text Wrap";
    } else {
        // Fold lines: one line moves to the size; a pair widens or narrows symmetrically.
        std::vector<_foldLine> lines = e->getFoldLines();
        const float size = float(v), before = float(old.toDouble());
        if (lines.size() == 1) {
            lines[0].x1 = lines[0].x2 = size;
        } else if (lines.size() == 2) {
            // Each line of a pair takes half the change, so the middle between them stays put:
            // lines at 100 and 110 with a new size of 16 give d = 6 and end at 97 and 113. This
            // counts on the first line being the left one.
            const float d = size - before;
            lines[0].x1 -= d / 2;
            lines[0].x2 -= d / 2;
            lines[1].x1 += d / 2;
            lines[1].x2 += d / 2;
        }
        // The lines were edited in a copy, so they have to be handed back to the element.
        e->setFoldLines(lines);
        postBoundsNotice();
    }
    // A name that the undo step already carries is kept, so a larger action that includes this
    // change can name the whole step.
    undoManager()->setActionNameOnlyIfEmpty(FTLocalizedString(actionName, "vosk"));
    didChangeValueForKey(key);
    return true;
}

// ---- Package -----------------------------------------------------------------------------------

bool CADocument::serialize(CDDArchive &archive)
{
    if (archive.storing) {
        archive.SetData(key_ShowLayoutElements, isShowLayoutElements());
        if (!m_root)
            return false;
        archive.SetData(key_CDCurrentPageNumber, m_root->currentIndex);
        // The paper ID is written only when there is one; reading treats a missing key as an empty
        // ID.
        if (!m_root->preferredPaperID.isNil() && !m_root->preferredPaperID.getData().isEmpty())
            archive.SetData(key_PrefferedPaperID, m_root->preferredPaperID);
        return m_root->Serialize(archive);
    }

    bool show = true;
    // An archive without this key shows the layout elements.
    if (!archive.GetData(key_ShowLayoutElements, &show))
        show = true;
    // The project is read into a root of its own and replaces the open one only when it read.
    auto root = std::make_unique<CFTDocumentController>();
    if (!root->Serialize(archive)) {
        m_readError = QStringLiteral("a design element of it is damaged.");
        return false;
    }
    if (root->documents.empty()) {
        m_readError = QStringLiteral("it holds no design element.");
        return false;
    }
    int current = 0;
    if (!archive.GetData(key_CDCurrentPageNumber, &current))
        current = 0;
    // A stored number outside the list is brought to the nearest valid one: 7 with three elements
    // becomes 2. The test for an empty list must come first, or the upper bound would be -1.
    current = std::clamp(current, 0, int(root->documents.size()) - 1);
    CDDString paperID;
    if (archive.GetData(key_PrefferedPaperID, &paperID))
        root->preferredPaperID = paperID;
    else
        root->preferredPaperID = CDDString(QStringLiteral(""));
    // The report is fetched while the local pointer still owns the root; after release below that
    // pointer is null.
    m_readReport = root->readReport();
    setShowLayoutElements(show);
    setftDocumentController(root.release());
    // Index 0 is valid here because the list is not empty. The stored element is then selected
    // through the setter, not by assigning the field, so that a window controller is told of the
    // new document.
    m_root->currentIndex = 0;
    setCurrentDesignElementIndex(current);
    CFTADocument *element = currentElement();
    element->rearrangeWrappingPath();
    if (CCPaperCatalog *papers = CCDocumentServices::paperCatalog()) {
        // The paper chooser is given the first paper for the element's type, while the print size
        // further down follows the paper named in the element itself.
        const QString first = papers->firstPaperIdForDesignElementType(element->getDocumentType());
        if (!first.isEmpty())
            papers->showInPaperChooser(first, element->getDocumentType(), element);
    }
    postBoundsNotice();
    // An element without a paper name, or with one the catalogue does not know, leaves the print
    // paper size unchanged.
    const QString paper = paperName();
    if (!paper.isEmpty())
        if (CCPaperCatalog *papers = CCDocumentServices::paperCatalog())
            if (const auto size = papers->paperSizeForPaperId(paper))
                setPrintInfoPaperSize(*size);
    return true;
}

// Passes the archive to the root alone, without the layout flag, current page number and preferred
// paper that serialize handles around it.
void CADocument::serializeWhole(CDDArchive &archive)
{
    if (m_root)
        m_root->Serialize(archive);
}

void CADocument::afterRevert()
{
    // Selecting the same index again is not idle: it returns the window controller to its default
    // side and sends the "document" notices, so that observers look at the elements again.
    setCurrentDesignElementIndex(currentDesignElementIndex());
}
