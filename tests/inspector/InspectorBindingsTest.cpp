#include "InspectorTestSupport.h"

#include "document/CComponent.h"
#include "foundation/FTGeometry.h"
#include "inspector/IColorWell.h"
#include "inspector/IImageView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QTemporaryDir>
#include <QPushButton>
#include <QSlider>
#include <QStandardItemModel>
#include "widgets/CCNumberFormatter.h"

#include <cmath>

using namespace inspectortest;

namespace {

QVariant keyOf(CFTComponent *c, const char *key)
{
    return CComponent::componentWithFTComponent(c)->valueForKey(QString::fromLatin1(key));
}

void setKey(CFTComponent *c, const char *key, const QVariant &value)
{
    CComponent::componentWithFTComponent(c)->setValueForKey(value, QString::fromLatin1(key));
}

bool same(const QVariant &a, const QVariant &b)
{
    if (kv::isNumber(a) && kv::isNumber(b))
        return std::abs(a.toDouble() - b.toDouble()) < 1e-4;
    return a == b;
}

// How a row's control is driven: typed into a field, a click on a check box, an item chosen in
// a pop-up.
enum class Input { Type, Click, Choose };

struct Row
{
    const char *sheet;
    const char *outlet;
    Input input;
    const char *text;  // typed text, or the chosen item's title
    const char *key;   // the wrapper key that changes
    QVariant expected; // the value every selected object ends with
    const char *undoName;
    // Values the two objects hold before (different, so the pair is mixed).
    QVariant before1, before2;
};

} // namespace

class BindingsTest : public InspectorTest
{
protected:
    void SetUp() override
    {
        InspectorTest::SetUp();
        a = shape(20, 20);
        b = shape(100, 60, 60, 20);
        select({a, b});
        for (const char *key : {".hasFill", ".hasShadow", ".hasStroke"})
            KeyValueApplication::instance()->setValueForKeyPath(true, selCompKey(key));
        lumora::test::drainEvents();
        undo()->removeAllActions();
    }

    // Drives the row's control once.
    void drive(const Row &row)
    {
        showSheet(row.sheet);
        if (row.input == Input::Type) {
            auto *field = outlet<QLineEdit>(row.outlet);
            ASSERT_TRUE(field && field->isEnabled()) << row.outlet;
            typeInto(field, QString::fromUtf8(row.text));
        } else if (row.input == Input::Click) {
            auto *box = outlet<QCheckBox>(row.outlet);
            ASSERT_TRUE(box && box->isEnabled()) << row.outlet;
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        } else {
            auto *popup = outlet<QComboBox>(row.outlet);
            ASSERT_TRUE(popup && popup->isEnabled()) << row.outlet;
            const int index = popup->findText(QString::fromUtf8(row.text));
            ASSERT_GE(index, 0) << row.text;
            popup->setCurrentIndex(index);
            Q_EMIT popup->activated(index);
        }
        lumora::test::drainEvents();
    }

    CFTFilledBasicShape *a = nullptr, *b = nullptr;
};

