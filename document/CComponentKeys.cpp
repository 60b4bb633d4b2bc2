// The pieces every key group shares: conversions of written values, the builder of pattern
// keys, and the shared type lists of pop-up menus.

#include "document/CComponentKeys_p.h"

#include "foundation/FTUtilities.h"
#include "platform/KeyValueObject.h"

#include <QStringList>

namespace ckeys {

// A bool passes unchanged and a number becomes whether it is nonzero. Anything else gives null,
// which makes the setter built by pattern() return before it touches the model.
QVariant asBool(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v;
    return kv::isNumber(v) ? QVariant(v.toBool()) : QVariant();
}

// QVariant's own comparison goes through the meta-type system; the values most keys carry,
// flags and whole numbers, are compared directly.
static bool sameValue(const QVariant &a, const QVariant &b)
{
    // The direct comparison needs both sides to hold the same type. A mixed pair, say an int 1
    // against a double 1.0, goes on to QVariant's own operator.
    const int type = a.typeId();
    if (type == b.typeId()) {
        if (type == QMetaType::Bool)
            return *static_cast<const bool *>(a.constData()) == *static_cast<const bool *>(b.constData());
        if (type == QMetaType::Int)
            return *static_cast<const int *>(a.constData()) == *static_cast<const int *>(b.constData());
    }
    return a == b;
}

QVariant asInt(const QVariant &v)
{
    // A fraction is cut towards zero, as an integer conversion does (5.7 gives 5).
    return kv::isNumber(v) ? QVariant(int(v.toDouble())) : QVariant();
}

QVariant asDouble(const QVariant &v)
{
    return kv::isNumber(v) ? QVariant(v.toDouble()) : QVariant();
}

// The detour through float rounds the value as the model's storage does: 0.1 becomes about
// 0.100000001, the same double a getter makes from a stored float 0.1. Without it, writing an
// unchanged value would look like a change.
QVariant asFloat(const QVariant &v)
{
    return kv::isNumber(v) ? QVariant(double(float(v.toDouble()))) : QVariant();
}

QVariant asAngle(const QVariant &v)
{
    return kv::isNumber(v) ? QVariant(FTNormalizeMathAngle(v.toDouble())) : QVariant();
}

// A value that holds no colour converts to an invalid QColor, so it ends as null and the write is
// dropped.
QVariant asColor(const QVariant &v)
{
    const QColor c = v.value<QColor>();
    return c.isValid() ? QVariant(c) : QVariant();
}

// Markers are refused even if they convert to text, so a placeholder cannot end up stored as a
// string. An empty string is still a valid result.
QVariant asString(const QVariant &v)
{
    return v.canConvert<QString>() && !kv::isMarker(v) ? QVariant(v.toString()) : QVariant();
}

QVariant asStringList(const QVariant &v)
{
    return v.canConvert<QStringList>() && !kv::isMarker(v) ? QVariant(v.toStringList()) : QVariant();
}

QVariant asAny(const QVariant &v)
{
    return v;
}

CComponent::Key pattern(const char *name, Get get, Convert convert, Change change, const char *action,
                        Options options)
{
    CComponent::Key key;
    key.get = get;
    const QString keyName = QString::fromLatin1(name);
    key.set = [keyName, get, convert, change, action, options](CComponent &w, const QVariant &written) {
        // A null old value means the key does not apply to this component. This early return is
        // also what lets the change callbacks rely on the checks made in their getter.
        const QVariant old = get(w);
        const QVariant value = convert(written);
        if (!old.isValid() || !value.isValid() || sameValue(old, value))
            return;
        if (options.sticky && w.currentCoreDoc())
            options.sticky(w, value);
        if (options.beforeUndo)
            options.beforeUndo(w, value);
        // Registered before the change. Undo writes the old value through this same setter, which
        // registers the value it replaces, and that gives redo.
        w.registerUndoForKey(keyName, old);
        if (options.redrawBefore)
            w.invalidate();
        change(w, value);
        w.show();
        if (options.boundsNotice)
            w.postBoundsNotice();
        w.nameAction(action, options.table, options.nameOnlyIfEmpty);
    };
    return key;
}

void add(CComponent::KeyTable &table, const char *name, Get get, Convert convert, Change change, const char *action,
         Options options)
{
    table.insert(QString::fromLatin1(name), pattern(name, std::move(get), convert, std::move(change), action,
                                                    std::move(options)));
}

} // namespace ckeys
