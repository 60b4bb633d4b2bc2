/*
 * Checks the rules that wrapper keys share: when a key applies, how its value is converted for the
 * model, what one write records for Undo, and which other keys are announced with it. Tables drive
 * the broad checks, with a new component or a common box for each row. Further tests write through
 * a selection controller, which reaches several wrappers or a member of a group, and follow the
 * edits into the document's default components. Undo counts hold only after the event loop has
 * run, so the writes go through event.
 */
#include "WrapperKeysSupport.h"

#include "barcode/CFTBarCode.h"
#include "common/TestSupport.h"
#include "document/AComponent.h"
#include "document/CComponentKeys_p.h"
#include "document/ui/CCEditableComponent.h"
#include "model/CFTCircleText.h"
#include "model/CFTCounterField.h"
#include "model/CFTDefComponent.h"
#include "model/CFTGroup.h"
#include "model/CFTText.h"
#include "platform/UndoManager.h"
#include "widgets/CCBinding.h"
#include "widgets/GUIBinder.h"
#include "widgets/ValueTransformers.h"
#include "widgets/IArrayController.h"

#include <QCheckBox>
#include <QTest>
#include <QTextDocument>

#include <cmath>
#include <functional>

using namespace documenttest;


// Every kind of key: its gate, the conversion both ways, undo and redo, its action name, and no
// step for a value it already has.
TEST_F(KeysTest, EveryKeyConvertsUndoesAndNamesItsStep)
{
    // Selects the component that a row is tried on; the switch in the loop builds a new one for
    // each row.
    enum Kind { Box, Picture, Text, Barcode, Counter };
    struct Case
    {
        const char *key;
        Kind kind;
        // These open the key's gate, such as hasFill before fillingType, or move the value away
        // from the one to be tested. Without such a difference the write would record no step.
        std::vector<std::pair<const char *, QVariant>> setup; // written first, undo cleared after
        QVariant value;
        QVariant readBack;                                    // null: the value itself
        std::function<double(CFTComponent *)> model;          // the model's value, when checked
        // Compared only when model is set; the 0 in rows with a null model has no meaning.
        double modelValue;
        const char *action;
    };
    const double pi = M_PI;
    // Key and model often use different units. A linear gradient angle of pi/2 is 0.75 of a turn
    // in the model, as 1 - 0.25, and a shadow angle of pi/2 is 2 pi - pi/2 = 3 pi/2. A gradient
    // width of 0.5 is 50, a side count of 5.7 is cut to 5, and vertical alignment 2 is 0x20 in the
    // alignment bits. imageTile has two rows because it runs against the model's scale: 2.0 gives
    // 60970.5, while the larger 78.717 gives 1.
    const std::vector<Case> cases = {
        {"hasFill", Box, {}, true, {}, [](CFTComponent *c) { return double(c->IsFilled()); }, 1, "Set Fill"},
        {"fillingType", Box, {{"hasFill", true}}, 3, {}, [](CFTComponent *c) { return double(c->GetFillingType()); }, 3, "Set Filling Style"},
        {"fillColorColor", Box, {{"hasFill", true}}, QColor(Qt::red), {}, nullptr, 0, "Set Color"},
        {"fillColorOpacity", Box, {{"hasFill", true}}, 0.25, {}, [](CFTComponent *c) { return double(c->GetOpacity()); }, 0.25, "Set Opacity"},
        {"fillGradientAngle", Box, {{"hasFill", true}, {"fillingType", 2}}, pi / 2, {}, [](CFTComponent *c) { return c->GetGradientAngle(); }, 0.75, "Change Gradient Angle"},
        {"fillGradientAngle", Box, {{"hasFill", true}, {"fillingType", 3}, {"fillGradientAngle", 0.0}}, pi / 2, {}, [](CFTComponent *c) { return c->GetGradientRadialAngle(); }, 0, "Change Gradient Angle"},
        {"fillGradientLinerWidth", Box, {{"hasFill", true}, {"fillingType", 2}}, 0.5, {}, [](CFTComponent *c) { return c->GetGradientWidth(); }, 50, "Change Gradient Color"},
        {"fillGradientOffset", Box, {{"hasFill", true}, {"fillingType", 2}}, 0.3, {}, [](CFTComponent *c) { return c->GetGradientOffset(); }, 0.3, "Change Gradient Offset"},
        {"fillGradientRadialRadius", Box, {{"hasFill", true}, {"fillingType", 3}}, 0.4, {}, [](CFTComponent *c) { return c->GetGradientRadius(); }, 0.4, "Change Gradient Radius"},
        {"hasStroke", Box, {{"hasStroke", false}}, true, {}, [](CFTComponent *c) { return double(c->IsStroked()); }, 1, "Set Stroke"},
        {"strokeWidth", Box, {{"hasStroke", true}}, 3.5, {}, [](CFTComponent *c) { return double(c->GetStrokeWidth()); }, 3.5, "Set Line Width"},
        {"strokeStyle", Box, {{"hasStroke", true}}, 7, {}, [](CFTComponent *c) { return double(c->GetLineStyle()); }, 7, "Change Line Style"},
        {"strokeColor", Box, {{"hasStroke", true}}, QColor(Qt::blue), {}, nullptr, 0, "Set Color"},
        {"hasShadow", Box, {}, true, {}, [](CFTComponent *c) { return double(c->HasShadow()); }, 1, "Set Shadow"},
        {"shadowAngle", Box, {{"hasShadow", true}}, pi / 2, {}, [](CFTComponent *c) { return c->GetShadowOffsetAngle(); }, 3 * pi / 2, "Change Shadow"},
        {"shadowDistance", Box, {{"hasShadow", true}}, 12.0, {}, [](CFTComponent *c) { return c->GetShadowOffsetDistance(); }, 12, "Change Shadow"},
        {"shadowBlur", Box, {{"hasShadow", true}}, 4.0, {}, [](CFTComponent *c) { return c->GetShadowBlurRadius(); }, 4, "Change Shadow"},
        {"shadowColor", Box, {{"hasShadow", true}}, QColor(Qt::green), {}, nullptr, 0, "Shadow Color"},
        {"smartShapeType", Box, {}, 16, {}, [](CFTComponent *c) { return double(c->getType()); }, 16, "Set Smart Shape Type"},
        {"smartShapeSideCount", Box, {{"smartShapeType", 16}}, 5.7, 5, [](CFTComponent *c) { return c->GetSideCount(); }, 5, "Set Side Count"},
        {"rotateAngle", Box, {}, -pi / 2, 3 * pi / 2, nullptr, 0, "Rotate"},
        {"flipX", Box, {}, true, {}, [](CFTComponent *c) { return double(c->IsFlipX()); }, 1, "Flip"},
        {"textHasWrap", Box, {}, true, {}, [](CFTComponent *c) { return double(c->GetWrapType()); }, 4, "Toggle Wrapping"},
        {"imageOpacity", Picture, {}, 0.5, {}, [](CFTComponent *c) { return double(c->GetImageOpacity()); }, 0.5, "Set Filling Image Opacity"},
        {"imageTiled", Picture, {}, true, {}, [](CFTComponent *c) { return double(c->GetDataPlacing()); }, 1, "Set Tile"},
        {"imageTile", Picture, {{"imageTiled", true}}, 2.0, {}, [](CFTComponent *c) { return double(c->GetTileScale()); }, 60970.5, "Set Tile Scale"},
        {"imageTile", Picture, {{"imageTiled", true}, {"imageTile", 2.0}}, 78.717, {}, [](CFTComponent *c) { return double(c->GetTileScale()); }, 1, "Set Tile Scale"},
        {"imageMasked", Picture, {}, true, {}, [](CFTComponent *c) { return double(c->IsMasked()); }, 1, "Set Mask"},
        {"imageTinted", Picture, {}, true, {}, [](CFTComponent *c) { return double(c->isTintedImage()); }, 1, "Set Tint"},
        {"imageReplaceable", Picture, {}, true, {}, [](CFTComponent *c) { return double(c->isReplaceable()); }, 1, "Set Replace Image"},
        {"textBetweenCharecter", Text, {}, -3.0, {}, [](CFTComponent *c) { return double(c->GetSpacingCharacter()); }, -3, "Change Character Spacing"},
        {"textBeforeParagraph", Text, {}, 6.0, {}, [](CFTComponent *c) { return double(c->GetSpacingBeforeParagraph()); }, 6, "Change Paragraph Spacing"},
        {"textColor", Text, {}, QColor(Qt::red), {}, nullptr, 0, "Text Color"},
        {"textFontSize", Text, {}, 30.0, {}, nullptr, 0, "Set Font"},
        {"vAlignment", Text, {}, 2, {}, [](CFTComponent *c) { return double(c->GetAlignment() & 0x30); }, 0x20, "Change Vertical Expansion"},
        {"barcodeScale", Barcode, {}, 1.5, {}, nullptr, 0, "Set Barcode Scale"},
        {"barcodeHaveHumanReadableText", Barcode, {}, false, {}, nullptr, 0, "Toggle Human-Readable Text"},
        {"barcodeCounterStart", Barcode, {}, qlonglong(5000000000LL), {}, nullptr, 0, "Set Barcode Start Number"},
        {"counterStart", Counter, {}, qlonglong(5000000000LL), {}, [](CFTComponent *c) { return double(static_cast<CFTCounterField *>(c)->startNumber()); }, 5e9, "Set Lable"},
        {"counterIncrement", Counter, {}, 2, {}, [](CFTComponent *c) { return double(static_cast<CFTCounterField *>(c)->increment()); }, 2, "Set Lable"},
    };
    // Every row follows the same order: set up, clear the stack, write, compare key and model,
    // then Undo, Redo and a repeated write. The order matters, because the later steps rely on
    // exactly one recorded step.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        CFTComponent *component = nullptr;
        switch (c.kind) {
        case Box: component = new CFTBoxField(10, 10, 40, 30, nullptr); break;
        case Picture: component = new CFTPicture(CDDPicture(CDDImage::fromImage(QImage(4, 4, QImage::Format_ARGB32)))); break;
        case Text:
            component = new CFTText(10, 10, 100, 30, nullptr, false);
            component->SetString(CDDString(QStringLiteral("Hello"))); // spacing lives on the runs
            break;
        case Barcode: component = new CFTBarCode(0, 10, 10); break;
        case Counter: component = new CFTCounterField(nullptr); break;
        }
        CComponent *w = wrap(component);
        // Each setting is an event of its own, so a key that depends on the one before it finds
        // that one already applied.
        for (const auto &setting : c.setup)
            event([&] { write(w, setting.first, setting.second); });
        // Drops the setup's steps, so that the count of 1 below belongs to the tested write.
        undo()->removeAllActions();
        const QVariant before = read(w, c.key);
        // A null here means that the gate is still closed. The assertion ends the whole test and
        // not just this row, so later rows are not tried.
        ASSERT_TRUE(before.isValid()) << "the key applies once its switch is on";
        event([&] { write(w, c.key, c.value); });
        // Some values come back in another form than they were written: -pi/2 reads as 3 pi/2 and
        // 5.7 as 5. Rows without a readBack expect the written value.
        const QVariant expected = c.readBack.isValid() ? c.readBack : c.value;
        EXPECT_TRUE(near(read(w, c.key), expected)) << read(w, c.key).toString().toStdString();
        if (c.model) {
            // Reads the component directly, so two conversion mistakes that cancel each other
            // between write and read are still found.
            EXPECT_NEAR(c.model(component), c.modelValue, 1e-3);
        }
        // Undo and Redo below act on this step, so the row cannot go on without it.
        ASSERT_EQ(undo()->undoCount(), 1);
        EXPECT_EQ(undo()->undoActionName(), QString::fromLatin1(c.action));
        undo()->undo();
        // Undo has to restore what the key read before the write, which is the state after setup
        // and not the component's first state.
        EXPECT_TRUE(near(read(w, c.key), before));
        undo()->redo();
        EXPECT_TRUE(near(read(w, c.key), expected));
        // The same value again: no step.
        event([&] { write(w, c.key, read(w, c.key)); });
        // The value written back is the one just read, already in the key's own form. A step for
        // it would raise the count to 2.
        EXPECT_EQ(undo()->undoCount(), 1);
    }
}

