// Wrapper keys of text style and wrapping, the Format menu's commands, capitalization, and
// the undoable operations on the shared text of linked text boxes.

#include "document/CComponentKeys_p.h"

#include "document/CCDocumentLinks.h"
#include "document/CCFontManager.h"
#include "foundation/FTBundle.h"
#include "model/CFTCircleText.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTDefComponent.h"
#include "model/CFTTextExt.h"
#include "platform/KeyValueArrayController.h"
#include "platform/UndoManager.h"
#include "text/CCLayoutManager.h"
#include "text/CCTextContainer.h"
#include "text/CCTextExtContainer.h"
#include "text/CCTextStorage.h"
#include "text/CCTextStorageCoding.h"

#include <QFont>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace ckeys {

namespace {

// Old values are read through the key, so they carry the same conditions and rounding as the
// values observers see.
QVariant key(const CComponent &w, const char *name)
{
    return w.valueForKey(QString::fromLatin1(name));
}

// The condition shared by most keys of this group. Where it fails their getters answer null, and
// setters that check the old value then refuse the write.
bool styled(const CComponent &w)
{
    return comp(w)->canChangeTextStyle();
}

// Null when there is no current document, so callers test it before they touch the default style.
CFTComponent *defText(const CComponent &w)
{
    CFTCoreDoc *doc = w.currentCoreDoc();
    return doc ? static_cast<CFTComponent *>(doc->getDefComponentText()) : nullptr;
}

// Sticky default of the text keys: the default text style only.
Change toDefText(std::function<void(CFTComponent *, const QVariant &)> apply)
{
    // The wrapper being edited is not used: the value goes to the document's default text style
    // and not to the element. Without a current document nothing happens.
    return [apply](CComponent &w, const QVariant &v) {
        if (CFTComponent *text = defText(w))
            apply(text, v);
    };
}

// A plain pattern key behind the text-style gate.
void addStyled(CComponent::KeyTable &t, const char *name, std::function<QVariant(const CFTComponent *)> get,
               Convert convert, std::function<void(CFTComponent *, const QVariant &)> set, const char *action)
{
    // The model getter runs only when the text style can be changed. Otherwise the key reads null
    // and pattern() returns before `set` is called.
    add(
        t, name, [get](const CComponent &w) { return styled(w) ? get(comp(w)) : QVariant(); }, convert,
        [set](CComponent &w, const QVariant &v) { set(comp(w), v); }, action);
}

// The whole text in the text engine's lossless coding (empty for a component without text).
QByteArray snapshot(const CComponent &w)
{
    const std::unique_ptr<QTextDocument> text = comp(w)->GetAttributedString();
    return text ? CCTextStorageCoding::encode(*text) : QByteArray();
}

// A command that changes formatting inside the text: named first, recorded as a snapshot.
void addSnapshotCommand(CComponent::KeyTable &t, const char *name, std::function<void(CComponent &)> change,
                        const char *action)
{
    addOwn(
        t, name, [](const CComponent &w) { return styled(w) ? QVariant(true) : QVariant(); },
        [change, action](CComponent &w, const QVariant &) {
            if (!styled(w))
                return;
            // The order is fixed: take the old text, change the model, then hand both states to
            // setTextAttributedString. Outside undo and redo that method does not write the text
            // again, so the change must already be in the model.
            const QByteArray old = snapshot(w);
            change(w);
            w.setTextAttributedString(snapshot(w), old);
            // Named once the group holds the step (an unopened group would pass the name on
            // to the previous one).
            if (action)
                w.nameAction(action);
        });
}

QFont fontOf(const CFTComponent *c)
{
    return c->GetFont(nullptr);
}

// Tag 3 means larger and 4 smaller. There are three routes: the selection of an open editor,
// circle text, and the remaining components as a whole.
void sizeStep(CComponent &w, int tag)
{
    if (CCTextEditingTarget *editor = w.activeTextEditor()) {
        editor->changeFont(CCFontManager::convertFontForTag(editor->selectedFont(), tag));
        return;
    }
    if (comp(w)->getClassID() == CFTCircleText::kClassID) {
        // Circle text steps along the font manager's sizes.
        const QFont font = CCFontManager::convertFontForTag(fontOf(comp(w)), tag);
        // Written through the key, whose setter takes care of the undo step, the default style and
        // the name.
        w.setValueForKey(font.pointSizeF(), QStringLiteral("textFontSize"));
        return;
    }
    // A fixed step of one: tag 3 asks for +1 and any other tag for -1.
    w.changeFontSize(tag == 3 ? 1 : -1);
}

// The undo group holds the compCapitalization step twice, before and after the step that
// textCapitalization registers for itself. Undo and redo run a group in opposite orders, so either
// way one of the two runs after the value is back, and its show() draws the final text.
void setCapitalization(CComponent &w, int k)
{
    w.registerUndo([](CComponent &self) { self.setValueForKey(0, QStringLiteral("compCapitalization")); });
    // During undo or redo k is not written. The previous value comes back through
    // textCapitalization's own step, and the 0 in the closures merely runs this function again;
    // writing it could overwrite the restored value.
    const UndoManager *undo = w.undoManager();
    if (!undo || (!undo->isUndoing() && !undo->isRedoing()))
        w.setValueForKey(k, QStringLiteral("textCapitalization"));
    w.registerUndo([](CComponent &self) { self.setValueForKey(0, QStringLiteral("compCapitalization")); });
    w.show();
    w.nameAction("Change Capitalization");
}

} // namespace

