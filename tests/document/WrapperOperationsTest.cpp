/*
 * Drives the component wrappers through their keys and commands and checks the result twice: in
 * what the wrapper reads back and in the model object beneath it. Some tests use the fixture's
 * document through wrap, event and undo; those that must see what reaches the window or the
 * in-place editor build their own CADocument with an EditingWindow. Changes made within one event
 * are expected to form one undo step, so tests on their own document drain the event queue where a
 * step has to end. The last test leaves the wrappers and checks the font manager against the font
 * panel.
 */
#include "WrapperKeysSupport.h"

#include "document/AComponent.h"
#include "document/CComponentKeys_p.h"
#include "foundation/CCEnvironment.h"
#include "document/CCFontManager.h"
#include "document/ui/CCFontPanel.h"
#include "model/CFTFilledBasicShape.h"
#include "model/CFTPhotoTitleFields.h"
#include "model/CFTText.h"
#include "platform/KeyValueArrayController.h"

#include <QFontDialog>
#include <QTextDocument>

using namespace documenttest;

namespace {

// The in-place editor while it has the focus: records what the wrappers hand to it.
class FakeEditor : public CCTextEditingTarget
{
public:
    QFont selectedFont() const override { return font; }
    void changeFont(const QFont &f) override { font = f; }
    void changeColor(const QColor &c) override { colour = c; }
    void alignText(int a) override { alignment = a; }
    // The size 17 is what the wrapper has to report while this editor is active, which shows that
    // the value came from here and not from the text component.
    QFont font = QFont(QStringLiteral("DejaVu Sans"), 17);
    QColor colour;
    // Starts at a value the test does not write, so a 1 found later proves that alignText was
    // called.
    int alignment = -1;
};

// A window controller that offers whatever editor the test has set and logs the actions sent to it
// in order. The editor pointer is borrowed and not deleted here; left null, it means that no text
// is being edited in place.
class EditingWindow : public FakeWindowController
{
public:
    CCTextEditingTarget *activeTextEditor() override { return editor; }
    void sendAction(const QString &action) override { actions << action; }
    CCTextEditingTarget *editor = nullptr;
    QStringList actions;
};

// Takes the title from the "lname" entry of each row, in list order. A row without that entry
// gives an empty string, so the size of the result still equals the number of rows.
QStringList titlesOf(const KeyValueArrayController *list)
{
    QStringList titles;
    for (const QVariant &row : list->content())
        titles << row.toMap().value(QStringLiteral("lname")).toString();
    return titles;
}

} // namespace

