/*
 * Finds or makes the wrapper of a model component in a process-wide hash and carries key-value
 * reads and writes between it and the model. A key is tried first against the fixed names (editing
 * and geometry), then against the shared key table, and last in KeyValueObject. The wrapper's
 * document is its way to the window controller, the undo manager and undoable geometry changes.
 * Undo closures hold weak pointers, because the registry can delete a wrapper while its undo steps
 * remain. CCInstallDocumentLinks connects the model to all this, including the destruction notice
 * that ends a wrapper.
 */
#include "document/CComponent.h"

#include "model/CFTTextExt.h"

#include "document/AComponent.h"
#include "document/CCDocument.h"
#include "document/CComponentKeys_p.h"
#include "foundation/FTUtilities.h"
#include "model/FTModelNotifications.h"
#include "platform/UndoManager.h"
#include "foundation/CAEnvironment.h"
#include "foundation/CCEnvironment.h"
#include "document/CCDocumentLinks.h"
#include "model/CFTComponent.h"
#include "foundation/FTBundle.h"
#include "model/CFTGroup.h"
#include "platform/KeyIdentityCache.h"
#include "platform/KeyValueArrayController.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

// The registry: one wrapper per component address. Entries end with their component, or
// when the document they name closes or reverts.
struct CComponentRegistry
{
    QHash<const CFTComponent *, CComponent *> wrappers;
    CComponent::Maker maker;

    static CComponentRegistry &shared()
    {
        static CComponentRegistry registry;
        return registry;
    }

    // Deletes the wrapper of a component, and does nothing when there is none. The component may
    // itself be in the middle of its destruction, so its address serves only as a key here.
    void remove(const CFTComponent *component)
    {
        // take() removes the entry before the delete, so a lookup made while the wrapper is being
        // destroyed no longer finds it. Clearing m_comp likewise keeps destructor code away from
        // the component.
        if (CComponent *wrapper = wrappers.take(component)) {
            wrapper->m_comp = nullptr;
            delete wrapper;
        }
    }
};

namespace {

// Appends the components of a list, every member of a group before the group, at any depth.
void gatherWithMembers(const FTComponentList &list, std::vector<const CFTComponent *> &out)
{
    for (const CFTComponent *component : list) {
        if (!component)
            continue;
        if (const auto *group = dynamic_cast<const CFTGroup *>(component))
            gatherWithMembers(group->getComponents(), out);
        out.push_back(component);
    }
}

// Looks through every side of the element, master and ordinary, back and front, with group members
// included. The component sought is only compared by address, and it is found only while it is in
// one of these lists.
bool elementHolds(const CFTCoreDoc *element, const CFTComponent *component)
{
    for (bool master : {true, false}) {
        for (int page = 0; page < element->getSidesCount(master); ++page) {
            for (bool back : {true, false}) {
                std::vector<const CFTComponent *> all;
                gatherWithMembers(element->GetComponents(page, back, master), all);
                if (std::find(all.begin(), all.end(), component) != all.end())
                    return true;
            }
        }
    }
    return false;
}

class DocumentComponentFactory final : public CCComponentFactory
{
public:
    const QMetaObject *compClass() const override { return &AComponent::staticMetaObject; }
    CComponent *componentWithFTComponent(CFTComponent *component) override
    {
        // Goes through the overload without a document, so a new wrapper has to search the open
        // documents for its component.
        return CComponent::componentWithFTComponent(component);
    }
};

class DocumentModelLinks final : public FTModelLinks
{
public:
    // A wrapper that does not exist yet has no observers, so the model's notices go to the
    // existing wrapper only: reading a project makes no wrapper per component.
    FTKeyValueObserving *wrapperForComponent(CFTComponent *component) override
    {
        return CComponent::existingWrapper(component);
    }
    FTWindowControllerLink *windowControllerForComponent(CFTComponent *component) override
    {
        CComponent *wrapper = CComponent::existingWrapper(component);
        return wrapper ? wrapper->windowController() : nullptr;
    }
    FTWindowControllerLink *frontMainWindowController() override { return CCDocumentList::frontWindowController(); }
    void componentDestroyed(CFTComponent *component) override { CComponent::componentDestroyed(component); }
};

} // namespace

