/*
 * Reads, writes and observes values by key on top of Qt properties. Key paths are walked one key
 * at a time, handing the rest of the path to each key-value object met on the way. A change enters
 * through didChangeValueForKey, moves a global stamp, reaches the matching observers and the Qt
 * signal, and then spreads to dependent keys. Batch clients queue in one shared list that the
 * closing of the outermost batch drains. Observers and clients are held as raw pointers, so they
 * must leave these lists before they die.
 */
#include "platform/KeyValueObject.h"

#include "platform/KeyIdentityCache.h"

#include <QHash>
#include <QLoggingCategory>
#include <QMetaProperty>

#include <algorithm>
#include <atomic>

// Warnings are on by default and debug output is off, so reading an unknown key is silent while
// writing one is reported.
Q_LOGGING_CATEGORY(lcKeyValue, "lumora.keyvalue", QtWarningMsg)

namespace {

// class -> key -> keys that depend on it
QHash<const QMetaObject *, QHash<QString, QStringList>> &dependentKeyTable()
{
    static QHash<const QMetaObject *, QHash<QString, QStringList>> table;
    return table;
}

// class -> key -> its dependents and those of every superclass (most derived first), made on
// the first announcement of an object of that class: an announcement then costs one lookup of
// the key instead of one per class level. Emptied whenever the table changes.
QHash<const QMetaObject *, QHash<QString, QStringList>> &flattenedDependentKeys()
{
    static QHash<const QMetaObject *, QHash<QString, QStringList>> flat;
    return flat;
}

// Walks from the class up to the root and appends each level's dependents. If a base class maps
// "a" to "b" and its subclass maps "a" to "c", the subclass gets "a" -> ["c", "b"]. The result
// refers into the hash, so it must not be kept across a later insertion or clear.
const QHash<QString, QStringList> &dependentKeysOf(const QMetaObject *cls)
{
    auto &flat = flattenedDependentKeys();
    auto found = flat.constFind(cls);
    if (found != flat.constEnd())
        return *found;
    QHash<QString, QStringList> merged;
    const auto &table = dependentKeyTable();
    for (const QMetaObject *mo = cls; mo; mo = mo->superClass()) {
        const auto level = table.constFind(mo);
        if (level == table.constEnd())
            continue;
        for (auto it = level->constBegin(); it != level->constEnd(); ++it)
            merged[it.key()] += it.value();
    }
    return *flat.insert(cls, merged);
}

// Announcements ask for the same few keys of the same few classes over and over; the answers
// are cached per thread and dropped whenever the table changes.
std::atomic<quint64> g_dependentsGeneration{1};

QStringList cachedDependentKeys(const QMetaObject *cls, const QString &key)
{
    thread_local KeyIdentityCache<QStringList> cache;
    thread_local quint64 cacheGeneration = 0;
    // The acquire load pairs with the release increment in setDependentKeys. A thread whose cache
    // carries another generation drops it before asking, so it does not answer from an older
    // table.
    const quint64 generation = g_dependentsGeneration.load(std::memory_order_acquire);
    if (cacheGeneration != generation) {
        cache.clear();
        cacheGeneration = generation;
    }
    return cache.value(cls, key, [cls](const QString &k) {
        const QHash<QString, QStringList> &table = dependentKeysOf(cls);
        const auto found = table.constFind(k);
        return found == table.constEnd() ? QStringList() : *found;
    });
}

int g_batchDepth = 0;
quint64 g_changeStamp = 0;
std::vector<kv::detail::BatchClient *> &pendingClients()
{
    static std::vector<kv::detail::BatchClient *> clients;
    return clients;
}

} // namespace

// ---- markers and helpers ------------------------------------------------------------------

QVariant kv::marker(KeyValueMarker::Kind kind)
{
    return QVariant::fromValue(KeyValueMarker{kind});
}

// `kind` is written only when the value is a marker; a caller must check the result before reading
// it.
bool kv::isMarker(const QVariant &value, KeyValueMarker::Kind *kind)
{
    if (value.metaType() != QMetaType::fromType<KeyValueMarker>())
        return false;
    if (kind)
        *kind = static_cast<KeyValueMarker::Kind>(static_cast<const KeyValueMarker *>(value.constData())->kind);
    return true;
}