// A key can be out of reach because a switch is off, as with shadowAngle on a box without a
// shadow, or because the component is of another kind, as with barcodeData on a box. In either
// case it reads as null, and a write to it leaves nothing to undo.
TEST_F(KeysTest, KeysThatDoNotApplyAnswerNullAndIgnoreWrites)
{
    CComponent *box = wrap(new CFTBoxField(0, 0, 10, 10, nullptr));
    CComponent *text = wrap(new CFTText(0, 0, 10, 10, nullptr, false));
    const std::vector<std::pair<CComponent *, const char *>> cases = {
        {box, "fillingType"},   {box, "imageTile"}, {box, "shadowAngle"},      {box, "smartShapeSideCount"},
        {box, "textAlignment"}, {box, "barcodeData"}, {box, "counterStart"},     {box, "imageTinted"},
        {box, "rightTextDirection"}, {text, "imageReplaceable"}, {text, "addjustTabstopsAttrString"},
        {box, "distanceBetweenDocumentsCenterAndCenterOfComponent"},
    };
    // The stack is not cleared between entries, so a step recorded by one write also fails the
    // entries after it.
    for (const auto &entry : cases) {
        CComponent *const w = entry.first;
        const char *const key = entry.second;
        SCOPED_TRACE(key);
        EXPECT_FALSE(read(w, key).isValid());
        event([&] { write(w, key, 1); });
        EXPECT_FALSE(undo()->canUndo());
    }
    // 2 pi is an unrotated object's angle: nothing to do.
    event([&] { write(box, "rotateAngle", 2 * M_PI); });
    // A full turn is reduced to 0 before it is compared with the present angle, so it counts as
    // the same value.
    EXPECT_FALSE(undo()->canUndo());
}