// Every bound control, on one object and on a mixed pair: the value reaches every selected
// object as one undo step with the wrapper's name, and undo and redo restore each object.
TEST_F(BindingsTest, AValueReachesEverySelectedObjectAsOneNamedUndoStep)
{
    const double rad30 = 2 * M_PI - M_PI / 6; // 30 degrees shown: the model turns the other way
    const Row rows[] = {
        {"geometry", "_geomAngleTextField", Input::Type, "30", "rotateAngle", rad30, "Rotate", 0.0, 0.5},
        {"graphic", "_lineThicknessTextField", Input::Type, "3", "strokeWidth", 3.0, "Set Line Width", 1.0, 2.0},
        {"graphic", "_shadowDistanceTextField", Input::Type, "5", "shadowDistance", 5.0, "Change Shadow", 2.0, 9.0},
        {"graphic", "_shadowBlurTextField", Input::Type, "4", "shadowBlur", 4.0, "Change Shadow", 1.0, 7.0},
        {"graphic", "_fillColorOpacityTextField", Input::Type, "50", "fillColorOpacity", 0.5, "Set Opacity", 1.0, 0.25},
        {"graphic", "_shadowHasButton", Input::Click, "", "hasShadow", false, "Set Shadow", true, true},
        {"graphic", "_fillStylePopUpButton", Input::Choose, "Radial Gradient Fill", "fillingType", 3, "Set Filling Style", 0, 2},
    };
    for (const Row &row : rows) {
        for (const bool pair : {false, true}) {
            SCOPED_TRACE(std::string(row.outlet) + (pair ? " pair" : " one"));
            select({a, b});
            setKey(a, row.key, row.before1);
            setKey(b, row.key, row.before2);
            undo()->removeAllActions();
            if (pair) {
                select({a, b});
            } else {
                select({b});
            }
            const QVariant oldA = keyOf(a, row.key), oldB = keyOf(b, row.key);
            drive(row);
            EXPECT_TRUE(same(keyOf(b, row.key), row.expected)) << keyOf(b, row.key).toString().toStdString();
            EXPECT_TRUE(same(keyOf(a, row.key), pair ? row.expected : oldA)) << keyOf(a, row.key).toString().toStdString();
            EXPECT_EQ(undo()->undoActionName(), QString::fromLatin1(row.undoName));
            undo()->undo();
            lumora::test::drainEvents();
            EXPECT_TRUE(same(keyOf(a, row.key), oldA));
            EXPECT_TRUE(same(keyOf(b, row.key), oldB));
            EXPECT_FALSE(undo()->canUndo());
            undo()->redo();
            lumora::test::drainEvents();
            EXPECT_TRUE(same(keyOf(b, row.key), row.expected));
            EXPECT_TRUE(same(keyOf(a, row.key), pair ? row.expected : oldA));
        }
    }
}

// Position and size go through the wholes' geometry: X and width of a mixed pair.
TEST_F(BindingsTest, PositionAndSizeOfAMixedPair)
{
    for (const char *fieldName : {"_geomXTextField", "_geomWTextField"}) {
        SCOPED_TRACE(fieldName);
        select({a, b});
        undo()->removeAllActions();
        showSheet("geometry");
        auto *field = outlet<QLineEdit>(fieldName);
        EXPECT_TRUE(field->text().isEmpty()); // the values differ
        QVariant expected;
        ASSERT_TRUE(CCNumberFormatter::formatterOf(field)->getObjectValue(&expected, QStringLiteral("40")));
        const QRectF oldA(a->GetOriginX(), a->GetOriginY(), a->GetSizeX(), a->GetSizeY());
        typeInto(field, QStringLiteral("40"));
        const bool x = QByteArray(fieldName) == "_geomXTextField";
        for (CFTComponent *c : {static_cast<CFTComponent *>(a), static_cast<CFTComponent *>(b)})
            EXPECT_NEAR(x ? c->GetOriginX() : c->GetSizeX(), expected.toDouble(), 1e-6);
        EXPECT_FALSE(field->text().isEmpty());
        undo()->undo();
        lumora::test::drainEvents();
        EXPECT_NEAR(a->GetOriginX(), oldA.x(), 1e-6);
        EXPECT_NEAR(a->GetSizeX(), oldA.width(), 1e-6);
        EXPECT_FALSE(undo()->canUndo());
    }
}