QVariant kv::fromObject(QObject *object)
{
    return QVariant::fromValue<QObject *>(object);
}

KeyValueObject *kv::toObject(const QVariant &value)
{
    // The flag guarantees that the variant stores a pointer to a QObject or a subclass, which
    // makes the cast below valid. A null pointer, or an object that is not a KeyValueObject, comes
    // out as null.
    if (!(value.metaType().flags() & QMetaType::PointerToQObject))
        return nullptr;
    return qobject_cast<KeyValueObject *>(*static_cast<QObject *const *>(value.constData()));
}

// Goes by the stored type and not by what could be converted: the string "12" is not a number
// here.
bool kv::isNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

QVariant kv::valueForKey(const QVariant &target, const QString &key)
{
    if (KeyValueObject *object = toObject(target))
        return object->valueForKey(key);
    switch (target.metaType().id()) {
    case QMetaType::QVariantMap:
        return static_cast<const QVariantMap *>(target.constData())->value(key);
    case QMetaType::QVariantHash:
        return static_cast<const QVariantHash *>(target.constData())->value(key);
    // Every element contributes one entry, null if it has no answer, so positions match the source
    // list. Two objects whose "width" is 10 and 20 give [10, 20]; nested lists give nested
    // results.
    case QMetaType::QVariantList: {
        const auto &list = *static_cast<const QVariantList *>(target.constData());
        QVariantList values;
        values.reserve(list.size());
        for (const QVariant &element : list)
            values.append(valueForKey(element, key));
        return values;
    }
    default:
        break;
    }
    if (isMarker(target))
        return target;
    return {};
}

QStringList kv::splitKeyPath(const QString &path)
{
    // Empty parts are kept: "a..b" gives three keys, and an empty path gives one empty key.
    return path.split(QLatin1Char('.'));
}

KeyValueObserver::~KeyValueObserver() = default;

kv::detail::BatchClient::~BatchClient()
{
    cancelFlush();
}

// The flag keeps a client in the list at most once, however many changes it gathers. The flush
// runs when an outermost batch closes, not from here.
void kv::detail::BatchClient::scheduleFlush()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    pendingClients().push_back(this);
}

void kv::detail::BatchClient::cancelFlush()
{
    if (!m_scheduled)
        return;
    m_scheduled = false;
    auto &clients = pendingClients();
    clients.erase(std::remove(clients.begin(), clients.end(), this), clients.end());
}

// ---- KeyValueObject -----------------------------------------------------------------------

KeyValueObject::KeyValueObject(QObject *parent)
    : QObject(parent)
{
}

KeyValueObject::~KeyValueObject()
{
    // The stamp moves here too, because an answer cached under the old stamp may refer to this
    // object.
    ++g_changeStamp;
    std::vector<Observation> observers;
    // Emptying the list first means that an observer calling removeObserver from its callback
    // finds nothing and cannot disturb the loop below.
    observers.swap(m_observers);
    ++m_generation;
    std::vector<KeyValueObserver *> told;
    for (const Observation &o : observers) {
        // An observer registered for several keys is told once. The subclass parts of this object
        // are already destroyed by now, so observers must not expect subclass behaviour from the
        // pointer they get.
        if (std::find(told.begin(), told.end(), o.observer) != told.end())
            continue;
        told.push_back(o.observer);
        o.observer->observedObjectDestroyed(this);
    }
}

QVariant KeyValueObject::valueForKey(const QString &key) const
{
    const int index = metaObject()->indexOfProperty(key.toLatin1().constData());
    if (index < 0) {
        qCDebug(lcKeyValue) << metaObject()->className() << "has no key" << key;
        return {};
    }
    return metaObject()->property(index).read(this);
}

void KeyValueObject::setValueForKey(const QVariant &value, const QString &key)
{
    const int index = metaObject()->indexOfProperty(key.toLatin1().constData());
    if (index < 0) {
        qCWarning(lcKeyValue) << metaObject()->className() << "cannot set unknown key" << key;
        return;
    }
    // Announced only after a successful write; a property that refuses the write, such as a
    // read-only one, leaves observers untouched.
    if (metaObject()->property(index).write(this, value))
        didChangeValueForKey(key);
}