void CCInstallDocumentLinks()
{
    // Each new document calls this, and call_once lets only the first call install anything. The
    // factory and links are static because the environment and the model keep using them through
    // the pointers given here.
    static std::once_flag once;
    std::call_once(once, [] {
        static DocumentComponentFactory factory;
        static DocumentModelLinks links;
        CCEnvironment::setComponentFactory(&factory);
        FTSetModelLinks(&links);
        CComponent::registerDependentKeys();
        AComponent::registerDependentKeys();
        // A linked text box leaving its chain (deleted, cut) registers the way back on the undo
        // manager of the document that holds it, so Undo links it in again.
        CFTTextExt::undoManagerHook() = [](const CFTTextExt *box) -> UndoManager * {
            // The first open document whose element contains the box supplies the undo manager.
            // The hook therefore has to run while the box is still in the element's lists; after
            // its removal the search ends in null.
            for (CCDocument *document : CCDocumentList::documents())
                if (const CFTCoreDoc *element = document->ftDocument(); element && elementHolds(element, box))
                    return document->undoManager();
            return nullptr;
        };
    });
}

// Neither registers the wrapper nor looks for its document; componentWithFTComponent does both.
CComponent::CComponent(CFTComponent *component) : m_comp(component) {}

CComponent::~CComponent() = default;

// Affects only wrappers made from now on, as registered ones are kept. With an empty maker,
// componentWithFTComponent makes a plain AComponent.
void CComponent::setWrapperMaker(Maker maker)
{
    CComponentRegistry::shared().maker = std::move(maker);
}

CComponent *CComponent::existingWrapper(const CFTComponent *component)
{
    // value() gives null for an unknown address and adds no entry, unlike the operator[] used when
    // a wrapper is to be made.
    return component ? CComponentRegistry::shared().wrappers.value(component) : nullptr;
}

CComponent *CComponent::componentWithFTComponent(CFTComponent *component, CCDocument *document)
{
    if (!component)
        return nullptr;
    CComponentRegistry &registry = CComponentRegistry::shared();
    // On a first request operator[] adds a null entry, which the next step fills, so one lookup
    // serves both cases. The reference points into the hash and holds only while no other entry is
    // added.
    CComponent *&wrapper = registry.wrappers[component];
    if (!wrapper)
        wrapper = registry.maker ? registry.maker(component) : new AComponent(component);
    // A document given by the caller replaces the recorded one. Otherwise the search runs only
    // while none is recorded, which means a component that is in no open document is searched for
    // again on each request.
    if (document)
        wrapper->m_doc = document;
    else if (!wrapper->m_doc)
        wrapper->findDocument();
    return wrapper;
}

CComponent *CComponent::componentWithFTComponent(CFTComponent *component)
{
    return componentWithFTComponent(component, nullptr);
}

// Costs a walk over the open documents up to the first hit, which is why callers that know the
// document should pass it to componentWithFTComponent.
void CComponent::findDocument()
{
    for (CCDocument *document : CCDocumentList::documents()) {
        const CFTCoreDoc *element = document->ftDocument();
        if (element && elementHolds(element, m_comp)) {
            m_doc = document;
            return;
        }
    }
    m_doc = nullptr;
}

void CComponent::removeCashedComonentsRelatedTo(const CCDocument *document)
{
    CComponentRegistry &registry = CComponentRegistry::shared();
    // Works on a copy of the keys, because remove() takes entries out of the hash during the loop.
    const auto keys = registry.wrappers.keys();
    for (const CFTComponent *key : keys) {
        CComponent *wrapper = registry.wrappers.value(key);
        // Compares recorded documents only: a wrapper that has found no document stays, unless
        // null is passed, which matches exactly those.
        if (wrapper && wrapper->m_doc == document)
            registry.remove(key);
    }
}

void CComponent::componentDestroyed(const CFTComponent *component)
{
    CComponentRegistry::shared().remove(component);
}

int CComponent::registeredCount()
{
    return int(CComponentRegistry::shared().wrappers.size());
}

// A document may have several window controllers; the first one stands for the component. Null
// without a document or a window, so callers have to check.
CCWindowController *CComponent::windowController() const
{
    if (!m_doc || m_doc->windowControllers().empty())
        return nullptr;
    return m_doc->windowControllers().front();
}

