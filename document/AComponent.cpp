/*
 * Extends the shared component wrapper with further keys, reached through findKey, and with
 * undoable replacement of a component's whole text. The table of keys is a copy of the shared one
 * with entries added; an invalid QVariant from a getter means that the key does not apply to the
 * component. Text writes, from coded bytes or from the tab stop commands, meet in
 * setAttributedText, which records the old text before replacing it. registerDependentKeys links
 * the derived keys to the ones they are computed from.
 */
#include "document/AComponent.h"

#include "document/CCDocumentLinks.h"
#include "document/CComponentKeys_p.h"
#include "model/CFTCircleText.h"
#include "model/CFTTextExt.h"
#include "platform/KeyIdentityCache.h"
#include "platform/KeyValueArrayController.h"
#include "platform/UndoManager.h"
#include "text/CDDTextBlock.h"
#include "text/CCTextStorageCoding.h"
#include "text/CCTextTabStops.h"

#include <QTextDocument>

#include <cmath>
#include <memory>
#include <mutex>

using namespace ckeys;

namespace {

QByteArray wholeText(const CFTComponent *c)
{
    const std::unique_ptr<QTextDocument> text = c->GetAttributedString();
    return text ? CCTextStorageCoding::encode(*text) : QByteArray();
}

// Decides whether the tab stop commands apply: the result is null for another kind of component
// and for a box whose text has no data fields.
CFTTextExt *linkedBoxWithFields(const CComponent &w)
{
    // The data fields are tagged runs of the box's shared text.
    auto *box = dynamic_cast<CFTTextExt *>(comp(w));
    return box && !box->block().containDataFields().isEmpty() ? box : nullptr;
}

// Rewrites the tab stops of a linked box's text (undoably) and sets how later data are laid.
void arrangeTabStops(CComponent &w, void (*arrange)(QTextDocument *), bool byColumns, const char *action)
{
    CFTTextExt *box = linkedBoxWithFields(w);
    if (!box)
        return;
    // The stops are changed in a separate document, not in the box, because setAttributedText
    // still has to read the old text from the component for its undo step.
    const std::unique_ptr<QTextDocument> copy = box->GetAttributedString();
    if (!copy)
        return;
    arrange(copy.get());
    static_cast<AComponent &>(w).setAttributedText(*copy);
    box->setNeedAutoAdjustTabstops(byColumns);
    w.show();
    w.nameAction(action, "vosk");
}

// The page centre and the component's centre, in points; false without a view engine.
bool centres(const CComponent &w, QPointF *page, QPointF *centre)
{
    CCWindowController *controller = w.windowController();
    const std::optional<QSizeF> size = controller ? controller->shownPageSize() : std::nullopt;
    if (!size)
        return false;
    // The centre is the origin plus half the size on each axis: an origin of 100 with a size of 50
    // gives 125.
    const CFTComponent *c = comp(w);
    *page = QPointF(size->width() / 2, size->height() / 2);
    *centre = QPointF(c->GetOriginX() + c->GetSizeX() / 2, c->GetOriginY() + c->GetSizeY() / 2);
    return true;
}

// The shared keys and the application's own, in one table.
const CComponent::KeyTable &productKeys()
{
    // Built once, on first use. It must not be altered afterwards, since findKey hands out
    // pointers to its entries.
    static const CComponent::KeyTable table = [] {
        CComponent::KeyTable t = CComponent::sharedKeys();
        Options vosk;
        vosk.table = "vosk";
        vosk.nameOnlyIfEmpty = true;
        add(
            t, "imageReplaceable",
            [](const CComponent &w) {
                // Without an image the answer is invalid rather than false, which keeps "does not
                // apply" apart from "not replaceable".
                const QVariant image = w.valueForKey(QStringLiteral("hasImage"));
                return image.isValid() && image.toBool() ? QVariant(comp(w)->isReplaceable()) : QVariant();
            },
            asBool, [](CComponent &w, const QVariant &v) { comp(w)->setReplaceable(v.toBool()); }, "Set Replace Image",
            vosk);
        add(
            t, "rightTextDirection",
            [](const CComponent &w) {
                const auto *circle = dynamic_cast<const CFTCircleText *>(comp(w));
                return circle ? QVariant(circle->GetRightTextDirection()) : QVariant();
            },
            asBool,
            [](CComponent &w, const QVariant &v) {
                dynamic_cast<CFTCircleText *>(comp(w))->SetRightTextDirection(v.toBool());
            },
            "Circular Text Direction", vosk);
        addOwn(
            t, "attrString",
            [](const CComponent &w) {
                const QByteArray text = wholeText(comp(w));
                return text.isEmpty() ? QVariant() : QVariant(text);
            },
            [](CComponent &w, const QVariant &v) { static_cast<AComponent &>(w).setAttrString(v.toByteArray()); });
        // For the two tab stop keys the value carries no data. Reading gives true where the
        // command applies and an invalid value elsewhere; writing runs the command and ignores
        // what was written.
        const auto withFields = [](const CComponent &w) { return linkedBoxWithFields(w) ? QVariant(true) : QVariant(); };
        addOwn(t, "addjustTabstopsAttrString", withFields, [](CComponent &w, const QVariant &) {
            arrangeTabStops(
                w, [](QTextDocument *d) { adjustTabstopsForString(d); }, true, "Columns Arrangement");
        });
        addOwn(t, "defaultTabstopsAttrString", withFields, [](CComponent &w, const QVariant &) {
            arrangeTabStops(w, defaultTabstopsForString, false, "Default Arrangement");
        });
        addOwn(
            t, "distanceBetweenDocumentsCenterAndCenterOfComponent",
            [](const CComponent &w) {
                QPointF page, centre;
                if (!centres(w, &page, &centre))
                    return QVariant();
                const double d = std::hypot(centre.x() - page.x(), centre.y() - page.y());
                // Rounded to one decimal: 12.345 becomes 123.45, then 123, then 12.3.
                return QVariant(double(std::round(float(d * 10))) / 10);
            },
            [](CComponent &w, const QVariant &written) {
                const QVariant old = w.valueForKey(QStringLiteral("distanceBetweenDocumentsCenterAndCenterOfComponent"));
                QPointF page, centre;
                // Writing back the distance just read, already rounded, moves nothing.
                if (!old.isValid() || !kv::isNumber(written) || written.toDouble() == old.toDouble() ||
                    !centres(w, &page, &centre))
                    return;
                // Along the ray from the page centre through the component's centre (the
                // positive x axis for a component centred on the page); size and angle stay.
                const double angle = std::atan2(centre.y() - page.y(), centre.x() - page.x());
                // Only the difference is travelled. With the page centre at (180, 180) and the
                // component's at (210, 220) the distance is 50; writing 100 gives a delta of 50, a
                // cosine of 0.6 and a sine of 0.8, so the origin moves by (30, 40) and the new
                // distance is 100.
                const double delta = written.toDouble() - old.toDouble();
                const double x = comp(w)->GetOriginX() + delta * std::cos(angle);
                const double y = comp(w)->GetOriginY() + delta * std::sin(angle);
                // Both targets are computed before either is written, and they are written through
                // the keys instead of straight into the component, so that whatever handling those
                // keys carry also applies to this move.
                w.setValueForKey(x, QStringLiteral("originX"));
                w.setValueForKey(y, QStringLiteral("originY"));
            });
        return t;
    }();
    return table;
}

} // namespace

