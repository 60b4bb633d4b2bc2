/*
 * Builds the document sheet of the inspector: margin and size fields, the preset pop-up, and the
 * picture, type and paper of the current design element. The number fields are bound by key path
 * to the front window, while refresh() brings the pop-up, size page, picture and summary in line
 * when the element's kind or layout changes. Choosing a pop-up item runs changePreset, which
 * applies, saves or deletes a preset at once or opens the shared name dialog, whose end continues
 * in presetSheetDidEnd. Size pages are made on first use, and one picture may be drawn ahead on a
 * pool thread.
 */
#include "inspector/DesignSheetView.h"

#include "document/CADocument.h"
#include "formats/CCDDesignElementFormat.h"
#include "formats/CCDSizePresets.h"
#include "foundation/FTBundle.h"
#include "inspector/CCDPresetDialog.h"
#include "inspector/DesignElementSize.h"
#include "inspector/InspectorController.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCPageCommands.h"
#include "model/CFTADocument.h"
#include "model/CFTCoreView.h"
#include "platform/AheadJob.h"
#include "platform/KeyValueApplication.h"
#include "platform/NotificationCenter.h"
#include "platform/SelectionKeyPaths.h"
#include "widgets/CCNumberFormatter.h"
#include "widgets/CCWindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>

using namespace inspector;

namespace {

QString vosk(const char *key)
{
    return FTLocalizedString(key, "vosk");
}

KeyValueObject *app()
{
    return KeyValueApplication::instance();
}

// The path starts at the application object and goes through the main window controller's
// selection, so a binding names no particular window. Page width and height belong to the window
// controller and take the prefix of wcKey instead.
QString docKey(const char *key)
{
    return QStringLiteral("delegate.mainWCController.selection.document.") + QLatin1String(key);
}

QString wcKey(const char *key)
{
    return QStringLiteral("delegate.mainWCController.selection.") + QLatin1String(key);
}

// Looks the controller up anew at each call, so callers get the one current at that moment. An
// object of another class gives null, so the result has to be tested.
CCMainWindowController *frontController()
{
    return qobject_cast<CCMainWindowController *>(
        kv::toObject(nilInsteadOfMarker(app()->valueForKeyPath(QStringLiteral("delegate.mainWCController.content")))));
}

// A non-null element implies a front controller with a document; refresh relies on this when it
// uses the controller after testing only the element.
CFTADocument *frontElement()
{
    CCMainWindowController *controller = frontController();
    return controller && controller->document() ? controller->document()->currentElement() : nullptr;
}

CCDesignElementSheetView::ErrorPresenter &errorPresenter()
{
    static CCDesignElementSheetView::ErrorPresenter presenter;
    return presenter;
}

// Binds a length row of the sheet: the field in the user's unit with its limits, the stepper.
NumberRow lengthRow(QGridLayout *g, QWidget *parent, const char *prefix, const QString &keyPath, const char *title,
                    double minimum, double maximum, double increment, const char *tip = nullptr,
                    const char *fieldSuffix = "TextField")
{
    NumberRow row = addNumberRow(g, QLatin1String(prefix), true, parent, fieldSuffix);
    bindNumberRow(row, keyPath, vosk(title), CCMeasurementUnitsFormatter::withControl(row.field), minimum, maximum,
                  makeOpt(kPlaceholderEmptyString), increment, makeOpt(kPlaceholderNone));
    if (tip) {
        row.field->setToolTip(vosk(tip));
        row.stepper->setToolTip(vosk(tip));
    }
    return row;
}

void setStepperShown(const NumberRow &row, bool shown)
{
    row.stepper->setVisible(shown);
}

// The kinds and the size fields they show: tab, fields enabled, steppers shown.
struct KindState
{
    int tab;
    bool enabled;
};
// Maps a kind to the page index shared with buildSizes and makeSizePage: 0 disc, 1 business card,
// 2 cover, 3 tray insert. Kind 26 gives page 0 disabled, kind 18 page 1 enabled. The lists do not
// overlap, so their order does not matter. A kind in none of them, such as the 48 that refresh
// uses without an element, gives nothing, and the sheet keeps the page it shows.
std::optional<KindState> kindState(int kind)
{
    const auto in = [kind](std::initializer_list<int> kinds) { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); };
    if (in({3, 9, 17, 33, 34}))
        return KindState{0, true};
    if (in({25, 26, 27, 28, 29}))
        return KindState{0, false};
    if (kind == 18)
        return KindState{1, true};
    if (in({0, 4, 8, 12, 16, 19, 31, 32, 35, 38}))
        return KindState{2, true};
    if (in({41, 42, 43, 44}))
        return KindState{2, false};
    if (in({5, 6, 10, 11, 13, 14, 15, 22, 30, 36, 39}))
        return KindState{3, true};
    if (in({7, 20, 21, 23, 24, 37, 40}))
        return KindState{3, false};
    return std::nullopt;
}