UndoManager *CComponent::undoManager() const
{
    return m_doc ? m_doc->undoManager() : nullptr;
}

QVariant CComponent::isEditing() const
{
    return m_comp ? QVariant(m_comp->isEditing()) : QVariant();
}

void CComponent::setEditing(const QVariant &value)
{
    const QVariant old = isEditing();
    // An invalid old value means there is no component, so this test also protects the call on
    // m_comp below. Writing the state already in force causes no redraw.
    if (!old.isValid() || old.toBool() == value.toBool())
        return;
    m_comp->setEditing(value.toBool());
    show();
}

void CComponent::show()
{
    if (CCWindowController *controller = windowController()) {
        controller->invalidateObject(m_comp);
        controller->selectionChanged();
    }
}

// Opens the bracket by registering its closing half as the undo step. Steps are undone last first,
// so after will, edit A, edit B, did, an undo runs will, B back, A back, did. The component is
// thus told only after its members have changed, in either direction.
void CComponent::willSetForSubcomponents()
{
    if (UndoManager *undo = undoManager()) {
        // The undo step can outlive the wrapper, which ends with its component or document.
        // QPointer then turns null and the step does nothing.
        QPointer<CComponent> self(this);
        undo->registerUndo(this, [self] {
            if (self)
                self->didSetForSubcomponents();
        });
    }
}

// Closes the bracket: registers the opening half for undo, then tells the component that its
// members have changed. Call it after the last member edit, or the component is told too early.
void CComponent::didSetForSubcomponents()
{
    if (UndoManager *undo = undoManager()) {
        QPointer<CComponent> self(this);
        undo->registerUndo(this, [self] {
            if (self)
                self->willSetForSubcomponents();
        });
    }
    if (m_comp)
        m_comp->didSetForSubcomponents();
}

QVariant CComponent::valueForKey(const QString &key) const
{
    if (key == QLatin1String("editing"))
        return isEditing();
    // The spelling of this key is part of the interface: registerDependentKeys uses the same
    // string, and observers of the key must match it.
    if (key == QLatin1String("canChnageGeometry"))
        return m_comp ? QVariant(!m_comp->isEditing()) : QVariant();
    if (key == QLatin1String("originX"))
        return m_comp ? QVariant(m_comp->GetOriginX()) : QVariant();
    if (key == QLatin1String("originY"))
        return m_comp ? QVariant(m_comp->GetOriginY()) : QVariant();
    if (key == QLatin1String("sizeX"))
        return m_comp ? QVariant(m_comp->GetSizeX()) : QVariant();
    if (key == QLatin1String("sizeY"))
        return m_comp ? QVariant(m_comp->GetSizeY()) : QVariant();
    // A key in the table is answered here even when it has no getter: the result is a null value
    // and the base class is not asked.
    if (const Key *k = findKey(key))
        return k->get && m_comp ? k->get(*this) : QVariant();
    return KeyValueObject::valueForKey(key);
}

void CComponent::setValueForKey(const QVariant &value, const QString &key)
{
    if (key == QLatin1String("editing")) {
        setEditing(value);
        return;
    }
    // The geometry keys go through the document's undoable move and resize.
    static constexpr QStringView geometry[] = {u"originX", u"originY", u"sizeX", u"sizeY"};
    // The position in the array is also the slot in frame, so the order originX, originY, sizeX,
    // sizeY must match the arguments of setFrame. Writing 50 to sizeX gives i = 2 and a frame of
    // (none, none, 50, none).
    for (int i = 0; i < 4; ++i) {
        if (key != geometry[i])
            continue;
        bool ok = false;
        const double v = value.toDouble(&ok);
        // A value that does not convert to a number is ignored without any notice.
        if (!ok || !m_comp)
            return;
        // Empty slots mark the values that were not written, so a change of one coordinate does
        // not pass the others off as new.
        std::optional<double> frame[4];
        frame[i] = v;
        if (m_doc) {
            // The aspect-ratio setting is read at each write, and counts as off when there is no
            // environment.
            const CCEnvironment *environment = CAEnvironment::sharedEnvironment();
            const bool fix = environment && environment->fixAspectRatio();
            m_doc->setFrame(frame[0], frame[1], frame[2], frame[3], fix, {this}, true);
        } else {
            // Without a document the model is changed directly, with no undo step and no
            // aspect-ratio handling. Slots left empty are filled from the component's current
            // values.
            m_comp->SetOrigin(frame[0].value_or(m_comp->GetOriginX()), frame[1].value_or(m_comp->GetOriginY()));
            m_comp->SetSize(frame[2].value_or(m_comp->GetSizeX()), frame[3].value_or(m_comp->GetSizeY()));
        }
        return;
    }
    if (const Key *k = findKey(key)) {
        // The notice follows the setter so that observers read the new value; it is sent even if
        // the setter found nothing to change. A read-only key, or a wrapper without a component,
        // drops the write and never reaches the base class.
        if (k->set && m_comp) {
            k->set(*this, value);
            didChangeValueForKey(key);
        }
        return;
    }
    KeyValueObject::setValueForKey(value, key);
}