void addTextKeys(CComponent::KeyTable &t)
{
    addOwn(
        t, "canChangeTextStyle", [](const CComponent &w) { return QVariant(styled(w)); }, [](CComponent &, const QVariant &) {});

    // --- alignment ---
    addOwn(
        t, "textAlignment",
        [](const CComponent &w) { return styled(w) ? QVariant(int(comp(w)->GetAlignment()) & 7) : QVariant(); },
        [](CComponent &w, const QVariant &written) {
            const QVariant value = asInt(written);
            // With an open editor the alignment goes to the editor alone, and the component, the
            // default style and this setter's undo step are left out. The values 0, 1, 2 and 4 are
            // accepted; others, or a value that is not a number, are dropped.
            if (CCTextEditingTarget *editor = w.activeTextEditor()) {
                const int a = value.isValid() ? value.toInt() : -1;
                if (a == 0 || a == 1 || a == 2 || a == 4)
                    editor->alignText(a);
                return;
            }
            const QVariant old = key(w, "textAlignment");
            if (!old.isValid() || !value.isValid() || old == value)
                return;
            const int a = value.toInt();
            // The default style follows only after the guard above, so a refused or unchanged
            // write leaves it alone.
            if (CFTComponent *text = defText(w))
                text->SetAlignment(textAlignment(a));
            w.registerUndoForKey(QStringLiteral("textAlignment"), old);
            const int current = int(comp(w)->GetAlignment());
            // The low bits hold the horizontal alignment and the high four the rest, which must
            // survive. With 0x21 stored, writing 4 gives 0x24. A stored 255 is replaced as a
            // whole, since its high bits would otherwise stay set.
            comp(w)->SetAlignment(textAlignment(current == 255 ? a : ((current & 0xF0) | a)));
            w.show();
            w.nameAction("Alignment");
        });
    // The vertical alignment sits in bits 4 and 5 of the same number, so 0x24 reads as 2. Writing
    // 1 keeps the low four bits and stores 0x14. Both alignment keys have to preserve the other's
    // bits.
    add(
        t, "vAlignment",
        [](const CComponent &w) {
            return styled(w) ? QVariant((int(comp(w)->GetAlignment()) & 0x30) >> 4) : QVariant();
        },
        asInt,
        [](CComponent &w, const QVariant &v) {
            comp(w)->SetAlignment(textAlignment((v.toInt() << 4) | (int(comp(w)->GetAlignment()) & 15)));
        },
        "Change Vertical Expansion");

    // --- colour and font ---
    addOwn(
        t, "textColor",
        [](const CComponent &w) { return styled(w) ? colourOf(comp(w)->GetTextColor()) : QVariant(); },
        [](CComponent &w, const QVariant &written) {
            const QVariant colour = asColor(written);
            CCWindowController *controller = w.windowController();
            // Besides a valid colour, a window whose controller has a first responder is required;
            // without one the write is ignored.
            if (!controller || !controller->hasFirstResponder() || !colour.isValid())
                return;
            // An open editor takes the colour itself, and neither the component's colour nor the
            // default style changes here.
            if (CCTextEditingTarget *editor = controller->activeTextEditor()) {
                editor->changeColor(colour.value<QColor>());
                return;
            }
            // Circle text that is being edited without an active editor target keeps its colour.
            if (comp(w)->getClassID() == CFTCircleText::kClassID && comp(w)->isEditing())
                return;
            const QVariant old = key(w, "textColor");
            if (!old.isValid() || old == colour)
                return;
            const CDDColor c = toCDDColor(colour);
            if (CFTComponent *text = defText(w))
                text->SetTextColor(&c);
            w.registerUndoForKey(QStringLiteral("textColor"), old);
            comp(w)->SetTextColor(&c);
            w.show();
            w.nameAction("Text Color");
        });
    {
        Options o;
        // The default style takes the same font, after pattern()'s guard and without an undo step
        // of its own.
        o.sticky = toDefText([](CFTComponent *c, const QVariant &v) { c->SetFont(v.value<QFont>()); });
        // The converter refuses numbers explicitly, whatever QVariant could make of them, so a
        // size written to this key by mistake does not replace the font.
        add(
            t, "textFont", [](const CComponent &w) { return styled(w) ? QVariant(fontOf(comp(w))) : QVariant(); },
            [](const QVariant &v) { return v.canConvert<QFont>() && !kv::isNumber(v) ? QVariant(v.value<QFont>()) : QVariant(); },
            [](CComponent &w, const QVariant &v) { comp(w)->SetFont(v.value<QFont>()); }, "Set Font", o);
    }
    // While an editor is open this key describes the font selected there, and otherwise the
    // component's font. Sizes are rounded to single precision on reading and writing, so an
    // unchanged size compares equal.
    addOwn(
        t, "textFontSize",
        [](const CComponent &w) {
            if (CCTextEditingTarget *editor = w.activeTextEditor())
                return QVariant(double(float(editor->selectedFont().pointSizeF())));
            const QVariant font = key(w, "textFont");
            return font.isValid() ? QVariant(double(float(font.value<QFont>().pointSizeF()))) : QVariant();
        },
        [](CComponent &w, const QVariant &written) {
            const QVariant value = asFloat(written);
            if (!value.isValid())
                return;
            if (CCTextEditingTarget *editor = w.activeTextEditor()) {
                // The editor's font is changed in size only, and the font panel gets the same font
                // so that it shows what the editor uses.
                QFont font = editor->selectedFont();
                font.setPointSizeF(value.toDouble());
                CCFontManager::shared().setPanelFont(font, false);
                editor->changeFont(font);
                return;
            }
            const QVariant old = key(w, "textFontSize");
            if (!old.isValid() || old == value)
                return;
            // The font manager's selected font goes along with the size, to the default style and
            // to the component alike.
            const QFont manager = CCFontManager::shared().selectedFont();
            if (CFTComponent *text = defText(w))
                text->SetFontSize(manager, value.toDouble());
            w.registerUndoForKey(QStringLiteral("textFontSize"), old);
            comp(w)->SetFontSize(manager, value.toDouble());
            w.show();
            w.nameAction("Set Font");
        });

    // --- spacing, inset, list ---
    addStyled(
        t, "textBetweenCharecter", [](const CFTComponent *c) { return QVariant(double(c->GetSpacingCharacter())); },
        asFloat, [](CFTComponent *c, const QVariant &v) { c->SetSpacingCharacter(float(v.toDouble())); },
        "Change Character Spacing");
    // As with the other spacing keys, the model's float is widened to double in the getter and
    // asFloat rounds the written value the same way, so equal values compare equal.
    addStyled(
        t, "textBetweenLine", [](const CFTComponent *c) { return QVariant(double(c->GetSpacingLine())); }, asFloat,
        [](CFTComponent *c, const QVariant &v) { c->SetSpacingLine(float(v.toDouble())); }, "Change Line Spacing");
    addStyled(
        t, "textBeforeParagraph", [](const CFTComponent *c) { return QVariant(double(c->GetSpacingBeforeParagraph())); },
        asFloat, [](CFTComponent *c, const QVariant &v) { c->SetSpacingBeforeParagraph(float(v.toDouble())); },
        "Change Paragraph Spacing");
    addStyled(
        t, "textAfterParagraph", [](const CFTComponent *c) { return QVariant(double(c->GetSpacingAfterParagraph())); },
        asFloat, [](CFTComponent *c, const QVariant &v) { c->SetSpacingAfterParagraph(float(v.toDouble())); },
        "Change Paragraph Spacing");
    // A second condition inside the text-style one: a component that takes styles but no inset
    // still reads null, so writes are refused. textListType works the same way.
    addStyled(
        t, "textInsetMargin",
        [](const CFTComponent *c) { return c->canSetInsetOffset() ? QVariant(c->GetInsetOffset()) : QVariant(); },
        asFloat, [](CFTComponent *c, const QVariant &v) { c->SetInsetOffset(v.toDouble()); }, "Change Inset Margin");
    addStyled(
        t, "textListType",
        [](const CFTComponent *c) { return c->canSetListType() ? QVariant(int(c->GetListType())) : QVariant(); }, asInt,
        [](CFTComponent *c, const QVariant &v) { c->SetListType(listType(v.toInt())); }, "Change List");
    addOwn(
        t, "textHyphenation",
        [](const CComponent &w) { return styled(w) ? QVariant(comp(w)->IsHyphenation()) : QVariant(); },
        [](CComponent &w, const QVariant &written) {
            const QVariant old = key(w, "textHyphenation");
            const QVariant value = asBool(written);
            if (!old.isValid() || !value.isValid() || old == value)
                return;
            // Hyphenation belongs to the layout, so the snapshot alone does not restore it.
            w.registerUndoForKey(QStringLiteral("textHyphenation"), old);
            const QByteArray before = snapshot(w);
            comp(w)->SetHyphenation(value.toBool());
            w.setTextAttributedString(snapshot(w), before);
            w.nameAction("Hyphenation");
        });

    // --- commands ---
    const auto command = [](const CComponent &w) { return styled(w) ? QVariant(true) : QVariant(); };
    // Writing any value runs the command. Its getter answers true where text can be styled and
    // null elsewhere, which tells whether the command applies.
    addOwn(t, "textIncreseFontSize", command, [](CComponent &w, const QVariant &) { sizeStep(w, 3); });
    addOwn(t, "textDecreseFontSize", command, [](CComponent &w, const QVariant &) { sizeStep(w, 4); });
    // The new state is the opposite of the trait found in the component's font when the command
    // runs, so a second call switches bold off again. The snapshot also keeps formatting that
    // differs within the text.
    addSnapshotCommand(
        t, "textBold",
        [](CComponent &w) {
            comp(w)->setBold(!(CCFontManager::traitsOfFont(fontOf(comp(w))) & CCFontManager::BoldTrait));
        },
        "Bold");
    addSnapshotCommand(
        t, "textItalic",
        [](CComponent &w) {
            comp(w)->setItalic(!(CCFontManager::traitsOfFont(fontOf(comp(w))) & CCFontManager::ItalicTrait));
        },
        "Italic");
    addSnapshotCommand(t, "textOutline", [](CComponent &w) { comp(w)->outline(); }, "Outline");
    addSnapshotCommand(t, "textUnderline", [](CComponent &w) { comp(w)->underline(); }, "Underline");
    // Undo runs the opposite command. That command registers this one in turn, which gives redo,
    // so the pair must keep naming each other's keys.
    addOwn(t, "textTightenKerning", command, [](CComponent &w, const QVariant &) {
        if (!styled(w))
            return;
        w.registerUndo([](CComponent &self) { self.setValueForKey(true, QStringLiteral("textLoosenKerning")); });
        comp(w)->tightenKerning();
        w.show();
        w.nameAction("Tighten Kerning");
    });
    addOwn(t, "textLoosenKerning", command, [](CComponent &w, const QVariant &) {
        if (!styled(w))
            return;
        w.registerUndo([](CComponent &self) { self.setValueForKey(true, QStringLiteral("textTightenKerning")); });
        comp(w)->loosenKerning();
        w.show();
        w.nameAction("Loosen Kerning");
    });
    // An absolute baseline overwrites what was there, so the old text is kept as a snapshot. No
    // name is given here; setTextAttributedString supplies its general one if the step has none.
    addOwn(t, "textBaseline", command, [](CComponent &w, const QVariant &written) {
        if (!styled(w) || !kv::isNumber(written))
            return;
        const QByteArray old = snapshot(w);
        comp(w)->setBaseline(float(written.toDouble()));
        w.setTextAttributedString(snapshot(w), old);
    });
    // A relative shift needs no snapshot, because its inverse is the negated amount: a shift of 2
    // is undone by -2, which registers 2 again for redo.
    addOwn(t, "textChangeBaseline", command, [](CComponent &w, const QVariant &written) {
        if (!styled(w) || !kv::isNumber(written))
            return;
        const double delta = written.toDouble();
        w.registerUndo([delta](CComponent &self) { self.setValueForKey(-delta, QStringLiteral("textChangeBaseline")); });
        comp(w)->changeBaseline(delta);
        w.show();
        w.nameAction("Change Baseline");
    });

    // --- wrapping of other text around the object ---
    add(
        t, "textHasWrap", [](const CComponent &w) { return QVariant(comp(w)->GetWrapType() != kTextWrapNone); }, asBool,
        [](CComponent &w, const QVariant &v) { comp(w)->SetWrapType(v.toBool() ? 4 : kTextWrapNone); },
        "Toggle Wrapping");
    // Wrap type and inset read null while textHasWrap is false, so they cannot be written until
    // wrapping is on.
    const auto wraps = [](const CComponent &w) { return key(w, "textHasWrap").toBool(); };
    add(
        t, "textWrapType",
        [wraps](const CComponent &w) { return wraps(w) ? QVariant(int(comp(w)->GetWrapType())) : QVariant(); }, asInt,
        [](CComponent &w, const QVariant &v) { comp(w)->SetWrapType(textWrap(v.toInt())); }, "Change Wrapping Type");
    add(
        t, "textWrapInset", [wraps](const CComponent &w) { return wraps(w) ? QVariant(comp(w)->GetInset()) : QVariant(); },
        asDouble, [](CComponent &w, const QVariant &v) { comp(w)->SetInset(v.toDouble()); }, "Change Wrapping Inset");

    // --- capitalization ---
    const auto capitalizable = [](const CComponent &w) { return comp(w)->canSetTextCapitalization(); };
    addOwn(
        t, "canSetTextCapitalization", [capitalizable](const CComponent &w) { return QVariant(capitalizable(w)); },
        [](CComponent &, const QVariant &) {});
    // The plain step that changes the model and remembers the old value. It passes no action name,
    // because setCapitalization names the step.
    add(
        t, "textCapitalization",
        [capitalizable](const CComponent &w) {
            return capitalizable(w) ? QVariant(int(comp(w)->textCapitalization())) : QVariant();
        },
        asInt, [](CComponent &w, const QVariant &v) { comp(w)->setTextCapitalization(enTextCapitalization(v.toInt())); },
        nullptr);
    // The getter answers the low three bits, where the values of the three cases below lie. The
    // setter has no comparison with the old value, since undo writes 0 here just to run
    // setCapitalization.
    addOwn(
        t, "compCapitalization",
        [capitalizable](const CComponent &w) {
            return capitalizable(w) ? QVariant(int(comp(w)->textCapitalization()) & 7) : QVariant();
        },
        [](CComponent &w, const QVariant &v) {
            if (kv::isNumber(v))
                setCapitalization(w, v.toInt());
        });
    struct Case
    {
        const char *key;
        int value;
    };
    // Each key reads 1 while its own case is the current one and 0 otherwise. Writing 1 selects
    // the case and any other number clears it: textLowercase written with 1 passes 2 to
    // compCapitalization, and written with 0 passes 0.
    for (const Case c : {Case{"textUppercase", 1}, Case{"textLowercase", 2}, Case{"textCapitalize", 4}}) {
        const int value = c.value;
        addOwn(
            t, c.key,
            [capitalizable, value](const CComponent &w) {
                return QVariant(capitalizable(w) && int(comp(w)->textCapitalization()) == value ? 1 : 0);
            },
            [value](CComponent &w, const QVariant &v) {
                w.setValueForKey(v.toInt() == 1 ? value : 0, QStringLiteral("compCapitalization"));
            });
    }
}

} // namespace ckeys

