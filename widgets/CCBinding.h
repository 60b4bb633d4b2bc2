#pragma once

#include "platform/KeyPathObserver.h"
#include "platform/KeyValueObject.h"
#include "widgets/ValueTransformers.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

class UndoManager;

// Options of one binding: a value transformer and what the control shows in place of a value.
// An invalid placeholder means none: the control shows its own neutral state (an empty text,
// no chosen item, a mixed check box).
struct BindingOptions
{
    ValueTransformerPtr valueTransformer;
    QVariant multipleValuesPlaceholder;
    QVariant noSelectionPlaceholder;
    QVariant notApplicablePlaceholder;
    QVariant nullPlaceholder;

    QVariant placeholderFor(KeyValueMarker::Kind marker) const;
};

// Ties one property of a control (a QWidget or a QAction) to a key path of an observed
// object: it shows the value at the end of the path, follows every change announced along
// it, and writes what the user enters back through the path.
//
// Binding names and controls:
// - "value": QLineEdit (through its CCNumberFormatter, if one is installed), QAbstractSlider
//   (QSlider, QDial), QAbstractSpinBox (QSpinBox, QDoubleSpinBox: the stepper), QAbstractButton
//   that is checkable (QCheckBox: mixed state for differing values), QLabel, checkable QAction;
// - "selectedObject", "content", "contentObjects", "contentValues": QComboBox (pop-up);
// - "selectedTabIndex": QTabWidget;
// - "enabled", "hidden", "title": any QWidget or QAction;
// - any other name: the control's Qt property of that name (written back when its NOTIFY
//   signal fires), so a control of our own can be bound by declaring a property, as a tab
//   view does with "selectedTabIndex".
// What a "value" binding shows: the key path's answer; when it is a marker, the transformer
// is skipped. A transformed marker or null shows the options' placeholder. The no-selection
// and not-applicable markers also disable the control.
//
// The binding is a child of the control and dies with it.
class CCBinding : public QObject
{
    Q_OBJECT
public:
    static CCBinding *bind(QObject *control, const QString &name, KeyValueObject *object,
                           const QString &keyPath, const BindingOptions &options = {});
    static void unbind(QObject *control, const QString &name);
    static CCBinding *bindingFor(const QObject *control, const QString &name);

    ~CCBinding() override;

    QObject *control() const { return parent(); }
    const QString &name() const { return m_name; }
    KeyValueObject *observedObject() const { return m_observer.root(); }
    const QString &keyPath() const { return m_observer.path(); }
    const BindingOptions &options() const { return m_options; }

    // What the binding gives its control now.
    struct Shown
    {
        QVariant value;           // the value, or the placeholder
        KeyValueMarker::Kind marker = static_cast<KeyValueMarker::Kind>(0); // 0: none
        bool isPlaceholder = false; // a marker or null is shown by its placeholder
        bool enabled = true;        // false for no selection / not applicable
    };
    Shown shown() const;
    // The key path's answer as it stands, before transformer and placeholders.
    QVariant currentValue() const { return m_observer.value(); }

    // Reads the key path again and updates the control.
    void refresh();
    // Writes a value from the control: reverse-transformed, then set through the key path.
    // Markers and null are never written.
    void writeFromControl(const QVariant &controlValue);

    // A continuous edit (a slider dragged from press to release) is one undo step in the
    // undo manager of the selection the path runs through, if any. Nestable; the binding
    // closes what is left open when it goes away.
    void beginContinuousEdit();
    void endContinuousEdit();

protected Q_SLOTS:
    // Called by the control's property-change signal in property bindings.
    virtual void controlPropertyChanged() {}

protected:
    CCBinding(QObject *control, const QString &name, KeyValueObject *object, const QString &keyPath,
              const BindingOptions &options);
    virtual void apply(const Shown &shown) = 0;
    bool isApplying() const { return m_applying; }

private:
    UndoManager *selectionUndoManager() const;

    QString m_name;
    QPointer<UndoManager> m_continuousUndo;
    int m_continuousDepth = 0;
    BindingOptions m_options;
    KeyPathObserver m_observer;
    bool m_applying = false;
};
