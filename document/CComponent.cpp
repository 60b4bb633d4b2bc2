#include "document/CComponent.h"

#include "document/CCDocument.h"
#include "foundation/CCEnvironment.h"
#include "model/CFTComponent.h"
#include "foundation/FTBundle.h"
#include "model/CFTGroup.h"
#include "platform/KeyValueArrayController.h"

#include <QHash>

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

    void remove(const CFTComponent *component)
    {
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
    const QMetaObject *compClass() const override { return &CComponent::staticMetaObject; }
    CComponent *componentWithFTComponent(CFTComponent *component) override
    {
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
    static std::once_flag once;
    std::call_once(once, [] {
        static DocumentComponentFactory factory;
        static DocumentModelLinks links;
        CCEnvironment::setComponentFactory(&factory);
        FTSetModelLinks(&links);
        CComponent::registerDependentKeys();
    });
}

CComponent::CComponent(CFTComponent *component) : m_comp(component) {}

CComponent::~CComponent() = default;

void CComponent::setWrapperMaker(Maker maker)
{
    CComponentRegistry::shared().maker = std::move(maker);
}

CComponent *CComponent::existingWrapper(const CFTComponent *component)
{
    return component ? CComponentRegistry::shared().wrappers.value(component) : nullptr;
}

CComponent *CComponent::componentWithFTComponent(CFTComponent *component, CCDocument *document)
{
    if (!component)
        return nullptr;
    CComponentRegistry &registry = CComponentRegistry::shared();
    CComponent *&wrapper = registry.wrappers[component];
    if (!wrapper)
        wrapper = registry.maker ? registry.maker(component) : new CComponent(component);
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
    const auto keys = registry.wrappers.keys();
    for (const CFTComponent *key : keys) {
        CComponent *wrapper = registry.wrappers.value(key);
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

void CComponent::willSetForSubcomponents()
{
    if (UndoManager *undo = undoManager()) {
        QPointer<CComponent> self(this);
        undo->registerUndo(this, [self] {
            if (self)
                self->didSetForSubcomponents();
        });
    }
}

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
    return KeyValueObject::valueForKey(key);
}

void CComponent::setValueForKey(const QVariant &value, const QString &key)
{
    if (key == QLatin1String("editing")) {
        setEditing(value);
        return;
    }
    // The geometry keys go through the document's undoable move and resize.
    static const char *const geometry[] = {"originX", "originY", "sizeX", "sizeY"};
    for (int i = 0; i < 4; ++i) {
        if (key != QLatin1String(geometry[i]))
            continue;
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok || !m_comp)
            return;
        std::optional<double> frame[4];
        frame[i] = v;
        if (m_doc) {
            m_doc->setFrame(frame[0], frame[1], frame[2], frame[3], false, {this}, true);
        } else {
            m_comp->SetOrigin(frame[0].value_or(m_comp->GetOriginX()), frame[1].value_or(m_comp->GetOriginY()));
            m_comp->SetSize(frame[2].value_or(m_comp->GetSizeX()), frame[3].value_or(m_comp->GetSizeY()));
        }
        return;
    }
    KeyValueObject::setValueForKey(value, key);
}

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
        KeyValueObject::setDependentKeys(&CComponent::staticMetaObject, QString::fromLatin1(key), list);
    }
}

KeyValueArrayController *CComponent::sharedTypeList(const char *name, std::initializer_list<TypeRow> rows)
{
    static std::map<QByteArray, std::unique_ptr<KeyValueArrayController>> lists;
    std::unique_ptr<KeyValueArrayController> &list = lists[QByteArray(name)];
    if (!list) {
        QVariantList content;
        for (const TypeRow &row : rows)
            content << QVariantMap{{QStringLiteral("id"), row.id},
                                   {QStringLiteral("lname"), FTLocalizedString(row.title, "cc")}};
        list = std::make_unique<KeyValueArrayController>(content);
    }
    return list.get();
}

QList<CComponent *> cComponentsFromFTComps(const FTComponentList &components)
{
    QList<CComponent *> wrappers;
    wrappers.reserve(qsizetype(components.size()));
    for (CFTComponent *component : components)
        if (CComponent *wrapper = CComponent::componentWithFTComponent(component))
            wrappers << wrapper;
    return wrappers;
}

FTComponentList ftCompsFromCComponents(const QList<CComponent *> &wrappers)
{
    FTComponentList components;
    components.reserve(std::size_t(wrappers.size()));
    for (CComponent *wrapper : wrappers)
        components.push_back(wrapper ? wrapper->ftComponent() : nullptr);
    return components;
}
