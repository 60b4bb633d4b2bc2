/*
 * Runs a window-modal dialog that edits a shared list of element records, each a QVariantMap with
 * its lengths in points. Choosing a row first stores the fields into the row being left
 * (m_lastRow), then loads the new one; a changed field is limited, stored in the list and drawn
 * again in the preview and the table icons. Edits go to the list in memory: OK writes it out and
 * announces it, Cancel loads it again. m_busy marks the times when code, not the user, fills the
 * fields or the table, so that their handlers do nothing.
 */
#include "formats/ui/CCDCustomElementController.h"

#include "formats/CCDCustomElementList.h"
#include "formats/CCDDesignElementFormat.h"
#include "formats/ui/CCDFormatsUi.h"
#include "foundation/FTUtilities.h"
#include "platform/NotificationCenter.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QPointer>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace CE = CCDCustomElement;

namespace {

// Made once; a window it was shown over may take it along when it closes.
QPointer<CCDCustomElementController> &shared()
{
    static QPointer<CCDCustomElementController> dialog;
    return dialog;
}

CCDCustomElementList &list()
{
    return CCDCustomElementList::getShared();
}

// The element's outline filling `box`, centred, scaled by `fraction` of the box.
void drawElement(QPainter &p, const QVariantMap &element, const QRectF &box, double fraction, const QColor &colour)
{
    _CCDCustomElementRepresentation r;
    r.setElement(element);
    const double ew = r._isRectangular ? r._width : r._outerDiameter;
    const double eh = r._isRectangular ? r._height : r._outerDiameter;
    // Outline units per view unit, taken from the tighter side so that both fit. A 240 by 120
    // element in a 200 by 200 box at fraction 0.75 gives max(240 / 150, 120 / 150) = 1.6, so its
    // width fills 150 and its height 75.
    const double s = std::max(ew / (box.width() * fraction), eh / (box.height() * fraction));
    if (!(s > 0))
        return;
    double w = 0, h = 0;
    QPainterPath path = r.getElementPath(&w, &h);
    p.save();
    // The outline has y up: flip it into the view.
    p.translate(box.x() + (box.width() - w / s) / 2, box.y() + box.height() - (box.height() - h / s) / 2);
    p.scale(1 / s, -1 / s);
    // With winding fill a hole stays open only if its contour runs against the outer one, so the
    // look depends on the directions getElementPath() gives.
    path.setFillRule(Qt::WindingFill);
    p.fillPath(path, colour);
    p.restore();
}

} // namespace

CCDCustomElementEditor::CCDCustomElementEditor(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(200, 200);
}

void CCDCustomElementEditor::replaceCustomElementParameters(const QVariantMap *element)
{
    // Null means that no row is selected. The map is copied, so the widget can repaint after the
    // list has changed or dropped the record.
    m_isEmpty = !element;
    m_element = element ? *element : QVariantMap();
    update();
}

void CCDCustomElementEditor::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), m_isEmpty ? QColor(Qt::gray) : QColor(Qt::darkGray));
    if (!m_isEmpty && !m_element.isEmpty())
        drawElement(p, m_element, QRectF(rect()), 0.75, Qt::white);
}

CCDCustomElementController *CCDCustomElementController::sharedCustomElementController(QWidget *parent)
{
    // Without a parent the dialog stays where it is. A new parent is passed together with the
    // present window flags, because setParent() without them clears the flags that make the dialog
    // a window of its own.
    if (!shared())
        shared() = new CCDCustomElementController(parent);
    else if (parent && shared()->parentWidget() != parent)
        shared()->setParent(parent, shared()->windowFlags());
    return shared();
}

void CCDCustomElementController::resetForTesting()
{
    delete shared();
    shared() = nullptr;
}

QString CCDCustomElementController::listChangedNotification()
{
    return QStringLiteral("Custom Desing List Changed");
}