// The picture of a kind: its standard outline drawn small, or a neutral sheet for kinds
// without a standard format. It draws into an image only: any thread may make it.
QImage previewImage(const std::optional<CCDDesignElementFormat> &format)
{
    const QSize box(72, 72);
    if (format) {
        const QImage outline = CCDDesignElementFormat::createImageForDesignElementFormat(*format, box);
        if (!outline.isNull())
            return outline;
    }
    QImage image(box, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; without the fill, the area outside the rounded
    // sheet would show whatever was in memory.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1.5, Qt::DashLine));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(10, 6, 52, 60), 4, 4);
    return image;
}

// The standard format a kind's picture is drawn from (looked up on the main thread: the first
// lookup loads the formats).
std::optional<CCDDesignElementFormat> previewFormat(int kind)
{
    if (designElementImageNameForDocType(kind) == QLatin1String("preview_custom"))
        return std::nullopt;
    return CCDDesignElementFormat::designElementFormat(kind);
}

// A picture drawn ahead on a thread of the global pool (at most one), queued there behind the
// launch's font work.
struct PreviewAhead
{
    // The kind the job was started for. The initial 0 is also a real kind, so preparePreview asks
    // image.valid() as well before it takes the slot as filled.
    int kind = 0;
    AheadJob<QImage> image;
};

PreviewAhead &previewAhead()
{
    static PreviewAhead ahead;
    return ahead;
}

// Takes the picture drawn ahead if it is of this kind, else draws it here. The job hands over a
// QImage because a QPixmap belongs to the GUI thread, so the conversion waits until the sheet asks
// for the picture. A null image counts as none.
QPixmap previewPicture(int kind)
{
    PreviewAhead &ahead = previewAhead();
    // One for another kind is dropped; where none was drawn, the sheet draws the picture itself.
    if (ahead.kind == kind)
        if (const std::optional<QImage> image = ahead.image.take(); image && !image->isNull())
            return QPixmap::fromImage(*image);
    ahead.image.drop();
    return QPixmap::fromImage(previewImage(previewFormat(kind)));
}

// The pages of the size fields, whose fields are made when a kind first shows them. The stack
// keeps the size of its tallest page (four rows) all the same, as it had with every page made:
// the sheet keeps its height whichever kinds were shown. The rows are alike, and the disc's page,
// made with the sheet, gives their height.
class SizePages : public QStackedWidget
{
public:
    using QStackedWidget::QStackedWidget;

    QSize sizeHint() const override
    {
        return withTallestPage(QStackedWidget::sizeHint(), [](const QGridLayout *grid) { return grid->sizeHint(); });
    }
    QSize minimumSizeHint() const override
    {
        return withTallestPage(QStackedWidget::minimumSizeHint(), [](const QGridLayout *grid) { return grid->minimumSize(); });
    }

private:
    static constexpr int kTallestPageRows = 4;

    // Works out the height of one row from page 0 and scales it to four rows. With two filled
    // rows, a grid height of 60, no margins and a spacing of 4, a row is (60 - 0 - 4) / 2 = 28 and
    // the page needs 4 * 28 + 3 * 4 = 124. Only the height is changed, and never to less than the
    // stack asked for.
    template<typename Measure>
    QSize withTallestPage(QSize size, Measure measure) const
    {
        // Without pages, or before makeSizePage(0) gives the first page its layout, there is
        // nothing to measure and the stack's own hint stands.
        const auto *grid = widget(0) ? qobject_cast<const QGridLayout *>(widget(0)->layout()) : nullptr;
        if (!grid)
            return size;
        // The rows that hold fields (a grid's rows may start after an empty one).
        QSet<int> filled;
        // A row may hold several cells, so the start rows go into a set: two rows of three cells
        // each count as 2, not 6.
        for (int i = 0; i < grid->count(); ++i) {
            int row, column, rowSpan, columnSpan;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            filled.insert(row);
        }
        const int spacing = grid->verticalSpacing(), rows = int(filled.size());
        if (rows < 1)
            return size;
        const QMargins margins = grid->contentsMargins();
        const int row = (measure(grid).height() - margins.top() - margins.bottom() - (rows - 1) * spacing) / rows;
        size.setHeight(std::max(size.height(), margins.top() + margins.bottom() + kTallestPageRows * row
                                                   + (kTallestPageRows - 1) * spacing));
        return size;
    }
};

} // namespace

