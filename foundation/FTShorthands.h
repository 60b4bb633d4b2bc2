#pragma once

#include <QByteArray>
#include <QObject>
#include <QVariant>
#include <QVariantList>

#include <type_traits>
#include <utility>

// Small shorthands for building values and sending optional messages.

// A number value.
inline QVariant num(unsigned long v)
{
    return QVariant::fromValue<qulonglong>(v);
}
inline QVariant num(unsigned int v)
{
    return QVariant::fromValue(v);
}
inline QVariant num(int v)
{
    return QVariant::fromValue(v);
}
inline QVariant num(long long v)
{
    return QVariant::fromValue<qlonglong>(v);
}
inline QVariant num(double v)
{
    return QVariant::fromValue(v);
}
inline QVariant num(bool v)
{
    return QVariant::fromValue(v);
}

namespace lumora::detail {
// A value as a QVariant; absent values (null pointers, null strings) become invalid.
template <typename T> QVariant toVariant(const T &v)
{
    if constexpr (std::is_same_v<T, QVariant>) {
        return v;
    } else if constexpr (std::is_pointer_v<
                             T> && std::is_base_of_v<QObject, std::remove_cv_t<std::remove_pointer_t<T>>>) {
        return v ? QVariant::fromValue(const_cast<QObject *>(static_cast<const QObject *>(v))) : QVariant();
    } else if constexpr (std::is_convertible_v<const T &, QString>) {
        const QString s(v);
        return s.isNull() ? QVariant() : QVariant(s);
    } else {
        return QVariant::fromValue(v);
    }
}
} // namespace lumora::detail

// A list of the present values among the arguments, in order; absent ones (invalid
// QVariants, null pointers, null strings) are skipped, not terminating.
template <typename... Values> QVariantList arr(const Values &...values)
{
    QVariantList list;
    list.reserve(sizeof...(values));
    auto add = [&list](const QVariant &v) {
        if (v.isValid())
            list.append(v);
    };
    (add(lumora::detail::toVariant(values)), ...);
    return list;
}

namespace lumora::detail {
inline bool isAbsent(const QVariant &v)
{
    return !v.isValid();
}
inline bool isAbsent(const QString &s)
{
    return s.isNull();
}
template <typename T> bool isAbsent(T *p)
{
    return p == nullptr;
}
} // namespace lumora::detail

// The first argument that is present; the last one when all the others are absent
// (present or not).
template <typename T> T logOr(const T &last)
{
    return last;
}
template <typename T, typename... Rest> T logOr(const T &first, const Rest &...rest)
{
    static_assert((std::is_convertible_v<Rest, T> && ...), "logOr takes values of one type");
    return lumora::detail::isAbsent(first) ? logOr<T>(static_cast<T>(rest)...) : first;
}

// Calls `method` of `receiver` when the receiver has it as an invokable method or slot;
// answers an invalid QVariant otherwise. `method` is a name ("document") or a full signature
// ("setShowLayoutElements(bool)"); a bare name matches the method of that name taking as
// many arguments as are given: none when `arg1` is invalid, one when `arg2` is invalid, two
// otherwise. Arguments are converted to the parameter types. Only the call without
// arguments answers the method's result; the others answer an invalid QVariant.
QVariant perform(
    QObject *receiver, const char *method, const QVariant &arg1 = QVariant(), const QVariant &arg2 = QVariant());
