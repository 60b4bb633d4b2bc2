/*
 * Builds the file panel's extra controls and converts between them and an options value.
 * newOpenPanelWithOptions() creates the panel, hangs the accessory on it as a named child, fills
 * the controls through setOptions() and places the view in the panel's grid. After the panel has
 * run, dataFileAccessory() finds the accessory again and options() reads the controls together
 * with the panel's selected file. Column 0 stands for reading whole lines in both directions.
 */
#include "import/core/OpenFilesDataAccessoryViewController.h"

#include "foundation/FTBundle.h"
#include "widgets/GUIBinder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <climits>

namespace {

QString cc(const char *key)
{
    return FTLocalizedString(key, "cc");
}

// The encodings offered, in order, with the design's encoding numbers.
const struct
{
    // The name is what the user sees; the number travels as the combo box item's data, so
    // options() does not depend on the row order.
    const char *name;
    unsigned number;
} kEncodings[] = {
    {"Unicode (UTF-16)", 10},
    {"Unicode (UTF-8)", 4},
    {"Western (Mac OS Roman)", 30},
    {"Western (Windows Latin 1)", 12},
    {"Western (ISO Latin 1)", 5},
    {"Western (ISO Latin 3)", unsigned(-2147483133)},
    {"Western (ISO Latin 9)", unsigned(-2147483121)},
    {"Japanese (Mac OS)", unsigned(-2147483647)},
    {"Japanese (Windows, DOS)", 8},
    {"Traditional Chinese (Mac OS)", unsigned(-2147483646)},
    {"Cyrillic (Mac OS)", unsigned(-2147483641)},
    {"Cyrillic (Windows)", 11},
    {"Cyrillic (KOI8-R)", unsigned(-2147481086)},
};

// An index into filesDataDelimiters(), so it must change if the delimiters there are reordered.
constexpr int kCommaRow = 2;

} // namespace

QString encodingDisplayName(unsigned encoding)
{
    for (const auto &e : kEncodings)
        if (e.number == encoding)
            return QString::fromLatin1(e.name);
    // Printed as signed, so an unlisted number with the high bit set appears negative: 2147484163
    // gives -2147483133.
    return QString::number(qint32(encoding));
}

OpenFilesDataAccessoryViewController::OpenFilesDataAccessoryViewController(QObject *parent) : QObject(parent)
{
}

OpenFilesDataAccessoryViewController::~OpenFilesDataAccessoryViewController()
{
    // The view belongs to the panel once it is shown there; one never placed goes with us.
    if (m_view && !m_view->parent())
        delete m_view;
}

QVariantList OpenFilesDataAccessoryViewController::filesDataDelimiters()
{
    // Built on the first call and then reused, so the localized names stay as they were at that
    // moment. The ids are the real delimiter characters and are not localized.
    static const QVariantList delimiters = [] {
        QVariantList rows;
        for (const auto &[id, name] : {std::pair{" ", "Space"}, std::pair{"\t", "Tab"}, std::pair{",", "Comma"}})
            rows << QVariantMap{{QStringLiteral("id"), QString::fromLatin1(id)}, {QStringLiteral("lname"), cc(name)}};
        return rows;
    }();
    return delimiters;
}

QWidget *OpenFilesDataAccessoryViewController::view()
{
    loadResourses();
    return m_view;
}

void OpenFilesDataAccessoryViewController::loadResourses()
{
    // The controls are created once and setOptions() relies on them existing. m_view is a
    // QPointer, so it reads null after the panel has destroyed the view.
    if (m_view)
        return;
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("openFilesDataAccessoryView"));
    auto *grid = new QGridLayout(m_view);
    m_single = new QRadioButton(cc("Single Column Data"), m_view);
    m_multiple = new QRadioButton(cc("Multiple Column Data"), m_view);
    m_radio = new QButtonGroup(m_view);
    m_radio->addButton(m_single, 0);
    m_radio->addButton(m_multiple, 1);
    m_single->setChecked(true);
    m_single->setToolTip(cc("Choose to read data line by line"));
    m_multiple->setToolTip(cc("Choose to read data from a column in a multi-column file"));

    m_delimiterLabel = new QLabel(lableFor(cc("Delimiter"), kLabelColon), m_view);
    m_delimiter = new QComboBox(m_view);
    // Editable so that a delimiter outside the list can be typed; the text, not the current index,
    // is therefore what counts.
    m_delimiter->setEditable(true);
    for (const QVariant &row : filesDataDelimiters())
        m_delimiter->addItem(row.toMap().value(QStringLiteral("lname")).toString());
    m_delimiter->setCurrentIndex(kCommaRow);
    m_delimiter->setToolTip(cc("Choose the column delimiter from the list or enter it into the field"));

    m_columnLabel = new QLabel(lableFor(cc("Column"), kLabelColon), m_view);
    m_column = new QSpinBox(m_view);
    m_column->setRange(1, INT_MAX);
    m_column->setValue(1);
    m_column->setToolTip(cc("Specify the column to read data from"));

    m_skipFirstRow = new QCheckBox(cc("First row is header"), m_view);
    m_skipFirstRow->setToolTip(cc("Tick to skip the first row in the file"));

    m_encodingLabel = new QLabel(lableFor(cc("Encoding"), kLabelColon), m_view);
    m_encoding = new QComboBox(m_view);
    for (const auto &encoding : kEncodings)
        m_encoding->addItem(QString::fromLatin1(encoding.name), encoding.number);
    // Row 1 is UTF-8, number 4, the same encoding options() reports when no view has been made.
    m_encoding->setCurrentIndex(1);
    m_encoding->setToolTip(cc("Choose the encoding of the text file"));

    grid->addWidget(m_single, 0, 0, 1, 2);
    grid->addWidget(m_multiple, 1, 0, 1, 2);
    grid->addWidget(m_delimiterLabel, 2, 0);
    grid->addWidget(m_delimiter, 2, 1);
    grid->addWidget(m_columnLabel, 3, 0);
    grid->addWidget(m_column, 3, 1);
    grid->addWidget(m_skipFirstRow, 4, 0, 1, 2);
    grid->addWidget(m_encodingLabel, 5, 0);
    grid->addWidget(m_encoding, 5, 1);
    connect(m_radio, &QButtonGroup::idToggled, this, [this] { updateEnabling(); });
    // The initial choice was checked before the signal was connected, so the enabling has to be
    // set once by hand.
    updateEnabling();
}

