// Wrapper keys of barcodes, counter fields, data-file fields and picture-title fields.

#include "document/CComponentKeys_p.h"

#include "barcode/Barcode.h"
#include "barcode/BarcodeTextEncoding.h"
#include "barcode/CFTBarCode.h"
#include "document/CCDocument.h"
#include "model/CFTCounterField.h"
#include "model/CFTFileField.h"
#include "model/CFTPhotoTitleFields.h"
#include "platform/KeyValueArrayController.h"
#include "platform/UndoManager.h"

// Lets a QVariant carry FTOpenFileDataOptions, which the barcodeDataArrayOptions and
// fileFieldOptions keys need to hand the options out, take them back and record them for Undo.
Q_DECLARE_METATYPE(FTOpenFileDataOptions)

namespace ckeys {

namespace {

// Reads through valueForKey, so setters and derived keys see exactly what an outside reader of the
// key sees, including the invalid value that marks a key which does not apply.
QVariant key(const CComponent &w, const char *name)
{
    return w.valueForKey(QString::fromLatin1(name));
}

// Null when the wrapped component is not a barcode or there is no component at all. The getters
// turn that null into an invalid QVariant, and the setters take the invalid old value as the sign
// to leave.
CFTBarCode *barcode(const CComponent &w)
{
    return dynamic_cast<CFTBarCode *>(comp(w));
}

// The symbol as the getters read it (no size recorded, no rebuild).
Barcode *symbol(const CComponent &w)
{
    CFTBarCode *b = barcode(w);
    return b ? b->symbology() : nullptr;
}

// Converter for the 64-bit counter keys; anything that is not a number gives an invalid value. For
// example, 9007199254740993 (2^53 + 1) held as an integer passes unchanged, while a detour through
// double would turn it into 9007199254740992.
QVariant asInt64(const QVariant &v)
{
    if (!kv::isNumber(v))
        return {};
    // Whole numbers beyond 2^53 stay exact when they came as integers.
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return QVariant(ok ? n : qlonglong(v.toDouble()));
}

// A barcode resizes itself with its content: the old frame is registered so that Undo puts
// it back after the old content.
void geometrySnapshot(CComponent &w, const QVariant &)
{
    // Must run before the content changes, since the four numbers are copied here and not when
    // Undo runs. The document, in contrast, is looked up only at Undo time, and a wrapper without
    // one then skips the step. The unused QVariant parameter lets the function serve as the
    // beforeUndo hook.
    CFTComponent *c = comp(w);
    const double x = c->GetOriginX(), y = c->GetOriginY(), width = c->GetSizeX(), height = c->GetSizeY();
    w.registerUndo([x, y, width, height](CComponent &self) {
        if (CCDocument *document = self.document())
            document->setFrame(x, y, width, height, false, {&self}, false);
    });
}

// Options for keys whose change can alter the size of the symbol: the frame is recorded ahead of
// the key's own undo step, and a bounds notice is asked for unless the caller passes false.
Options barcodeOptions(bool boundsNotice = true)
{
    Options o;
    o.beforeUndo = geometrySnapshot;
    o.boundsNotice = boundsNotice;
    return o;
}

// A barcode key that reads the symbol and changes it through getBarcode.
void addSymbolKey(CComponent::KeyTable &t, const char *name, std::function<QVariant(Barcode *)> get, Convert convert,
                  std::function<void(Barcode *, const QVariant &)> set, const char *action, Options options)
{
    // Reading goes through symbol and writing through getBarcode, so a mere read does not rebuild
    // anything. The write dereferences barcode(w) without a test and must therefore be reached
    // only for barcode wrappers; for other components the getter reports an invalid value.
    add(
        t, name,
        [get](const CComponent &w) {
            Barcode *s = symbol(w);
            return s ? get(s) : QVariant();
        },
        convert, [set](CComponent &w, const QVariant &v) { set(barcode(w)->getBarcode(), v); }, action, options);
}

// Registers a key that can only be read, with a null setter. It serves the "can change" flags and
// also values derived from the file options, such as the file name and column.
void addSymbolFlag(CComponent::KeyTable &t, const char *name, std::function<QVariant(Barcode *)> get)
{
    addOwn(
        t, name,
        [get](const CComponent &w) {
            Barcode *s = symbol(w);
            return s ? get(s) : QVariant();
        },
        nullptr);
}

// Every item is decoded as Mac Roman whatever the barcode type, unlike barcodeData, which picks
// its charset by type. The result is a list of strings, so the barcodeDataArray setter can compare
// it directly with what was written.
QStringList decodedItems(Barcode *s)
{
    QStringList items;
    for (const QByteArray &item : s->dataArray())
        items << barcodeDecodeText(item, BarcodeCharset::MacRoman);
    return items;
}

// Casts to the wanted field class and gives null for any other component, which is how one key
// table can serve all kinds of components.
template<class Field>
Field *field(const CComponent &w)
{
    return dynamic_cast<Field *>(comp(w));
}

// Shared body of the three picture-title keys, which differ only in field class, key name and
// action. The key name is captured as a QString copy, but action is captured as a bare pointer, so
// the caller has to pass text that outlives the table, such as a string literal.
template<class Field>
void addTitles(CComponent::KeyTable &t, const char *name, const char *action)
{
    const QString keyName = QString::fromLatin1(name);
    addOwn(
        t, name,
        [](const CComponent &w) {
            const Field *f = field<Field>(w);
            return f ? QVariant(f->dataArray()) : QVariant();
        },
        [keyName, action](CComponent &w, const QVariant &written) {
            Field *f = field<Field>(w);
            const QVariant titles = asStringList(written);
            // The null test has to come first because the last comparison dereferences f. Writing
            // the titles already present ends here, so it leaves no undo step and no redraw.
            if (!f || !titles.isValid() || QVariant(f->dataArray()) == titles)
                return;
            // The old titles are registered before setDataArray replaces them; afterwards they
            // could no longer be read from the field.
            w.registerUndoForKey(keyName, QVariant(f->dataArray()));
            f->setDataArray(titles.toStringList());
            w.show();
            w.postBoundsNotice();
            w.nameAction(action);
        });
}

} // namespace

// Fills the key table with getters and setters for barcodes and three kinds of fields. A getter
// returns an invalid QVariant when the component is of another kind. Most hand-written setters
// follow one order: read the old value, convert the new one, leave if either is invalid or both
// are equal, register Undo, change the model, then redraw. Keep registration ahead of the change,
// or Undo would record the new state.
void addBarcodeAndFieldKeys(CComponent::KeyTable &t)
{
    // --- barcodes ---
    addOwn(
        t, "barcodeType",
        [](const CComponent &w) {
            const CFTBarCode *b = barcode(w);
            return b ? QVariant(b->typeOfBarcode()) : QVariant();
        },
        [](CComponent &w, const QVariant &written) {
            // An invalid old value means the component is not a barcode, so past the test below
            // barcode(w) can be dereferenced. Types 0 to 11 are accepted; a 12 or a -1 is dropped
            // without any change.
            const QVariant old = key(w, "barcodeType");
            const QVariant type = asInt(written);
            if (!old.isValid() || !type.isValid() || old == type || type.toInt() < 0 || type.toInt() > 11)
                return;
            // The user's settings pass to the new symbol; a setting the old one did not offer
            // is written as off or 0.
            static const char *const carried[] = {
                "barcodeConstrainStandard", "barcodeScale",        "barcodeInputType",
                "barcodeData",              "barcodeDataArray",    "barcodeHaveChecksum",
                "barcodeHaveHumanReadableText", "barcodeCounterStart", "barcodeCounterIncrement",
                "barcodeDataArrayOptions"};
            // The settings are read while the old symbol still exists, because setTypeOfBarcode
            // makes the later reads answer for the new type. The values keep the order of the
            // carried list, and both loops below pair them by index.
            QVariantList values;
            for (const char *name : carried)
                values << key(w, name);
            geometrySnapshot(w, {});
            // What the new symbology refuses (a lettered value, say) comes back after the old
            // type on Undo, before the old frame.
            w.registerUndo([values](CComponent &self) {
                for (std::size_t i = 0; i < std::size(carried); ++i)
                    if (values[int(i)].isValid())
                        self.setValueForKey(values[int(i)], QString::fromLatin1(carried[i]));
            });
            // Registered last of the three steps, so Undo runs it first: the old type has to be
            // back before the old settings are written to it.
            w.registerUndoForKey(QStringLiteral("barcodeType"), old);
            barcode(w)->setTypeOfBarcode(type.toInt());
            // The writes in the loop go through the ordinary setters, which register Undo
            // themselves. Registration is off meanwhile, since the step holding the saved values
            // already covers them, and it has to be switched on again before leaving.
            UndoManager *undo = w.undoManager();
            if (undo)
                undo->disableUndoRegistration();
            for (std::size_t i = 0; i < std::size(carried); ++i) {
                QVariant v = values[i];
                // Indexes 3, 4 and 9 are the data, the data array and the file options, for which
                // 0 is no fitting replacement, so they are skipped when missing. For instance, an
                // old symbol that could not change barcodeConstrainStandard leaves index 0
                // invalid, and the new symbol is given 0 there.
                if (!v.isValid() && i != 3 && i != 4 && i != 9)
                    v = QVariant(0);
                if (v.isValid())
                    w.setValueForKey(v, QString::fromLatin1(carried[i]));
            }
            if (undo)
                undo->enableUndoRegistration();
            w.show();
            w.nameAction("Change Barcode Type");
        });
    // Takes the numbers listed by barcodeInputTypes: 0 for a value, 1 for a file, 2 for a counter.
    addSymbolKey(
        t, "barcodeInputType", [](Barcode *s) { return QVariant(int(s->inputType())); }, asInt,
        [](Barcode *s, const QVariant &v) { s->setInputType(v.toInt()); }, "Change Barcode Input", barcodeOptions());
    // A single value is stored as bytes and shown as text, and both directions use the charset of
    // the current barcode type. This is why a change of type reads the text first and writes it
    // again afterwards, letting it be encoded anew.
    addOwn(
        t, "barcodeData",
        [](const CComponent &w) {
            const CFTBarCode *b = barcode(w);
            return b ? QVariant(barcodeDecodeText(b->symbology()->dataValue(), barcodeCharsetForType(b->typeOfBarcode())))
                     : QVariant();
        },
        [](CComponent &w, const QVariant &written) {
            CFTBarCode *b = barcode(w);
            const QVariant old = key(w, "barcodeData");
            const QVariant value = asString(written);
            if (!b || !old.isValid() || !value.isValid() || old == value)
                return;
            // Text that the charset of this type cannot express stops here, before any undo step
            // is registered.
            QByteArray bytes;
            if (!barcodeEncodeText(value.toString(), barcodeCharsetForType(b->typeOfBarcode()), &bytes))
                return;
            // A value the symbology refuses changes nothing, so it records nothing either.
            if (!b->symbology()->validStringForData(bytes))
                return;
            geometrySnapshot(w, {});
            w.registerUndoForKey(QStringLiteral("barcodeData"), old);
            // The validity test above used the symbol as it stands; only the actual change goes
            // through getBarcode.
            b->getBarcode()->setDataValue(bytes);
            w.show();
            w.postBoundsNotice();
            w.nameAction("Set Barcode Value");
        });
    // The list of values for a barcode fed from a file. The setter passes strings on to the
    // symbol, and it tests the converted list against the decoded one, so writing back what was
    // read changes nothing.
    addOwn(
        t, "barcodeDataArray",
        [](const CComponent &w) {
            Barcode *s = symbol(w);
            return s ? QVariant(decodedItems(s)) : QVariant();
        },
        [](CComponent &w, const QVariant &written) {
            const QVariant old = key(w, "barcodeDataArray");
            const QVariant items = asStringList(written);
            if (!old.isValid() || !items.isValid() || old == items)
                return;
            geometrySnapshot(w, {});
            w.registerUndoForKey(QStringLiteral("barcodeDataArray"), old);
            barcode(w)->getBarcode()->setDataArray(items.toStringList());
            w.show();
            w.postBoundsNotice();
            w.nameAction("Input Barcodes from File");
        });
    // The count is derived from barcodeDataArray and cannot be set by itself. The empty setter
    // accepts a write and ignores it.
    addOwn(
        t, "barcodeDataArrayQty",
        [](const CComponent &w) {
            const QVariant items = key(w, "barcodeDataArray");
            return items.isValid() ? QVariant(uint(items.toStringList().size())) : QVariant();
        },
        [](CComponent &, const QVariant &) {});
    addOwn(
        t, "barcodeDataArrayOptions",
        [](const CComponent &w) {
            Barcode *s = symbol(w);
            return s ? QVariant::fromValue(s->ftOpenFileDataOptions()) : QVariant();
        },
        [](CComponent &w, const QVariant &written) {
            // canConvert is tested before the value is taken out, because value() on a variant of
            // another type would give default-constructed options, and those would then overwrite
            // the real ones.
            const QVariant old = key(w, "barcodeDataArrayOptions");
            if (!old.isValid() || !written.canConvert<FTOpenFileDataOptions>())
                return;
            const auto options = written.value<FTOpenFileDataOptions>();
            // Compared as options values after unwrapping, and not as two QVariants holding a
            // custom type.
            if (old.value<FTOpenFileDataOptions>() == options)
                return;
            geometrySnapshot(w, {});
            w.registerUndoForKey(QStringLiteral("barcodeDataArrayOptions"), old);
            barcode(w)->getBarcode()->setFTOpenFileDataOptions(options);
            w.show();
        });
    addSymbolFlag(t, "barcodeDataArrayFileName", [](Barcode *s) { return QVariant(s->ftOpenFileDataOptions().file()); });
    // File name and column are views of the same options object; to change either, write
    // barcodeDataArrayOptions as a whole.
    addSymbolFlag(t, "barcodeDataArrayFileColumn",
                  [](Barcode *s) { return QVariant(uint(s->ftOpenFileDataOptions().column())); });
    addSymbolKey(
        t, "barcodeHaveChecksum", [](Barcode *s) { return QVariant(s->haveChecksum()); }, asBool,
        [](Barcode *s, const QVariant &v) { s->setHaveChecksum(v.toBool()); }, "Toggle Checksum", barcodeOptions());
    addSymbolFlag(t, "barcodeCanChangeHaveChecksum", [](Barcode *s) { return QVariant(s->canChangeHaveChecksum()); });
    addSymbolKey(
        t, "barcodeHaveBearerBar", [](Barcode *s) { return QVariant(s->haveBearerBar()); }, asBool,
        [](Barcode *s, const QVariant &v) { s->setHaveBearerBar(v.toBool()); }, "Toggle Bearer Bar", barcodeOptions());
    addSymbolFlag(t, "barcodeCanChangeHaveBearerBar", [](Barcode *s) { return QVariant(s->canChangeHaveBearerBar()); });
    addSymbolKey(
        t, "barcodeHaveHumanReadableText", [](Barcode *s) { return QVariant(s->haveHumanReadableText()); }, asBool,
        [](Barcode *s, const QVariant &v) { s->setHaveHumanReadableText(v.toBool()); }, "Toggle Human-Readable Text",
        barcodeOptions());
    addSymbolFlag(t, "barcodeCanChangeHaveHumanReadableText",
                  [](Barcode *s) { return QVariant(s->canChangeHaveHumanReadableText()); });
    // Reads as invalid when the symbology does not let the setting change, not merely as false.
    // The type change relies on that to tell a missing setting from one that is switched off.
    addSymbolKey(
        t, "barcodeConstrainStandard",
        [](Barcode *s) { return s->canChangeConstrainStandard() ? QVariant(s->constrainStandard()) : QVariant(); },
        asBool, [](Barcode *s, const QVariant &v) { s->setConstrainStandard(v.toBool()); }, "Toggle Constrain to Standard",
        barcodeOptions());
    // The scale is relative to the symbology's nominal module width, so a type change keeps it.
    addSymbolKey(
        t, "barcodeScale",
        [](Barcode *s) {
            // A nominal width of 0 would make the division meaningless, so the key reads as
            // invalid then. With a nominal width of 0.5 and a module width of 1.0 the scale is 2;
            // written to a symbology with a nominal width of 0.25, it sets a module width of 0.5.
            const double nominal = s->moduleWidthNominal();
            return nominal > 0 ? QVariant(s->moduleWidth() / nominal) : QVariant();
        },
        asDouble, [](Barcode *s, const QVariant &v) { s->setModuleWidth(s->moduleWidthNominal() * v.toDouble()); },
        "Set Barcode Scale", barcodeOptions());
    // The counter keys pass default options and so do without the frame snapshot used by the other
    // barcode keys.
    addSymbolKey(
        t, "barcodeCounterStart", [](Barcode *s) { return QVariant(qlonglong(s->getStartNumber())); }, asInt64,
        [](Barcode *s, const QVariant &v) { s->setStartNumber(v.toLongLong()); }, "Set Barcode Start Number", {});
    addSymbolKey(
        t, "barcodeCounterIncrement", [](Barcode *s) { return QVariant(qlonglong(s->getIncrement())); }, asInt64,
        [](Barcode *s, const QVariant &v) { s->setIncrement(v.toLongLong()); }, "Set Barcode Increment", {});
    // Negative input is raised to 0 before the cast to unsigned. Without that, -3 would wrap round
    // to 4294967293 digits.
    addSymbolKey(
        t, "barcodeCounterQtyDigits", [](Barcode *s) { return QVariant(uint(s->getZerosDigits())); },
        [](const QVariant &v) { return kv::isNumber(v) ? QVariant(uint(std::max(0, v.toInt()))) : QVariant(); },
        [](Barcode *s, const QVariant &v) { s->setZerosDigits(v.toUInt()); }, "Set Number of Digits", {});
    addSymbolFlag(t, "barcodeCanChangeQtyDigits", [](Barcode *s) { return QVariant(s->canChangeZerosDigits()); });

    // --- counter fields: start and increment carry all 64 bits ---
    const auto counter = [](const CComponent &w) { return field<CFTCounterField>(w); };
    // The getter is invalid for components that are not counter fields, while the setter
    // dereferences the field untested and must be reached only for counter fields. The cast to
    // qlonglong stores the number in the type that asInt64 produces, so old and new compare like
    // with like.
    add(
        t, "counterStart",
        [counter](const CComponent &w) { return counter(w) ? QVariant(qlonglong(counter(w)->startNumber())) : QVariant(); },
        asInt64, [counter](CComponent &w, const QVariant &v) { counter(w)->setStartNumber(v.toLongLong()); },
        "Set Lable");
    add(
        t, "counterIncrement",
        [counter](const CComponent &w) { return counter(w) ? QVariant(qlonglong(counter(w)->increment())) : QVariant(); },
        asInt64, [counter](CComponent &w, const QVariant &v) { counter(w)->setIncrement(v.toLongLong()); }, "Set Lable");
    add(
        t, "counterQtyDigits",
        [counter](const CComponent &w) { return counter(w) ? QVariant(counter(w)->digitsCount()) : QVariant(); }, asInt,
        [counter](CComponent &w, const QVariant &v) { counter(w)->setDigitsCount(v.toInt()); }, "Set Lable");

    // --- data-file fields ---
    const auto fileField = [](const CComponent &w) { return field<CFTFileField>(w); };
    addOwn(
        t, "fileFieldOptions",
        [fileField](const CComponent &w) {
            return fileField(w) ? QVariant::fromValue(fileField(w)->ftOpenFileDataOptions()) : QVariant();
        },
        [fileField](CComponent &w, const QVariant &written) {
            CFTFileField *f = fileField(w);
            if (!f || !written.canConvert<FTOpenFileDataOptions>())
                return;
            const auto options = written.value<FTOpenFileDataOptions>();
            if (f->ftOpenFileDataOptions() == options)
                return;
            // Registered while the field still holds the old options; Undo then writes them back
            // through this same key.
            w.registerUndoForKey(QStringLiteral("fileFieldOptions"), QVariant::fromValue(f->ftOpenFileDataOptions()));
            f->setFTOpenFileDataOptions(options);
            w.show();
        });
    addOwn(
        t, "fileFieldFilename",
        [fileField](const CComponent &w) {
            return fileField(w) ? QVariant(fileField(w)->ftOpenFileDataOptions().file()) : QVariant();
        },
        nullptr);
    addOwn(
        t, "fileFieldColumn",
        [fileField](const CComponent &w) {
            return fileField(w) ? QVariant(uint(fileField(w)->ftOpenFileDataOptions().column())) : QVariant();
        },
        nullptr);
    // Holds the lines of the field itself, apart from the options that name the file and column.
    // Writing the same lines again is dropped without an undo step.
    addOwn(
        t, "fileFieldDataArray",
        [fileField](const CComponent &w) { return fileField(w) ? QVariant(fileField(w)->dataArray()) : QVariant(); },
        [fileField](CComponent &w, const QVariant &written) {
            CFTFileField *f = fileField(w);
            const QVariant lines = asStringList(written);
            if (!f || !lines.isValid() || QVariant(f->dataArray()) == lines)
                return;
            w.registerUndoForKey(QStringLiteral("fileFieldDataArray"), QVariant(f->dataArray()));
            f->setDataArray(lines.toStringList());
            w.show();
            w.postBoundsNotice();
            w.nameAction("Set Data Array");
        });
    // Derived from the field's lines, hence no setter; it changes when fileFieldDataArray is
    // written.
    addOwn(
        t, "fileFieldDataArrayQty",
        [fileField](const CComponent &w) {
            return fileField(w) ? QVariant(uint(fileField(w)->dataArray().size())) : QVariant();
        },
        nullptr);

    // --- picture titles ---
    addTitles<CFTPhotosTitleField>(t, "photosTitleDataArray", "Set Photos Titles");
    addTitles<CFTiPhotoTitleField>(t, "iPhotoTitleDataArray", "Set iPhoto Titles");
    addTitles<CFTApertureTitleField>(t, "apertureTitleDataArray", "Set Aperture Titles");
}

} // namespace ckeys

