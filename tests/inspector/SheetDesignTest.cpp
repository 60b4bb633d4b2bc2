#include "SheetTestSupport.h"

#include "document/CADocument.h"
#include "formats/CCDDesignElementFormat.h"
#include "foundation/CCEnvironment.h"
#include "inspector/DesignElementSize.h"
#include "widgets/CCNumberFormatter.h"
#include "inspector/CCDPresetDialog.h"
#include "inspector/DesignSheetView.h"
#include "model/CFTADocument.h"
#include "platform/NotificationCenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>

#include <cmath>
#include <optional>

using namespace sheettest;

namespace {

class DesignSheetTest : public SheetTest
{
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        CCEnvironment::setMeasurementUnits(2); // lengths typed in points
        CCDesignElementSheetView::setErrorPresenter([this](QWidget *, const QString &message) { errors << message; });
    }
    void TearDown() override
    {
        CCDesignElementSheetView::setErrorPresenter({});
        SheetTest::TearDown();
    }

    CCDesignElementSheetView *designSheet()
    {
        s = show<CCDesignElementSheetView>("document", "documentView");
        return s;
    }
    CADocument *document() { return c->document(); }
    CFTADocument *element() { return document()->currentElement(); }

    // Chooses a kind in the sheet's pull-down, as the user does.
    void changeKind(int kind)
    {
        QAction *item = nullptr;
        const std::function<void(QMenu *)> find = [&](QMenu *menu) {
            // Opened as the user opens it: a submenu lists its kinds then.
            Q_EMIT menu->aboutToShow();
            for (QAction *a : menu->actions()) {
                if (a->menu())
                    find(a->menu());
                else if (!item && a->data().isValid() && a->data().toInt() == kind)
                    item = a;
            }
        };
        find(s->designElementMenu());
        ASSERT_TRUE(item) << kind;
        item->trigger();
        lumora::test::drainEvents();
        ASSERT_EQ(element()->getDocumentType(), kind);
    }
    QVariant docValue(const char *key) { return document()->valueForKey(QString::fromLatin1(key)); }
    // Chooses an item of the menu bar ("undo:", "redo:"), as a user does.
    void pick(const char *command)
    {
        CCMainMenuBar *bar = CCMainMenuBar::shared();
        bar->validateForDisplay();
        QAction *item = bar->itemFor(QString::fromLatin1(command));
        ASSERT_TRUE(item && item->isVisible() && item->isEnabled()) << command;
        item->trigger();
        lumora::test::drainEvents();
    }
    double pageWidth() { return c->valueForKey(QStringLiteral("currentPageSizeX")).toDouble(); }
    double pageHeight() { return c->valueForKey(QStringLiteral("currentPageSizeY")).toDouble(); }
    QComboBox *presets() { return s->presetsPopup(); }
    void choosePreset(int index)
    {
        presets()->setCurrentIndex(index);
        Q_EMIT presets()->activated(index);
        lumora::test::drainEvents();
    }
    QStringList presetTitles()
    {
        QStringList titles;
        for (int i = 0; i < presets()->count(); ++i)
            titles << (presets()->itemData(i).isValid() ? presets()->itemText(i) : QStringLiteral("-"));
        return titles;
    }
    bool itemEnabled(int tag)
    {
        auto *model = static_cast<QStandardItemModel *>(presets()->model());
        for (int i = 0; i < presets()->count(); ++i)
            if (presets()->itemData(i).isValid() && presets()->itemData(i).toInt() == tag)
                return model->item(i)->isEnabled();
        return false;
    }
    static CCDSizePresetsPtr userPreset(const QString &name, int kind, double width, double height)
    {
        auto p = std::make_shared<CCDSizePresets>();
        p->setName(name);
        p->setDesignType(kind);
        p->setWidth(width);
        p->setHeight(height);
        p->setCornerRadius(7);
        p->setInnerDiameter(0);
        p->setOuterDiameter(0);
        return p;
    }

