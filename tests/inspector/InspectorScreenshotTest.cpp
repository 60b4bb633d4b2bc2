/*
 * Renders inspector sheets to image files while checking that each opens under its title with a
 * given control visible and enabled. A table drives one loop: a row's components are selected, its
 * sheet is shown, the window is checked and then grabbed. The rows share the components and the
 * fill and shadow settings made before the table.
 */
#include "InspectorTestSupport.h"

#include "inspector/IMaskCatalog.h"

#include <QToolBar>

using namespace inspectortest;

namespace {

QImage grab(InspectorWindow *w)
{
    // Sheets differ in size, so the window is fitted to the current one before it is drawn.
    w->adjustSize();
    return w->grab().toImage();
}

} // namespace

// Every shared sheet for a person to look at, with the selection that fills it; each shot also
// checks what the window must show.
TEST_F(InspectorTest, ScreenshotsOfTheSheets)
{
    CFTFilledBasicShape *a = shape(20, 20);
    // 60 by 20 against the default 40 by 30 of the first shape, so the pair has no common width or
    // height to show.
    CFTFilledBasicShape *b = shape(120, 40, 60, 20);
    CFTPicture *p = picture(200, 100);
    select({a, b});
    // Set while both shapes are selected, so the fill and shadow controls named in the table have
    // something to edit.
    for (const char *key : {".hasFill", ".hasShadow"})
        KeyValueApplication::instance()->setValueForKeyPath(true, selCompKey(key));
    struct Shot
    {
        const char *sheet, *file, *title;
        std::initializer_list<CFTComponent *> selection;
        const char *mustShow;
    };
    const Shot shots[] = {{"geometry", "geometry.png", "Geometry", {a}, "_geomXTextField"},
                          {"geometry", "geometry-mixed.png", "Geometry", {a, b}, "_geomWTextField"},
                          {"graphic", "fill-shadow.png", "Fill & Shadow", {a}, "_fillColorColorColorWell"},
                          {"graphic", "fill-shadow-mixed.png", "Fill & Shadow", {a, b}, "_shadowBlurTextField"},
                          {"image", "image.png", "Image", {p}, "_imageMaskCatalog"},
                          {"align", "alignment.png", "Alignment", {a, b}, "_alignLeftButton"}};
    for (const Shot &shot : shots) {
        select(shot.selection);
        showSheet(shot.sheet);
        EXPECT_EQ(inspector->window()->windowTitle(), QString::fromLatin1(shot.title));
        auto *shown = inspector->control<QWidget>(QString::fromLatin1(shot.mustShow));
        // Stops the test before a missing control is dereferenced below.
        ASSERT_NE(shown, nullptr) << shot.mustShow;
        EXPECT_TRUE(shown->isVisibleTo(inspector->window())) << shot.mustShow;
        EXPECT_TRUE(shown->isEnabled()) << shot.mustShow;
        const QImage image = grab(inspector->window());
        EXPECT_GT(image.height(), 100);
        lumora::test::saveArtifact(image, QStringLiteral("inspector-") + QString::fromLatin1(shot.file));
    }
    // The mixed geometry shows an empty but editable width field.
    select({a, b});
    showSheet("geometry");
    EXPECT_TRUE(outlet<QLineEdit>("_geomWTextField")->text().isEmpty());
    EXPECT_TRUE(outlet<QLineEdit>("_geomWTextField")->isEnabled());
}