// One setter, setFillDefaultColor, has to reach a different key for each kind of component. The
// table names that key and, where there is one, the switch that must be turned on along with it.
TEST_F(KeysTest, TheColourPanelEditsTheColourOfTheKind)
{
    auto *line = new CFTBoxField(0, 0, 10, 10, nullptr);
    line->setType(38);
    // The stroke starts switched off, so hasStroke can read true later only because setting the
    // colour turned it on.
    line->SetStroked(false);
    auto *picture = new CFTPicture(CDDPicture(CDDImage::fromImage(QImage(2, 2, QImage::Format_ARGB32))));
    auto *text = new CFTText(0, 0, 100, 30, nullptr, false);
    text->SetString(CDDString(QStringLiteral("Hi")));
    auto *shape = new CFTBoxField(0, 0, 10, 10, nullptr);
    struct Case
    {
        const char *name;
        CFTComponent *component;
        const char *edited; // the key that now shows the colour
        // Null where the kind has no switch to check, as for the text.
        const char *switchKey;
    };
    const Case cases[] = {
        {"a line: its stroke, turned on", line, "strokeColor", "hasStroke"},
        {"a picture: its tint, turned on", picture, "imageTintColor", "imageTinted"},
        {"a text: its text colour", text, "textColor", nullptr},
        {"a shape: its fill colour, a colour fill", shape, "fillColorColor", "hasFill"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CComponent *w = wrap(c.component);
        // Drops whatever the setup recorded, so that the count of 1 below covers the colour and
        // its switch together and nothing else.
        undo()->removeAllActions();
        event([&] { w->setFillDefaultColor(QColor(Qt::darkCyan)); });
        EXPECT_EQ(read(w, c.edited), QVariant(QColor(Qt::darkCyan)));
        EXPECT_EQ(read(w, "fillDefaultColor"), QVariant(QColor(Qt::darkCyan)));
        if (c.switchKey) {
            EXPECT_TRUE(read(w, c.switchKey).toBool());
        }
        EXPECT_EQ(undo()->undoCount(), 1);
        undo()->undo();
        // The kinds may start with different colours, so it is enough that dark cyan is gone after
        // the undo.
        EXPECT_NE(read(w, c.edited), QVariant(QColor(Qt::darkCyan)));
    }
}

TEST_F(KeysTest, FillAndShadowOperations)
{
    auto *shape = new CFTFilledBasicShape(0, 0, 40, 40, nullptr);
    CComponent *w = wrap(shape);

    // The default shadow: 10 points down and to the right, blurred, grey; one Undo.
    event([&] { w->setDefaultShadow(); });
    EXPECT_TRUE(shape->HasShadow());
    // The key and the model measure the angle in opposite directions. The model holds pi/4 for an
    // offset of 10 right and 10 down, and the key gives 2 pi - pi/4 = 7 pi/4. The distance is the
    // square root of 10 * 10 + 10 * 10, which is 200 under the root.
    EXPECT_NEAR(read(w, "shadowAngle").toDouble(), 7 * M_PI / 4, 1e-9);
    EXPECT_NEAR(shape->GetShadowOffsetAngle(), M_PI / 4, 1e-9);
    EXPECT_NEAR(shape->GetShadowOffsetDistance(), std::sqrt(200.0), 1e-9);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Shadow"));
    undo()->undo();
    EXPECT_FALSE(shape->HasShadow());
    CComponent *code = wrap(new CFTBarCode(0, 0, 0));
    undo()->removeAllActions();
    event([&] { code->setDefaultShadow(); });
    EXPECT_FALSE(undo()->canUndo()) << "a component without a shadow changes nothing";

    // Swapping gradient colours, and back with one Undo.
    event([&] {
        // The setup has an event of its own. The swap below is then a separate step, and one undo
        // brings back red and blue without also removing the gradient.
        write(w, "hasFill", true);
        write(w, "fillingType", kFillLinearGradient);
        write(w, "fillGradientFirstColor", QColor(Qt::red));
        write(w, "fillGradientSecondColor", QColor(Qt::blue));
    });
    event([&] { write(w, "fillGradientSwapColors", true); });
    EXPECT_EQ(read(w, "fillGradientFirstColor"), QVariant(QColor(Qt::blue)));
    EXPECT_EQ(read(w, "fillGradientSecondColor"), QVariant(QColor(Qt::red)));
    undo()->undo();
    EXPECT_EQ(read(w, "fillGradientFirstColor"), QVariant(QColor(Qt::red)));

    // A tiled picture fill shows several styles; a style turns tiling off, undone together.
    event([&] { write(w, "fillingType", kFillImage); });
    // Set on the model directly because the style key cannot express tiling: while placing is 1,
    // reading that key gives the marker for multiple values instead of a number.
    shape->SetDataPlacing(1);
    EXPECT_TRUE(kv::isMarker(read(w, "fillImageStyle"), KeyValueMarker::MultipleValues));
    undo()->removeAllActions();
    event([&] { write(w, "fillImageStyle", 2); });
    // One write changed two things, the style and the placing, and the single undo below has to
    // restore both.
    EXPECT_EQ(shape->GetDataPlacing(), 0);
    EXPECT_EQ(read(w, "fillImageStyle"), QVariant(2));
    EXPECT_EQ(undo()->undoCount(), 1);
    undo()->undo();
    EXPECT_EQ(shape->GetDataPlacing(), 1);
    EXPECT_FALSE(read(w, "supportedFillingTypes").toList().isEmpty());
}

TEST_F(KeysTest, GeometryCommandsAndPictureSources)
{
    EditingWindow editing;
    // Declared after the window controller, and therefore destroyed before it, so the document
    // does not outlive the controller it was given.
    CADocument shown;
    shown.addWindowController(&editing);
    auto *picture = new CFTPicture(CDDPicture(CDDImage::fromImage(QImage(30, 20, QImage::Format_ARGB32))));
    picture->SetOrigin(10, 10);
    picture->SetSize(60, 40);
    shown.ftDocument()->AddObject(picture, 0, false, false);
    CComponent *w = CComponent::componentWithFTComponent(picture, &shown);
    UndoManager *u = shown.undoManager();

    // Flip twice: back where it was, two steps.
    for (int i = 0; i < 2; ++i) {
        write(w, "toggleFlipX", true);
        // Draining inside the loop ends the undo step of each flip, which is why two steps are
        // counted below.
        lumora::test::drainEvents();
    }
    EXPECT_FALSE(picture->IsFlipX());
    EXPECT_EQ(u->undoCount(), 2);

    // Nudging moves by the given amount; original size puts the image's size back.
    w->moveBy(5, 0);
    lumora::test::drainEvents();
    EXPECT_DOUBLE_EQ(picture->GetOriginX(), 15);
    write(w, "imageOriginalSize", 1);
    lumora::test::drainEvents();
    // The picture was stretched to 60 by 40; the command takes the size from its 30 by 20 image.
    EXPECT_EQ(QSizeF(picture->GetSizeX(), picture->GetSizeY()), QSizeF(30, 20));
    EXPECT_EQ(u->undoActionName(), QStringLiteral("Set Original Size"));
    const int steps = u->undoCount();
    write(w, "imageOriginalSize", 1);
    lumora::test::drainEvents();
    EXPECT_EQ(u->undoCount(), steps) << "already at its image's size";

    // Merging from an image list asks the window for the list's chooser; contacts for none.
    write(w, "imageMerged", true);
    write(w, "imageMergedSourceType", 2);
    // Type 2 sends the action and type 0 adds none, so the log must hold exactly one entry.
    write(w, "imageMergedSourceType", 0);
    lumora::test::drainEvents();
    EXPECT_EQ(editing.actions, QStringList{QStringLiteral("openListImagePathesSelect:")});
    EXPECT_EQ(titlesOf(CComponent::imageMergedSourceTypes()).size(), 5);
}

// While the window reports an active editor, the style keys read from it and write to it. The
// document's undo stack therefore stays empty even though five style values or commands have been
// handled.
TEST_F(KeysTest, TheInPlaceEditorTakesStyleChanges)
{
    EditingWindow editing;
    FakeEditor editor;
    editing.editor = &editor;
    CADocument shown;
    shown.addWindowController(&editing);
    auto *text = new CFTText(0, 0, 100, 30, nullptr, false);
    text->SetString(CDDString(QStringLiteral("Hi")));
    shown.ftDocument()->AddObject(text, 0, false, false);
    CComponent *w = CComponent::componentWithFTComponent(text, &shown);

    EXPECT_DOUBLE_EQ(read(w, "textFontSize").toDouble(), 17.0);
    write(w, "textFontSize", 20.0);
    write(w, "textColor", QColor(Qt::red));
    write(w, "textAlignment", 1);
    // The spelling of this key is the one the wrapper answers to, so it must be kept as it is.
    write(w, "textIncreseFontSize", true);
    lumora::test::drainEvents();
    EXPECT_DOUBLE_EQ(editor.font.pointSizeF(), 24.0) << "20, then one step up the standard sizes";
    // The step up reached the editor alone: the panel font still has the 20 that was written
    // before it.
    EXPECT_EQ(CCFontManager::shared().panelFont().pointSizeF(), 20.0);
    EXPECT_EQ(editor.colour, QColor(Qt::red));
    EXPECT_EQ(editor.alignment, 1);
    EXPECT_FALSE(shown.undoManager()->canUndo()) << "the editor keeps its own undo";
}

TEST_F(KeysTest, TitleFieldsAndTypeLists)
{
    auto *photos = new CFTPhotosTitleField(nullptr);
    CComponent *w = wrap(photos);
    CComponent *iphoto = wrap(new CFTiPhotoTitleField(nullptr));
    CComponent *box = wrap(new CFTBoxField(0, 0, 1, 1, nullptr));
    event([&] { write(w, "photosTitleDataArray", QStringList{"Beach", "Harbour"}); });
    EXPECT_EQ(w->numberOfRows(), 2);
    EXPECT_EQ(w->titleAtRow(1), QVariant(QStringLiteral("Harbour")));
    // A row just past the end gives an invalid value rather than an empty title.
    EXPECT_FALSE(w->titleAtRow(2).isValid());
    undo()->undo();
    EXPECT_EQ(w->numberOfRows(), 0);
    event([&] { write(iphoto, "photosTitleDataArray", QStringList{"x"}); });
    // This field accepts the same write without gaining rows, unlike the photos field above.
    EXPECT_EQ(iphoto->numberOfRows(), 0);
    EXPECT_EQ(box->numberOfRows(), 0);

    EXPECT_EQ(titlesOf(AComponent::barcodeTypes()),
              (QStringList{"Code 128", "EAN 13", "EAN 8", "UPC-A", "UPC-E", "Data Matrix ASCII", "QR Code"}));
    // Both classes offer a barcodeTypes list, and they differ: seven entries on AComponent, eleven
    // here.
    EXPECT_EQ(titlesOf(CComponent::barcodeTypes()).size(), 11);
    EXPECT_EQ(titlesOf(CComponent::fillingTypes()),
              (QStringList{"Color Fill", "Linear Gradient Fill", "Radial Gradient Fill", "Image Fill"}));
    // The 24 rows carry a single space as their title, so the styles cannot be told apart by text.
    EXPECT_EQ(titlesOf(CComponent::strokeStyles()), QStringList(24, QStringLiteral(" ")));
    EXPECT_EQ(titlesOf(CComponent::textListTypes()).at(2), QStringLiteral("Hyphen Bullet ( \u2043 )"));
    EXPECT_EQ(CCEnvironment::compClass(), &AComponent::staticMetaObject);
}

TEST_F(KeysTest, TheFontPanelShowsAndChoosesFonts)
{
    QFont shown(QStringLiteral("DejaVu Sans"), 15);
    CCFontManager::shared().setPanelFont(shown, false);
    QFontDialog *dialog = CCFontPanel::shared()->dialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->currentFont().pointSizeF(), 15);

    QFont chosen;
    QObject::connect(CCFontPanel::shared(), &CCFontPanel::fontChosen, dialog, [&](const QFont &f) { chosen = f; });
    QFont bigger = shown;
    bigger.setPointSizeF(36);
    // Setting the font on the dialog stands in for the user's choice. It must come out both as the
    // panel's signal and as the manager's selected font.
    dialog->setCurrentFont(bigger);
    EXPECT_EQ(chosen.pointSizeF(), 36);
    EXPECT_EQ(CCFontManager::shared().selectedFont().pointSizeF(), 36);
    dialog->hide();

    // Size steps along the standard sizes, and by a point beyond them.
    struct Step
    {
        double from;
        // In these cases 3 asks for the next larger size and 4 for the next smaller one.
        int tag;
        double to;
    };
    // Within the list a step can skip points, as 14 to 18 does. Above 288 it adds one point,
    // giving 289. A size between two entries goes to its neighbour, so 13.5 steps down to 13.
    for (const Step s : {Step{12, 3, 13}, Step{14, 3, 18}, Step{288, 3, 289}, Step{9, 4, 8}, Step{18, 4, 14}, Step{13.5, 4, 13}}) {
        QFont f;
        f.setPointSizeF(s.from);
        EXPECT_EQ(CCFontManager::convertFontForTag(f, s.tag).pointSizeF(), s.to) << s.from << " " << s.tag;
    }
}