void OpenFilesDataAccessoryViewController::updateEnabling()
{
    const bool columns = m_multiple->isChecked();
    m_delimiter->setEnabled(columns);
    m_column->setEnabled(columns);
}

FTOpenFileDataOptions OpenFilesDataAccessoryViewController::options() const
{
    QString file;
    // Climbs the parent chain to the nearest file dialog; without one, the file stays empty.
    for (QObject *up = parent(); up; up = up->parent())
        if (auto *panel = qobject_cast<QFileDialog *>(up)) {
            const QStringList chosen = panel->selectedFiles();
            file = chosen.isEmpty() ? QString() : chosen.first();
            break;
        }
    // With no controls to read, the answer is whole lines, UTF-8 and no header row.
    if (!m_view)
        return FTOpenFileDataOptions(file, QString(), 0, 4, false);
    QString delimiter;
    // Stays 0 for single column data, which setOptions() turns back into the single column choice.
    unsigned column = 0;
    if (m_multiple->isChecked()) {
        delimiter = m_delimiter->currentText();
        // A listed name is replaced by its character, so the localized "Tab" becomes "\t", while
        // typed text such as ";" matches no row and is passed on unchanged.
        for (const QVariant &row : filesDataDelimiters())
            if (row.toMap().value(QStringLiteral("lname")).toString() == delimiter)
                delimiter = row.toMap().value(QStringLiteral("id")).toString();
        column = unsigned(m_column->value());
    }
    return FTOpenFileDataOptions(file, delimiter, column, m_encoding->currentData().toUInt(), m_skipFirstRow->isChecked());
}

void OpenFilesDataAccessoryViewController::setOptions(const FTOpenFileDataOptions &options)
{
    loadResourses();
    m_skipFirstRow->setChecked(options.skipFirstRow());
    // findData() returns -1 for an encoding that is not offered, and the current selection is then
    // kept.
    const int encoding = m_encoding->findData(options.encoding());
    if (encoding >= 0)
        m_encoding->setCurrentIndex(encoding);
    (options.column() != 0 ? m_multiple : m_single)->setChecked(true);
    // The unsigned column is capped before the cast, since a value above INT_MAX could turn
    // negative. Column 0 shows as 1, the spin box's minimum.
    m_column->setValue(options.column() != 0 ? int(std::min<unsigned>(options.column(), INT_MAX)) : 1);
    QString shown = filesDataDelimiters().at(kCommaRow).toMap().value(QStringLiteral("lname")).toString();
    // Only a null delimiter falls back to comma; an empty one that is not null is shown as empty.
    if (!options.delimiter().isNull()) {
        shown = options.delimiter();
        for (const QVariant &row : filesDataDelimiters())
            if (row.toMap().value(QStringLiteral("id")).toString() == options.delimiter())
                shown = row.toMap().value(QStringLiteral("lname")).toString();
    }
    // For an editable box this sets the text without necessarily moving the current index, which
    // is why options() reads currentText().
    m_delimiter->setCurrentText(shown);
    updateEnabling();
}

bool OpenFilesDataAccessoryViewController::isValidFilename(const QString &) const
{
    if (!m_view || m_single->isChecked())
        return true;
    bool whole = false;
    // Parses the text as it stands in the field, so an empty or half-typed entry fails here even
    // though the spin box has a valid value.
    const int column = m_column->cleanText().toInt(&whole);
    return whole && column >= 1;
}

QFileDialog *newOpenPanelWithOptions(const FTOpenFileDataOptions &options, QWidget *parent)
{
    auto *panel = new QFileDialog(parent);
    panel->setObjectName(QStringLiteral("DataFileOpenPanel"));
    // The accessory needs the panel of our own (the platform's has no room for it).
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    // Parented to the panel, which gives the accessory its lifetime and lets options() find the
    // panel by climbing up.
    auto *accessory = new OpenFilesDataAccessoryViewController(panel);
    accessory->setObjectName(QStringLiteral("dataFileAccessory"));
    accessory->setOptions(options);
    // rowCount() is one past the last used row, so the view goes below everything else and spans
    // the full width. If the layout is no grid, the view stays unplaced and the accessory deletes
    // it.
    if (auto *grid = qobject_cast<QGridLayout *>(panel->layout()))
        grid->addWidget(accessory->view(), grid->rowCount(), 0, 1, grid->columnCount());
    if (!options.file().isEmpty()) {
        // The preset file's folder is opened first, so that the file is in the list when it is
        // selected.
        panel->setDirectory(QFileInfo(options.file()).absolutePath());
        panel->selectFile(options.file());
    }
    return panel;
}

OpenFilesDataAccessoryViewController *dataFileAccessory(QFileDialog *panel)
{
    // The lookup goes by object name, which must stay the same as the one set in
    // newOpenPanelWithOptions(). A null panel, or one without the accessory, gives null.
    return panel ? panel->findChild<OpenFilesDataAccessoryViewController *>(QStringLiteral("dataFileAccessory")) : nullptr;
}