// Fields refuse what their formatter refuses and keep their value: a negative width, a line of
// 0 pt, an opacity of 101 %.
TEST_F(BindingsTest, RefusedEntriesKeepTheFieldAndTheModel)
{
    struct Case
    {
        const char *sheet, *outlet, *text, *key;
    } cases[] = {{"geometry", "_geomWTextField", "-5", "sizeX"},
                 {"graphic", "_lineThicknessTextField", "0", "strokeWidth"},
                 {"graphic", "_fillColorOpacityTextField", "101", "fillColorOpacity"}};
    select({a});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.outlet);
        showSheet(c.sheet);
        auto *field = outlet<QLineEdit>(c.outlet);
        const QString shown = field->text();
        const QVariant before = keyOf(a, c.key);
        undo()->removeAllActions();
        typeInto(field, QString::fromLatin1(c.text));
        EXPECT_EQ(field->text(), shown);
        EXPECT_TRUE(same(keyOf(a, c.key), before));
        EXPECT_FALSE(undo()->canUndo());
    }
}

// 3 pt puts the thickness slider on tick 4 (log2(12) rounds to 4); stepping the angle up from
// 359 degrees shows 0.
TEST_F(BindingsTest, ThicknessTickAndAngleWrap)
{
    select({a});
    showSheet("graphic");
    typeInto(outlet<QLineEdit>("_lineThicknessTextField"), QStringLiteral("3"));
    EXPECT_EQ(outlet<QSlider>("_lineThicknessSlider")->value(), 4);
    // The pattern items show their sample lines.
    auto *pattern = outlet<QComboBox>("_linePatternPopUpButton");
    ASSERT_EQ(pattern->count(), 24);
    EXPECT_FALSE(pattern->itemIcon(5).isNull());

    showSheet("geometry");
    typeInto(outlet<QLineEdit>("_geomAngleTextField"), QStringLiteral("359"));
    EXPECT_EQ(outlet<QLineEdit>("_geomAngleTextField")->text(), QStringLiteral("359.0°"));
    outlet<QDoubleSpinBox>("_geomAngleStepper")->stepUp();
    lumora::test::drainEvents();
    EXPECT_EQ(outlet<QLineEdit>("_geomAngleTextField")->text(), QStringLiteral("0.0°"));
}

// Align buttons need two wholes, distribute three, the move-to-centre buttons one.
TEST_F(BindingsTest, AlignmentButtonsFollowTheSelectionCount)
{
    CFTFilledBasicShape *c = shape(200, 100);
    showSheet("align");
    struct Count
    {
        std::initializer_list<CFTComponent *> selection;
        bool align, distribute, centre;
    } counts[] = {{{}, false, false, false}, {{a}, false, false, true}, {{a, b}, true, false, true}, {{a, b, c}, true, true, true}};
    for (const Count &n : counts) {
        select(n.selection);
        SCOPED_TRACE(n.selection.size());
        EXPECT_EQ(outlet<QPushButton>("_alignLeftButton")->isEnabled(), n.align);
        EXPECT_EQ(outlet<QPushButton>("_alignBottomButton")->isEnabled(), n.align);
        EXPECT_EQ(outlet<QPushButton>("_distSpacingHButton")->isEnabled(), n.distribute);
        EXPECT_EQ(outlet<QPushButton>("_distCenterVButton")->isEnabled(), n.distribute);
        EXPECT_EQ(outlet<QPushButton>("_moveToCenterDocHButton")->isEnabled(), n.centre);
    }
    // Pressing one aligns as one named step.
    select({a, b});
    undo()->removeAllActions();
    QTest::mouseClick(outlet<QPushButton>("_alignLeftButton"), Qt::LeftButton);
    lumora::test::drainEvents();
    EXPECT_NEAR(a->GetOriginX(), b->GetOriginX(), 1e-6);
    EXPECT_TRUE(undo()->canUndo());
    undo()->undo();
    EXPECT_NEAR(b->GetOriginX(), 100, 1e-6);
}