using namespace ckeys;

// Changes sizes by a difference, so text with mixed sizes need not be set to a single one.
void CComponent::changeFontSize(double delta)
{
    if (!m_comp)
        return;
    const QFont manager = CCFontManager::shared().selectedFont();
    // The default style moves by whole points: a delta of 1.5 reaches it as 1, while the component
    // gets 1.5.
    if (CFTComponent *text = defText(*this))
        text->ChangeFontSize(manager, double(int(delta)));
    // Undo calls this method with the opposite delta, so the default style is moved back along
    // with the component.
    registerUndo([delta](CComponent &self) { self.changeFontSize(-delta); });
    m_comp->ChangeFontSize(manager, delta);
    show();
    // The size was changed on the model and not through the key, so observers of textFontSize have
    // to be told here.
    didChangeValueForKey(QStringLiteral("textFontSize"));
    nameAction("Set Font");
}

// Callers change the model first and then pass the new text and the one before it. The undo step
// calls this method with the two exchanged, so each run registers its own inverse.
void CComponent::setTextAttributedString(const QByteArray &text, const QByteArray &old)
{
    if (!m_comp)
        return;
    registerUndo([old, text](CComponent &self) { self.setTextAttributedString(old, text); });
    UndoManager *undo = undoManager();
    // Only undo and redo write the text; on the first call the model already holds it. Text that
    // cannot be decoded leaves the component unchanged.
    if (undo && (undo->isUndoing() || undo->isRedoing())) {
        QTextDocument document;
        if (CCTextStorageCoding::decode(text, &document))
            m_comp->SetAttributedString(document);
    }
    show();
    // A fallback name, used when neither the undo nor the redo side has one, so that a more
    // precise name is not replaced.
    if (undo && undo->undoActionName().isEmpty() && undo->redoActionName().isEmpty())
        nameAction("Set Attributed String");
}

