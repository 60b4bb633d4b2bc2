#pragma once

// What the key groups of the wrapper share: value conversions and the builder of keys that
// follow the undoable setter pattern. Internal to the document library.

#include "document/CComponent.h"
#include "foundation/CDDColor.h"
#include "foundation/CDDImage.h"
#include "model/CFTComponent.h"

Q_DECLARE_METATYPE(CDDImageRef)

#include <QColor>
#include <QVariant>

namespace ckeys {

using Get = std::function<QVariant(const CComponent &)>;
using Change = std::function<void(CComponent &, const QVariant &)>;
// Turns a written value into the key's own type; null refuses it.
using Convert = QVariant (*)(const QVariant &);

QVariant asBool(const QVariant &v);
QVariant asInt(const QVariant &v);
QVariant asDouble(const QVariant &v);
// A double carried at single precision (the model keeps a float).
QVariant asFloat(const QVariant &v);
// An angle normalised into [0, 2pi).
QVariant asAngle(const QVariant &v);
QVariant asColor(const QVariant &v);
QVariant asString(const QVariant &v);
QVariant asStringList(const QVariant &v);
QVariant asAny(const QVariant &v);

inline QVariant colourOf(const CDDColor *c)
{
    return c && c->getData().isValid() ? QVariant(c->getData()) : QVariant();
}
inline QVariant colourOf(const CDDColor &c) { return colourOf(&c); }
inline CDDColor toCDDColor(const QVariant &v) { return CDDColor(v.value<QColor>()); }

// What a pattern key does beyond the plain steps.
struct Options
{
    // Sticky default: the same change, without undo, on the current element's default styles
    // (only after the guard passed).
    Change sticky;
    // Redraw before the change too (shape, geometry).
    bool redrawBefore = false;
    // Also posts the bounds notice after the redraw.
    bool boundsNotice = false;
    // Name only when the group has no name yet.
    bool nameOnlyIfEmpty = false;
    const char *table = "cc";
    // Runs between the guard and the undo registration (the geometry snapshot of barcodes).
    Change beforeUndo;
};

// A key that follows the pattern: read the old value with `get`; null or equal to the
// converted new value: nothing; sticky default; register the same key with the old value;
// `change`; show; name.
CComponent::Key pattern(const char *name, Get get, Convert convert, Change change, const char *action,
                        Options options = {});
void add(CComponent::KeyTable &table, const char *name, Get get, Convert convert, Change change, const char *action,
         Options options = {});
// Keys with their own setter, and read-only keys.
inline void addOwn(CComponent::KeyTable &table, const char *name, Get get, Change set)
{
    table.insert(QString::fromLatin1(name), CComponent::Key{std::move(get), std::move(set)});
}
// A read-only key: its setter ignores what is written.
inline CComponent::Key readOnly(Get get) { return {std::move(get), nullptr}; }

// The groups add their keys to the shared table.
void addFillKeys(CComponent::KeyTable &table);
void addShapeAndPictureKeys(CComponent::KeyTable &table);
void addTextKeys(CComponent::KeyTable &table);
void addBarcodeAndFieldKeys(CComponent::KeyTable &table);

// The model of a wrapper (never null inside a getter or setter that passed its gate).
inline CFTComponent *comp(const CComponent &w) { return w.ftComponent(); }

} // namespace ckeys

namespace ckeys {

// Where the file of a picture that came from the browsers lies, from the image's name, and
// its copy in the run's temporary folder: answers the reference to store (a path in the
// temporary folder; empty for an image without a file). With `secondCandidate` the first
// candidate (for clip art, the mask folder's file) is copied and, failing it, the named file;
// without it only the named file is copied.
QString resolvePictureReference(const QString &imageName, bool secondCandidate);

// The image carried by a key value (null when it holds none).
CDDImageRef imageOf(const QVariant &value);
QVariant imageValue(const CDDImageRef &image);

} // namespace ckeys