CCDCustomElementController::CCDCustomElementController(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(FTVosk("Custom Elements"));
    setWindowModality(Qt::WindowModal);
    m_tableView = new QTableWidget(0, 2, this);
    m_tableView->horizontalHeader()->setVisible(false);
    m_tableView->verticalHeader()->setVisible(false);
    m_tableView->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_tableView->setColumnWidth(0, 28);
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setIconSize(QSize(20, 20));
    m_btnAdd = new QPushButton(QStringLiteral("+"), this);
    m_btnRemove = new QPushButton(QStringLiteral("\u2212"), this);
    m_preview = new CCDCustomElementEditor(this);
    m_rectangular = new QRadioButton(FTVosk("Rectangular"), this);
    m_circular = new QRadioButton(FTVosk("Circular"), this);
    auto *shapes = new QButtonGroup(this);
    shapes->addButton(m_rectangular, 0);
    shapes->addButton(m_circular, 1);
    m_units = new QComboBox(this);
    // The order matters: index 0 is millimetres and 1 inches, the same numbers that setUnits()
    // receives and units() is compared with.
    m_units->addItems({FTVosk("Millimeters"), FTVosk("Inches")});
    for (int f = 0; f < FieldCount; ++f) {
        m_fields[f] = new QDoubleSpinBox(this);
        m_fields[f]->setDecimals(2);
        // valueChanged comes once an entry is finished, not with each digit, so a half-typed
        // number is neither stored nor used to cut back other fields.
        m_fields[f]->setKeyboardTracking(false);
        m_fields[f]->setRange(0, 100000);
        connect(m_fields[f], &QDoubleSpinBox::valueChanged, this, [this] {
            if (!m_busy)
                textChanged();
        });
    }
    m_tabView = new QTabWidget(this);
    auto *rectPage = new QWidget(m_tabView);
    auto *rectForm = new QFormLayout(rectPage);
    rectForm->addRow(FTVosk("Width") + QLatin1Char(':'), m_fields[Width]);
    rectForm->addRow(FTVosk("Height") + QLatin1Char(':'), m_fields[Height]);
    rectForm->addRow(FTVosk("Corner Radius") + QLatin1Char(':'), m_fields[Corner]);
    rectForm->addRow(FTVosk("Hole Diameter") + QLatin1Char(':'), m_fields[HoleRect]);
    auto *circPage = new QWidget(m_tabView);
    auto *circForm = new QFormLayout(circPage);
    circForm->addRow(FTVosk("Outer Diameter") + QLatin1Char(':'), m_fields[OuterCirc]);
    circForm->addRow(FTVosk("Inner Diameter") + QLatin1Char(':'), m_fields[Inner]);
    m_tabView->addTab(rectPage, FTVosk("Rectangular"));
    m_tabView->addTab(circPage, FTVosk("Circular"));
    // extractElementAtIndex() picks the page by number, 0 for a rectangle and 1 for a circle, so
    // the order of the addTab() calls counts.
    m_tabView->tabBar()->hide();
    m_btnOk = new QPushButton(FTVosk("OK"), this);
    m_btnCancel = new QPushButton(FTVosk("Cancel"), this);
    m_btnOk->setDefault(true);

    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(m_btnAdd);
    listButtons->addWidget(m_btnRemove);
    listButtons->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addWidget(m_tableView, 1);
    left->addLayout(listButtons);
    auto *shapeRow = new QHBoxLayout;
    shapeRow->addWidget(m_rectangular);
    shapeRow->addWidget(m_circular);
    shapeRow->addStretch(1);
    shapeRow->addWidget(m_units);
    auto *right = new QVBoxLayout;
    right->addWidget(m_preview, 1);
    right->addLayout(shapeRow);
    right->addWidget(m_tabView);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 2);
    columns->addLayout(right, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(m_btnOk);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);
    resize(640, 420);

    connect(m_btnAdd, &QPushButton::clicked, this, &CCDCustomElementController::btnAdd);
    connect(m_btnRemove, &QPushButton::clicked, this, &CCDCustomElementController::btnRemove);
    connect(m_btnOk, &QPushButton::clicked, this, &CCDCustomElementController::btnOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &CCDCustomElementController::btnCancel);
    // idClicked and the combo box's activated come from the user only, so setChecked() and
    // setCurrentIndex() in extractElementAtIndex() do not start these handlers.
    connect(shapes, &QButtonGroup::idClicked, this, &CCDCustomElementController::btnRectangularOrCircle);
    connect(m_units, &QComboBox::activated, this, &CCDCustomElementController::changeUnits);
    connect(m_tableView, &QTableWidget::itemSelectionChanged, this, &CCDCustomElementController::selectionChanged);
    connect(m_tableView, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_busy && item->column() == 1)
            nameEdited(item->row());
    });
    reloadTable();
    updatePreView();
}

int CCDCustomElementController::selectedDesignIndex() const
{
    const QList<QTableWidgetItem *> items = m_tableView->selectedItems();
    return items.isEmpty() ? -1 : items.first()->row();
}

double CCDCustomElementController::factorToPoints() const
{
    // Points per shown unit. storeElementAtIndex() compares the result with exactly 72.0 to
    // recognise inches; the millimetre factor is rounded to single precision, about 2.8346.
    return m_units->currentIndex() != 0 ? 72.0 : double(float(72 / 25.4));
}