void CComponent::insertAttributedString(const QByteArray &text, int index)
{
    auto *box = dynamic_cast<CFTTextExt *>(m_comp);
    QTextDocument *storage = box ? box->textStorage() : nullptr;
    QTextDocument piece;
    if (!storage || !CCTextStorageCoding::decode(text, &piece))
        return;
    // QTextDocument counts the final paragraph separator as a character, so a piece holding "abc"
    // reports 4 and has a length of 3. Undo must delete exactly that many.
    const int length = piece.characterCount() - 1;
    registerUndo([index, length](CComponent &self) { self.deleteCharactersInRange(index, length); });
    QTextCursor cursor(storage);
    // The position is held between 0 and the end of the text, since the storage may be shorter
    // than the index given.
    cursor.setPosition(std::clamp(index, 0, storage->characterCount() - 1));
    cursor.insertFragment(QTextDocumentFragment(&piece));
}

void CComponent::deleteCharactersInRange(int location, int length)
{
    auto *box = dynamic_cast<CFTTextExt *>(m_comp);
    QTextDocument *storage = box ? box->textStorage() : nullptr;
    // The range has to lie wholly inside the text, without the final separator. With five
    // characters, location 3 and length 2 pass, while length 3 is refused as a whole and not
    // shortened.
    if (!storage || length <= 0 || location < 0 || location + length > storage->characterCount() - 1)
        return;
    QTextCursor cursor(storage);
    cursor.setPosition(location);
    // Keeping the anchor turns the move into a selection from location to location + length.
    cursor.setPosition(location + length, QTextCursor::KeepAnchor);
    // The removed piece is copied into a document of its own, because the coding works on whole
    // documents. This has to happen before the deletion, and it keeps the formatting for undo.
    QTextDocument removed;
    QTextCursor(&removed).insertFragment(cursor.selection());
    const QByteArray coded = CCTextStorageCoding::encode(removed);
    registerUndo([coded, location](CComponent &self) { self.insertAttributedString(coded, location); });
    cursor.removeSelectedText();
}