// A validator corrects the value in place and returns whether it can be used. It does not write to
// the component, so a plain box can answer for keys such as textFontSize that it does not hold.
TEST_F(KeysTest, ValidatorsClampAndNormalise)
{
    CComponent *box = wrap(new CFTBoxField(0, 0, 10, 10, nullptr));
    struct Case
    {
        const char *key;
        QVariant in, out;
        bool ok;
    };
    // Side counts are held between 3 and 32, so 2 becomes 3 and 40 becomes 32. Paragraph spacing
    // stops at 0 while character spacing may be negative. A stroke width of 0 is raised to 0.01,
    // and -pi/2 gains a full turn to become 3 pi/2. Text that is not a number is refused and left
    // as it was.
    const Case cases[] = {
        {"smartShapeSideCount", 2, 3.0, true}, {"smartShapeSideCount", 40, 32.0, true},
        {"textBeforeParagraph", -3, 0.0, true}, {"textBetweenCharecter", -3, -3, true},
        {"rotateAngle", -M_PI / 2, 3 * M_PI / 2, true}, {"strokeWidth", 0.0, 0.01, true},
        {"textFontSize", QStringLiteral("big"), QStringLiteral("big"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        // The validator works on a copy, because it changes the variant it is given and the table
        // is constant.
        QVariant v = c.in;
        EXPECT_EQ(box->validateValueForKey(&v, QString::fromLatin1(c.key)), c.ok);
        EXPECT_TRUE(near(v, c.out));
    }
}

// A write through the selection controller reaches every selected wrapper in one undo step,
// and a bound check box shows what the wrappers hold.
TEST_F(KeysTest, SelectionWritesAreOneStepAndBoundControlsFollow)
{
    QList<KeyValueObject *> wrappers;
    std::vector<CFTComponent *> boxes;
    for (int i = 0; i < 3; ++i) {
        boxes.push_back(new CFTBoxField(i * 20, 0, 10, 10, nullptr));
        wrappers << wrap(boxes.back());
    }
    IArrayController controller;
    // The controller shares the document's undo manager, so its writes land on the stack that the
    // test counts.
    controller.setUndoManager(undo());
    controller.setContentAndSelection(wrappers);
    QCheckBox check;
    // Ties the check box to hasShadow of all the selected wrappers through a single key path.
    // Reading merges their values and writing reaches each of them.
    ASSERT_TRUE(CCBinding::bind(&check, QStringLiteral("checked"), &controller,
                                QStringLiteral("selectedObjects.hasShadow"),
                                makeOpt(kPlaceholderNone, OneOrNoneTransformer::shared())));
    EXPECT_FALSE(check.isChecked());

    // The click is one event, so the three writes it causes close as one group. The count below is
    // 1 and not 3, and one Undo clears all three shadows.
    event([&] { check.click(); });
    for (CFTComponent *b : boxes)
        EXPECT_TRUE(b->HasShadow());
    EXPECT_TRUE(check.isChecked());
    EXPECT_EQ(undo()->undoCount(), 1);
    undo()->undo();
    // The undo runs outside event, so the loop is run by hand before the check box is read again.
    lumora::test::drainEvents();
    for (CFTComponent *b : boxes)
        EXPECT_FALSE(b->HasShadow());
    EXPECT_FALSE(check.isChecked());

    // Differing colours show as several values.
    event([&] {
        // The casts hold because every entry of the list came from wrap. hasFill is written first,
        // since the colour key needs a filled box; the third box stays as it is.
        write(static_cast<CComponent *>(wrappers[0]), "hasFill", true);
        write(static_cast<CComponent *>(wrappers[1]), "hasFill", true);
        write(static_cast<CComponent *>(wrappers[0]), "fillColorColor", QColor(Qt::red));
        write(static_cast<CComponent *>(wrappers[1]), "fillColorColor", QColor(Qt::blue));
    });
    const QVariantMap merged = controller.valueForKeyPath(QStringLiteral("selectedObjects.fillColorColor")).toMap();
    // When the values differ the controller answers with a map that carries this flag in place of
    // a colour. If it answered with a single colour, toMap would give an empty map and the check
    // would fail.
    EXPECT_TRUE(merged.value(IArrayController::multipleValueKey()).toBool());
    // Ends the binding while the check box and the controller both still exist.
    CCBinding::unbind(&check, QStringLiteral("checked"));
}

// A change to a group's member has to reach the bounds of the group as well, on the write itself
// and again on Undo and Redo.
TEST_F(KeysTest, GroupMembersLetTheirGroupRecomputeOnWriteUndoAndRedo)
{
    // The member is 10 x 4 on purpose: a quarter turn makes it cover 4 x 10, so the group's bounds
    // must change. A square would cover the same area after the turn and show nothing.
    auto *member = new CFTBoxField(0, 0, 10, 4, nullptr);
    auto *group = new CFTGroup(FTComponentList{member, new CFTBoxField(20, 0, 10, 10, nullptr)});
    CComponent *groupWrapper = wrap(group);
    // The member is already in the document as part of its group. Using wrap would add it a second
    // time as an object of its own.
    CComponent *memberWrapper = CComponent::componentWithFTComponent(member, &document);
    IArrayController controller;
    controller.setUndoManager(undo());
    controller.setContentAndSelection({memberWrapper});
    // Tells the controller which group contains the selected member. The write therefore goes
    // through the controller and not straight to the member's wrapper.
    controller.setSuperComps({groupWrapper});
    // The member turns a quarter; its group's bounds follow it there and back.
    const QRectF before(group->GetOriginX(), group->GetOriginY(), group->GetSizeX(), group->GetSizeY());
    event([&] { controller.setValueForKeyPath(M_PI / 2, QStringLiteral("selectedObjects.rotateAngle")); });
    const QRectF turned(group->GetOriginX(), group->GetOriginY(), group->GetSizeX(), group->GetSizeY());
    EXPECT_NE(turned, before);
    undo()->undo();
    // The bounds must be the earlier ones exactly, so Undo has to recompute the group after the
    // member's angle is back; Redo has the same duty for the turned bounds.
    EXPECT_EQ(QRectF(group->GetOriginX(), group->GetOriginY(), group->GetSizeX(), group->GetSizeY()), before);
    undo()->redo();
    EXPECT_EQ(QRectF(group->GetOriginX(), group->GetOriginY(), group->GetSizeX(), group->GetSizeY()), turned);
}

// An edit to a component also updates the document's default box or default text, with some
// exceptions that are checked here one after the other. The parts build on each other's state, so
// their order matters.
TEST_F(KeysTest, StickyDefaultsFollowTheEditsThatUsersMake)
{
    CFTComponent *defBox = document.ftDocument()->getDefComponentBox();
    CFTComponent *defText = document.ftDocument()->getDefComponentText();
    CComponent *box = wrap(new CFTBoxField(0, 0, 10, 10, nullptr));
    CComponent *text = wrap(new CFTText(0, 0, 100, 30, nullptr, false));

    // Fill off while the default has no stroke: the default stays filled; with a stroke it
    // loses its fill.
    event([&] { write(box, "hasFill", true); });
    // Set on the model directly, past the keys, so the default gets the state the rule looks at
    // without an edit of its own.
    defBox->SetStroked(false);
    event([&] { write(box, "hasFill", false); });
    EXPECT_TRUE(defBox->IsFilled());
    defBox->SetStroked(true);
    // The box lost its fill above. It is filled again so that the next write is a real change;
    // writing a value it already has would do nothing.
    event([&] { write(box, "hasFill", true); });
    event([&] { write(box, "hasFill", false); });
    EXPECT_FALSE(defBox->IsFilled());

    // Image fill never becomes the default; a radial gradient does.
    defBox->SetFilled(true);
    event([&] { write(box, "hasFill", true); });
    // Read just before the image fill is written, so the check does not depend on which type the
    // earlier edits left.
    const int defaultType = defBox->GetFillingType();
    event([&] { write(box, "fillingType", kFillImage); });
    EXPECT_EQ(defBox->GetFillingType(), defaultType);

    // Undoing a width puts the default's width back.
    event([&] { write(box, "hasStroke", true); });
    // Read after the stroke is switched on, because that edit may itself touch the default. This
    // is the width that Undo must bring back.
    const double width = defBox->GetStrokeWidth();
    event([&] { write(box, "strokeWidth", 9.0); });
    EXPECT_DOUBLE_EQ(defBox->GetStrokeWidth(), 9.0);
    undo()->undo();
    EXPECT_DOUBLE_EQ(defBox->GetStrokeWidth(), width);

    // Text keys reach the default text style only.
    const QColor boxStroke = defBox->GetStrokeColor()->getData();
    event([&] { write(text, "textColor", QColor(Qt::magenta)); });
    EXPECT_EQ(defText->GetTextColor()->getData(), QColor(Qt::magenta));
    // The default box must keep its colour, which shows that the text edit did not spill over to
    // the other default.
    EXPECT_EQ(defBox->GetStrokeColor()->getData(), boxStroke);
}

// Some keys depend on others, and an observer must hear about the dependent keys when their source
// changes. Otherwise a control bound to one of them would go on showing an old value.
TEST_F(KeysTest, DependentKeysAreAnnouncedWithTheirSource)
{
    // Collects the names of the announced keys in order, repeats included.
    struct Recorder : KeyValueObserver
    {
        void observedValueChanged(KeyValueObject *, const QString &key) override { keys << key; }
        QStringList keys;
    };
    CComponent *box = wrap(new CFTBoxField(0, 0, 10, 10, nullptr));
    // Each source key and every key that follows it.
    const std::vector<std::pair<const char *, std::vector<const char *>>> table = {
        {"editing", {"canChnageGeometry"}},
        {"barcodeScale", {"sizeX"}},
        {"barcodeData", {"sizeX"}},
        {"barcodeDataArray", {"sizeX", "barcodeDataArrayQty"}},
        {"barcodeHaveChecksum", {"sizeX"}},
        {"smartShapeType", {"smartShapeSideCount", "smartShapeCurveRadius"}},
        {"imageTinted", {"hasFill", "imageTintColor"}},
        {"hasFill", {"fillingType"}},
        {"fillingType",
         {"fillColorColor", "fillColorOpacity", "fillImageImage", "fillImageStyle", "fillGradientSwapColors",
          "fillGradientFirstColor", "fillGradientSecondColor", "fillGradientOffset", "fillGradientAngle",
          "fillGradientRadialRadius", "fillGradientLinerWidth", "hasImage"}},
        {"fillColorOpacity", {"fillColorColor"}},
        {"imageTintColor", {"fillColorColor", "fillColorOpacity"}},
        {"fillColorColor", {"fillColorOpacity"}},
        {"hasStroke", {"strokeWidth", "strokeStyle", "strokeColor"}},
        {"hasShadow", {"shadowAngle", "shadowDistance", "shadowBlur", "shadowColor"}},
        {"hasImage", {"imageTinted", "imageMasked", "imageOpacity", "imageTiled", "imageReplaceable"}},
        {"imageMasked", {"imageMask"}},
        {"imageTiled", {"imageTile"}},
        {"imageMerged", {"imageMergedSourceType"}},
        {"barcodeType",
         {"barcodeInputType", "barcodeHaveChecksum", "barcodeCanChangeHaveChecksum", "barcodeCanChangeHaveBearerBar",
          "barcodeCanChangeHaveHumanReadableText", "barcodeConstrainStandard", "textFont"}},
        {"barcodeInputType",
         {"barcodeData", "barcodeDataArray", "barcodeDataArrayFileName", "barcodeDataArrayFileColumn",
          "barcodeCounterStart", "barcodeCounterIncrement", "barcodeCounterQtyDigits"}},
        {"barcodeConstrainStandard", {"barcodeScale"}},
        {"fileFieldDataArray", {"fileFieldDataArrayQty"}},
        {"textFont", {"textFontSize"}},
        {"textIncreseFontSize", {"textFontSize"}},
        {"textDecreseFontSize", {"textFontSize"}},
        {"compCapitalization", {"textUppercase", "textLowercase", "textCapitalize"}},
        {"textHasWrap", {"textWrapType", "textWrapInset"}},
        {"originX", {"distanceBetweenDocumentsCenterAndCenterOfComponent"}},
        {"originY", {"distanceBetweenDocumentsCenterAndCenterOfComponent"}},
        {"sizeX", {"distanceBetweenDocumentsCenterAndCenterOfComponent"}},
        {"sizeY", {"distanceBetweenDocumentsCenterAndCenterOfComponent"}},
        {"attrString", {"addjustTabstopsAttrString", "defaultTabstopsAttrString"}},
    };
    // The rows for fillColorColor and fillColorOpacity name each other, so the announcement has to
    // come to an end even where dependencies form a circle.
    for (const auto &[source, dependents] : table) {
        SCOPED_TRACE(source);
        // A new recorder for each row keeps keys announced for an earlier source from satisfying
        // this one.
        Recorder recorder;
        box->addObserver(&recorder, QString());
        // Announces the source without writing to it. No gate or conversion is involved, so one
        // plain box serves for barcode, text and image keys too.
        box->didChangeValueForKey(QString::fromLatin1(source));
        // Only the listed keys are required. Further ones may be announced as well, for example
        // those that depend on a dependent key.
        for (const char *d : dependents)
            EXPECT_TRUE(recorder.keys.contains(QString::fromLatin1(d))) << d;
        // The recorder ends with this pass of the loop while the box lives on, so it has to be
        // removed before the box announces anything again.
        box->removeObserver(&recorder);
    }
}
