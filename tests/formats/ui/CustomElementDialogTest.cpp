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