// The table is turned into a hash once, on the first call. A kind that is not listed gives
// preview_custom, and previewFormat takes that name as the sign that there is no standard outline
// to draw, so listing a kind here also makes its picture come from its format.
QString designElementImageNameForDocType(int kind)
{
    static const QHash<int, const char *> names = [] {
        QHash<int, const char *> h;
        const struct
        {
            const char *name;
            std::initializer_list<int> kinds;
        } table[] = {
            {"preview_label", {0}},
            {"preview_disc", {3, 34}},
            {"preview_cover", {4, 7}},
            {"preview_back", {5}},
            {"preview_voskdoc", {6}},
            {"preview_spine", {8}},
            {"preview_disc_core", {9}},
            {"preview_dvd_back", {10, 13, 14}},
            {"preview_dvd_voskdoc", {11, 15}},
            {"preview_dvd_cover", {12, 16}},
            {"preview_disc_mini", {17, 33}},
            {"preview_disk_bcard", {18}},
            {"preview_sjb_cover", {19}},
            {"preview_sjb_back", {20, 21, 23, 24}},
            {"preview_sjb_voskdoc", {22}},
            {"preview_ls_full", {25, 28}},
            {"preview_ls_content", {26}},
            {"preview_ls_title", {27}},
            {"preview_lf_tatoo", {29}},
            {"preview_vhs_cover", {30}},
            {"preview_vhs_label", {31}},
            {"preview_vhs_spine", {32}},
            {"preview_partialshort", {35}},
            {"preview_partiafull", {36, 37}},
            {"preview_fullshort", {38}},
            {"preview_fulllong", {39}},
            {"preview_cd_envelope", {40}},
            {"preview_multipage_cd", {41}},
            {"preview_multipage_dvd", {42, 43}},
        };
        for (const auto &row : table)
            for (int k : row.kinds)
                h.insert(k, row.name);
        return h;
    }();
    return QLatin1String(names.value(kind, "preview_custom"));
}

// ---- the sheet --------------------------------------------------------------------------------------