// Null means the key is not in the shared table, which sends valueForKey and setValueForKey on to
// KeyValueObject. The cache is per thread, so it needs no lock.
const CComponent::Key *CComponent::findKey(const QString &key) const
{
    // The table never changes once made, so its entries can be remembered by address.
    const KeyTable &table = sharedKeys();
    thread_local KeyIdentityCache<const Key *> cache;
    return cache.value(&table, key, [&table](const QString &k) -> const Key * {
        const auto it = table.constFind(k);
        return it == table.constEnd() ? nullptr : &it.value();
    });
}

const CComponent::KeyTable &CComponent::sharedKeys()
{
    // Filled completely inside the initialiser, which C++ runs once even if several threads arrive
    // together. Adding keys later could move entries whose addresses findKey has already handed
    // out.
    static const KeyTable table = [] {
        KeyTable t;
        ckeys::addFillKeys(t);
        ckeys::addShapeAndPictureKeys(t);
        ckeys::addTextKeys(t);
        ckeys::addBarcodeAndFieldKeys(t);
        return t;
    }();
    return table;
}

// Changes the value in place and reports whether it is acceptable. An opacity of 1.4 becomes 1, a
// strokeWidth of 0 becomes 0.01 and a smartShapeSideCount of 2 becomes 3. It only adjusts:
// setValueForKey does not call it, so a caller that wants the limits must validate before writing.
bool CComponent::validateValueForKey(QVariant *value, const QString &key) const
{
    struct Range
    {
        // For angle rows min and max are not used, as the value is normalised instead of clamped.
        const char *key;
        double min, max;
        bool angle;
    };
    constexpr double inf = std::numeric_limits<double>::infinity();
    static const Range ranges[] = {
        {"fillColorOpacity", 0, 1, false},         {"fillGradientAngle", 0, 0, true},
        {"fillGradientRadialRadius", 0, inf, false}, {"fillGradientLinerWidth", -1, 1, false},
        {"strokeWidth", 0.01, inf, false},         {"shadowAngle", 0, 0, true},
        {"shadowDistance", 0, inf, false},         {"shadowBlur", 0, inf, false},
        {"smartShapeSideCount", 3, 32, false},     {"smartShapeCurveRadius", 0, 1, false},
        {"imageOpacity", 0, 1, false},             {"imageTile", 1, inf, false},
        {"rotateAngle", 0, 0, true},               {"textFontSize", 0, inf, false},
        {"textBeforeParagraph", 0, inf, false},    {"textAfterParagraph", 0, inf, false},
        {"textInsetMargin", 0, inf, false},
    };
    double min = 0, max = 0;
    bool angle = false, found = false;
    for (const Range &r : ranges) {
        if (key == QLatin1String(r.key)) {
            min = r.min, max = r.max, angle = r.angle, found = true;
            break;
        }
    }
    // Sizes are not in the table because their lower limit comes from the component itself;
    // without a component it is 0. There is no upper limit.
    if (key == QLatin1String("sizeX") || key == QLatin1String("sizeY")) {
        min = m_comp ? (key == QLatin1String("sizeX") ? m_comp->GetMinSizeX() : m_comp->GetMinSizeY()) : 0;
        max = inf, found = true;
    }
    // Runs before the number test, so text or colours written to keys without limits are accepted
    // untouched.
    if (!found || !value)
        return true;
    if (!kv::isNumber(*value))
        return false;
    const double v = value->toDouble();
    *value = angle ? FTNormalizeMathAngle(v) : std::clamp(v, min, max);
    return true;
}