namespace {

// Boxes in a chain share one text, so adding or removing a container can move text in the others,
// and their owners are redrawn too. Containers of another kind, or whose owner is not a component,
// are skipped.
void redrawChain(CComponent &w, CCLayoutManager *manager)
{
    CCWindowController *controller = w.windowController();
    if (!controller || !manager)
        return;
    for (CCTextContainer *container : manager->textContainers())
        if (auto *ext = dynamic_cast<CCTextExtContainer *>(container))
            if (auto *owner = dynamic_cast<CFTComponent *>(ext->owner()))
                controller->invalidateObject(owner);
}

} // namespace

void CComponent::removeTextContainerAtIndex(int index, CCTextStorage *textStorage)
{
    if (!dynamic_cast<CFTTextExt *>(m_comp) || !textStorage)
        return;
    CCLayoutManager *manager = textStorage->layoutManager();
    // The index is checked against the chain; out of range, or without a layout manager, the
    // container is null and nothing is taken out.
    CCTextContainer *container =
        manager && index >= 0 && index < manager->textContainers().size() ? manager->textContainers().at(index) : nullptr;
    // The undo step may outlive the storage. The guarded pointer turns null when the storage is
    // destroyed, and the step then does nothing.
    QPointer<CCTextStorage> storage(textStorage);
    registerUndo([container, storage, index](CComponent &self) {
        if (storage)
            self.insertTextContainer(container, storage, index);
    });
    // Named only if the step has no name yet, so a command that unlinks boxes as part of its work
    // keeps its own name.
    if (UndoManager *undo = undoManager())
        undo->setActionNameOnlyIfEmpty(QStringLiteral("UNCONNECT_TEXT_EXT"));
    if (container)
        manager->removeTextContainerAtIndex(index);
    // After the removal the walk covers the containers still in the chain, which are the ones that
    // have to take up the text.
    redrawChain(*this, manager);
}