    CCDesignElementSheetView *s = nullptr;
    QStringList errors;
};

} // namespace

// Which set of size fields each kind shows, and in what state.
TEST_F(DesignSheetTest, KindsChooseTheSizeFields)
{
    designSheet();
    auto *tabs = control<QStackedWidget>("_docSizesTabView");
    const struct
    {
        int kind, tab;
        const char *field, *stepper;
        bool enabled, stepperShown;
    } kinds[] = {
        {3, 0, "_docDiscOuterTextFiled", "_docDiscOuterStepper", true, true},
        {25, 0, "_docDiscInnerTextField", "_docDiscInnerStepper", false, false},
        {18, 1, "_docBCWidthTextFiled", "_docBCWidthStepper", true, true},
        {4, 2, "_docCoverWidthTextField", "_docCoverWidthStepper", true, true},
        {41, 2, "_docCoverHeightTextField", "_docCoverHeightStepper", false, false},
        {5, 3, "_docTrayInsertFoldLineTextField", "_docTrayInsertFoldLineStepper", true, true},
        {7, 3, "_docTrayInsertWidthTextField", "_docTrayInsertWidthStepper", false, false},
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.kind);
        changeKind(k.kind);
        EXPECT_EQ(tabs->currentIndex(), k.tab);
        EXPECT_EQ(control<QLineEdit>(k.field)->isEnabled(), k.enabled);
        EXPECT_EQ(control<QDoubleSpinBox>(k.stepper)->isVisibleTo(s), k.stepperShown);
        EXPECT_EQ(control<QLabel>("_docPaperPreview")->property("imageName").toString(),
                  designElementImageNameForDocType(k.kind));
        EXPECT_TRUE(control<QLabel>("_docDesignElemenTypeAndPaperName")->text().startsWith(QStringLiteral("Type: ")));
    }
    // Kinds without a picture of their own.
    for (int kind : {1, 2, 44, 48, -1})
        EXPECT_EQ(designElementImageNameForDocType(kind), QStringLiteral("preview_custom")) << kind;
    EXPECT_EQ(designElementImageNameForDocType(18), QStringLiteral("preview_disk_bcard"));
    EXPECT_EQ(designElementImageNameForDocType(37), QStringLiteral("preview_partiafull"));
}

// The fields of a kind's page of sizes are made when a kind first shows it; the sheet keeps the
// size it has with every page made, and fields made later take the limits set before them.
TEST_F(DesignSheetTest, SizePagesMadeLaterKeepTheSheetsSizeAndTheLimits)
{
    designSheet();
    changeKind(3);
    auto *tabs = control<QStackedWidget>("_docSizesTabView");
    const QSize hint = tabs->sizeHint(), smallest = tabs->minimumSizeHint();
    // The cover's fields, made as the kind changes, carry the limits of the element's page and
    // corner at once: sides at least twice the corner, a corner at most half the shorter side.
    changeKind(4);
    const double corner = std::max(0.0, docValue("cornerRadius").toDouble());
    EXPECT_NEAR(control<QDoubleSpinBox>("_docCoverWidthStepper")->minimum(), 2 * corner, 1e-3);
    EXPECT_NEAR(control<QDoubleSpinBox>("_docCoverCornerRadiusStepper")->maximum(), std::min(pageWidth(), pageHeight()) / 2,
                1e-3);
    // Undo typed in one of them undoes the front document, as in the fields made with the sheet:
    // a width typed in the cover's field, then Ctrl+Z typed back in that field.
    QApplication::setActiveWindow(inspector->window());
    auto *width = control<QLineEdit>("_docCoverWidthTextField");
    const double before = pageWidth();
    const QString shownBefore = width->text();
    QTest::mouseClick(width, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), width);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("600"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    lumora::test::drainEvents();
    ASSERT_DOUBLE_EQ(pageWidth(), 600);
    QApplication::setActiveWindow(inspector->window());
    QTest::mouseClick(width, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), width);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    lumora::test::drainEvents();
    EXPECT_DOUBLE_EQ(pageWidth(), before);
    EXPECT_EQ(width->text(), shownBefore);
    for (int kind : {18, 5, 3})
        changeKind(kind);
    // Every page made now: the stack is as large as its largest page, as it was before any was.
    QSize largest, largestMinimum;
    for (int i = 0; i < tabs->count(); ++i) {
        ASSERT_NE(tabs->widget(i)->layout(), nullptr) << i;
        largest = largest.expandedTo(tabs->widget(i)->sizeHint());
        largestMinimum = largestMinimum.expandedTo(tabs->widget(i)->minimumSizeHint());
    }
    EXPECT_EQ(hint, largest);
    EXPECT_EQ(smallest, largestMinimum);
    EXPECT_EQ(tabs->sizeHint(), largest);
}