CFTCoreDoc *CComponent::currentCoreDoc() const
{
    return m_doc ? m_doc->ftDocument() : nullptr;
}

CCTextEditingTarget *CComponent::activeTextEditor() const
{
    CCWindowController *controller = windowController();
    return controller ? controller->activeTextEditor() : nullptr;
}

// The inverse receives the wrapper as an argument, so closures need not capture a bare pointer to
// it. It is skipped if the wrapper has ended by then.
void CComponent::registerUndo(std::function<void(CComponent &)> inverse)
{
    if (UndoManager *undo = undoManager()) {
        QPointer<CComponent> self(this);
        undo->registerUndo(this, [self, inverse = std::move(inverse)] {
            if (self)
                inverse(*self);
        });
    }
}

// Undo writes the old value through setValueForKey, so it takes the same path as any other write,
// with the key's setter and the notice to observers. The caller must read the old value before
// changing the component.
void CComponent::registerUndoForKey(const QString &key, const QVariant &old)
{
    if (UndoManager *undo = undoManager()) {
        QPointer<CComponent> self(this);
        undo->registerUndo(this, [self, key, old] {
            if (self)
                self->setValueForKey(old, key);
        });
    }
}

void CComponent::nameAction(const char *english, const char *table, bool onlyIfEmpty) const
{
    UndoManager *undo = undoManager();
    if (!undo || !english)
        return;
    // Names are looked up once: a write to a large selection names its step once per object,
    // with the same name, which the last lookup keeps at hand.
    static QHash<QPair<const char *, const char *>, QString> names;
    static const char *lastEnglish = nullptr, *lastTable = nullptr;
    static QString last;
    // Both caches compare the addresses of the strings, not their text. The arguments must
    // therefore be literals or other strings that stay unchanged for the whole run; a reused
    // buffer would bring back the name of its earlier content.
    if (english != lastEnglish || table != lastTable) {
        const auto key = qMakePair(english, table);
        auto it = names.constFind(key);
        if (it == names.constEnd())
            it = names.insert(key, FTLocalizedString(english, table));
        // Keeps a QString of its own instead of a pointer into the hash, since a later insert may
        // move the entries.
        last = *it;
        lastEnglish = english;
        lastTable = table;
    }
    const QString &name = last;
    if (onlyIfEmpty)
        undo->setActionNameOnlyIfEmpty(name);
    else
        undo->setActionName(name);
}

void CComponent::postBoundsNotice() const
{
    if (CCWindowController *controller = windowController())
        postDocViewBoundsMayBeChanged(static_cast<FTWindowControllerLink *>(controller), 2);
}

// Redraws only; unlike show(), it does not call selectionChanged() on the controller.
void CComponent::invalidate()
{
    if (CCWindowController *controller = windowController())
        controller->invalidateObject(m_comp);
}

