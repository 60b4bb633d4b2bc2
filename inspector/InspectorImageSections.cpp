// The Image sheet: tint, mask (catalog and custom mask well), opacity, tiles, editing and
// merging of pictures; and the picture browse actions shared with the fill picture.

#include "inspector/IColorWell.h"
#include "inspector/IImageView.h"
#include "inspector/IMaskCatalog.h"
#include "inspector/InspectorController.h"
#include "inspector/InspectorSectionKit.h"
#include "inspector/InspectorSections.h"

#include "document/CComponent.h"
#include "foundation/CCEnvironment.h"
#include "foundation/CDDImageRegistry.h"
#include "mainwindow/CCMainWindowController.h"
#include "platform/KeyValueObjectController.h"
#include "platform/UndoManager.h"
#include "shell/CCMainMenuBar.h"
#include "widgets/CCNumberFormatter.h"

#include <QAction>
#include <QFileDialog>
#include <QVBoxLayout>

#include <cmath>

using namespace ikit;

namespace {

// The open upper end of the tile field's range.
constexpr double kInf = INFINITY;

// Gives null when there is no holder, or when its content is not a CCMainWindowController, so
// callers must test the result. It looks the controller up afresh on each call, which matters
// after a dialog has been open.
CCMainWindowController *frontController()
{
    KeyValueObjectController *holder = CCMainWindowController::mainWCController();
    return holder ? qobject_cast<CCMainWindowController *>(holder->content()) : nullptr;
}

// Several writes to the selection as one undo step of the front document.
template<class F>
void asOneStep(F &&writes)
{
    // The undo manager is fetched once, so the group is closed on the manager that opened it even
    // if the writes change which window is in front. Without a controller or manager the writes
    // still run, just ungrouped.
    CCMainWindowController *controller = frontController();
    UndoManager *undo = controller ? controller->undoManager() : nullptr;
    if (undo)
        undo->beginUndoGrouping();
    writes();
    if (undo)
        undo->endUndoGrouping();
}

// The key carries its leading dot, as in ".imageMask", and is completed to a full path by
// selCompKey.
void setOnSelection(const char *key, const QVariant &value)
{
    app()->setValueForKeyPath(value, selCompKey(key));
}

// No name filter is set, so a file of any type can be picked. A cancelled dialog gives an empty
// string, which imageForFile() turns into a null image.
QString fileDialog(QWidget *parent)
{
    return QFileDialog::getOpenFileName(parent, QString(), QString());
}

// Returns a reference, so setOpenPanel() can replace the one panel that both browse actions use.
// As a local static it is created on first use and does not depend on the start-up order of other
// globals.
std::function<QString(QWidget *)> &openPanel()
{
    static std::function<QString(QWidget *)> panel = fileDialog;
    return panel;
}

// The picture of a chosen file under its prefixed name (one already known is used).
CDDImageRef imageForFile(const QString &path, const QString &prefix)
{
    // The prefix keeps uses of one file apart: /a.png is registered as PREFIX_FILE/a.png for a
    // fill and as PREFIX_MASK/a.png for a mask. The result can be null, and both callers stop in
    // that case.
    if (path.isEmpty())
        return {};
    return CDDImageRegistry::imageOfFile(path, prefix + path);
}

// Finds the well by the name it was given in imageView(); the two names must stay equal. Callers
// handle a null result.
IImageView *maskWell(InspectorController *inspector)
{
    return inspector->control<IImageView>(QStringLiteral("_imageMaskView"));
}

// The mask well's picture becomes the selection's mask.
void imageMaskViewAction(InspectorController *inspector)
{
    // Runs when the well is activated and at the end of imageMaskBrowseButton(). It takes the
    // picture from the well itself, so the picture has to be there before the call.
    IImageView *well = maskWell(inspector);
    if (!well || !well->image())
        return;
    // Taken out of the well before the first write, because a change of the selection's mask leads
    // to showMaskState(), which may put a different picture into the well.
    const QVariant image = QVariant::fromValue(well->image());
    // Switching the mask on and setting its picture belong together: a single undo has to take
    // back both.
    asOneStep([&] {
        setOnSelection(".imageMasked", true);
        setOnSelection(".imageMask", image);
    });
}

// A thumbnail was clicked: the mask is loaded first, so one that cannot be read changes nothing.
void imageMaskCatalogAction(InspectorController *inspector)
{
    auto *catalog = inspector->control<IMaskCatalog>(QStringLiteral("_imageMaskCatalog"));
    if (!catalog)
        return;
    // Index and picture are both read before anything is written, since the writes below can cause
    // the catalog to be updated.
    const int selected = catalog->selectedIndex();
    const CDDImageRef mask = catalog->maskImage();
    if (!mask) {
        // Drops the clicked thumbnail again, so the catalog does not point at a mask that was
        // never applied.
        catalog->selectIndex(-1);
        return;
    }
    asOneStep([&] {
        setOnSelection(".imageMasked", true);
        // Puts back the index read above. Whatever the first write did to the catalog, the clicked
        // thumbnail is selected again by the time the mask itself is written.
        catalog->selectIndex(selected);
        setOnSelection(".imageMask", QVariant::fromValue(mask));
    });
}

// The catalog and the well show the selection's mask: a catalog mask selects its thumbnail,
// another one shows in the well, highlighted.
void showMaskState(InspectorController *inspector)
{
    auto *catalog = inspector->control<IMaskCatalog>(QStringLiteral("_imageMaskCatalog"));
    IImageView *well = maskWell(inspector);
    if (!catalog || !well)
        return;
    CDDImageRef mask;
    // A marker in place of a real value becomes nil, which converts to an empty list. The loop
    // then does nothing and the sheet ends up showing no mask.
    const QVariant list = nilInsteadOfMarker(app()->valueForKeyPath(mainWCKey(".selectedComponentsController.selectedObjects")));
    // With several objects the last one that has a mask decides: masks A, none, B show B. An
    // object without a mask does not clear one found earlier.
    for (const QVariant &item : list.toList())
        if (auto *w = qobject_cast<KeyValueObject *>(kv::toObject(item))) {
            const QVariant value = w->valueForKey(QStringLiteral("imageMask"));
            if (value.canConvert<CDDImageRef>() && value.value<CDDImageRef>())
                mask = value.value<CDDImageRef>();
        }
    // The call both tries to select the mask in the catalog and reports whether it is there, so
    // the order of the branches matters: the well is used only after the catalog has turned the
    // mask down.
    if (mask && catalog->setMaskImage(mask)) {
        well->setOn(false);
    } else if (mask) {
        well->setOn(true);
        well->setImage(mask);
    } else {
        // An empty image clears the catalog's selection. The well only loses its highlight here;
        // its picture is not replaced.
        catalog->setMaskImage({});
        well->setOn(false);
    }
}

// A command button bound to a key of the window controller; shown disabled while no part of
// the program answers the command.
void commandButton(QPushButton *b, const char *key)
{
    // Decided once, while the sheet is built. A button whose key is not answered at that moment
    // gets no binding and stays disabled.
    if (CCMainMenuBar::answersKey(QString::fromLatin1(key)))
        CCBinding::bind(b, QStringLiteral("value"), app(), mainWCKey(QStringLiteral(".") + QLatin1String(key)));
    else
        b->setEnabled(false);
}

// A choose button of a merge source: runs the window's chooser, disabled while none answers.
void chooseButton(QPushButton *b, const char *selector)
{
    // Held as a QString so that the click handler can capture it by value. The handler looks the
    // command up again at each click and tests perform, because the answer found while building
    // may no longer hold.
    const QString command = QString::fromLatin1(selector);
    b->setEnabled(CCMainMenuBar::answers(command));
    QObject::connect(b, &QPushButton::clicked, b, [command] {
        const CCMainMenuBar::Command c = CCMainMenuBar::command(command);
        if (c.perform)
            c.perform(nullptr);
    });
}

// Builds the sheet's picture controls and returns them without a parent. The names given through
// named() and the kit's helpers are more than labels: the mask functions find catalog and well by
// them.
QWidget *imageView(InspectorController *inspector)
{
    QWidget *view = new QWidget;
    view->setFixedWidth(214);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(8, 0, 8, 0);
    column->setSpacing(4);
    auto *g = new QGridLayout;
    g->setHorizontalSpacing(4);
    g->setColumnStretch(1, 1);
    column->addLayout(g);

    QCheckBox *tint = check(view, "_imageTintHasButton");
    tint->setText(cc("Tint image"));
    CCBinding::bind(tint, QStringLiteral("value"), app(), selCompKey(".imageTinted"), oneOrNone(kPlaceholderNone));
    auto *tintWell = named(new IColorWell(view), "_imageTintColorColorWell");
    CCBinding::bind(tintWell, QStringLiteral("value"), app(), selCompKey(".imageTintColor"), oneOrLast(kPlaceholderWhiteColor));
    g->addWidget(tint, 0, 0, 1, 2);
    g->addWidget(tintWell, 0, 2, 1, 2, Qt::AlignRight);

    QCheckBox *masked = check(view, "_imageMaskHasButton");
    masked->setText(cc("Mask image"));
    CCBinding::bind(masked, QStringLiteral("value"), app(), selCompKey(".imageMasked"), oneOrNone(kPlaceholderNone));
    g->addWidget(masked, 1, 0, 1, 4);

    auto *catalog = named(new IMaskCatalog(view), "_imageMaskCatalog");
    catalog->fill(CCEnvironment::maskPath(), CCEnvironment::thumbMaskPath());
    column->addWidget(catalog, 0, Qt::AlignHCenter);
    // Catalog and well are enabled only for a selection with an image. The Browse button and the
    // mask check box have no such binding.
    CCBinding::bind(catalog, QStringLiteral("enabled"), app(), selCompKey(".hasImage"),
                    makeOpt(kPlaceholderNone, ContentYESTransformer::shared()));
    // The inspector is the context object of the connection, so Qt drops it together with the
    // inspector and the captured pointer is not used after that.
    QObject::connect(catalog, &IMaskCatalog::activated, inspector, [inspector] { imageMaskCatalogAction(inspector); });

    auto *custom = new QGridLayout;
    column->addLayout(custom);
    auto *well = named(new IImageView(view), "_imageMaskView");
    CCBinding::bind(well, QStringLiteral("enabled"), app(), selCompKey(".hasImage"),
                    makeOpt(kPlaceholderNone, ContentYESTransformer::shared()));
    QObject::connect(well, &IImageView::activated, inspector, [inspector] { imageMaskViewAction(inspector); });
    QPushButton *browse = button(view, "_imageMaskBrowseButton", lableFor(cc("Browse"), kLabelEllipsis));
    // The method is looked up by its name at run time. If it is renamed without changing this
    // string, the code still compiles but the button does nothing.
    QObject::connect(browse, &QPushButton::clicked, inspector, [inspector] {
        QMetaObject::invokeMethod(inspector, "imageMaskBrowseButton");
    });
    custom->addWidget(well, 0, 0);
    custom->addWidget(browse, 0, 1, Qt::AlignBottom | Qt::AlignLeft);
    // Set up after catalog and well exist, since showMaskState() returns at once when either is
    // absent.
    inspector->observe(selCompKey(".imageMask"), [inspector] { showMaskState(inspector); });

    auto *rows = new QGridLayout;
    rows->setHorizontalSpacing(4);
    rows->setColumnStretch(1, 1);
    column->addLayout(rows);
    QLabel *opacityLabel = label(view, "_imageOpacityLabel");
    QSlider *opacity = slider(view, "_imageOpacitySlider");
    // Same scale as for the curve slider: an opacity of 0.35 sits at position 35, as the slider
    // itself holds whole numbers.
    opacity->setProperty("lumoraSliderScale", 100);
    QLineEdit *opacityField = field(view, "_imageOpacityTextField", 52);
    QDoubleSpinBox *opacityStepper = stepper(view, "_imageOpacityStepper");
    rows->addWidget(opacityLabel, 0, 0);
    rows->addWidget(opacity, 0, 1);
    rows->addWidget(opacityField, 0, 2);
    rows->addWidget(opacityStepper, 0, 3);
    // The bound value runs from 0 to 1 in slider and field alike; the percent formatter concerns
    // only the field's text.
    GUIBinder::bindTo(app(), selCompKey(".imageOpacity"), opacityLabel, lableFor(cc("Opacity"), kLabelColon), opacity, 0, 1, 5,
                      oneOrLast(), opacityField, new CCPercentFormatter, 0, 1, oneOrNone(), opacityStepper, 0.01, false,
                      oneOrLast());

    QCheckBox *tiled = check(view, "_imageTileHasButton");
    tiled->setText(lableFor(cc("Tile"), kLabelColon));
    CCBinding::bind(tiled, QStringLiteral("value"), app(), selCompKey(".imageTiled"), oneOrNone(kPlaceholderNone));
    QSlider *tile = slider(view, "_imageTileSlider");
    QLineEdit *tileField = field(view, "_imageTileTextField", 52);
    QDoubleSpinBox *tileStepper = stepper(view, "_imageTileStepper");
    rows->addWidget(tiled, 1, 0, 1, 4);
    rows->addWidget(tile, 2, 1);
    rows->addWidget(tileField, 2, 2);
    rows->addWidget(tileStepper, 2, 3);
    // No label is passed, because the check box above serves as the caption. The slider ends at 11
    // but the field has no upper limit, so 25 can be typed though not dragged to.
    GUIBinder::bindTo(app(), selCompKey(".imageTile"), nullptr, QString(), tile, 1, 11, 0, oneOrLast(), tileField,
                      CCNumberFormatter::formatterWithFormat(QStringLiteral("0.000")), 1, kInf, oneOrNone(), tileStepper, 0.01,
                      false, oneOrLast());

    QPushButton *edit = button(view, "_imageEditButton", lableFor(cc("Edit"), kLabelEllipsis));
    QPushButton *generate = button(view, "_imageGenerateButton", lableFor(cc("Generate"), kLabelEllipsis));
    // Both keys go to the window controller. If one is not answered, its button is disabled and
    // the other is unaffected.
    commandButton(edit, "openImageEditorDialog");
    commandButton(generate, "openImageGenerator");
    auto *commands = new QHBoxLayout;
    commands->addWidget(edit);
    commands->addWidget(generate);
    column->addLayout(commands);

    QCheckBox *merged = check(view, "_imageMergedButton");
    merged->setText(cc("Merged Image"));
    CCBinding::bind(merged, QStringLiteral("value"), app(), selCompKey(".imageMerged"), oneOrNone(kPlaceholderNone));
    QComboBox *source = popup(view, "_imageMergedPopUpButton");
    // The number behind this popup also picks the extra section in imageSheet(), so the list of
    // source types and the table there must keep the same order.
    GUIBinder::bindTo(app(), selCompKey(".imageMergedSourceType"), nullptr, QString(), source,
                      CComponent::imageMergedSourceTypes(), oneOrNone(kPlaceholderMinusOne));
    column->addWidget(merged);
    column->addWidget(source);

    tip({tint}, "Tint the image with the selected color");
    tip({tintWell}, "Click to set the tint color");
    tip({masked}, "Apply or disable a mask from the list below");
    tip({well}, "Drag and drop an image into this box to use it as a custom mask");
    tip({browse}, "Click to navigate to the image to be used as the mask");
    tip({opacityStepper, opacity, opacityField}, "Change the object's transparency");
    tip({tiled}, "Select to tile the image");
    tip({tileStepper, tile, tileField}, "Adjust the size of image tiles");
    tip({edit}, "Click to apply effects, transform or crop the image");
    tip({generate}, "Generate an image");
    tip({merged}, "Select to automatically substitute the image with images from a specified source");
    tip({source}, "Choose the source for image merge");
    return view;
}

// A merge source's section: a note and, for list sources, the chooser.
QWidget *mergeView(const char *outlet, const char *title, const char *selector, const char *tooltip)
{
    QWidget *view = new QWidget;
    view->setFixedWidth(214);
    auto *layout = new QHBoxLayout(view);
    layout->setContentsMargins(8, 0, 8, 0);
    // Without an outlet the view stays empty and the other arguments are not read, so they may be
    // null as well. This serves a source that has nothing to choose.
    if (!outlet)
        return view;
    QPushButton *choose = button(view, outlet, lableFor(cc(title), kLabelEllipsis));
    chooseButton(choose, selector);
    choose->setToolTip(cc(tooltip));
    layout->addWidget(choose);
    layout->addStretch();
    return view;
}

// The Image sheet shows the section of the chosen merge source below the picture controls.
QStringList imageSheet(InspectorController *)
{
    // The result lists section names in order, with the picture controls always first.
    QStringList sections{QStringLiteral("imageView")};
    const QVariant merged = InspectorController::selectionValue(selCompKey(".imageMerged"));
    const QVariant source = InspectorController::selectionValue(selCompKey(".imageMergedSourceType"));
    // The number test comes before the conversion because QVariant::toInt gives 0 for a value it
    // cannot convert, and 0 is a real source type here. Without it, a selection lacking a clear
    // type would show the first merge section.
    if (!merged.toBool() || !kv::isNumber(source))
        return sections;
    // Indexed by source type: type 2 adds imageMergedListView. Each name must match one registered
    // in InspectorRegisterImageSections().
    static const char *const views[] = {"imageMergedABView", "imageMergedIPhotoView", "imageMergedListView",
                                        "imageMergedApertureView", "imageMergedPhotosView"};
    const int s = source.toInt();
    // The bound 5 is the length of the table, so a new entry needs a new bound too. Other numbers,
    // such as -1, leave the sheet with the picture controls alone.
    if (s >= 0 && s < 5)
        sections << QString::fromLatin1(views[s]);
    return sections;
}

} // namespace

