/*
 * Carries a value both ways between a control and a key path of an observed object. bind() drops
 * the earlier binding of that name, has a subclass made to suit the control and refreshes it once;
 * later changes reach refresh() through the key path observer. refresh() hands the result of
 * shown() to the subclass's apply(), while writeFromControl() sends input to the model and then
 * refreshes. Both return at once while m_applying is set, so signals a control emits during
 * apply() cannot write back.
 */
#include "widgets/CCBinding.h"

#include "widgets/CCControlBindings_p.h"
#include "widgets/IArrayController.h"

#include "platform/UndoManager.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBinding, "lumora.binding")

QVariant BindingOptions::placeholderFor(KeyValueMarker::Kind marker) const
{
    switch (marker) {
    case KeyValueMarker::MultipleValues:
        return multipleValuesPlaceholder;
    case KeyValueMarker::NoSelection:
        return noSelectionPlaceholder;
    case KeyValueMarker::NotApplicable:
        return notApplicablePlaceholder;
    }
    return {};
}

// Does not refresh: apply() is pure virtual and the subclass is not built yet, so bind() makes the
// first refresh.
CCBinding::CCBinding(QObject *control, const QString &name, KeyValueObject *object, const QString &keyPath,
                     const BindingOptions &options)
    : QObject(control)
    , m_name(name)
    , m_options(options)
    , m_observer(object, keyPath, [this] { refresh(); })
{
    setObjectName(QStringLiteral("binding:") + name);
}

CCBinding::~CCBinding()
{
    while (m_continuousDepth > 0)
        endContinuousEdit();
}

UndoManager *CCBinding::selectionUndoManager() const
{
    const int levels = static_cast<int>(m_observer.keys().size());
    // Searches from the last level of the path to the first; the first array controller with an
    // undo manager decides.
    for (int i = levels - 1; i >= 0; --i)
        for (KeyValueObject *object : m_observer.objectsAt(i))
            if (auto *controller = qobject_cast<IArrayController *>(object))
                if (controller->undoManager())
                    return controller->undoManager();
    return nullptr;
}

void CCBinding::beginContinuousEdit()
{
    if (m_continuousDepth++ > 0)
        return;
    // Remembered so that the end closes the group in the manager that opened it, even if the
    // selection has changed meanwhile.
    m_continuousUndo = selectionUndoManager();
    if (m_continuousUndo)
        m_continuousUndo->beginUndoGrouping();
}

void CCBinding::endContinuousEdit()
{
    // An end without a begin is ignored. With two begins, the first end only lowers the depth from
    // 2 to 1 and the second closes the group.
    if (m_continuousDepth == 0 || --m_continuousDepth > 0)
        return;
    if (m_continuousUndo)
        m_continuousUndo->endUndoGrouping();
    m_continuousUndo = nullptr;
}

CCBinding *CCBinding::bind(QObject *control, const QString &name, KeyValueObject *object,
                           const QString &keyPath, const BindingOptions &options)
{
    if (!control || !object) {
        qCWarning(lcBinding) << "bind" << name << "needs a control and an observed object";
        return nullptr;
    }
    // Goes first because bindingFor() returns the first match. The old binding is gone even if no
    // new one can be made.
    unbind(control, name);
    CCBinding *binding = lumora::detail::createControlBinding(control, name, object, keyPath, options);
    if (!binding) {
        qCWarning(lcBinding) << control->metaObject()->className() << "has no binding" << name;
        return nullptr;
    }
    binding->refresh();
    return binding;
}

void CCBinding::unbind(QObject *control, const QString &name)
{
    delete bindingFor(control, name);
}

CCBinding *CCBinding::bindingFor(const QObject *control, const QString &name)
{
    if (!control)
        return nullptr;
    for (QObject *child : control->children()) {
        auto *binding = qobject_cast<CCBinding *>(child);
        if (binding && binding->m_name == name)
            return binding;
    }
    return nullptr;
}

CCBinding::Shown CCBinding::shown() const
{
    Shown s;
    const QVariant raw = m_observer.value();
    KeyValueMarker::Kind kind;
    QVariant value;
    if (kv::isMarker(raw, &kind)) {
        value = raw; // markers do not go through the transformer
    } else {
        value = m_options.valueTransformer ? m_options.valueTransformer->transformedValue(raw) : raw;
    }
    // Tested again because a transformer may itself answer with a marker.
    if (kv::isMarker(value, &kind)) {
        s.marker = kind;
        s.isPlaceholder = true;
        s.value = m_options.placeholderFor(kind);
        s.enabled = kind == KeyValueMarker::MultipleValues;
    } else if (!value.isValid()) {
        s.isPlaceholder = true;
        s.value = m_options.nullPlaceholder;
    } else {
        s.value = value;
    }
    return s;
}

void CCBinding::refresh()
{
    if (m_applying)
        return;
    m_applying = true;
    apply(shown());
    m_applying = false;
}

void CCBinding::writeFromControl(const QVariant &controlValue)
{
    if (m_applying)
        return;
    QVariant value = controlValue;
    const auto &t = m_options.valueTransformer;
    // With a transformer that cannot be reversed, the control's value is written as entered.
    if (t && t->allowsReverseTransformation())
        value = t->reverseTransformedValue(value);
    if (value.isValid() && !kv::isMarker(value))
        m_observer.setValue(value);
    // Show what the model kept (it may clamp or normalise), also when nothing was announced.
    refresh();
}