using namespace ckeys;

// Input type 1 is "File" in barcodeInputTypes. A component that is not a barcode gives an invalid
// value and so answers false.
bool CComponent::isBarcodeFromFile() const
{
    const QVariant input = valueForKey(QStringLiteral("barcodeInputType"));
    return input.isValid() && input.toInt() == 1;
}

// True for a file-fed barcode that holds items but names no file. The symbol is tested before it
// is dereferenced, so other components answer false.
bool CComponent::isBarcodeFromFileSavedInOldVersion() const
{
    Barcode *s = symbol(*this);
    return s && isBarcodeFromFile() && s->ftOpenFileDataOptions().file().isEmpty() && !s->dataArray().isEmpty();
}

// An invalid result has two meanings: the barcode is not fed from a file, or no item was refused.
// symbol(*this) can be dereferenced after the first test, because barcodeInputType is valid only
// when there is a symbol.
QVariant CComponent::validateBarcodeDataArray(const QStringList &items) const
{
    if (!isBarcodeFromFile())
        return {};
    const QVariantList refused = symbol(*this)->validateDataArray(items);
    return refused.isEmpty() ? QVariant() : QVariant(refused);
}

// The first key that applies decides, even if its list is empty. A result of 0 therefore means
// either no titles or a component that is no title field.
int CComponent::numberOfRows() const
{
    for (const char *name : {"photosTitleDataArray", "iPhotoTitleDataArray", "apertureTitleDataArray"}) {
        const QVariant titles = valueForKey(QString::fromLatin1(name));
        if (titles.isValid())
            return int(titles.toStringList().size());
    }
    return 0;
}