void CComponent::insertTextContainer(CCTextContainer *container, CCTextStorage *textStorage, int index)
{
    if (!dynamic_cast<CFTTextExt *>(m_comp) || !textStorage)
        return;
    CCLayoutManager *manager = textStorage->layoutManager();
    // A container already in this chain is not inserted twice, and no undo step is registered for
    // it.
    if (!manager || (container && container->layoutManager() == manager))
        return;
    QPointer<CCTextStorage> storage(textStorage);
    registerUndo([storage, index](CComponent &self) {
        if (storage)
            self.removeTextContainerAtIndex(index, storage);
    });
    if (UndoManager *undo = undoManager())
        undo->setActionNameOnlyIfEmpty(QStringLiteral("CONNECT_TEXT_EXT"));
    if (container) {
        // A container in another chain leaves it first, so that it is never listed by two layout
        // managers at once.
        if (CCLayoutManager *current = container->layoutManager()) {
            const int at = current->indexOfTextContainer(container);
            if (at >= 0)
                current->removeTextContainerAtIndex(at);
        }
        // The position is limited to the present chain: with two containers, index 5 appends at
        // position 2.
        manager->insertTextContainer(container, std::clamp(index, 0, int(manager->textContainers().size())));
    }
    redrawChain(*this, manager);
}

