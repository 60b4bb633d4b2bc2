#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <vector>

class KeyValueObject;

// The three markers a key path answers in place of a value: nothing is selected (or there is
// no front window), the selected objects disagree, or the key does not apply. They travel
// inside a QVariant, so transformers and bound controls can tell them from real values.
struct KeyValueMarker
{
    enum Kind { NoSelection = 1, MultipleValues = 2, NotApplicable = 3 };
    int kind = NoSelection;
    friend bool operator==(KeyValueMarker a, KeyValueMarker b) { return a.kind == b.kind; }
    friend bool operator!=(KeyValueMarker a, KeyValueMarker b) { return a.kind != b.kind; }
};
Q_DECLARE_METATYPE(KeyValueMarker)

namespace kv {

QVariant marker(KeyValueMarker::Kind kind);
inline QVariant noSelectionMarker() { return marker(KeyValueMarker::NoSelection); }
inline QVariant multipleValuesMarker() { return marker(KeyValueMarker::MultipleValues); }
inline QVariant notApplicableMarker() { return marker(KeyValueMarker::NotApplicable); }

// Whether `value` is one of the markers; `kind` receives which.
bool isMarker(const QVariant &value, KeyValueMarker::Kind *kind = nullptr);
inline bool isMarker(const QVariant &value, KeyValueMarker::Kind kind)
{
    KeyValueMarker::Kind k;
    return isMarker(value, &k) && k == kind;
}

// Objects travel as QObject pointers; lists of objects as QVariantList of them.
QVariant fromObject(QObject *object);
KeyValueObject *toObject(const QVariant &value);

// Whether the value is a number (integers, floating point and booleans, as the design's
// number objects are).
bool isNumber(const QVariant &value);

// `key` of any value that answers keys: a key-value object, a map (its entry), a list (the
// list of the values of its elements) or a marker (the marker itself). Anything else: null.
QVariant valueForKey(const QVariant &target, const QString &key);

QStringList splitKeyPath(const QString &path);

} // namespace kv

// Receives the change announcements of the keys it observes (see KeyValueObject::addObserver).
class KeyValueObserver
{
public:
    virtual ~KeyValueObserver();
    virtual void observedValueChanged(KeyValueObject *object, const QString &key) = 0;
    // The observed object is being destroyed; its observations are already gone.
    virtual void observedObjectDestroyed(KeyValueObject * /*object*/) {}
};

// The base of every object that the user interface reaches through key paths.
//
// Contract (see docs/bindings.md):
// - valueForKey answers the value of one key; the default reads the Qt property of that name
//   and answers null (an invalid QVariant) for an unknown key.
// - setValueForKey stores a value; the default writes the Qt property. A setter announces its
//   change itself (didChangeValueForKey), after the new value is readable.
// - Key paths ("a.b.c") walk from object to object: each step asks the current target for one
//   key; a list answers the values of its elements; a marker answers itself.
// - didChangeValueForKey announces a change of one key to the observers of that key, to the
//   Qt signal valueChanged, and to the keys that depend on it (setDependentKeys).
// - Announcements made inside a change batch reach key-path observers once, at the end of
//   the outermost batch (KeyValueChangeBatch).
class KeyValueObject : public QObject
{
    Q_OBJECT
public:
    explicit KeyValueObject(QObject *parent = nullptr);
    ~KeyValueObject() override;

    virtual QVariant valueForKey(const QString &key) const;
    virtual void setValueForKey(const QVariant &value, const QString &key);

    // Walks keys[from..]; the first key is asked of this object.
    virtual QVariant valueForKeyPath(const QStringList &keys, int from = 0) const;
    virtual void setValueForKeyPath(const QVariant &value, const QStringList &keys, int from = 0);
    QVariant valueForKeyPath(const QString &path) const;
    void setValueForKeyPath(const QVariant &value, const QString &path);

    void didChangeValueForKey(const QString &key);

    // Observers of one key of this object (`key` empty: every key). Not owned; an observer
    // removes itself before it is destroyed.
    void addObserver(KeyValueObserver *observer, const QString &key);
    void removeObserver(KeyValueObserver *observer, const QString &key);
    void removeObserver(KeyValueObserver *observer);
    int observerCount() const { return static_cast<int>(m_observers.size()); }

    // The dependent-key table: a change of `key` of an object of class `cls` (or a subclass)
    // also announces each of `dependents`.
    static void setDependentKeys(const QMetaObject *cls, const QString &key, const QStringList &dependents);

    // Change batches (nestable). While one is open, key-path observers gather announcements
    // and deliver them once when the outermost batch closes.
    static void beginChangeBatch();
    static void endChangeBatch();
    static bool isInChangeBatch();

    // A counter that moves on with every announcement of any object (and every destruction):
    // answers derived from key values stay valid while it stands still.
    static quint64 changeStamp();

Q_SIGNALS:
    void valueChanged(const QString &key);

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    void announce(const QString &key, int depth);

    struct Observation
    {
        KeyValueObserver *observer;
        QString key;
    };
    std::vector<Observation> m_observers;
    unsigned m_generation = 0; // bumped when an observer is removed
    // Set once anything connects to valueChanged, and kept: an object that no one observes and
    // no one ever listened to can skip its announcements.
    std::atomic<bool> m_changeListened{false};
};

// Opens a change batch for its lifetime.
class KeyValueChangeBatch
{
public:
    KeyValueChangeBatch() { KeyValueObject::beginChangeBatch(); }
    ~KeyValueChangeBatch() { KeyValueObject::endChangeBatch(); }
    KeyValueChangeBatch(const KeyValueChangeBatch &) = delete;
    KeyValueChangeBatch &operator=(const KeyValueChangeBatch &) = delete;
};

// Called at the end of the outermost change batch (key-path observers register here).
namespace kv::detail {
class BatchClient
{
public:
    virtual ~BatchClient();
    virtual void flushBatch() = 0;
    void scheduleFlush();
    void cancelFlush();
    bool isFlushScheduled() const { return m_scheduled; }
    void runFlush()
    {
        m_scheduled = false;
        flushBatch();
    }

private:
    bool m_scheduled = false;
};
} // namespace kv::detail