// A key that does not apply converts to an empty list, so the row test passes over it with no
// separate validity check. With two titles, rows 0 and 1 give text; row 2 and row -1 give an
// invalid value.
QVariant CComponent::titleAtRow(int row) const
{
    for (const char *name : {"photosTitleDataArray", "iPhotoTitleDataArray", "apertureTitleDataArray"}) {
        const QStringList titles = valueForKey(QString::fromLatin1(name)).toStringList();
        if (row >= 0 && row < titles.size())
            return titles.at(row);
    }
    return {};
}

KeyValueArrayController *CComponent::barcodeInputTypes()
{
    // The numbers are the values stored under barcodeInputType, and isBarcodeFromFile tests for 1,
    // so rows may be moved but not renumbered.
    return sharedTypeList("barcodeInputTypes", {{0, "Value"}, {1, "File"}, {2, "Counter"}});
}

// The rows are in menu order, not numeric order: 8 stands between 3 and 4. Each number is what the
// barcodeType key reads and writes, so it has to stay with its name when rows move.
KeyValueArrayController *CComponent::barcodeTypes()
{
    // The symbology names are names, not localized.
    return sharedTypeList("barcodeTypes",
                          {{0, "Code 128"}, {1, "Code 39"}, {2, "Code 39 Extended"}, {3, "Interleaved 2 of 5"},
                           {8, "ISBN 13"}, {4, "EAN 13"}, {5, "EAN 8"}, {6, "UPC-A"}, {7, "UPC-E"},
                           {9, "Data Matrix ASCII"}, {10, "QR Code"}},
                          false);
}