// The ids are the numbers textAlignment accepts, which is why 3 is missing.
KeyValueArrayController *CComponent::textAlignments()
{
    return sharedTypeList("textAlignments", {{0, "Align Left"}, {1, "Center"}, {2, "Align Right"}, {4, "Justify"}});
}

// The ids 0 to 2 are the values of the vAlignment key, already shifted down from bits 4 and 5.
KeyValueArrayController *CComponent::textVAlignments()
{
    return sharedTypeList("textVAlignments", {{0, ""}, {1, ""}, {2, ""}});
}

// The ids are the list types that textListType stores. The rows have an order of their own, so
// rearranging them is harmless while changing an id would alter what is stored.
KeyValueArrayController *CComponent::textListTypes()
{
    return sharedTypeList("textListTypes", {{0, "none"},
                                            {3, "Bullet (.)"},
                                            {4, "Hyphen Bullet ( \u2043 )"},
                                            {1, "Numeric (1, 2, 3, \u2026)"},
                                            {2, "Alpha (A, B, C, \u2026)"}});
}

// The ids are written to textWrapType as they are; 4 is the type that switching textHasWrap on
// selects.
KeyValueArrayController *CComponent::textWrapTypes()
{
    return sharedTypeList("textWrapTypes", {{0, ""}, {1, ""}, {2, ""}, {4, ""}});
}