void InspectorRegisterImageSections()
{
    InspectorController::registerSection(QStringLiteral("imageView"), imageView);
    // The lambdas adapt mergeView(), which takes four strings, to the signature of a section
    // builder. They capture nothing, so they can be kept for as long as the registry needs them.
    InspectorController::registerSection(QStringLiteral("imageMergedABView"),
                                         [](InspectorController *) { return mergeView(nullptr, nullptr, nullptr, nullptr); });
    InspectorController::registerSection(QStringLiteral("imageMergedPhotosView"), [](InspectorController *) {
        return mergeView("_imageMergedPhotosChooseButton", "Choose", "openPhotosImagePathesSelect:",
                         "Click to select Photos pictures for merging");
    });
    InspectorController::registerSection(QStringLiteral("imageMergedIPhotoView"), [](InspectorController *) {
        return mergeView("_imageMergedIPhotoChooseButton", "Choose", "openIPhotoImagePathesSelect:",
                         "Click to select iPhoto pictures for merging");
    });
    InspectorController::registerSection(QStringLiteral("imageMergedApertureView"), [](InspectorController *) {
        return mergeView("_imageMergedApertureChooseButton", "Choose", "openApertureImagePathesSelect:",
                         "Click to select Aperture pictures for merging");
    });
    InspectorController::registerSection(QStringLiteral("imageMergedListView"), [](InspectorController *) {
        return mergeView("_imageMergedListChooseButton", "Browse", "openListImagePathesSelect:",
                         "Select the plain text file where the image paths are listed");
    });
    // The other registrations supply single sections; this one supplies the function that chooses
    // among them, since the content of the Image sheet depends on the selection.
    InspectorController::registerSheetComposer(QStringLiteral("image"), imageSheet);
}