QVariant KeyValueObject::valueForKeyPath(const QStringList &keys, int from) const
{
    // A path with no keys left ends at this object itself.
    if (from >= keys.size())
        return kv::fromObject(const_cast<KeyValueObject *>(this));
    QVariant value = valueForKey(keys.at(from));
    for (int i = from + 1; i < keys.size(); ++i) {
        // Handing over the rest of the path, instead of asking for one key, lets a subclass that
        // overrides valueForKeyPath decide how the remainder is answered. For "a.b.c", if "a" is
        // an object it receives "b.c"; if it is a list, "b" and then "c" are gathered from its
        // elements.
        if (KeyValueObject *object = kv::toObject(value))
            return object->valueForKeyPath(keys, i);
        if (!value.isValid())
            return value;
        value = kv::valueForKey(value, keys.at(i));
    }
    return value;
}

void KeyValueObject::setValueForKeyPath(const QVariant &value, const QStringList &keys, int from)
{
    if (from >= keys.size())
        return;
    if (from == keys.size() - 1) {
        setValueForKey(value, keys.at(from));
        return;
    }
    // This copy keeps the list alive and unchanged during the loop below, even if one of the
    // setters replaces the list held by its owner.
    const QVariant next = valueForKey(keys.at(from));
    if (KeyValueObject *object = kv::toObject(next)) {
        object->setValueForKeyPath(value, keys, from + 1);
    } else if (next.metaType().id() == QMetaType::QVariantList) {
        // The write fans out: with three objects in the list, each one receives the same value for
        // the rest of the path. Elements that are not key-value objects are skipped.
        for (const QVariant &element : *static_cast<const QVariantList *>(next.constData()))
            if (KeyValueObject *object = kv::toObject(element))
                object->setValueForKeyPath(value, keys, from + 1);
    }
    // Markers and null: nothing to set.
}

QVariant KeyValueObject::valueForKeyPath(const QString &path) const
{
    return valueForKeyPath(kv::splitKeyPath(path), 0);
}

void KeyValueObject::setValueForKeyPath(const QVariant &value, const QString &path)
{
    setValueForKeyPath(value, kv::splitKeyPath(path), 0);
}

void KeyValueObject::didChangeValueForKey(const QString &key)
{
    // Counted before announce can return early, so the stamp moves even when nobody observes this
    // object.
    ++g_changeStamp;
    announce(key, 0);
}

// Works depth first: direct observers, then the signal, then the same for each dependent key, so a
// dependent's own dependents are announced before the next sibling.
void KeyValueObject::announce(const QString &key, int depth)
{
    // No one to tell, for this key or any that depends on it: a write to a large selection of
    // objects that nothing observes stays a plain loop.
    if (m_observers.empty() && !m_changeListened.load(std::memory_order_relaxed))
        return;
    if (!m_observers.empty()) {
        // Observers may add or remove observations while being told; call only those that
        // matched when the announcement began and are still registered.
        KeyValueObserver *inline_[8];
        std::vector<KeyValueObserver *> spill;
        KeyValueObserver **targets = inline_;
        int count = 0;
        for (const Observation &o : m_observers) {
            if (!o.key.isEmpty() && o.key != key)
                continue;
            // Up to eight targets need no allocation. The ninth match moves the first eight into
            // the vector, and it and later ones are appended there.
            if (count == 8) {
                spill.assign(inline_, inline_ + 8);
                targets = nullptr;
            }
            if (targets)
                targets[count] = o.observer;
            else
                spill.push_back(o.observer);
            ++count;
        }
        // The address is taken only once the vector is complete, since an earlier one could be
        // left dangling when it grows.
        if (!targets)
            targets = spill.data();
        const unsigned generation = m_generation;
        for (int i = 0; i < count; ++i) {
            KeyValueObserver *observer = targets[i];
            // Removal bumps the generation, so the search through the registrations is paid for
            // only after an observer has actually left during this announcement.
            if (m_generation != generation) {
                const bool still = std::any_of(m_observers.begin(), m_observers.end(),
                                               [observer](const Observation &o) { return o.observer == observer; });
                if (!still)
                    continue;
            }
            observer->observedValueChanged(this, key);
        }
    }
    Q_EMIT valueChanged(key);

    // The depth limit ends cycles such as "a" -> "b" -> "a". The original key has depth 0, and
    // keys reached at depth 9 are still announced but spread no further.
    if (dependentKeyTable().isEmpty() || depth > 8)
        return;
    // A copy: an observer told below may add dependent keys, which rebuilds the table.
    const QStringList keys = cachedDependentKeys(metaObject(), key);
    for (const QString &dependent : keys)
        announce(dependent, depth + 1);
}