// Records which keys also change when a given key changes: a write to barcodeData, for instance,
// can alter sizeX. The names must match those used in valueForKey and the key tables exactly, as
// nothing here checks them. fillColorColor and fillColorOpacity name each other, so the relation
// contains a cycle.
void CComponent::registerDependentKeys()
{
    // key -> the keys that depend on it
    static const std::vector<std::pair<const char *, std::vector<const char *>>> table = {
        {"editing", {"canChnageGeometry"}},
        {"barcodeScale", {"sizeX"}},
        {"barcodeData", {"sizeX"}},
        {"barcodeDataArray", {"sizeX", "barcodeDataArrayQty"}},
        {"barcodeHaveChecksum", {"sizeX"}},
        {"smartShapeType", {"smartShapeSideCount", "smartShapeCurveRadius"}},
        {"imageTinted", {"hasFill", "imageTintColor"}},
        {"hasFill", {"fillingType"}},
        {"fillingType",
         {"fillColorColor", "fillColorOpacity", "fillImageImage", "fillImageStyle", "fillGradientSwapColors",
          "fillGradientFirstColor", "fillGradientSecondColor", "fillGradientOffset", "fillGradientAngle",
          "fillGradientRadialRadius", "fillGradientLinerWidth", "hasImage"}},
        {"fillColorOpacity", {"fillColorColor"}},
        {"imageTintColor", {"fillColorColor", "fillColorOpacity"}},
        {"fillColorColor", {"fillColorOpacity"}},
        {"hasStroke", {"strokeWidth", "strokeStyle", "strokeColor"}},
        {"hasShadow", {"shadowAngle", "shadowDistance", "shadowBlur", "shadowColor"}},
        {"hasImage", {"imageTinted", "imageMasked", "imageOpacity", "imageTiled"}},
        {"imageMasked", {"imageMask"}},
        {"imageTiled", {"imageTile"}},
        {"imageMerged", {"imageMergedSourceType"}},
        {"barcodeType",
         {"barcodeInputType", "barcodeHaveChecksum", "barcodeCanChangeHaveChecksum", "barcodeCanChangeHaveBearerBar",
          "barcodeCanChangeHaveHumanReadableText", "barcodeConstrainStandard", "textFont"}},
        {"barcodeInputType",
         {"barcodeData", "barcodeDataArray", "barcodeDataArrayFileName", "barcodeDataArrayFileColumn",
          "barcodeCounterStart", "barcodeCounterIncrement", "barcodeCounterQtyDigits"}},
        {"barcodeConstrainStandard", {"barcodeScale"}},
        {"fileFieldDataArray", {"fileFieldDataArrayQty"}},
        {"textFont", {"textFontSize"}},
        {"textIncreseFontSize", {"textFontSize"}},
        {"textDecreseFontSize", {"textFontSize"}},
        {"compCapitalization", {"textUppercase", "textLowercase", "textCapitalize"}},
        {"textHasWrap", {"textWrapType", "textWrapInset"}},
    };
    for (const auto &[key, dependents] : table) {
        QStringList list;
        for (const char *d : dependents)
            list << QString::fromLatin1(d);
        // Registered on the meta-object of CComponent; AComponent registers its own keys
        // separately in CCInstallDocumentLinks.
        KeyValueObject::setDependentKeys(&CComponent::staticMetaObject, QString::fromLatin1(key), list);
    }
}

// The name alone identifies a list. Rows and the localized flag count only on the first request,
// so two different lists must not share a name. The static map owns the controllers, and callers
// must not delete the result.
KeyValueArrayController *CComponent::sharedTypeList(const char *name, const std::vector<TypeRow> &rows, bool localized)
{
    static std::map<QByteArray, std::unique_ptr<KeyValueArrayController>> lists;
    // The name is copied into the map and compared by its text, so equal names from different
    // places reach the same list.
    std::unique_ptr<KeyValueArrayController> &list = lists[QByteArray(name)];
    if (!list) {
        QVariantList content;
        for (const TypeRow &row : rows)
            content << QVariantMap{{QStringLiteral("id"), row.id},
                                   {QStringLiteral("lname"),
                                    localized ? FTLocalizedString(row.title, "cc") : QString::fromUtf8(row.title)}};
        list = std::make_unique<KeyValueArrayController>(content);
    }
    return list.get();
}

// Makes wrappers that do not exist yet. Since null components are left out, the result can be
// shorter than the input and positions need not correspond.
QList<CComponent *> cComponentsFromFTComps(const FTComponentList &components)
{
    QList<CComponent *> wrappers;
    wrappers.reserve(qsizetype(components.size()));
    for (CFTComponent *component : components)
        if (CComponent *wrapper = CComponent::componentWithFTComponent(component))
            wrappers << wrapper;
    return wrappers;
}

// Unlike the opposite direction, this keeps a null slot for a null wrapper: the result has the
// same length and order as the input, and callers must expect nulls in it.
FTComponentList ftCompsFromCComponents(const QList<CComponent *> &wrappers)
{
    FTComponentList components;
    components.reserve(std::size_t(wrappers.size()));
    for (CComponent *wrapper : wrappers)
        components.push_back(wrapper ? wrapper->ftComponent() : nullptr);
    return components;
}