// The fill-type items are the union of what the selected objects support: a picture takes no
// image fill, a shape with it does.
TEST_F(BindingsTest, FillTypeItemsAreTheUnionOverTheSelection)
{
    CFTPicture *p = picture(30, 200);
    showSheet("graphic");
    auto *popup = outlet<QComboBox>("_fillStylePopUpButton");
    auto enabledIds = [popup] {
        QList<int> ids;
        auto *model = qobject_cast<QStandardItemModel *>(popup->model());
        for (int i = 0; i < popup->count(); ++i)
            if (model->item(i)->isEnabled())
                ids << popup->itemData(i).toInt();
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    select({p});
    KeyValueApplication::instance()->setValueForKeyPath(true, selCompKey(".hasFill"));
    lumora::test::drainEvents();
    ASSERT_TRUE(popup->isEnabled());
    EXPECT_EQ(enabledIds(), (QList<int>{0, 2, 3}));
    select({p, a});
    ASSERT_TRUE(popup->isEnabled());
    EXPECT_EQ(enabledIds(), (QList<int>{0, 1, 2, 3}));
}

// A radial gradient lays the sheet out in six sections; the window keeps its top-left corner,
// and the Image sheet has no side margins.
TEST_F(BindingsTest, RadialGradientRelayoutsToSixSections)
{
    select({a});
    showSheet("graphic");
    EXPECT_EQ(inspector->shownSections(),
              (QStringList{"fillHeaderView", "fillColorView", "lineView", "shadowView"}));
    // Near the screen's top, where the taller sheet has room below (lower down it would move up
    // to stay on the screen).
    inspector->window()->move(inspector->window()->x(), 10);
    lumora::test::drainEvents();
    const QPoint topLeft = inspector->window()->pos();
    KeyValueApplication::instance()->setValueForKeyPath(3, selCompKey(".fillingType"));
    lumora::test::drainEvents();
    EXPECT_EQ(keyOf(a, "fillingType").toInt(), 3);
    EXPECT_EQ(inspector->shownSections(), (QStringList{"fillHeaderView", "fillGradHeadView", "fillGradRadialView",
                                                       "fillGradTailView", "lineView", "shadowView"}));
    EXPECT_EQ(inspector->window()->pos(), topLeft);
    showSheet("image");
    EXPECT_EQ(inspector->contentView()->width(), inspector->section(QStringLiteral("imageView"))->width());
}

// Width limits come from the selected objects' own bounds, after the fields are bound.
TEST_F(BindingsTest, WidthLimitsFollowTheSelection)
{
    select({a});
    showSheet("geometry");
    auto *field = outlet<QLineEdit>("_geomWTextField");
    auto *stepper = outlet<QDoubleSpinBox>("_geomWStepper");
    CCNumberFormatter *f = CCNumberFormatter::formatterOf(field);
    const double maxA = a->GetMaxSizeX();
    if (std::isfinite(maxA)) {
        EXPECT_NEAR(f->maximum().toDouble() / f->factor(), maxA, 1e-6);
    }
    EXPECT_NEAR(stepper->minimum(), std::max(0.0, a->GetMinSizeX()), 1e-6);
    select({});
    EXPECT_FALSE(field->isEnabled());
}

// Undo typed while the inspector has the keyboard undoes the front document; Return gives the
// keyboard back to the document.
TEST_F(BindingsTest, UndoInTheInspectorAndReturnToTheDocument)
{
    select({a});
    showSheet("graphic");
    QApplication::setActiveWindow(inspector->window());
    auto *field = outlet<QLineEdit>("_shadowBlurTextField");
    typeInto(field, QStringLiteral("6"));
    EXPECT_NEAR(keyOf(a, "shadowBlur").toDouble(), 6, 1e-6);
    EXPECT_EQ(QApplication::activeWindow(), controller->window());
    QApplication::setActiveWindow(inspector->window());
    field->setFocus();
    // The document window stays the front one while the inspector is active.
    EXPECT_TRUE(field->isEnabled());
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    lumora::test::drainEvents();
    EXPECT_FALSE(same(keyOf(a, "shadowBlur"), 6.0));
}

// With nothing selected every control is off: fields empty, wells white, the pattern pop-up
// marks nothing; an object whose size follows its text keeps width and height off.
TEST_F(BindingsTest, NothingSelectedTurnsTheSheetsOff)
{
    select({});
    showSheet("geometry");
    for (const char *name : {"_geomXTextField", "_geomWTextField", "_geomAngleTextField"}) {
        EXPECT_FALSE(outlet<QLineEdit>(name)->isEnabled()) << name;
        EXPECT_TRUE(outlet<QLineEdit>(name)->text().isEmpty()) << name;
    }
    showSheet("graphic");
    auto *well = outlet<IColorWell>("_shadowColorColorWell");
    EXPECT_FALSE(well->isEnabled());
    EXPECT_EQ(well->color(), QColor(Qt::white));
    EXPECT_EQ(outlet<QComboBox>("_linePatternPopUpButton")->currentIndex(), -1);
    showSheet("align");
    EXPECT_FALSE(outlet<QPushButton>("_moveToCenterDocVButton")->isEnabled());
}

// Browse on the fill picture: the chosen file fills every selected shape in one step of its own
// (the first picture too: undo leaves the fill without one, and the step before keeps its name);
// a file without a picture changes nothing.
TEST_F(BindingsTest, BrowseForAFillPicture)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("fill.png")), bad = dir.filePath(QStringLiteral("fill.txt"));
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(good));
    QFile text(bad);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture");
    text.close();
    select({a, b});
    undo()->removeAllActions();
    KeyValueApplication::instance()->setValueForKeyPath(1, selCompKey(".fillingType"));
    lumora::test::drainEvents();
    ASSERT_EQ(undo()->undoCount(), 1);
    const QString fillingStep = undo()->undoActionName();
    showSheet("graphic");
    ASSERT_TRUE(inspector->shownSections().contains(QStringLiteral("fillImageView")));
    for (CFTComponent *c : {static_cast<CFTComponent *>(a), static_cast<CFTComponent *>(b)})
        ASSERT_FALSE(keyOf(c, "fillImageImage").isValid());
    InspectorController::setOpenPanel([bad](QWidget *) { return bad; });
    QTest::mouseClick(outlet<QPushButton>("_fillImageBrowseButton"), Qt::LeftButton);
    lumora::test::drainEvents();
    EXPECT_EQ(undo()->undoCount(), 1);
    InspectorController::setOpenPanel([good](QWidget *) { return good; });
    QTest::mouseClick(outlet<QPushButton>("_fillImageBrowseButton"), Qt::LeftButton);
    lumora::test::drainEvents();
    InspectorController::setOpenPanel({});
    for (CFTComponent *c : {static_cast<CFTComponent *>(a), static_cast<CFTComponent *>(b)}) {
        const CDDImageRef fill = keyOf(c, "fillImageImage").value<CDDImageRef>();
        ASSERT_TRUE(fill);
        EXPECT_EQ(fill->image().pixelColor(5, 5), QColor(Qt::red));
    }
    EXPECT_TRUE(outlet<IImageView>("_fillImageContainer")->image());
    ASSERT_EQ(undo()->undoCount(), 2);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Image"));
    undo()->undo();
    lumora::test::drainEvents();
    for (CFTComponent *c : {static_cast<CFTComponent *>(a), static_cast<CFTComponent *>(b)}) {
        EXPECT_FALSE(keyOf(c, "fillImageImage").isValid());
        EXPECT_EQ(keyOf(c, "fillingType").toInt(), 1);
    }
    EXPECT_EQ(undo()->undoActionName(), fillingStep);
    undo()->redo();
    lumora::test::drainEvents();
    for (CFTComponent *c : {static_cast<CFTComponent *>(a), static_cast<CFTComponent *>(b)}) {
        const CDDImageRef fill = keyOf(c, "fillImageImage").value<CDDImageRef>();
        ASSERT_TRUE(fill);
        EXPECT_EQ(fill->image().pixelColor(5, 5), QColor(Qt::red));
    }
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Image"));
}
