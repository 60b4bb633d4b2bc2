#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

// Turns what a key path answers into what a control shows (forward) and, for two-way
// bindings, what a control gives back into what the model stores (reverse). Markers pass
// through as values (see kv::marker); a transformer that does not handle one answers null
// or a marker of its own.
class ValueTransformer
{
public:
    virtual ~ValueTransformer();
    virtual QMetaType transformedValueClass() const { return QMetaType::fromType<double>(); }
    virtual bool allowsReverseTransformation() const { return true; }
    virtual QVariant transformedValue(const QVariant &value) const = 0;
    // The default gives the value back unchanged.
    virtual QVariant reverseTransformedValue(const QVariant &value) const { return value; }
};
using ValueTransformerPtr = std::shared_ptr<const ValueTransformer>;

// The merged selection answer {"value", "multipleValue"} -> its value; anything else (a
// marker, a plain value) -> the no-selection marker. Steppers and sliders use it: with
// differing values they continue from the last selected object's value.
class OneOrLastTransformer : public ValueTransformer
{
public:
    static ValueTransformerPtr shared();
    QVariant transformedValue(const QVariant &value) const override;
};

// The merged answer -> its value when the objects agree, the multiple-values marker when
// they differ; anything else -> the no-selection marker. Text fields use it.
class OneOrNoneTransformer : public ValueTransformer
{
public:
    static ValueTransformerPtr shared();
    QVariant transformedValue(const QVariant &value) const override;
};

// True while the objects disagree or their one value is true (ContentNO: false). For
// enabling controls that apply when any selected object may qualify.
class ContentYESTransformer : public ValueTransformer
{
public:
    static ValueTransformerPtr shared();
    QVariant transformedValue(const QVariant &value) const override;
};

class ContentNOTransformer : public ValueTransformer
{
public:
    static ValueTransformerPtr shared();
    QVariant transformedValue(const QVariant &value) const override;
};

// Model radians (counter-clockwise on a flipped page) <-> degrees in [0, 360).
class RadianToDegreeAndNormalizeTransformer : public ValueTransformer
{
public:
    static ValueTransformerPtr shared();
    QVariant transformedValue(const QVariant &value) const override;
    QVariant reverseTransformedValue(const QVariant &value) const override;
};

// -pi/2 - x both ways: a rotation as the position of a circular slider's knob.
class AngleSliderTransformer : public ValueTransformer
{
public:
    static ValueTransformerPtr shared();
    QVariant transformedValue(const QVariant &value) const override;
    QVariant reverseTransformedValue(const QVariant &value) const override;
};

// Stroke widths 0.25, 0.5, 1, 2, 4 ... points <-> slider steps 0, 1, 2, 3, 4 ...
// A width of 0 gives minus infinity; the slider binding clamps it to the slider's range.
class StrokSliderTransformer : public ValueTransformer
{
public:
    static ValueTransformerPtr shared();
    QVariant transformedValue(const QVariant &value) const override;
    QVariant reverseTransformedValue(const QVariant &value) const override;
};

// A chain: forward through each transformer in order, reverse from the last to the first.
class ConveyorTransformer : public ValueTransformer
{
public:
    ConveyorTransformer() = default;
    explicit ConveyorTransformer(std::vector<ValueTransformerPtr> transformers);
    static ValueTransformerPtr transformerWithTransformers(std::vector<ValueTransformerPtr> transformers);

    const std::vector<ValueTransformerPtr> &transformers() const { return m_transformers; }
    QVariant transformedValue(const QVariant &value) const override;
    QVariant reverseTransformedValue(const QVariant &value) const override;

private:
    std::vector<ValueTransformerPtr> m_transformers;
};

// 1 when the held object equals the value, else 0. One-way.
class IsEqualTransformer : public ValueTransformer
{
public:
    IsEqualTransformer() = default;
    explicit IsEqualTransformer(const QVariant &object);
    static ValueTransformerPtr transformerWithObject(const QVariant &object);
    bool allowsReverseTransformation() const override { return false; }
    QVariant transformedValue(const QVariant &value) const override;

private:
    QVariant m_obj;
};

// The held format filled with the value ("Column: %@" or "Column: %1"); the multiple-values
// marker gives null. One-way.
class InStringTransformer : public ValueTransformer
{
public:
    InStringTransformer() = default;
    explicit InStringTransformer(const QString &format);
    static ValueTransformerPtr transformerWithFormat(const QString &format);
    QMetaType transformedValueClass() const override { return QMetaType::fromType<QString>(); }
    bool allowsReverseTransformation() const override { return false; }
    QVariant transformedValue(const QVariant &value) const override;

private:
    QString m_format;
};

// The YES title for a true value, the NO title for false, null or a value that is not a
// number. One-way; menu items whose title follows a boolean use it.
class BoolTitleTransformer : public ValueTransformer
{
public:
    BoolTitleTransformer() = default;
    BoolTitleTransformer(const QString &yesState, const QString &noState);
    static ValueTransformerPtr trasformerWithYesState(const QString &yesState, const QString &noState);
    QMetaType transformedValueClass() const override { return QMetaType::fromType<QString>(); }
    bool allowsReverseTransformation() const override { return false; }
    QVariant transformedValue(const QVariant &value) const override;

private:
    QString m_yesState;
    QString m_noState;
};
