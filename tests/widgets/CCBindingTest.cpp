// Real controls bound to a fake selection through the application's key paths.

#include "widgets/CCBinding.h"
#include "widgets/CCMenuItems.h"
#include "widgets/CCNumberFormatter.h"
#include "widgets/CRadioMenuItem.h"
#include "widgets/GUIBinder.h"
#include "foundation/CCEnvironment.h"
#include "foundation/FTUnits.h"
#include "SelectionFixture.h"
#include "common/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <cmath>

using namespace lumora::test;

namespace {

// Exercises bindings in both directions: Qt widgets are bound to key paths, then the selection or
// a model object changes and the widget's state is checked, then the widget is operated and the
// stored values are checked. Most cases go through GUIBinder and share the fixture's app, objects,
// undo and log; the last two bind a standalone FakeComponent through CCBinding. In the selection
// cases the binding is made before the first select(), so what the control shows has to arrive as
// a change. Clearing the selection is expected to disable the bound controls.
constexpr double kPi = 3.141592653589793;

class BindingTest : public SelectionFixture
{
protected:
    // Measurement units are global and one test switches them to inches, so they are set again
    // before each test. The C locale fixes the decimal point that expected texts such as "25.4 mm"
    // rely on.
    void SetUp() override
    {
        SelectionFixture::SetUp();
        QLocale::setDefault(QLocale::c());
        CCEnvironment::setMeasurementUnits(kMillimeters);
    }

    // Types a text into a field and presses Return, as the user does.
    static void type(QLineEdit &edit, const QString &text)
    {
        // With everything selected, the first key replaces the old text. An empty text sends no
        // keys at all, so only the Return arrives and the old text is still there.
        edit.selectAll();
        QTest::keyClicks(&edit, text);
        QTest::keyClick(&edit, Qt::Key_Return);
    }

    // The ids equal the row numbers here, so a textAlignment of 2 corresponds to row 2, "Right".
    // The tests below compare model values and rows on that basis.
    QVariantList textAlignmentChoices() const
    {
        QVariantList choices;
        const char *names[] = {"Left", "Center", "Right"};
        for (int i = 0; i < 3; ++i)
            choices.append(QVariantMap{{QStringLiteral("id"), i}, {QStringLiteral("lname"), QString::fromLatin1(names[i])}});
        return choices;
    }
};

} // namespace

TEST_F(BindingTest, LineEditShowsOneValuePlaceholderOrNothing)
{
    QLineEdit field;
    GUIBinder::bindTo(&app, selComp2Key(".name"), nullptr, QString(), &field, makeOpt(kPlaceholderEmptyString, OneOrNoneTransformer::shared()));

    // Two objects and three objects take the same path; the three-object round also leaves three
    // differing names selected for the typing step after the loop.
    for (int count : {2, 3}) {
        SCOPED_TRACE(count);
        select(QStringLiteral("name"), QVariantList(count, QStringLiteral("Disc")));
        EXPECT_EQ(field.text(), QStringLiteral("Disc"));
        EXPECT_TRUE(field.isEnabled());

        QVariantList differing(count, QStringLiteral("Disc"));
        // Only the last value differs, so a comparison that stopped after the first objects would
        // wrongly show "Disc".
        differing.last() = QStringLiteral("Cover");
        select(QStringLiteral("name"), differing);
        EXPECT_EQ(field.text(), QString());
        EXPECT_EQ(field.placeholderText(), QString());
        EXPECT_TRUE(field.isEnabled()) << "differing values stay editable";
    }

    // Typing into the field writes every selected object.
    type(field, QStringLiteral("Booklet"));
    // Counting back from the end of the list reaches the objects of the latest select(), whatever
    // the earlier rounds left in front of them.
    for (int i = int(objects.size()) - 3; i < int(objects.size()); ++i)
        EXPECT_EQ(valueOf(i, QStringLiteral("name")), QVariant(QStringLiteral("Booklet")));
    EXPECT_EQ(field.text(), QStringLiteral("Booklet"));

    clearSelection();
    EXPECT_FALSE(field.isEnabled());
    EXPECT_EQ(field.text(), QString());
    // The field has to be enabled again first; otherwise it would still be disabled from
    // clearSelection() and the check without a front window would prove nothing.
    select(QStringLiteral("name"), {QStringLiteral("Back")});
    EXPECT_TRUE(field.isEnabled());
    holder.setFrontWindowController(nullptr);
    EXPECT_FALSE(field.isEnabled()) << "no front window is no selection";
}