// The picture of a kind drawn ahead (as a document window being built asks) is the kind's own
// outline; one drawn ahead for another kind is never shown.
TEST_F(DesignSheetTest, PicturesDrawnAheadShowTheirOwnKind)
{
    designSheet();
    const auto outline = [](int kind) {
        const std::optional<CCDDesignElementFormat> format = CCDDesignElementFormat::designElementFormat(kind);
        return format ? CCDDesignElementFormat::createImageForDesignElementFormat(*format, QSize(72, 72)) : QImage();
    };
    const auto shown = [this] {
        return control<QLabel>("_docPaperPreview")->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    for (int kind : {18, 4, 5})
        ASSERT_FALSE(outline(kind).isNull()) << kind;
    CCDesignElementSheetView::preparePreview(18);
    changeKind(18);
    EXPECT_EQ(shown(), outline(18));
    // Ahead for one kind, then another is shown, then the first: each shows its own.
    CCDesignElementSheetView::preparePreview(4);
    changeKind(5);
    EXPECT_EQ(shown(), outline(5));
    changeKind(4);
    EXPECT_EQ(shown(), outline(4));
    // Asked twice for kinds in turn: the last one asked for is the one kept.
    CCDesignElementSheetView::preparePreview(5);
    CCDesignElementSheetView::preparePreview(18);
    changeKind(18);
    EXPECT_EQ(shown(), outline(18));
    EXPECT_NE(outline(18), outline(4));
}

TEST_F(DesignSheetTest, LimitsOfTheSizeFields)
{
    designSheet();
    // Business card: the width takes 194 to 280 points only.
    changeKind(18);
    auto *bcWidth = control<QLineEdit>("_docBCWidthTextFiled");
    const double start = pageWidth();
    for (const char *refused : {"193", "281"}) {
        enter(bcWidth, QLatin1String(refused));
        EXPECT_DOUBLE_EQ(pageWidth(), start) << refused;
    }
    enter(bcWidth, QStringLiteral("280"));
    EXPECT_DOUBLE_EQ(pageWidth(), 280);
    enter(bcWidth, QStringLiteral("194"));
    EXPECT_DOUBLE_EQ(pageWidth(), 194);

    // A disc of 340 and 100 points with an inner margin of 20 allows an outer margin of 85.
    changeKind(3);
    document()->setValueForKey(340.0, QStringLiteral("outerDiameter"));
    document()->setValueForKey(100.0, QStringLiteral("innerDiameter"));
    document()->setValueForKey(20.0, QStringLiteral("margineInnerDiameter"));
    lumora::test::drainEvents();
    auto *margin = control<QDoubleSpinBox>("_docMarginOuterDiameterStepper");
    EXPECT_DOUBLE_EQ(margin->maximum(), 85);
    auto *marginField = control<QLineEdit>("_docMarginOuterDiameterTextField");
    EXPECT_DOUBLE_EQ(CCNumberFormatter::formatterOf(marginField)->maximum().toDouble(), 85);
    // The disc's own limits follow each other: inner 150 -> outer at least 160.
    document()->setValueForKey(150.0, QStringLiteral("innerDiameter"));
    lumora::test::drainEvents();
    EXPECT_DOUBLE_EQ(control<QDoubleSpinBox>("_docDiscOuterStepper")->minimum(), 160);
    // Diameters that leave less than 15 points of ring keep the minimum acceptable; new limits
    // never change the values themselves.
    undo()->removeAllActions();
    document()->setValueForKey(170.0, QStringLiteral("outerDiameter"));
    lumora::test::drainEvents();
    EXPECT_DOUBLE_EQ(margin->maximum(), 0);
    EXPECT_DOUBLE_EQ(margin->minimum(), 0);
    EXPECT_DOUBLE_EQ(docValue("innerDiameter").toDouble(), 150);
    EXPECT_DOUBLE_EQ(docValue("margineInnerDiameter").toDouble(), 20);
    EXPECT_EQ(undo()->undoCount(), 1);

    // Cover on a 500 x 300 page: corner radius at most 150; with 20, sides at least 40.
    changeKind(4);
    c->setValueForKey(500.0, QStringLiteral("currentPageSizeX"));
    c->setValueForKey(300.0, QStringLiteral("currentPageSizeY"));
    lumora::test::drainEvents();
    EXPECT_DOUBLE_EQ(control<QDoubleSpinBox>("_docCoverCornerRadiusStepper")->maximum(), 150);
    EXPECT_DOUBLE_EQ(control<QDoubleSpinBox>("_geomCircularOffsetStepper")->maximum(), 250);
    document()->setValueForKey(20.0, QStringLiteral("cornerRadius"));
    lumora::test::drainEvents();
    EXPECT_DOUBLE_EQ(control<QDoubleSpinBox>("_docCoverWidthStepper")->minimum(), 40);
    EXPECT_DOUBLE_EQ(control<QDoubleSpinBox>("_docCoverHeightStepper")->minimum(), 40);
}

// The measures of the element: one named undo step each, undone and redone.
TEST_F(DesignSheetTest, MeasuresAreUndoableWithTheirNames)
{
    designSheet();
    changeKind(3);
    const struct
    {
        const char *field;
        const char *key;
        const char *text;
        double value;
        const char *action;
    } rows[] = {
        {"_docDiscInnerTextField", "innerDiameter", "40", 40, "Change Document Size"},
        {"_docMarginOuterDiameterTextField", "margineOuterDiameter", "10", 10, "Change Inner Diameter Margine"},
        {"_docMarginInnerDiameterTextField", "margineInnerDiameter", "7", 7, "Change Inner Diameter Margine"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.key);
        auto *field = control<QLineEdit>(r.field);
        const QVariant before = docValue(r.key);
        undo()->removeAllActions();
        enter(field, QLatin1String(r.text));
        EXPECT_DOUBLE_EQ(docValue(r.key).toDouble(), r.value);
        ASSERT_EQ(undo()->undoCount(), 1);
        EXPECT_EQ(undo()->undoActionName(), QLatin1String(r.action));
        undo()->undo();
        EXPECT_EQ(docValue(r.key), before);
        undo()->redo();
        EXPECT_DOUBLE_EQ(docValue(r.key).toDouble(), r.value);
    }
    auto *wrap = control<QCheckBox>("_docMarginCauseTextWrapButton");
    const bool was = docValue("marginCauseTextWrap").toBool();
    undo()->removeAllActions();
    wrap->click();
    lumora::test::drainEvents();
    EXPECT_NE(docValue("marginCauseTextWrap").toBool(), was);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Text Wrap"));
}

TEST_F(DesignSheetTest, ThePullDownRebuildsWhenCustomElementsChange)
{
    designSheet();
    const int builds = s->designElementMenuBuilds();
    QMenu *before = s->designElementMenu();
    // The last item opens the layout chooser; no duplicate item.
    const QList<QAction *> items = before->actions();
    EXPECT_EQ(items.last()->data().toInt(), -2);
    for (QAction *a : items)
        EXPECT_NE(a->data().toInt(), -3);
    NotificationCenter::defaultCenter()->post(QStringLiteral("Custom Desing List Changed"));
    lumora::test::drainEvents();
    EXPECT_EQ(s->designElementMenuBuilds(), builds + 1);
    EXPECT_NE(s->designElementMenu(), before);
}

// Presets: items, index arithmetic, which commands apply, and one undo step that restores the
// whole size.
TEST_F(DesignSheetTest, PresetItemsAndTheirCommands)
{
    designSheet();
    // A kind without predefined presets and two user presets.
    ASSERT_TRUE(CCDSizePresets::predefinedSizePresetsWithDocumentType(0).isEmpty());
    ASSERT_TRUE(CCDSizePresets::saveAsUserPreset(userPreset(QStringLiteral("Small"), 0, 100, 50)));
    ASSERT_TRUE(CCDSizePresets::saveAsUserPreset(userPreset(QStringLiteral("Wide"), 0, 300, 90)));
    changeKind(0);
    EXPECT_EQ(presetTitles(), (QStringList{"Standard", "-", "Small", "Wide", "-", "Save", "Save As…", "Rename…", "Delete"}));
    EXPECT_FALSE(itemEnabled(CCDesignElementSheetView::kSaveTag));
    EXPECT_FALSE(itemEnabled(CCDesignElementSheetView::kRenameTag));
    EXPECT_FALSE(itemEnabled(CCDesignElementSheetView::kDeleteTag));
    EXPECT_TRUE(itemEnabled(CCDesignElementSheetView::kSaveAsTag));

    // Item 3 is user preset 1; the whole size is one undo step.
    const auto before = DesignElementSize::of(c);
    undo()->removeAllActions();
    choosePreset(3);
    EXPECT_DOUBLE_EQ(pageWidth(), 300);
    EXPECT_DOUBLE_EQ(pageHeight(), 90);
    EXPECT_DOUBLE_EQ(docValue("cornerRadius").toDouble(), 7);
    EXPECT_EQ(document()->presetName(), QStringLiteral("Wide"));
    EXPECT_EQ(presets()->currentText(), QStringLiteral("Wide"));
    EXPECT_TRUE(itemEnabled(CCDesignElementSheetView::kSaveTag));
    EXPECT_TRUE(itemEnabled(CCDesignElementSheetView::kDeleteTag));
    ASSERT_EQ(undo()->undoCount(), 1);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Change Document Size"));
    undo()->undo();
    lumora::test::drainEvents();
    const auto undone = DesignElementSize::of(c);
    EXPECT_DOUBLE_EQ(undone->width, before->width);
    EXPECT_DOUBLE_EQ(undone->height, before->height);
    EXPECT_DOUBLE_EQ(undone->cornerRadius, before->cornerRadius);
    EXPECT_EQ(undone->foldLines.size(), before->foldLines.size());
    EXPECT_EQ(undone->presetName, before->presetName);
    undo()->redo();
    EXPECT_DOUBLE_EQ(pageWidth(), 300);
    EXPECT_EQ(document()->presetName(), QStringLiteral("Wide"));

    // Delete: the preset goes, the element takes the standard size (one more undo step).
    s->refresh();
    choosePreset(presets()->findText(QStringLiteral("Delete")));
    EXPECT_EQ(document()->presetName(), QStringLiteral("Standard"));
    EXPECT_FALSE(presetTitles().contains(QStringLiteral("Wide")));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Change Document Size"));
    undo()->undo();
    EXPECT_EQ(document()->presetName(), QStringLiteral("Wide"));
    EXPECT_DOUBLE_EQ(pageWidth(), 300);
}

// A business-card preset gives the card the preset's width and height (its diameter is its
// width, never its height); one undo puts back the card as it was, redo the preset's card.
TEST_F(DesignSheetTest, ABusinessCardPresetKeepsItsShapeAndOneUndoPutsTheCardBack)
{
    designSheet();
    changeKind(18);
    const auto before = DesignElementSize::of(c);
    ASSERT_TRUE(before);
    ASSERT_GT(before->width, before->height);
    const QList<CCDSizePresetsPtr> predefined = CCDSizePresets::predefinedSizePresetsWithDocumentType(18);
    ASSERT_FALSE(predefined.isEmpty());
    const CCDSizePresets &preset = *predefined.front();
    ASSERT_NE(preset.getOuterDiameter(), before->outerDiameter);
    undo()->removeAllActions();

    choosePreset(2); // the first predefined preset
    EXPECT_EQ(document()->presetName(), preset.getName());
    EXPECT_DOUBLE_EQ(pageWidth(), preset.getWidth());
    EXPECT_DOUBLE_EQ(pageHeight(), preset.getHeight());
    EXPECT_DOUBLE_EQ(docValue("outerDiameter").toDouble(), preset.getOuterDiameter());
    ASSERT_EQ(undo()->undoCount(), 1);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Change Document Size"));

    pick("undo:");
    const auto undone = DesignElementSize::of(c);
    EXPECT_DOUBLE_EQ(undone->width, before->width);
    EXPECT_DOUBLE_EQ(undone->height, before->height);
    EXPECT_DOUBLE_EQ(undone->outerDiameter, before->outerDiameter);
    EXPECT_DOUBLE_EQ(undone->innerDiameter, before->innerDiameter);
    EXPECT_EQ(undone->presetName, before->presetName);
    EXPECT_EQ(undo()->undoCount(), 0);
    pick("redo:");
    EXPECT_DOUBLE_EQ(pageWidth(), preset.getWidth());
    EXPECT_DOUBLE_EQ(pageHeight(), preset.getHeight());
    EXPECT_EQ(document()->presetName(), preset.getName());
}

// The page-size fields change the side shown; undo and redo act on that side even when another
// side, turned the other way, is shown by then.
TEST_F(DesignSheetTest, UndoOfAPageSizeActsOnTheSideItChanged)
{
    designSheet();
    changeKind(4);
    ASSERT_GE(doc->addPage(2, 1, -1), 1);
    doc->SetDocumentRotateOn90RelativeLabel(!doc->IsDocumnetRotatedOn90RelativeLabel(1, false), 1, false);
    auto *box = add(new CFTBoxField(100, 50, 40, 40, nullptr));
    c->setCurrentSide(0);
    c->setValueForKey(400.0, QStringLiteral("currentPageSizeX"));
    lumora::test::drainEvents();
    box->SetOrigin(100, 50);
    const double width = pageWidth(), height = pageHeight();
    ASSERT_NE(width, height);
    undo()->removeAllActions();

    enter(control<QLineEdit>("_docCoverWidthTextField"), QStringLiteral("500"));
    ASSERT_DOUBLE_EQ(pageWidth(), 500);
    ASSERT_EQ(undo()->undoCount(), 1);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Change Document Size"));
    const double movedX = box->GetOriginX();
    EXPECT_DOUBLE_EQ(movedX, 100 + (500 - width) / 2);

    // The second side shows the label turned: the typed width is its height.
    c->setCurrentSide(1);
    lumora::test::drainEvents();
    EXPECT_DOUBLE_EQ(pageHeight(), 500);
    pick("undo:");
    EXPECT_DOUBLE_EQ(doc->getDocumentSizeX(0, false), width);
    EXPECT_DOUBLE_EQ(doc->getDocumentSizeY(0, false), height);
    EXPECT_DOUBLE_EQ(pageWidth(), height);
    EXPECT_DOUBLE_EQ(pageHeight(), width);
    EXPECT_DOUBLE_EQ(box->GetOriginX(), 100);
    EXPECT_DOUBLE_EQ(box->GetOriginY(), 50);
    pick("redo:");
    EXPECT_DOUBLE_EQ(doc->getDocumentSizeX(0, false), 500);
    EXPECT_DOUBLE_EQ(doc->getDocumentSizeY(0, false), height);
    EXPECT_DOUBLE_EQ(box->GetOriginX(), movedX);
    EXPECT_DOUBLE_EQ(box->GetOriginY(), 50);

    // Turning a side is undone on that side too.
    c->setCurrentSide(0);
    lumora::test::drainEvents();
    const bool turned0 = doc->IsDocumnetRotatedOn90RelativeLabel(0, false),
               turned1 = doc->IsDocumnetRotatedOn90RelativeLabel(1, false);
    c->setValueForKey(1 - c->valueForKey(QStringLiteral("currentPageOrientation")).toInt(),
                      QStringLiteral("currentPageOrientation"));
    lumora::test::drainEvents();
    ASSERT_NE(doc->IsDocumnetRotatedOn90RelativeLabel(0, false), turned0);
    c->setCurrentSide(1);
    lumora::test::drainEvents();
    pick("undo:");
    EXPECT_EQ(doc->IsDocumnetRotatedOn90RelativeLabel(0, false), turned0);
    EXPECT_EQ(doc->IsDocumnetRotatedOn90RelativeLabel(1, false), turned1);
}

TEST_F(DesignSheetTest, PredefinedAndUserPresetIndexes)
{
    designSheet();
    // Tray inserts come with three predefined presets; the user preset follows them.
    ASSERT_EQ(CCDSizePresets::predefinedSizePresetsWithDocumentType(5).size(), 3);
    ASSERT_TRUE(CCDSizePresets::saveAsUserPreset(userPreset(QStringLiteral("Mine"), 5, 400, 320)));
    changeKind(5);
    EXPECT_EQ(presets()->itemText(6), QStringLiteral("Mine"));
    const auto before = DesignElementSize::of(c);
    ASSERT_EQ(before->foldLines.size(), 2u);
    undo()->removeAllActions();
    choosePreset(6);
    EXPECT_DOUBLE_EQ(pageWidth(), 400);
    EXPECT_EQ(document()->presetName(), QStringLiteral("Mine"));
    EXPECT_TRUE(element()->getFoldLines().empty());
    // Undo brings back every measure, the fold lines included; redo applies the preset again.
    undo()->undo();
    const auto undone = DesignElementSize::of(c);
    EXPECT_DOUBLE_EQ(undone->width, before->width);
    EXPECT_DOUBLE_EQ(undone->height, before->height);
    EXPECT_DOUBLE_EQ(undone->cornerRadius, before->cornerRadius);
    EXPECT_DOUBLE_EQ(undone->innerDiameter, before->innerDiameter);
    EXPECT_DOUBLE_EQ(undone->outerDiameter, before->outerDiameter);
    ASSERT_EQ(undone->foldLines.size(), 2u);
    EXPECT_FLOAT_EQ(undone->foldLines[1].x1, before->foldLines[1].x1);
    EXPECT_EQ(undone->presetName, before->presetName);
    undo()->redo();
    EXPECT_DOUBLE_EQ(pageWidth(), 400);
    s->refresh();
    // A predefined preset: Save, Rename and Delete do not apply.
    choosePreset(2);
    EXPECT_EQ(document()->presetName(), CCDSizePresets::predefinedSizePresetsWithDocumentType(5).at(0)->getName());
    EXPECT_FALSE(itemEnabled(CCDesignElementSheetView::kDeleteTag));
    EXPECT_TRUE(itemEnabled(CCDesignElementSheetView::kSaveAsTag));
}

TEST_F(DesignSheetTest, SaveAsProposesAFreeNameAndRefusesTakenOnes)
{
    designSheet();
    changeKind(3);
    document()->setPresetName(QString(""));
    s->refresh();
    // The document window has the keyboard (the inspector shows without taking it); the name
    // dialog the inspector opens takes it, and the document stays the one the inspector edits.
    QApplication::setActiveWindow(c->window());
    lumora::test::drainEvents();
    choosePreset(presets()->findText(QStringLiteral("Save As…")));
    CCDPresetDialog *dialog = CCDPresetDialog::sharedPresetDialog();
    ASSERT_TRUE(dialog->isVisible());
    QApplication::setActiveWindow(dialog);
    lumora::test::drainEvents();
    EXPECT_EQ(CCMainWindowController::mainWCController()->content(), c) << "the name dialog keeps the document in front";
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save Preset"));
    EXPECT_EQ(dialog->nameString(), QStringLiteral("Custom 1"));
    EXPECT_TRUE(dialog->okButton()->isEnabled()) << "the proposal is checked when the dialog opens";
    // Refused: a name a disc preset of any disc kind has, "Standard", blank, empty.
    const QString mini = CCDSizePresets::predefinedSizePresetsWithDocumentType(17).constLast()->getName();
    for (const QString &name : {mini, QStringLiteral("Standard"), QStringLiteral("   "), QString("")}) {
        dialog->nameField()->selectAll();
        QTest::keyClick(dialog->nameField(), Qt::Key_Backspace);
        QTest::keyClicks(dialog->nameField(), name);
        EXPECT_FALSE(dialog->okButton()->isEnabled()) << name.toStdString();
        QTest::keyClick(dialog->nameField(), Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible()) << "a refused name does not end the dialog";
    }
    dialog->nameField()->setText(QStringLiteral("My disc"));
    EXPECT_TRUE(dialog->okButton()->isEnabled());
    lumora::test::saveArtifact(dialog->grab().toImage(), QStringLiteral("inspector-preset-dialog.png"));
    dialog->okButton()->click();
    lumora::test::drainEvents();
    EXPECT_EQ(document()->presetName(), QStringLiteral("My disc"));
    EXPECT_TRUE(presetTitles().contains(QStringLiteral("My disc")));

    // The settings file reads back the same preset.
    const CCDSizePresetsPtr saved = CCDSizePresets::userSizePresetsWithDocumentType(3).constLast();
    CCDSizePresets::resetForTesting();
    const QList<CCDSizePresetsPtr> reread = CCDSizePresets::userSizePresetsWithDocumentType(3);
    ASSERT_EQ(reread.size(), 1);
    EXPECT_EQ(reread[0]->getName(), saved->getName());
    EXPECT_DOUBLE_EQ(reread[0]->getWidth(), saved->getWidth());
    EXPECT_DOUBLE_EQ(reread[0]->getOuterDiameter(), saved->getOuterDiameter());
    EXPECT_DOUBLE_EQ(reread[0]->getInnerDiameter(), saved->getInnerDiameter());

    // Rename it; a failed write is told and loses nothing.
    s->refresh();
    choosePreset(presets()->findText(QStringLiteral("Rename…")));
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Rename Preset"));
    EXPECT_FALSE(dialog->okButton()->isEnabled()) << "its own name is taken";
    dialog->nameField()->setText(QStringLiteral("Renamed"));
    QFile file(FTUserSettingsFile::path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    file.close();
    // Another program left something in the file that is no property list.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a property list");
    file.close();
    dialog->okButton()->click();
    lumora::test::drainEvents();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(document()->presetName(), QStringLiteral("My disc")) << "a preset that was not stored is not taken";
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("not a property list")) << "the file is left as it was";
    file.close();
    Q_UNUSED(stored);
}

TEST_F(DesignSheetTest, Screenshot)
{
    designSheet();
    changeKind(5);
    lumora::test::drainEvents();
    const QImage shot = windowShot();
    EXPECT_EQ(inspector->window()->windowTitle(), QStringLiteral("Design Element"));
    EXPECT_TRUE(control<QStackedWidget>("_docSizesTabView")->currentWidget()->isVisible());
    EXPECT_EQ(control<QStackedWidget>("_docSizesTabView")->currentIndex(), 3);
    EXPECT_TRUE(control<QLabel>("_docDesignElemenTypeAndPaperName")->text().contains(QStringLiteral("Media: ")));
    lumora::test::saveArtifact(shot, QStringLiteral("inspector-design-element-sheet.png"));
}