void CCDCustomElementController::reloadTable()
{
    const bool busy = m_busy;
    m_busy = true;
    const QSignalBlocker block(m_tableView);
    m_tableView->setRowCount(list().count());
    for (int i = 0; i < list().count(); ++i) {
        const QVariantMap &e = list().array().at(i);
        QImage icon(20, 20, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        {
            QPainter p(&icon);
            p.setRenderHint(QPainter::Antialiasing);
            drawElement(p, e, QRectF(0, 0, 20, 20), 1.0, Qt::gray);
        }
        auto *iconItem = new QTableWidgetItem;
        iconItem->setIcon(QIcon(QPixmap::fromImage(icon)));
        iconItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_tableView->setItem(i, 0, iconItem);
        auto *name = m_tableView->item(i, 1);
        if (!name) {
            name = new QTableWidgetItem;
            m_tableView->setItem(i, 1, name);
        }
        name->setText(CE::name(e));
    }
    m_busy = busy;
}

void CCDCustomElementController::prepareToRun(const QString &name)
{
    // With an empty list one untitled element is made, so there is a row to show. A name that no
    // element has leaves the selection as it is.
    if (list().count() == 0)
        btnAdd();
    updateControls();
    for (int i = 0; i < list().count(); ++i)
        if (CE::name(list().array().at(i)) == name)
            m_tableView->selectRow(i);
    // The fields show the selected row, also one the table selected by itself.
    if (selectedDesignIndex() != m_lastRow)
        selectionChanged();
}

// Switches Corner on with the other fields, whatever the element; for a rectangle a later
// updatePreView() decides on it again.
void CCDCustomElementController::updateControls()
{
    const bool on = list().count() > 0;
    if (!on)
        m_rectangular->setChecked(true);
    for (QWidget *w : {static_cast<QWidget *>(m_rectangular), static_cast<QWidget *>(m_circular),
                       static_cast<QWidget *>(m_btnRemove), static_cast<QWidget *>(m_units)})
        w->setEnabled(on);
    for (QDoubleSpinBox *f : m_fields)
        f->setEnabled(on);
}

void CCDCustomElementController::updatePreView()
{
    const int row = selectedDesignIndex();
    const QVariantMap *e = list().elementAtIndex(row);
    if (e && CE::isRectangular(*e))
        m_fields[Corner]->setEnabled(!CE::hasValidOuterDiameter(*e));
    m_preview->replaceCustomElementParameters(e);
    reloadTable();
}

// Stores before drawing, because the preview and the icons are drawn from the list, not from the
// fields.
void CCDCustomElementController::textChanged()
{
    const int row = selectedDesignIndex();
    if (row >= 0 && row < list().count())
        storeElementAtIndex(row);
    updatePreView();
}

// The fields must be showing this record, otherwise another element's sizes land in it. The unit
// is set first because the ranges depend on it, and the ranges are applied before the lengths are
// read, so that limited values are stored.
void CCDCustomElementController::storeElementAtIndex(int index)
{
    if (index < 0 || index >= list().count())
        return;
    QVariantMap &e = list().array()[index];
    CE::setUnits(e, m_units->currentIndex() != 0 ? 1 : 0);
    rearrangeTextEditFormattersForElement(index);
    const double f = factorToPoints();
    // The fields show lengths rounded to their decimals: a field still showing the stored length
    // keeps it exactly, so showing another unit (or moving between rows) changes no size.
    auto length = [&](int field, double stored) {
        // 100 points show as 35.28 mm, which would come back as 100.006; while the field still
        // reads 35.28, the stored 100 is kept. A stored 0 is replaced by the field's value, so the
        // defaults that extractElementAtIndex() shows become real sizes.
        const QDoubleSpinBox *box = m_fields[field];
        const double toShown = f == 72.0 ? double(float(1 / 72.0)) : double(float(25.4 / 72));
        const double shown = QString::number(stored * toShown, 'f', box->decimals()).toDouble();
        return stored != 0 && box->value() == shown ? stored : box->value() * f;
    };
    // Hole and inner diameter are kept equal, so the opening is carried over when the shape
    // changes. A rectangle drops its outer diameter and a circle its corner radius, but a circle
    // leaves width and height as stored.
    if (CE::isRectangular(e)) {
        const double hole = length(HoleRect, CE::holeDiameter(e));
        CE::setCornerRadius(e, length(Corner, CE::cornerRadius(e)));
        CE::setWidth(e, length(Width, CE::width(e)));
        CE::setHeight(e, length(Height, CE::height(e)));
        CE::setHoleDiameter(e, hole);
        CE::setOuterDiameter(e, 0);
        CE::setInnerDiameter(e, hole);
    } else {
        const double inner = length(Inner, CE::innerDiameter(e));
        CE::setOuterDiameter(e, length(OuterCirc, CE::outerDiameter(e)));
        CE::setInnerDiameter(e, inner);
        CE::setHoleDiameter(e, inner);
        CE::setCornerRadius(e, 0);
    }
}

// The index must be the selected row, since the closing textChanged() stores the fields into the
// selection.
void CCDCustomElementController::extractElementAtIndex(int index)
{
    const QVariantMap *e = list().elementAtIndex(index);
    if (!e)
        return;
    const bool inches = CE::units(*e) == 1;
    const double toShown = inches ? double(float(1 / 72.0)) : double(float(25.4 / 72));
    // Keeps valueChanged from storing the record while only some of its fields are loaded.
    m_busy = true;
    m_units->setCurrentIndex(inches ? 1 : 0);
    // Limits left from the previous element would alter the new values: a maximum of 40 inches
    // would cut 120 mm to 40.
    for (QDoubleSpinBox *f : m_fields)
        f->setRange(0, 100000);
    auto show = [&](int field, double stored, double fallbackMm, double fallbackIn) {
        m_fields[field]->setValue(stored != 0 ? stored * toShown : (inches ? fallbackIn : fallbackMm));
    };
    if (CE::isRectangular(*e)) {
        m_rectangular->setChecked(true);
        m_tabView->setCurrentIndex(0);
        show(Corner, CE::cornerRadius(*e), 0, 0);
        show(Width, CE::width(*e), 121, 4.76);
        show(Height, CE::height(*e), 121, 4.76);
        show(HoleRect, CE::holeDiameter(*e), 0, 0);
    } else {
        m_circular->setChecked(true);
        m_tabView->setCurrentIndex(1);
        show(OuterCirc, CE::outerDiameter(*e), 120, 4.68);
        show(Inner, CE::innerDiameter(*e), 37, 1.45);
    }
    // Cleared outright, not put back to an earlier value, so this method must not be called in a
    // busy stretch.
    m_busy = false;
    rearrangeTextEditFormattersForElement(index);
    textChanged();
}

void CCDCustomElementController::rearrangeTextEditFormattersForElement(int index)
{
    const QVariantMap *e = list().elementAtIndex(index);
    if (!e)
        return;
    const int units = CE::units(*e);
    if (units != 0 && units != 1)
        return;
    const bool inches = units == 1;
    const bool busy = m_busy;
    // Without the flag, a value changed by setRange() or setValue() would come back here through
    // textChanged() and storeElementAtIndex().
    m_busy = true;
    const double maxLength = inches ? 40 : 1000;
    m_fields[Width]->setRange(inches ? 0.39 : 10., maxLength);
    m_fields[Height]->setRange(inches ? 0.39 : 10., maxLength);
    m_fields[OuterCirc]->setRange(inches ? 0.39 : 10., maxLength);
    m_fields[HoleRect]->setRange(0, maxLength);
    m_fields[Corner]->setRange(0, maxLength);
    m_fields[Inner]->setRange(inches ? 0.20 : 5., maxLength);
    // Holes, corners and inner diameters beyond their shape's half are cut back to it.
    auto clamp = [this](int field, double limit) {
        limit = QString::asprintf("%f", limit).toDouble();
        if (m_fields[field]->value() > limit)
            m_fields[field]->setValue(limit);
    };
    // Measured after the ranges are set, as they can alter the sides. For 100 by 60 mm the half is
    // 30, so a corner radius of 45 becomes 30.
    const double half = std::min(m_fields[Width]->value(), m_fields[Height]->value()) / 2;
    clamp(HoleRect, half);
    clamp(Corner, half);
    clamp(Inner, m_fields[OuterCirc]->value() / 2);
    m_busy = busy;
}

// m_lastRow is the row whose values the fields hold; it trails the table's selection until this
// method has run. With no selection it becomes -1 and the preview turns grey.
void CCDCustomElementController::selectionChanged()
{
    if (m_busy)
        return;
    // The record that was selected keeps what its fields show.
    if (m_lastRow >= 0 && m_lastRow < list().count() && m_lastRow != selectedDesignIndex())
        storeElementAtIndex(m_lastRow);
    m_lastRow = selectedDesignIndex();
    if (m_lastRow >= 0)
        extractElementAtIndex(m_lastRow);
    updatePreView();
}

void CCDCustomElementController::nameEdited(int row)
{
    if (row < 0 || row >= list().count())
        return;
    QTableWidgetItem *item = m_tableView->item(row, 1);
    const QString name = item->text();
    QVariantMap &e = list().array()[row];
    // Lookups go by name: a name another element has is refused, the old one stays.
    bool taken = name.isEmpty();
    for (int i = 0; i < list().count(); ++i)
        if (i != row && CE::name(list().array().at(i)) == name)
            taken = true;
    if (taken) {
        // Putting the old name back would otherwise send itemChanged and call this method again.
        const QSignalBlocker block(m_tableView);
        item->setText(CE::name(e));
        return;
    }
    CE::setName(e, name);
}

void CCDCustomElementController::btnAdd()
{
    const int current = selectedDesignIndex();
    const int row = current >= 0 ? current + 1 : list().count();
    // Runs selectionChanged() when a row was selected, which stores the fields into that row
    // before the list and the table change.
    m_tableView->clearSelection();
    QStringList names;
    for (const QVariantMap &e : list().array())
        names << CE::name(e);
    const QString name = uniqueName(FTVosk("Untitled Element"), names);
    list().insertElement(CE::elementWithName(name), row);
    updateControls();
    reloadTable();
    m_tableView->selectRow(row);
    if (QTableWidgetItem *item = m_tableView->item(row, 1)) {
        m_tableView->setCurrentItem(item);
        // prepareToRun() can add an element while the dialog is still hidden; the name is opened
        // for editing only when it shows.
        if (isVisible())
            m_tableView->editItem(item);
    }
}

void CCDCustomElementController::btnRemove()
{
    const int row = selectedDesignIndex();
    m_tableView->clearSelection();
    if (row >= 0 && row < list().count()) {
        list().removeElementAtIndex(row);
        m_lastRow = -1;
        reloadTable();
        updateControls();
        // The row that moves up is selected next, or the one before if the last was removed: of 5
        // rows, removing row 4 selects row 3. Removing the only row gives -1 and selects none.
        const int next = row < list().count() ? row : row - 1;
        if (next >= 0 && next < list().count())
            m_tableView->selectRow(next);
    }
    textChanged();
}

void CCDCustomElementController::btnOk()
{
    // Only the row the fields show takes their values.
    const int row = selectedDesignIndex();
    if (row >= 0 && row == m_lastRow)
        storeElementAtIndex(row);
    hide();
    // Stored and reloaded before the notification, so that observers find the new formats. The
    // dialog ends with 2 for OK, not QDialog::Accepted, and with 0 for Cancel.
    list().store();
    CCDDesignElementFormat::loadCustomDesignElementFormats();
    done(2);
    NotificationCenter::defaultCenter()->post(listChangedNotification());
}

void CCDCustomElementController::reject()
{
    // Escape and the window's close button: Cancel, so nothing added or changed in this run
    // stays in the list for a later OK to store.
    btnCancel();
}

void CCDCustomElementController::btnCancel()
{
    hide();
    // Forgotten before the list is reloaded, so that no handler stores the discarded field values
    // into a fresh record.
    m_lastRow = -1;
    {
        const QSignalBlocker block(m_tableView);
        m_tableView->clearSelection();
    }
    list().load();
    reloadTable();
    {
        // Rows removed by the reload may move the table's selection: none is shown now.
        const QSignalBlocker block(m_tableView);
        m_tableView->clearSelection();
    }
    updatePreView();
    // Not reject(), which comes back to this method.
    done(0);
}

void CCDCustomElementController::btnRectangularOrCircle()
{
    const int row = selectedDesignIndex();
    if (row < 0 || row >= list().count())
        return;
    // The record still has its old shape here, so the sizes are saved under the shape they were
    // entered for; then the flag changes and the other page is loaded.
    storeElementAtIndex(row);
    CE::setRectangular(list().array()[row], m_rectangular->isChecked());
    extractElementAtIndex(row);
    updatePreView();
}

void CCDCustomElementController::changeUnits()
{
    const int row = selectedDesignIndex();
    if (row < 0 || row >= list().count())
        return;
    // Set first, because extractElementAtIndex() takes the unit from the record. Lengths stay in
    // points, so apart from the new unit's limits only the display changes: 283.46 points show as
    // 100 mm or 3.94 inches.
    CE::setUnits(list().array()[row], m_units->currentIndex() != 0 ? 1 : 0);
    extractElementAtIndex(row);
}
