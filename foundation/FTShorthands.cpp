/*
 * Calls a method of a QObject by name at run time, through Qt's meta-object system. perform()
 * counts the given arguments, has findMethod() look up the index, converts the arguments and
 * invokes the method directly in the caller's thread. A null receiver, an unknown name or a failed
 * conversion ends in an invalid QVariant before anything is called.
 */
#include "foundation/FTShorthands.h"

#include <QMetaMethod>

namespace {

int findMethod(const QMetaObject *meta, const QByteArray &method, int argumentCount)
{
    if (method.contains('('))
        return meta->indexOfMethod(QMetaObject::normalizedSignature(method.constData()).constData());
    // Methods of base classes have the lower indices, so counting down finds a derived class's
    // method before an inherited one of the same name and argument count.
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() != QMetaMethod::Slot && m.methodType() != QMetaMethod::Method)
            continue;
        if (m.name() == method && m.parameterCount() == argumentCount)
            return i;
    }
    return -1;
}

} // namespace

QVariant perform(QObject *receiver, const char *method, const QVariant &arg1, const QVariant &arg2)
{
    if (!receiver || !method)
        return QVariant();
    // An invalid arg1 makes the count 0 even when arg2 is valid.
    const int given = !arg1.isValid() ? 0 : (!arg2.isValid() ? 1 : 2);
    const QMetaObject *meta = receiver->metaObject();
    const int index = findMethod(meta, QByteArray(method), given);
    if (index < 0)
        return QVariant();
    const QMetaMethod m = meta->method(index);
    // A full signature is looked up without regard to the count, so "setShowLayoutElements(bool)"
    // given no argument stops here.
    if (m.parameterCount() != given)
        return QVariant();

    // Arguments converted to the parameter types; a QVariant parameter takes the value as is.
    QVariant args[2] = { arg1, arg2 };
    QGenericArgument generic[2];
    for (int i = 0; i < given; ++i) {
        const QMetaType type = m.parameterMetaType(i);
        if (type.id() == QMetaType::QVariant) {
            generic[i] = QGenericArgument("QVariant", &args[i]);
            continue;
        }
        // Converts in place: generic[i] points into args[i], which therefore has to live until the
        // invoke.
        if (!args[i].convert(type))
            return QVariant();
        generic[i] = QGenericArgument(type.name(), args[i].constData());
    }

    if (given > 0) {
        m.invoke(receiver, Qt::DirectConnection, generic[0], generic[1]);
        return QVariant();
    }
    const QMetaType returnType = m.returnMetaType();
    if (returnType.id() == QMetaType::Void || !returnType.isValid()) {
        m.invoke(receiver, Qt::DirectConnection);
        return QVariant();
    }
    QVariant result(returnType);
    if (returnType.id() == QMetaType::QVariant) {
        QVariant value;
        m.invoke(receiver, Qt::DirectConnection, QGenericReturnArgument("QVariant", &value));
        return value;
    }
    m.invoke(receiver, Qt::DirectConnection, QGenericReturnArgument(returnType.name(), result.data()));
    return result;
}