// The selection itself stays the same here; only values inside it change. After the first write
// the names are A and B, so the field goes empty, and after the second both are B, so the common
// value appears. The binding therefore has to observe the objects as well as the selection.
TEST_F(BindingTest, ModelChangesOfSelectedObjectsReachTheControl)
{
    QLineEdit field;
    GUIBinder::bindTo(&app, selComp2Key(".name"), nullptr, QString(), &field, makeOpt(kPlaceholderEmptyString, OneOrNoneTransformer::shared()));
    select(QStringLiteral("name"), {QStringLiteral("A"), QStringLiteral("A")});
    objects[1]->setValueForKey(QStringLiteral("B"), QStringLiteral("name")); // dragged, say
    EXPECT_EQ(field.text(), QString());
    objects[0]->setValueForKey(QStringLiteral("B"), QStringLiteral("name"));
    EXPECT_EQ(field.text(), QStringLiteral("B"));
}

TEST_F(BindingTest, WriteReachesEverySelectedObjectInOneBracketAndOneUndoStep)
{
    QLineEdit field;
    GUIBinder::bindTo(&app, selComp2Key(".name"), nullptr, QString(), &field, makeOpt(kPlaceholderEmptyString, OneOrNoneTransformer::shared()));
    select(QStringLiteral("name"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Drops whatever was logged during setup, so that the comparison below sees the entries of
    // this one write only.
    log.clear();

    type(field, QStringLiteral("z"));
    // The order matters: all objects announce the change before the first one is set, and the
    // closing announcements come after the last set. Interleaving them per object would let an
    // observer see a half-written selection between two brackets.
    EXPECT_EQ(log, (QStringList{QStringLiteral("c0.will"), QStringLiteral("c1.will"), QStringLiteral("c2.will"),
                                QStringLiteral("c0.set name"), QStringLiteral("c1.set name"), QStringLiteral("c2.set name"),
                                QStringLiteral("c0.did"), QStringLiteral("c1.did"), QStringLiteral("c2.did")}));
    // Three objects changed but one step was recorded, so the single undo() below has to bring
    // back "a" and "c" together.
    EXPECT_EQ(undo.undoCount(), 1);
    undo.undo();
    EXPECT_EQ(valueOf(0, QStringLiteral("name")), QVariant(QStringLiteral("a")));
    EXPECT_EQ(valueOf(2, QStringLiteral("name")), QVariant(QStringLiteral("c")));
    EXPECT_EQ(field.text(), QString()) << "undo is announced and the values differ again";
}

TEST_F(BindingTest, MeasurementFieldFollowsTheUnitPreference)
{
    QLineEdit field;
    QDoubleSpinBox stepper;
    // Field and stepper share one key path but combine the selection differently: OneOrNone gives
    // the field a value only when the objects agree, while OneOrLast gives the stepper the last
    // object's value.
    GUIBinder::bindTo(&app, selComp2Key(".originX"), nullptr, QString(), nullptr, 0, 0, 0, {}, &field,
                      CCMeasurementUnitsFormatter::withControl(&field), -INFINITY, INFINITY,
                      makeOpt(kPlaceholderEmptyString, OneOrNoneTransformer::shared()), &stepper, 5.0, false,
                      makeOpt(kPlaceholderNone, OneOrLastTransformer::shared()));
    // The model holds points, 72 to the inch, so 72.0 reads as 25.4 mm, as 1.000 in after the unit
    // switch, and a typed 2 is stored as 2 * 72 = 144.
    select(QStringLiteral("originX"), {72.0, 72.0});
    EXPECT_EQ(field.text(), QStringLiteral("25.4 mm"));

    // No model value changes here, so the new text can only come from the formatter reacting to
    // the preference.
    CCEnvironment::setMeasurementUnits(kInches);
    EXPECT_EQ(field.text(), QStringLiteral("1.000 in"));

    type(field, QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(valueOf(0, QStringLiteral("originX")).toDouble(), 144.0);
    EXPECT_DOUBLE_EQ(valueOf(1, QStringLiteral("originX")).toDouble(), 144.0);
    EXPECT_EQ(field.text(), QStringLiteral("2.000 in"));

    // An empty text is refused: the field shows the old value again and nothing is written.
    log.clear();
    type(field, QString());
    // The call above sent only a Return, so this key does the deleting and the next Return tries
    // to commit the shortened text.
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(field.text(), QStringLiteral("2.000 in"));

    // Differing positions: the field is empty, the stepper steps from the last one and writes both.
    objects[1]->setValueForKey(100.0, QStringLiteral("originX"));
    // The objects now hold 144 and 100. The stepper shows the last, 100, and one step of 5 writes
    // 105 to both, rather than raising each object by 5.
    EXPECT_EQ(field.text(), QString());
    EXPECT_DOUBLE_EQ(stepper.value(), 100.0);
    EXPECT_TRUE(stepper.isEnabled());
    stepper.stepUp();
    EXPECT_DOUBLE_EQ(valueOf(0, QStringLiteral("originX")).toDouble(), 105.0);
    EXPECT_DOUBLE_EQ(valueOf(1, QStringLiteral("originX")).toDouble(), 105.0);
    // Infinite limits: none on the formatter, as given on the stepper.
    const auto *f = CCNumberFormatter::formatterOf(&field);
    EXPECT_FALSE(f->minimum().isValid());
    EXPECT_FALSE(f->maximum().isValid());
    EXPECT_TRUE(std::isinf(stepper.minimum()) && stepper.minimum() < 0);
    EXPECT_TRUE(std::isinf(stepper.maximum()) && stepper.maximum() > 0);

    clearSelection();
    EXPECT_FALSE(field.isEnabled());
    EXPECT_FALSE(stepper.isEnabled());
}

TEST_F(BindingTest, AngleFieldNormalisesTypedDegrees)
{
    QLineEdit field;
    // The limits are infinite, so 370 is not refused for its size and gets as far as being
    // normalised.
    GUIBinder::bindTo(&app, selComp2Key(".rotateAngle"), nullptr, QString(), nullptr, 0, 0, 0, {}, &field,
                      new CCAngleFormatter, -INFINITY, INFINITY,
                      makeOpt(kPlaceholderEmptyString, OneOrNoneTransformer::shared(),
                              RadianToDegreeAndNormalizeTransformer::shared()),
                      nullptr, 0, false, {});
    select(QStringLiteral("rotateAngle"), {0.0, 0.0, 0.0});
    EXPECT_EQ(field.text(), QStringLiteral("0.0°"));
    type(field, QStringLiteral("370"));
    EXPECT_EQ(field.text(), QStringLiteral("10.0°"));
    // The field's degrees run opposite to the stored radians: typing 370 is shown as 10 degrees
    // but stored as 2 * pi - 0.1745, about 6.1087, which is 350 degrees. Floating-point conversion
    // calls for a tolerance instead of equality.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(valueOf(i, QStringLiteral("rotateAngle")).toDouble(), 2 * kPi - 10.0 / 180 * kPi, 1e-9);
    objects[2]->setValueForKey(1.0, QStringLiteral("rotateAngle"));
    EXPECT_EQ(field.text(), QString()) << "differing angles show the null placeholder";
    EXPECT_TRUE(field.isEnabled());
}

TEST_F(BindingTest, StrokeSliderWithFieldAndStepperAndAZeroWidth)
{
    QSlider slider(Qt::Horizontal);
    QLineEdit field;
    QDoubleSpinBox stepper;
    // Seven ticks over 0 to 6 give an interval of 1, so a tick stands at each step. The slider's
    // scale is not linear: the checks below pair step 1 with 0.5 pt, step 3 with 2 pt and step 4
    // with 4 pt.
    GUIBinder::bindTo(&app, selCompKey(".strokeWidth"), nullptr, QString(), &slider, 0, 6, 7,
                      makeOpt(kPlaceholderNone, OneOrLastTransformer::shared(), StrokSliderTransformer::shared()), &field,
                      CCNumberFormatter::formatterWithFormat(QStringLiteral("0.00 pt")), 0, 100,
                      makeOpt(kPlaceholderEmptyString, OneOrNoneTransformer::shared()), &stepper, 1.0, false,
                      makeOpt(kPlaceholderNone, OneOrLastTransformer::shared()));
    EXPECT_EQ(slider.tickPosition(), QSlider::TicksBelow);
    EXPECT_EQ(slider.tickInterval(), 1);

    select(QStringLiteral("strokeWidth"), {2.0, 2.0});
    EXPECT_EQ(slider.value(), 3);
    EXPECT_EQ(field.text(), QStringLiteral("2.00 pt"));
    EXPECT_DOUBLE_EQ(stepper.value(), 2.0);

    // A width of 0 puts the knob at the slider's start instead of an undefined position.
    select(QStringLiteral("strokeWidth"), {4.0, 0.0});
    EXPECT_EQ(slider.value(), slider.minimum());
    EXPECT_EQ(field.text(), QString());

    // Moving the slider writes the width of the step to both objects.
    slider.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_DOUBLE_EQ(valueOf(int(objects.size()) - 2, QStringLiteral("strokeWidth")).toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(valueOf(int(objects.size()) - 1, QStringLiteral("strokeWidth")).toDouble(), 0.5);
    EXPECT_EQ(field.text(), QStringLiteral("0.50 pt"));

    // A drag from press to release is one undo step, however many moves it makes.
    const int before = undo.undoCount();
    slider.setSliderDown(true);
    for (int step : {2, 3, 4}) {
        // setSliderPosition() moves the knob, and the SliderMove action then announces the move as
        // a real drag would. Steps 2, 3 and 4 end at a width of 4, and the single undo has to
        // return to 0.5, not to the width of step 3.
        slider.setSliderPosition(step);
        slider.triggerAction(QAbstractSlider::SliderMove);
    }
    slider.setSliderDown(false);
    EXPECT_DOUBLE_EQ(valueOf(int(objects.size()) - 1, QStringLiteral("strokeWidth")).toDouble(), 4.0);
    EXPECT_EQ(undo.undoCount(), before + 1);
    undo.undo();
    EXPECT_DOUBLE_EQ(valueOf(int(objects.size()) - 1, QStringLiteral("strokeWidth")).toDouble(), 0.5);

    // The field's limits hold: 200 pt is refused.
    log.clear();
    type(field, QStringLiteral("200"));
    EXPECT_TRUE(log.isEmpty());

    clearSelection();
    EXPECT_FALSE(slider.isEnabled());
    EXPECT_FALSE(field.isEnabled());
    EXPECT_FALSE(stepper.isEnabled());
}

TEST_F(BindingTest, CircularSliderGetsItsAlternateIncrement)
{
    QDial dial;
    // No tick marks are requested and the field and stepper are null, so the dial is bound alone.
    // Its two value transformers sit between radians in the model and whole degrees on the knob,
    // where an angle of 0 stands at 90.
    GUIBinder::bindTo(&app, selComp2Key(".rotateAngle"), nullptr, QString(), &dial, 0, 359, 0,
                      makeOpt(kPlaceholderNone, OneOrLastTransformer::shared(), AngleSliderTransformer::shared(),
                              RadianToDegreeAndNormalizeTransformer::shared()),
                      nullptr, nullptr, 0, 0, {}, nullptr, 0, false, {});
    EXPECT_EQ(dial.pageStep(), 45);
    select(QStringLiteral("rotateAngle"), {0.0, 0.0});
    EXPECT_EQ(dial.value(), 90);
    dial.triggerAction(QAbstractSlider::SliderPageStepAdd);
    // Knob at 135: the angle pi/4 (as the model's validation normalises it).
    EXPECT_NEAR(std::remainder(valueOf(0, QStringLiteral("rotateAngle")).toDouble() - kPi / 4, 2 * kPi), 0.0, 1e-9);
    EXPECT_EQ(dial.value(), 135);
}

TEST_F(BindingTest, PopUpMarksTheCommonChoiceOnly)
{
    QComboBox popup;
    QLabel label;
    KeyValueArrayController choices(textAlignmentChoices());
    GUIBinder::bindTo(&app, selCompKey(".textAlignment"), &label, lableFor(QStringLiteral("Alignment"), kLabelColon),
                      &popup, &choices, makeOpt(kPlaceholderMinusOne, OneOrNoneTransformer::shared()));
    EXPECT_EQ(label.text(), QStringLiteral("Alignment:"));
    ASSERT_EQ(popup.count(), 3);
    EXPECT_EQ(popup.itemText(1), QStringLiteral("Center"));

    select(QStringLiteral("textAlignment"), {2, 2, 2});
    EXPECT_EQ(popup.currentIndex(), 2);
    // Row -1 is Qt's "no current item". Ids 2 and 0 have no common choice, and the pop-up stays
    // enabled so that one can still be picked for both.
    select(QStringLiteral("textAlignment"), {2, 0});
    EXPECT_EQ(popup.currentIndex(), -1);
    EXPECT_TRUE(popup.isEnabled());

    // The user picks "Center": its id goes to both objects.
    popup.setCurrentIndex(1);
    // Changing the index from code does not emit activated(), which Qt reserves for a choice by
    // the user, so the test emits it itself.
    Q_EMIT popup.activated(1);
    EXPECT_EQ(valueOf(int(objects.size()) - 2, QStringLiteral("textAlignment")), QVariant(1));
    EXPECT_EQ(valueOf(int(objects.size()) - 1, QStringLiteral("textAlignment")), QVariant(1));

    // New choices rebuild the items and keep the mark.
    QVariantList more = textAlignmentChoices();
    // The new entry has id 4 but lands in row 3, so ids and rows no longer coincide. The stored id
    // 1 must still be found at row 1 after the rebuild.
    more.append(QVariantMap{{QStringLiteral("id"), 4}, {QStringLiteral("lname"), QStringLiteral("Justified")}});
    choices.setContent(more);
    EXPECT_EQ(popup.count(), 4);
    EXPECT_EQ(popup.currentIndex(), 1);

    clearSelection();
    EXPECT_FALSE(popup.isEnabled());
}

TEST_F(BindingTest, CheckBoxShowsMixedStateAndTurnsEveryObjectOn)
{
    QCheckBox box;
    GUIBinder::bindTo(&app, selCompKey(".hasShadow"), nullptr, QString(), &box, makeOpt(kPlaceholderNone, OneOrNoneTransformer::shared()));
    select(QStringLiteral("hasShadow"), {true, true, true});
    EXPECT_EQ(box.checkState(), Qt::Checked);
    select(QStringLiteral("hasShadow"), {true, false});
    // OneOrNone yields no value for true and false together, and the check box shows that as its
    // partial state.
    EXPECT_EQ(box.checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(box.isEnabled());

    // From the mixed state a click sets both objects to true, including the one that already was;
    // the next click sets false. Each click is one undo step, hence the count of 2.
    box.click();
    EXPECT_EQ(valueOf(int(objects.size()) - 2, QStringLiteral("hasShadow")), QVariant(true));
    EXPECT_EQ(valueOf(int(objects.size()) - 1, QStringLiteral("hasShadow")), QVariant(true));
    EXPECT_EQ(box.checkState(), Qt::Checked);
    box.click();
    EXPECT_EQ(valueOf(int(objects.size()) - 1, QStringLiteral("hasShadow")), QVariant(false));
    EXPECT_EQ(undo.undoCount(), 2);

    clearSelection();
    EXPECT_FALSE(box.isEnabled());
}

TEST_F(BindingTest, RadioMenuMarksItsItemOnlyForOneValue)
{
    // The factory returns a bare pointer, and the test takes ownership of the item.
    std::unique_ptr<CRadioMenuItem> item(
        RadioMenuItem(QStringLiteral("Alignment"), &app, selCompKey(".textAlignment"), textAlignmentChoices()));
    QMenu *submenu = item->submenu();
    ASSERT_EQ(submenu->actions().size(), 3);
    EXPECT_EQ(submenu->actions().at(2)->text(), QStringLiteral("Right"));
    // Collects the rows of all checked entries, so a second mark left behind would be noticed too.
    // The submenu is fetched afresh on each call, and no pointer to an older list of actions is
    // kept.
    const auto checked = [&] {
        QList<int> on;
        const auto entries = item->submenu()->actions();
        for (int i = 0; i < entries.size(); ++i)
            if (entries.at(i)->isChecked())
                on << i;
        return on;
    };
    EXPECT_FALSE(item->isEnabled()) << "no selection";

    select(QStringLiteral("textAlignment"), {1, 1});
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(checked(), QList<int>{1});
    // The first and last objects agree and only the middle one differs, so comparing just the ends
    // would wrongly mark row 1.
    select(QStringLiteral("textAlignment"), {1, 2, 1});
    EXPECT_EQ(checked(), QList<int>{});

    item->submenu()->actions().at(0)->trigger();
    for (int i = int(objects.size()) - 3; i < int(objects.size()); ++i)
        EXPECT_EQ(valueOf(i, QStringLiteral("textAlignment")), QVariant(0));
    EXPECT_EQ(checked(), QList<int>{0});
    // The item's own bindings come first in the exposed list, ahead of further ones, so the order
    // is part of what is checked.
    EXPECT_EQ(item->exposedBindings().mid(0, 4), CRadioMenuItem::newBindings());
}

TEST_F(BindingTest, AnyNotifyingPropertyOfAControlCanBeBound)
{
    FakeComponent model(QStringLiteral("prefs"), nullptr, nullptr);
    // The value is put straight into the map before binding, so the 40 below shows that bind()
    // reads the current value at once and does not wait for a change.
    model.values[QStringLiteral("size")] = 40;
    QSpinBox box; // "maximum" has no notify signal; "value" has one
    CCBinding::bind(&box, QStringLiteral("maximum"), &model, QStringLiteral("size"));
    EXPECT_EQ(box.maximum(), 40);
    model.values[QStringLiteral("on")] = false;
    QCheckBox check;
    ASSERT_TRUE(CCBinding::bind(&check, QStringLiteral("checked"), &model, QStringLiteral("on")));
    EXPECT_FALSE(check.isChecked());
    check.setChecked(true); // "checked" notifies through toggled()
    EXPECT_EQ(model.values.value(QStringLiteral("on")), QVariant(true));
    // setValueForKey() announces the change, which is how the bound maximum moves from 40 to 70.
    model.setValueForKey(70, QStringLiteral("size"));
    EXPECT_EQ(box.maximum(), 70);
    // An unknown property gives a null result instead of a binding, so callers can test the
    // pointer.
    EXPECT_EQ(CCBinding::bind(&check, QStringLiteral("noSuchProperty"), &model, QStringLiteral("size")), nullptr);
}

TEST_F(BindingTest, TabWidgetPageFollowsANumber)
{
    FakeComponent model(QStringLiteral("prefs"), nullptr, nullptr);
    model.values[QStringLiteral("page")] = 1;
    QTabWidget tabs;
    // The pages must exist before the binding is made, because QTabWidget ignores an index that
    // has no page. The tab widget takes ownership of them.
    tabs.addTab(new QWidget, QStringLiteral("a"));
    tabs.addTab(new QWidget, QStringLiteral("b"));
    // QTabWidget calls this property currentIndex, so CCBinding has to map the name used here. The
    // mapping works both ways: page 1 is selected at once, and switching to page 0 writes 0 back.
    CCBinding::bind(&tabs, QStringLiteral("selectedTabIndex"), &model, QStringLiteral("page"));
    EXPECT_EQ(tabs.currentIndex(), 1);
    tabs.setCurrentIndex(0);
    EXPECT_EQ(model.values.value(QStringLiteral("page")), QVariant(0));
}
