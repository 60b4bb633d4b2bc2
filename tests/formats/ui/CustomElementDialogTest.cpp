// The custom design element dialog: adding, naming, shaping, units, OK and Cancel.

#include "PaperUiTestSupport.h"

#include "common/TestSupport.h"
#include "formats/CCDCustomElementList.h"
#include "formats/CCDDesignElementFormat.h"
#include "formats/ui/CCDCustomElementController.h"
#include "platform/NotificationCenter.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>

namespace CE = CCDCustomElement;
using F = CCDCustomElementController;

namespace {

QStringList names()
{
    QStringList out;
    for (const QVariantMap &e : CCDCustomElementList::getShared().array())
        out << CE::name(e);
    return out;
}

void typeInto(QDoubleSpinBox *box, double value)
{
    box->selectAll();
    QTest::keyClicks(box, QString::number(value));
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

TEST_F(PaperUiTest, ElementDialogAddsShapesAndStores)
{
    F *d = F::sharedCustomElementController();
    d->prepareToRun(QString());
    d->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    // The first opening adds a circular "Untitled Element" shown as 120 and 37 mm.
    ASSERT_EQ(names(), QStringList{"Untitled Element"});
    EXPECT_TRUE(d->circularButton()->isChecked());
    EXPECT_DOUBLE_EQ(d->field(F::OuterCirc)->value(), 120);
    EXPECT_DOUBLE_EQ(d->field(F::Inner)->value(), 37);
    EXPECT_NEAR(CE::outerDiameter(CCDCustomElementList::getShared().array().at(0)), 120 * 72 / 25.4, 1e-3);
    QTest::mouseClick(d->addButton(), Qt::LeftButton);
    QTest::mouseClick(d->addButton(), Qt::LeftButton);
    EXPECT_EQ(names(), (QStringList{"Untitled Element", "Untitled Element 1", "Untitled Element 2"}));

    // Renaming to a name another element has is refused.
    QTableWidgetItem *item = d->tableView()->item(2, 1);
    item->setText(QStringLiteral("Untitled Element"));
    EXPECT_EQ(names().at(2), QStringLiteral("Untitled Element 2"));
    EXPECT_EQ(item->text(), QStringLiteral("Untitled Element 2"));
    item->setText(QStringLiteral("Sticker"));
    EXPECT_EQ(names().at(2), QStringLiteral("Sticker"));

    // A 40 x 30 mm rectangle clamps a hole of 20 to 15.
    d->tableView()->selectRow(2);
    QTest::mouseClick(d->rectangularButton(), Qt::LeftButton);
    typeInto(d->field(F::Width), 40);
    typeInto(d->field(F::Height), 30);
    typeInto(d->field(F::HoleRect), 20);
    EXPECT_DOUBLE_EQ(d->field(F::HoleRect)->value(), 15);
    EXPECT_NEAR(CE::holeDiameter(CCDCustomElementList::getShared().array().at(2)), 15 * 72 / 25.4, 1e-3);
    lumora::test::saveArtifact(d->grab().toImage(), QStringLiteral("custom-element-dialog.png"));

    // Inches show the 120 mm disc as about 4.72 in; the stored size stays.
    d->tableView()->selectRow(0);
    d->unitsPopUp()->setCurrentIndex(1);
    QMetaObject::invokeMethod(d->unitsPopUp(), "activated", Q_ARG(int, 1));
    EXPECT_NEAR(d->field(F::OuterCirc)->value(), 4.72, 0.01);
    EXPECT_NEAR(CE::outerDiameter(CCDCustomElementList::getShared().array().at(0)), 120 * 72 / 25.4, 0.5);

    // OK stores, rebuilds kind 44 and announces the change.
    int notices = 0;
    NotificationCenter::defaultCenter()->addObserver(d, F::listChangedNotification(), nullptr,
                                                     [&](const Notification &) { ++notices; });
    QTest::mouseClick(d->okButton(), Qt::LeftButton);
    EXPECT_EQ(d->result(), 2);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(QSettings().value("CustomDesignElementList").toList().size(), 3);
    ASSERT_TRUE(CCDDesignElementFormat::customDesignElementFormats());
    EXPECT_EQ(CCDDesignElementFormat::customDesignElementFormats()->size(), 3);

    // Cancel drops this run's edits; the stored list survives a restart.
    d->prepareToRun(QString());
    d->open();
    QTest::mouseClick(d->addButton(), Qt::LeftButton);
    EXPECT_EQ(names().size(), 4);
    QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(d->result(), 0);
    EXPECT_EQ(names(), (QStringList{"Untitled Element", "Untitled Element 1", "Sticker"}));
    CCDCustomElementList::resetForTesting();
    EXPECT_EQ(names(), (QStringList{"Untitled Element", "Untitled Element 1", "Sticker"}));

    // Removing the last row selects the one before; removing the only one disables the dialog.
    F::resetForTesting();
    d = F::sharedCustomElementController();
    d->prepareToRun(QStringLiteral("Sticker"));
    d->open();
    EXPECT_EQ(d->selectedDesignIndex(), 2);
    QTest::mouseClick(d->removeButton(), Qt::LeftButton);
    EXPECT_EQ(d->selectedDesignIndex(), 1);
    QTest::mouseClick(d->removeButton(), Qt::LeftButton);
    QTest::mouseClick(d->removeButton(), Qt::LeftButton);
    EXPECT_TRUE(names().isEmpty());
    EXPECT_FALSE(d->removeButton()->isEnabled());
    EXPECT_FALSE(d->field(F::OuterCirc)->isEnabled());
    QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(names().size(), 3);
}

// Showing another unit changes the display only: after inches and back, and after OK in
// inches, the stored lengths are the very numbers they were. Escape and the window's close
// button act as Cancel: an element added in the run is not kept for a later OK to store, and
// that OK stores the other elements as they were.
TEST_F(PaperUiTest, ElementDialogUnitsChangeTheDisplayOnlyAndEscapeCancels)
{
    F *d = F::sharedCustomElementController();
    d->prepareToRun(QString());
    d->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    QTest::mouseClick(d->okButton(), Qt::LeftButton);
    ASSERT_EQ(names(), QStringList{"Untitled Element"});
    const QVariantMap disc = CCDCustomElementList::getShared().array().at(0);
    const QVariant storedList = QSettings().value("CustomDesignElementList");

    auto pickUnit = [d](int item) {
        QComboBox *units = d->unitsPopUp();
        units->setFocus();
        QTest::keyClick(units, item > units->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(units->currentIndex(), item);
    };
    auto stored = [](int i) { return CCDCustomElementList::getShared().array().at(i); };

    // Inches and back to millimetres, then OK: the stored list holds the same values.
    d->prepareToRun(QStringLiteral("Untitled Element"));
    d->open();
    pickUnit(1);
    EXPECT_DOUBLE_EQ(d->field(F::OuterCirc)->value(), 4.72);
    EXPECT_DOUBLE_EQ(d->field(F::Inner)->value(), 1.46);
    EXPECT_EQ(CE::outerDiameter(stored(0)), CE::outerDiameter(disc));
    pickUnit(0);
    EXPECT_DOUBLE_EQ(d->field(F::OuterCirc)->value(), 120);
    QTest::mouseClick(d->okButton(), Qt::LeftButton);
    EXPECT_EQ(QSettings().value("CustomDesignElementList"), storedList);

    // OK in inches: the unit is stored, the lengths are not rounded to the inch field.
    d->prepareToRun(QStringLiteral("Untitled Element"));
    d->open();
    pickUnit(1);
    QTest::mouseClick(d->okButton(), Qt::LeftButton);
    EXPECT_EQ(CE::units(stored(0)), 1);
    EXPECT_EQ(CE::outerDiameter(stored(0)), CE::outerDiameter(disc));
    EXPECT_EQ(CE::innerDiameter(stored(0)), CE::innerDiameter(disc));
    EXPECT_EQ(CE::holeDiameter(stored(0)), CE::holeDiameter(disc));
    // A length the user types is taken in the unit shown.
    d->prepareToRun(QStringLiteral("Untitled Element"));
    d->open();
    typeInto(d->field(F::OuterCirc), 4.5);
    QTest::mouseClick(d->okButton(), Qt::LeftButton);
    EXPECT_NEAR(CE::outerDiameter(stored(0)), 4.5 * 72, 1e-9);

    struct Case
    {
        const char *name;
        std::function<void()> leave;
    };
    const Case cases[] = {
        // The first Escape ends the editing of the new element's name, the second the dialog.
        {"Escape", [d] {
             for (int i = 0; i < 2 && d->isVisible(); ++i)
                 QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Escape);
         }},
        {"close button", [d] { d->close(); }},
        // Cancel itself: the rows the reload removes leave no row selected whose fields show
        // another element's values for the next OK to store.
        {"Cancel", [d] { QTest::mouseClick(d->cancelButton(), Qt::LeftButton); }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        d->prepareToRun(QString());
        d->open();
        QTest::mouseClick(d->addButton(), Qt::LeftButton);
        ASSERT_EQ(names().size(), 2);
        k.leave();
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->result(), 0);
        EXPECT_EQ(names(), QStringList{"Untitled Element"});
        // The next OK stores the list as it was.
        d->prepareToRun(QString());
        d->open();
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
        CCDCustomElementList::resetForTesting();
        EXPECT_EQ(names(), QStringList{"Untitled Element"});
        EXPECT_NEAR(CE::outerDiameter(stored(0)), 4.5 * 72, 1e-9);
    }
}