void KeyValueObject::connectNotify(const QMetaMethod &signal)
{
    // Qt may call this in the thread that makes the connection, which is why the flag is atomic.
    static const QMetaMethod changed = QMetaMethod::fromSignal(&KeyValueObject::valueChanged);
    if (signal == changed)
        m_changeListened.store(true, std::memory_order_relaxed);
    QObject::connectNotify(signal);
}

void KeyValueObject::addObserver(KeyValueObserver *observer, const QString &key)
{
    // Duplicates are not filtered: registering the same observer and key twice means two calls per
    // change, and each needs its own removal through the two-argument removeObserver.
    if (observer)
        m_observers.push_back({observer, key});
}

void KeyValueObject::removeObserver(KeyValueObserver *observer, const QString &key)
{
    auto it = std::find_if(m_observers.begin(), m_observers.end(), [&](const Observation &o) {
        return o.observer == observer && o.key == key;
    });
    if (it == m_observers.end())
        return;
    m_observers.erase(it);
    ++m_generation;
}

void KeyValueObject::removeObserver(KeyValueObserver *observer)
{
    const auto before = m_observers.size();
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(),
                                     [&](const Observation &o) { return o.observer == observer; }),
                      m_observers.end());
    if (m_observers.size() != before)
        ++m_generation;
}

// Adds to the existing dependents instead of replacing them. Duplicates and the key itself are
// left out, since a key depending on itself would be announced repeatedly.
void KeyValueObject::setDependentKeys(const QMetaObject *cls, const QString &key, const QStringList &dependents)
{
    // Both derived caches are invalidated, the flattened table by clearing it and the per-thread
    // ones by the new generation; otherwise classes already announced would keep their former
    // dependents.
    flattenedDependentKeys().clear();
    g_dependentsGeneration.fetch_add(1, std::memory_order_release);
    QStringList &list = dependentKeyTable()[cls][key];
    for (const QString &d : dependents)
        if (!list.contains(d) && d != key)
            list.append(d);
}

void KeyValueObject::beginChangeBatch()
{
    ++g_batchDepth;
}

void KeyValueObject::endChangeBatch()
{
    if (g_batchDepth == 0) {
        qCWarning(lcKeyValue, "endChangeBatch without a matching beginChangeBatch");
        return;
    }
    // Inner batches only count down; with depth 2, the first end leaves 1 and delivers nothing.
    if (g_batchDepth > 1) {
        --g_batchDepth;
        return;
    }
    // Flush while still counted as inside, so announcements made by the flush itself (a
    // control writing back) are gathered too and delivered in this same loop. A client that
    // is destroyed by another's flush leaves the list through its destructor.
    auto &clients = pendingClients();
    int guard = 0;
    // The bound stops clients that keep rescheduling one another from looping forever.
    while (!clients.empty() && guard++ < 100000) {
        kv::detail::BatchClient *client = clients.front();
        // Taken off the list before it runs, so the client can schedule itself again during its
        // flush or be destroyed by it.
        clients.erase(clients.begin());
        client->runFlush();
    }
    --g_batchDepth;
}

quint64 KeyValueObject::changeStamp()
{
    return g_changeStamp;
}

bool KeyValueObject::isInChangeBatch()
{
    return g_batchDepth > 0;
}