const CComponent::Key *AComponent::findKey(const QString &key) const
{
    // The table never changes once made, so its entries can be remembered by address.
    const KeyTable &table = productKeys();
    // Each thread has a cache of its own, so lookups need no lock. An unknown key yields null.
    thread_local KeyIdentityCache<const Key *> cache;
    return cache.value(&table, key, [&table](const QString &k) -> const Key * {
        const auto it = table.constFind(k);
        return it == table.constEnd() ? nullptr : &it.value();
    });
}

void AComponent::setAttrString(const QByteArray &text)
{
    if (!ftComponent())
        return;
    // Decoding goes into a temporary document first, so bytes that cannot be decoded leave the
    // component's text and the undo stack as they were.
    QTextDocument document;
    if (!CCTextStorageCoding::decode(text, &document))
        return;
    setAttributedText(document);
}

void AComponent::setAttributedText(const QTextDocument &text)
{
    if (!ftComponent())
        return;
    // The text it replaces is coded only for a step that is kept.
    const UndoManager *undo = undoManager();
    if (undo && undo->isUndoRegistrationEnabled()) {
        const QByteArray old = wholeText(ftComponent());
        // The old text is captured by value before the replacement below. Undoing calls
        // setAttrString, which comes back through this method and registers the opposite step, and
        // that is what makes redo work.
        registerUndo([old](CComponent &self) { static_cast<AComponent &>(self).setAttrString(old); });
    }
    ftComponent()->SetAttributedString(text);
    invalidate();
}

KeyValueArrayController *AComponent::barcodeTypes()
{
    // The numbers are not row positions: QR Code is the seventh entry but has the number 10. Code
    // that maps a selection must use the number, not the row.
    return sharedTypeList("productBarcodeTypes",
                          {{0, "Code 128"}, {4, "EAN 13"}, {5, "EAN 8"}, {6, "UPC-A"}, {7, "UPC-E"},
                           {9, "Data Matrix ASCII"}, {10, "QR Code"}},
                          false);
}

void AComponent::registerDependentKeys()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QString distance = QStringLiteral("distanceBetweenDocumentsCenterAndCenterOfComponent");
        // The distance is measured from the component's centre, which is origin plus half the
        // size, so a change of size alters it just as a move does.
        for (const char *geometry : {"originX", "originY", "sizeX", "sizeY"})
            KeyValueObject::setDependentKeys(&staticMetaObject, QString::fromLatin1(geometry), {distance});
        KeyValueObject::setDependentKeys(&staticMetaObject, QStringLiteral("hasImage"), {QStringLiteral("imageReplaceable")});
        // Whether the tab stop commands apply depends on the data fields in the text, so replacing
        // the text can switch them on or off.
        KeyValueObject::setDependentKeys(&staticMetaObject, QStringLiteral("attrString"),
                                         {QStringLiteral("addjustTabstopsAttrString"),
                                          QStringLiteral("defaultTabstopsAttrString")});
    });
}