CCDesignElementSheetView::CCDesignElementSheetView(InspectorController *inspector, QWidget *parent)
    : QWidget(parent), m_inspector(inspector)
{
    setObjectName(QStringLiteral("_documentView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The sections come first, because the calls below use their widgets: updateCustomDesignList
    // needs m_designPopup, and refresh needs the presets, the pages and the picture.
    column->addWidget(buildMargins());
    column->addWidget(buildSizes());
    column->addWidget(buildDesignElement());
    column->addStretch(1);

    NotificationCenter::defaultCenter()->addObserver(this, QStringLiteral("Custom Desing List Changed"), nullptr,
                                                     [this](const Notification &) { updateCustomDesignList(); });
    updateCustomDesignList();

    // The kind, the layout and the element itself decide the sizes shown, the presets, the
    // picture and the summary (shown once now, for both).
    inspector->observe(docKey("documentType"), [this] { refresh(); });
    inspector->observe(docKey("layoutID"), [this] { refresh(); }, false);
}

// The registered block holds a bare this pointer; without the removal, a later change of the
// custom list would call into a destroyed sheet.
CCDesignElementSheetView::~CCDesignElementSheetView()
{
    NotificationCenter::defaultCenter()->removeObserver(this);
}

QWidget *CCDesignElementSheetView::buildMargins()
{
    auto *s = new QWidget(this);
    s->setObjectName(QStringLiteral("_docMarginsSection"));
    QGridLayout *g = sheetGrid(s);
    auto *header = headerLabel(vosk("Margins"), s);
    header->setObjectName(QStringLiteral("_docMarginLabel"));
    g->addWidget(header, 0, 0, 1, 4);
    lengthRow(g, s, "_docMarginOuterDiameter", docKey("margineOuterDiameter"), "Outer Diameter", 0, kNoLimit,
                              5, "Set the margin from the outer edge of the disc.");
    lengthRow(g, s, "_docMarginInnerDiameter", docKey("margineInnerDiameter"), "Inner Diameter", 0, kNoLimit,
                              5, "Set the margin from the inner edge of the disc.");
    auto *wrap = new QCheckBox(s);
    wrap->setObjectName(QStringLiteral("_docMarginCauseTextWrapButton"));
    wrap->setText(vosk("Cause text wrap"));
    wrap->setToolTip(vosk("Select to make text wrap at margins."));
    CCBinding::bind(wrap, QStringLiteral("value"), app(), docKey("marginCauseTextWrap"), makeOpt(kPlaceholderNone));
    g->addWidget(wrap, g->rowCount(), 1, 1, 3);
    return s;
}

QWidget *CCDesignElementSheetView::buildSizes()
{
    auto *s = new QWidget(this);
    s->setObjectName(QStringLiteral("_docSizesSection"));
    QGridLayout *g = sheetGrid(s);
    auto *header = headerLabel(vosk("Sizes"), s);
    header->setObjectName(QStringLiteral("_docSizesLabel"));
    g->addWidget(header, 0, 0, 1, 4);
    auto *presetsLabel = captionLabel(vosk("Presets"), s);
    presetsLabel->setObjectName(QStringLiteral("_docSizePresetsLabel"));
    m_presets = new QComboBox(s);
    m_presets->setObjectName(QStringLiteral("_docSizePresetsPopup"));
    m_presets->setToolTip(vosk("Choose or create a configuration of the design element."));
    m_presets->setMinimumWidth(150);
    // activated comes only from a choice by the user, even of the item already current, and not
    // from setCurrentIndex. So refresh can move the selection without applying a preset.
    connect(m_presets, &QComboBox::activated, this, [this](int index) { changePreset(index); });
    g->addWidget(presetsLabel, 1, 0);
    g->addWidget(m_presets, 1, 1, 1, 3);

    // One page of fields for each family of kinds; the kind chooses the page, never the user (a tab
    // view without its tab bar would still lay out and measure tabs no one sees). A page's fields
    // are made when a kind first shows it: the disc's at once, as an element without a kind of
    // its own shows them.
    m_tabs = new SizePages(s);
    m_tabs->setObjectName(QStringLiteral("_docSizesTabView"));
    // The order of these pages fixes the indices that kindState returns and makeSizePage switches
    // on. They start empty, without a layout.
    for (const char *title : {"disc", "business card", "cover", "tray insert"}) {
        auto *w = new QWidget(m_tabs);
        w->setObjectName(QLatin1String(title));
        m_tabs->addWidget(w);
    }
    makeSizePage(0);
    g->addWidget(m_tabs, 2, 0, 1, 4);
    return s;
}

// Fills one page with its bound rows and appends them to m_sizeRows, which refresh walks to show
// or hide the steppers. The layout doubles as the mark that a page is made: a second call returns
// before it could add the rows again, so refresh may call this each time.
void CCDesignElementSheetView::makeSizePage(int index)
{
    QWidget *p = m_tabs->widget(index);
    if (!p || p->layout())
        return;
    const char *diameterTip = "Set element's inner diameter.";
    const char *widthTip = "Set element's width.";
    const char *heightTip = "Set element's height.";
    const char *cornerTip = "Set element's corner radius.";
    QGridLayout *pg = sheetGrid(p);
    switch (index) {
    case 0:
        m_sizeRows << lengthRow(pg, p, "_docDiscOuter", docKey("outerDiameter"), "Outer Diameter", 10, 425, 5,
                                "Set element's outer diameter.", "TextFiled");
        m_sizeRows << lengthRow(pg, p, "_docDiscInner", docKey("innerDiameter"), "Inner Diameter", 3, 300, 5, diameterTip);
        break;
    case 1:
        // These limits keep a business card at least as wide as it is high: width starts at 194,
        // where height ends. The largest inner diameter, 82, stays below the least height, 84.
        m_sizeRows << lengthRow(pg, p, "_docBCWidth", wcKey("currentPageSizeX"), "Width", 194, 280, 5, widthTip, "TextFiled");
        m_sizeRows << lengthRow(pg, p, "_docBCHeight", wcKey("currentPageSizeY"), "Height", 84, 194, 5, heightTip, "TextFiled");
        m_sizeRows << lengthRow(pg, p, "_docBCInner", docKey("innerDiameter"), "Inner Diameter", 3, 82, 5, diameterTip,
                                "TextFiled");
        m_sizeRows << lengthRow(pg, p, "_docBCCorner", docKey("cornerRadius"), "Corner Radius", 0, 51, 1, cornerTip, "TextFiled");
        break;
    case 2:
        m_sizeRows << lengthRow(pg, p, "_docCoverWidth", wcKey("currentPageSizeX"), "Width", 0, kNoLimit, 5, widthTip);
        m_sizeRows << lengthRow(pg, p, "_docCoverHeight", wcKey("currentPageSizeY"), "Height", 0, kNoLimit, 5, heightTip);
        m_sizeRows << lengthRow(pg, p, "_docCoverCornerRadius", docKey("cornerRadius"), "Corner Radius", 0, kNoLimit, 5,
                                cornerTip);
        break;
    case 3:
        m_sizeRows << lengthRow(pg, p, "_docTrayInsertWidth", wcKey("currentPageSizeX"), "Width", 3, 1699, 5, widthTip);
        m_sizeRows << lengthRow(pg, p, "_docTrayInsertHeight", wcKey("currentPageSizeY"), "Height", 3, 1699, 5, heightTip);
        m_sizeRows << lengthRow(pg, p, "_docTrayInsertCornerRadius", docKey("cornerRadius"), "Corner Radius", 0, 51, 5,
                                cornerTip);
        m_sizeRows << lengthRow(pg, p, "_docTrayInsertFoldLine", docKey("sizeOfFoldLine"), "Fold Line", 0, kNoLimit, 1);
        break;
    }
    // The section was built with the disc's fields; the others join it now.
    if (index != 0)
        m_inspector->adoptControls(p);
}

QWidget *CCDesignElementSheetView::buildDesignElement()
{
    auto *s = new QWidget(this);
    s->setObjectName(QStringLiteral("_docDesignElemSection"));
    QGridLayout *g = sheetGrid(s);
    auto *header = headerLabel(vosk("Design Element"), s);
    header->setObjectName(QStringLiteral("_docDesignElemLabel"));
    g->addWidget(header, 0, 0, 1, 4);
    m_preview = new QLabel(s);
    m_preview->setObjectName(QStringLiteral("_docPaperPreview"));
    m_preview->setFixedSize(72, 72);
    m_preview->setAlignment(Qt::AlignCenter);
    g->addWidget(m_preview, 1, 0, 3, 1);
    m_designPopup = new QPushButton(vosk("Change Element"), s);
    m_designPopup->setObjectName(QStringLiteral("_docDesignElemPopup"));
    m_designPopup->setToolTip(vosk("Change the current design element's type to a new one."));
    g->addWidget(m_designPopup, 1, 1, 1, 3);
    m_summary = new QLabel(s);
    m_summary->setObjectName(QStringLiteral("_docDesignElemenTypeAndPaperName"));
    m_summary->setWordWrap(true);
    g->addWidget(m_summary, 2, 1, 1, 3);
    m_changeLayout = new QPushButton(lableFor(vosk("Change Layout"), kLabelEllipsis), s);
    m_changeLayout->setObjectName(QStringLiteral("_docChangeLoyoutButton"));
    m_changeLayout->setToolTip(vosk("Change paper or disc tray, or create a custom layout."));
    m_changeLayout->setProperty("tag", -2);
    // The window is looked up at the click, not when the sheet is built, so the action goes to the
    // window in front at that time; without one the click does nothing.
    connect(m_changeLayout, &QPushButton::clicked, this, [] {
        if (CCMainWindowController *controller = frontController())
            controller->performAction(QStringLiteral("changeDesignElement:"));
    });
    g->addWidget(m_changeLayout, 3, 1, 1, 3, Qt::AlignLeft);
    return s;
}

QMenu *CCDesignElementSheetView::designElementMenu() const
{
    return m_designPopup->menu();
}

// Builds the whole element menu anew, at the start and whenever the list of custom designs
// changes. One handler sends a kind's number, the other a custom design's name, each to the window
// in front when the entry is chosen.
void CCDesignElementSheetView::updateCustomDesignList()
{
    QMenu *old = m_designPopup->menu();
    auto *menu = new QMenu(m_designPopup);
    CCPageCommands::fillMenuWithElementTypes(
        menu, false,
        [](int tag) {
            if (CCMainWindowController *controller = frontController())
                controller->performAction(QStringLiteral("changeDesignElementToKind:"), tag);
        },
        [](const QString &name) {
            if (CCMainWindowController *controller = frontController())
                controller->performAction(QStringLiteral("changeToCustomDesignElement:"), name);
        });
    // The new menu is set before the old one goes, so the button never points to a deleted menu.
    // deleteLater puts the deletion off until control returns to the event loop, so a menu still
    // handling an event is not destroyed under it.
    m_designPopup->setMenu(menu);
    if (old)
        old->deleteLater();
    ++m_menuBuilds;
}

// ---- the element's kind, presets, picture and summary ---------------------------------------------------

void CCDesignElementSheetView::preparePreview(int kind)
{
    // Starts the picture of a kind before the sheet needs it; previewPicture collects it later. A
    // job already held for this kind is kept, and one for another kind is replaced, as there is a
    // single slot.
    PreviewAhead &ahead = previewAhead();
    if (ahead.image.valid() && ahead.kind == kind)
        return;
    // Where it cannot be drawn there (no memory), the sheet draws it itself.
    const std::optional<CCDDesignElementFormat> format = previewFormat(kind);
    ahead.kind = kind;
    ahead.image = AheadJob<QImage>::start([format] { return previewImage(format); });
}

// Reads the state of the front element and brings the pop-up, size page, picture, buttons and
// summary in line with it. The listed items and m_previewKind are compared only to save work, so
// calling it again without a change leaves the sheet as it is.
void CCDesignElementSheetView::refresh()
{
    CCMainWindowController *controller = frontController();
    CFTADocument *element = frontElement();
    const int kind = element ? element->getDocumentType() : 48;

    m_presets->setEnabled(element != nullptr);
    if (element) {
        const QSignalBlocker block(m_presets);
        // The pop-up's items (a separator has no tag), made again only when they differ from
        // those it lists: a new list has the pop-up measure every name again.
        constexpr int separator = -1;
        // changePreset counts on this order: Standard in row 0, a separator in row 1, then the
        // predefined presets, and after another separator the user's. An empty group leaves out
        // its separator too.
        QList<QPair<QString, int>> items{{vosk("Standard"), int(kStandardTag)}};
        const QList<CCDSizePresetsPtr> predefined = CCDSizePresets::predefinedSizePresetsWithDocumentType(kind);
        if (!predefined.isEmpty()) {
            items.append({QString(), separator});
            for (const CCDSizePresetsPtr &p : predefined)
                items.append({p->getName(), int(kPredefinedTag)});
        }
        const QList<CCDSizePresetsPtr> user = CCDSizePresets::userSizePresetsWithDocumentType(kind);
        if (!user.isEmpty()) {
            items.append({QString(), separator});
            for (const CCDSizePresetsPtr &p : user)
                items.append({p->getName(), int(kUserTag)});
        }
        items.append({QString(), separator});
        items.append({vosk("Save"), int(kSaveTag)});
        items.append({lableFor(vosk("Save As"), kLabelEllipsis), int(kSaveAsTag)});
        items.append({lableFor(vosk("Rename"), kLabelEllipsis), int(kRenameTag)});
        items.append({vosk("Delete"), int(kDeleteTag)});
        // A separator carries no data, so its invalid tag is read as -1 and matches the -1 in
        // items; its text is not compared. A different count settles the question before the loop.
        bool listed = m_presets->count() == items.size();
        for (int i = 0; listed && i < items.size(); ++i) {
            const QVariant tag = m_presets->itemData(i);
            listed = (tag.isValid() ? tag.toInt() : separator) == items[i].second
                     && (items[i].second == separator || m_presets->itemText(i) == items[i].first);
        }
        if (!listed) {
            m_presets->clear();
            for (const QPair<QString, int> &item : std::as_const(items)) {
                if (item.second == separator)
                    m_presets->insertSeparator(m_presets->count());
                else
                    m_presets->addItem(item.first, item.second);
            }
        }
        // The element's preset: a predefined one of that name first, else a user one.
        const QString name = controller && controller->document() ? controller->document()->presetName() : QString();
        int index = -1;
        if (!name.isEmpty()) {
            // Once index is set, the inner loop's condition fails at once, also in the second
            // round, so a predefined preset wins over a user one of the same name.
            for (int tag : {int(kPredefinedTag), int(kUserTag)}) {
                for (int i = 0; i < m_presets->count() && index < 0; ++i)
                    if (m_presets->itemData(i).toInt() == tag && m_presets->itemText(i) == name)
                        index = i;
            }
        }
        m_presets->setCurrentIndex(index);
    } else {
        m_presets->setCurrentIndex(-1);
        m_presets->setPlaceholderText(QStringLiteral(" "));
    }
    validatePresetItems();

    if (const std::optional<KindState> state = kindState(kind)) {
        makeSizePage(state->tab);
        m_tabs->setCurrentIndex(state->tab);
        // The page is disabled as a whole: its fields' own state follows their bindings.
        m_tabs->currentWidget()->setEnabled(state->enabled);
        // m_sizeRows holds the rows of all pages made so far, so steppers on hidden pages change
        // too; they are set again here when their page comes up.
        for (const NumberRow &row : m_sizeRows)
            setStepperShown(row, state->enabled);
    }

    // The window's page commands change the element; a window without them offers no change.
    m_designPopup->setEnabled(element && controller->answersAction(QStringLiteral("changeDesignElementToKind:")));
    m_preview->setVisible(element != nullptr);
    // The picture depends on the kind alone: drawn again only for another kind, and only where
    // it shows.
    if (element && kind != m_previewKind) {
        m_preview->setPixmap(previewPicture(kind));
        // While there is no element, the label is hidden but keeps its pixmap and this kind, so
        // coming back to the same kind draws nothing.
        m_previewKind = kind;
    }
    m_preview->setProperty("imageName", designElementImageNameForDocType(kind));
    QString type, media;
    if (element) {
        const QString paper = element->mPaperFormatName.getData();
        media = paper.isEmpty() ? vosk("Standard") : paper;
        type = CCDSizePresets::designElementUserName(kind, controller->document()->valueForKey(QStringLiteral("layoutID")).toString());
    }
    m_summary->setEnabled(element != nullptr);
    // All four texts go into one arg call, which fills the places in a single pass, so a paper
    // name that contains %1 stays as it is. Without an element, type and media are empty and only
    // the captions remain.
    m_summary->setText(QStringLiteral("%1: %2\n%3: %4").arg(vosk("Type"), type, vosk("Media"), media));
    m_changeLayout->setEnabled(element && controller->validateAction(QStringLiteral("changeDesignElement:")));
}

// Enables Save, Rename and Delete only while the current item is a user preset; Standard, the
// presets and Save As stay enabled. It reads the current index, so refresh and selectPresetNamed
// call it after setting that.
void CCDesignElementSheetView::validatePresetItems()
{
    auto *model = qobject_cast<QStandardItemModel *>(m_presets->model());
    if (!model)
        return;
    const int current = m_presets->currentIndex();
    const bool user = current >= 0 && m_presets->itemData(current).toInt() == kUserTag;
    for (int i = 0; i < m_presets->count(); ++i) {
        QStandardItem *item = model->item(i);
        const QVariant tag = m_presets->itemData(i);
        if (!item || !tag.isValid())
            continue; // separators
        const int t = tag.toInt();
        const bool enabled = (t == kSaveTag || t == kRenameTag || t == kDeleteTag) ? user : true;
        item->setFlags(enabled ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
    }
}

// Puts the pop-up back on a preset after a command was chosen. Choosing Rename makes Rename itself
// the current item; this moves the choice to the first row of the given name that is Standard or a
// preset. Command items are left out of the search, so a preset called Delete is not confused with
// the command. Without a match nothing is selected.
void CCDesignElementSheetView::selectPresetNamed(const QString &name)
{
    int index = -1;
    for (int i = 0; i < m_presets->count() && index < 0; ++i) {
        const int tag = m_presets->itemData(i).isValid() ? m_presets->itemData(i).toInt() : -1;
        if ((tag == kStandardTag || tag == kPredefinedTag || tag == kUserTag) && m_presets->itemText(i) == name)
            index = i;
    }
    const QSignalBlocker block(m_presets);
    m_presets->setCurrentIndex(index);
    validatePresetItems();
}

// Carries out the chosen item. Branches that leave with break go on to refresh. Save returns
// because the element is unchanged and the pop-up already put back; Save As and Rename return
// because presetSheetDidEnd does their work once the dialog is accepted.
void CCDesignElementSheetView::changePreset(int index)
{
    CCMainWindowController *controller = frontController();
    CADocument *document = controller ? controller->document() : nullptr;
    CFTADocument *element = document ? document->currentElement() : nullptr;
    if (!element || index < 0 || index >= m_presets->count())
        return;
    const int kind = element->getDocumentType();
    const int tag = m_presets->itemData(index).isValid() ? m_presets->itemData(index).toInt() : -1;
    const QString presetName = document->presetName();
    switch (tag) {
    case kStandardTag:
        if (const auto standard = DesignElementSize::standard(kind))
            applyDesignElementSize(controller, *standard);
        break;
    case kPredefinedTag:
    case kUserTag: {
        const QList<CCDSizePresetsPtr> predefined = CCDSizePresets::predefinedSizePresetsWithDocumentType(kind);
        QList<CCDSizePresetsPtr> list = predefined;
        // Turns the row into a list position. Standard and its separator take rows 0 and 1, so row
        // 2 is predefined preset 0. With three predefined presets in rows 2 to 4 and a separator
        // in row 5, the first user preset is in row 6: 6 - 2 - (3 + 1) = 0. Without predefined
        // presets, the user's start at row 2.
        int at = index - 2;
        if (tag == kUserTag) {
            list = CCDSizePresets::userSizePresetsWithDocumentType(kind);
            if (!predefined.isEmpty())
                at -= int(predefined.size()) + 1;
        }
        // The lists are fetched again here and may differ from those the pop-up was filled from; a
        // position outside them applies nothing, and refresh then brings the items up to date.
        if (at < 0 || at >= list.size())
            break;
        applyDesignElementSize(controller, DesignElementSize::fromPreset(*list.at(at)));
        break;
    }
    case kSaveTag: {
        selectPresetNamed(presetName);
        // Has a value here: of() asks for the same controller, document and element that were
        // tested above, so size is used without a check.
        const std::optional<DesignElementSize> size = DesignElementSize::of(controller);
        auto preset = std::make_shared<CCDSizePresets>();
        preset->setName(presetName);
        preset->setDesignType(kind);
        preset->setWidth(size->width);
        preset->setHeight(size->height);
        preset->setCornerRadius(size->cornerRadius);
        preset->setInnerDiameter(size->innerDiameter);
        preset->setOuterDiameter(size->outerDiameter);
        preset->setFoldLines(size->foldLines);
        QString error;
        reportIfFailed(CCDSizePresets::saveUserPreset(preset, &error), error);
        return;
    }
    case kSaveAsTag:
    case kRenameTag: {
        selectPresetNamed(presetName.isEmpty() ? vosk("Standard") : presetName);
        CCDPresetDialog *dialog = CCDPresetDialog::sharedPresetDialog();
        if (tag == kSaveAsTag)
            dialog->setDialogType(0, CCDSizePresets::getUniquePresetNameWithName(presetName, kind), kind);
        else
            dialog->setDialogType(1, presetName, kind);
        // The dialog runs on after this function returns, and another window may be in front when
        // it ends, so the end handler works on the window remembered here.
        m_presetController = controller;
        // Window-modal over the window that holds the sheet.
        dialog->setParent(window(), CCWindowPlacement::sheetFlags(dialog->windowFlags()));
        // setParent leaves the dialog hidden, which this call needs, since a change of modality
        // has no effect on a visible window. open() then shows the dialog and returns at once.
        dialog->setWindowModality(Qt::WindowModal);
        // The dialog is shared and outlives each use, so an earlier connection of this sheet is
        // removed first; two of them would run presetSheetDidEnd twice for one answer.
        QObject::disconnect(dialog, &QDialog::finished, this, nullptr);
        connect(dialog, &QDialog::finished, this, [this](int result) { presetSheetDidEnd(result); }, Qt::SingleShotConnection);
        dialog->open();
        return;
    }
    case kDeleteTag: {
        selectPresetNamed(presetName);
        // Read after selectPresetNamed has moved the choice away from Delete, so the text is the
        // preset's name and not the command's.
        const int current = m_presets->currentIndex();
        const QString name = current >= 0 ? m_presets->itemText(current) : QString();
        QString error;
        if (!reportIfFailed(CCDSizePresets::removeUserPreset(name, kind, &error), error))
            break;
        if (const auto standard = DesignElementSize::standard(kind))
            applyDesignElementSize(controller, *standard);
        break;
    }
    default:
        return;
    }
    refresh();
}

// Finishes Save As and Rename for the window remembered in changePreset. Document and element are
// looked up again, since they may have changed while the dialog was open. A result of 0 is a
// cancelled dialog and changes nothing.
void CCDesignElementSheetView::presetSheetDidEnd(int result)
{
    CCMainWindowController *controller = m_presetController;
    m_presetController = nullptr;
    CADocument *document = controller ? controller->document() : nullptr;
    CFTADocument *element = document ? document->currentElement() : nullptr;
    if (result <= 0 || !element)
        return;
    CCDPresetDialog *dialog = CCDPresetDialog::sharedPresetDialog();
    const QString name = dialog->nameString();
    const int kind = element->getDocumentType();
    QString error;
    bool ok = false;
    // Type 1 renames the stored preset from the document's present preset name to the new one. The
    // document still has the old name here and gets the new one only after the store has
    // succeeded.
    if (dialog->dialogType() == 1) {
        ok = CCDSizePresets::renameUserPreset(name, document->presetName(), kind, &error);
    } else {
        auto preset = std::make_shared<CCDSizePresets>();
        preset->setName(name);
        preset->setDesignType(kind);
        CFTCoreView *view = controller->ftView();
        // The page size comes from the view where there is one, otherwise from the document;
        // corner radius, diameters and fold lines come from the element.
        preset->setWidth(view ? view->getDocumentSizeX() : document->getWidth());
        preset->setHeight(view ? view->getDocumentSizeY() : document->getHeight());
        preset->setCornerRadius(element->getLayout().cornerRadius);
        preset->setInnerDiameter(element->getLayout().innerDiameter);
        preset->setOuterDiameter(element->getLayout().outerDiameter);
        preset->setFoldLines(element->getFoldLines());
        ok = CCDSizePresets::saveAsUserPreset(preset, &error);
    }
    // A preset that could not be stored does not become the element's.
    if (reportIfFailed(ok, error))
        document->setPresetName(name);
    refresh();
}

// Passes ok through, so callers can report and branch in one expression. An empty error text gets
// a general message, and a presenter, if one is set, takes the place of the message box.
bool CCDesignElementSheetView::reportIfFailed(bool ok, const QString &error)
{
    if (ok)
        return true;
    const QString message = error.isEmpty() ? vosk("The presets could not be saved.") : error;
    if (errorPresenter())
        errorPresenter()(window(), message);
    else
        QMessageBox::warning(window(), vosk("Presets"), message);
    return false;
}

// Applies to all sheets of the process, as they share one presenter; setting an empty one brings
// the message box back.
void CCDesignElementSheetView::setErrorPresenter(ErrorPresenter presenter)
{
    errorPresenter() = std::move(presenter);
}