// ---- Browse actions ----------------------------------------------------------------------------

void InspectorController::setOpenPanel(std::function<QString(QWidget *parent)> panel)
{
    // An empty function restores the standard dialog. The stored panel is therefore never empty,
    // and the browse actions can call it without a test.
    openPanel() = panel ? std::move(panel) : fileDialog;
}

void InspectorController::fillImageBrowseButton()
{
    CCMainWindowController *controller = frontController();
    // Without a front window the panel gets a null parent and is shown on its own.
    const QString path = openPanel()(controller ? controller->window() : nullptr);
    const CDDImageRef image = imageForFile(path, QStringLiteral("PREFIX_FILE"));
    // The front controller is asked for again, because a modal dialog runs its own event loop and
    // the window may be gone by the time it returns. A cancelled dialog ends here as well, through
    // the null image.
    if (!image || !frontController())
        return;
    // A single write, so no undo group is opened, unlike for the mask.
    app()->setValueForKeyPath(QVariant::fromValue(image), selCompKey(".fillImageImage"));
}

void InspectorController::imageMaskBrowseButton()
{
    CCMainWindowController *controller = frontController();
    const QString path = openPanel()(controller ? controller->window() : nullptr);
    const CDDImageRef image = imageForFile(path, QStringLiteral("PREFIX_MASK"));
    // Fetched after the dialog has closed, so the pointer is not held while other events are
    // handled.
    IImageView *well = maskWell(this);
    if (!image || !well)
        return;
    // The picture goes into the well first because imageMaskViewAction() reads it from there. A
    // browsed mask thus takes the same path as one dropped into the well, including the single
    // undo step.
    well->setImage(image);
    imageMaskViewAction(this);
}
