#include "import/core/CCDCustomImportFormatController.h"

#include "foundation/FTBundle.h"
#include "foundation/FTUtilities.h"
#include "import/core/CATextTags.h"
#include "import/core/CCDDropAcceptTextField.h"
#include "import/core/CCDImportDataFormats.h"
#include "import/core/CCImportMimeTypes.h"
#include "widgets/CCHelpButton.h"
#include "widgets/GUIBinder.h"
#include "widgets/CCWindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

QString vosk(const char *key)
{
    return FTLocalizedString(key, "vosk");
}

constexpr int kTokenRole = Qt::UserRole + 1;
constexpr int kEditListItem = -1;

// The field list: its rows drag as field tokens.
class CCDFieldList : public QListWidget
{
public:
    using QListWidget::QListWidget;

protected:
    QStringList mimeTypes() const override { return {CCImportMimeTypes::kTagList, QStringLiteral("text/plain")}; }
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override
    {
        QList<int> tokens;
        for (QListWidgetItem *item : items) {
            const QVariant token = item->data(kTokenRole);
            if (!token.isValid())
                return nullptr; // the divider cannot be dragged
            tokens << token.toInt();
        }
        auto *data = new QMimeData;
        data->setData(CCImportMimeTypes::kTagList, CCImportMimeTypes::encodeTagList(tokens));
        data->setText(CCImportMimeTypes::kTagListName);
        return data;
    }
};

} // namespace

CCDCustomImportFormatController *CCDCustomImportFormatController::sharedInstance()
{
    static QPointer<CCDCustomImportFormatController> shared;
    if (!shared)
        shared = new CCDCustomImportFormatController(qApp);
    return shared;
}

CCDCustomImportFormatController::CCDCustomImportFormatController(QObject *parent) : QObject(parent) {}

CCDCustomImportFormatController::~CCDCustomImportFormatController()
{
    delete m_window.data();
}

void CCDCustomImportFormatController::buildWindow()
{
    if (m_window)
        return;
    auto *dialog = new QDialog();
    m_window = dialog;
    dialog->setObjectName(QStringLiteral("CustomImportFormatEditor"));
    dialog->setWindowTitle(vosk("Custom"));
    dialog->setWindowModality(Qt::WindowModal);

    m_formatsPopUp = new QComboBox(dialog);
    m_formatsPopUp->setObjectName(QStringLiteral("formats"));
    m_formatTokenField = new CCDDropAcceptTextField(dialog);
    m_tableView = new CCDFieldList(dialog);
    m_tableView->setObjectName(QStringLiteral("fields"));
    m_tableView->setDragEnabled(true);
    m_tableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tableView->setMaximumWidth(180);
    m_groupFieldsCheckBox = new QCheckBox(vosk("Group Fields"), dialog);
    m_groupFieldsCheckBox->setObjectName(QStringLiteral("group"));
    m_okExcludeValues = new QCheckBox(vosk("Exclude repeating values"), dialog);
    m_okExcludeValues->hide(); // nothing reads it
    m_delimitersPopUp = new QComboBox(dialog);
    m_delimitersPopUp->setObjectName(QStringLiteral("delimiters"));
    for (const auto &[title, value] : std::initializer_list<std::pair<const char *, const char *>>{
             {"Line Break", "\n"}, {"Tab", "\t"}, {"Space", " "}, {"Comma", ", "}, {"Semicolon", "; "}})
        m_delimitersPopUp->addItem(vosk(title), QString::fromLatin1(value));
    m_delimitersPopUp->insertSeparator(m_delimitersPopUp->count());
    m_delimitersPopUp->addItem(vosk("Custom"));
    m_lineDelimiter = new QLineEdit(dialog);
    m_lineDelimiter->setObjectName(QStringLiteral("customDelimiter"));
    m_okButton = new QPushButton(vosk("OK"), dialog);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(vosk("Cancel"), dialog);

    auto *description = new QLabel(vosk("Drag the field names and separators from the list at the left to the Output Line Format above."), dialog);
    description->setWordWrap(true);
    auto *form = new QFormLayout;
    form->addRow(lableFor(vosk("Name"), kLabelColon), m_formatsPopUp);
    form->addRow(lableFor(vosk("Output Line Format"), kLabelColon), m_formatTokenField);
    form->addRow(QString(), description);
    form->addRow(QString(), m_groupFieldsCheckBox);
    auto *delimiterRow = new QHBoxLayout;
    delimiterRow->addWidget(m_delimitersPopUp);
    delimiterRow->addWidget(m_lineDelimiter);
    form->addRow(lableFor(vosk("Line Delimiter"), kLabelColon), delimiterRow);
    auto *middle = new QHBoxLayout;
    middle->addWidget(m_tableView);
    middle->addLayout(form, 1);
    auto *buttons = new QHBoxLayout;
    auto *help = new CCHelpButton(QStringLiteral("import_custom_format.html"), dialog);
    help->setObjectName(QStringLiteral("help"));
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_okButton);
    auto *layout = new QVBoxLayout(dialog);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    dialog->resize(620, 320);

    connect(m_tableView, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        if (item->data(kTokenRole).isValid())
            m_formatTokenField->appendTextTag(item->data(kTokenRole).toInt());
    });
    connect(m_formatTokenField, &CCDDropAcceptTextField::dropFieldChanged, this, [this] {
        normalizeTokens();
        updateControls();
    });
    connect(m_formatsPopUp, &QComboBox::activated, this, [this](int index) {
        if (m_updating)
            return;
        if (m_formatsPopUp->itemData(index).toInt() == kEditListItem && index == m_formatsPopUp->count() - 1) {
            showFormatsDialog();
            return;
        }
        keepEdits();
        m_current = index;
        didChangeFormat();
    });
    connect(m_delimitersPopUp, &QComboBox::currentIndexChanged, this, [this] { updateControls(); });
    connect(m_groupFieldsCheckBox, &QCheckBox::toggled, this, [this] { updateControls(); });
    connect(m_okButton, &QPushButton::clicked, this, [this] { closeButton(true); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { closeButton(false); });
    connect(dialog, &QDialog::rejected, this, [this] { Q_EMIT finished(0); });
}

void CCDCustomImportFormatController::fillFieldList()
{
    m_tableView->clear();
    for (textTagAttribute tag : std::as_const(m_fields)) {
        auto *item = new QListWidgetItem(CATextTags::labelForTextTagAttribute(tag), m_tableView);
        item->setData(kTokenRole, int(tag));
    }
    if (!m_fields.isEmpty()) {
        auto *divider = new QListWidgetItem(QString(9, QChar(0x2500)), m_tableView);
        divider->setFlags(Qt::NoItemFlags);
        for (int separator : {-1, -2, -3, -4}) {
            auto *item = new QListWidgetItem(CCDFormatTokens::separatorLabel(separator), m_tableView);
            item->setData(kTokenRole, separator);
        }
    }
}

void CCDCustomImportFormatController::showDialog(const QString &kind, const QList<textTagAttribute> &fields,
                                                 QWidget *window, const QString &selectedFormat)
{
    buildWindow();
    m_kind = kind;
    m_fields = fields;
    fillFieldList();
    m_formats = CCDImportDataFormats::userFormats(kind);
    CCWindowPlacement::attachAsSheet(m_window, window);
    updateFormatsPopUpAndSelectItemWithName(selectedFormat);
    m_window->open();
}

void CCDCustomImportFormatController::updateFormatsPopUpAndSelectItemWithName(const QString &name)
{
    m_updating = true;
    m_formatsPopUp->clear();
    if (m_formats.isEmpty()) {
        m_updating = false;
        addFormat();
        return;
    }
    int selected = -1;
    for (int i = 0; i < m_formats.size(); ++i) {
        const QString title = m_formats.at(i).value(QStringLiteral("description")).toString();
        m_formatsPopUp->addItem(title, i);
        if (selected < 0 && title == name)
            selected = i;
    }
    selected = std::max(selected, 0);
    m_formatsPopUp->insertSeparator(m_formatsPopUp->count());
    m_formatsPopUp->addItem(lableFor(vosk("Edit Formats List"), kLabelEllipsis), kEditListItem);
    m_formatsPopUp->setCurrentIndex(selected);
    m_current = selected;
    m_updating = false;
    didChangeFormat();
}

void CCDCustomImportFormatController::didChangeFormat()
{
    if (m_current < 0 || m_current >= m_formats.size()) {
        m_formatTokenField->setTokens({});
        m_delimitersPopUp->setCurrentIndex(0);
        updateControls();
        return;
    }
    const QVariantMap &format = m_formats.at(m_current);
    setFormatString(format.value(QStringLiteral("format")).toString());
    const QString delimiter = format.value(QStringLiteral("delimiter")).toString();
    const int index = m_delimitersPopUp->findData(delimiter);
    if (index >= 0 && !delimiter.isEmpty()) {
        m_delimitersPopUp->setCurrentIndex(index);
    } else {
        m_lineDelimiter->setText(delimiter);
        m_delimitersPopUp->setCurrentIndex(m_delimitersPopUp->count() - 1);
    }
    updateControls();
}

QString CCDCustomImportFormatController::formatName() const
{
    return m_current >= 0 && m_current < m_formats.size() ? m_formats.at(m_current).value(QStringLiteral("description")).toString()
                                                          : QString();
}

QString CCDCustomImportFormatController::formatString() const
{
    return CCDFormatTokens::toFormatString(m_formatTokenField->tokens(), m_groupFieldsCheckBox->isChecked());
}

void CCDCustomImportFormatController::setFormatString(const QString &format)
{
    bool grouping = false;
    const QList<CCDFormatToken> tokens = CCDFormatTokens::fromFormatString(format, &grouping);
    m_formatTokenField->setTokens(tokens);
    const QSignalBlocker block(m_groupFieldsCheckBox);
    m_groupFieldsCheckBox->setChecked(grouping);
}

QString CCDCustomImportFormatController::delimiter() const
{
    const int index = m_delimitersPopUp->currentIndex();
    return index == m_delimitersPopUp->count() - 1 ? m_lineDelimiter->text() : m_delimitersPopUp->itemData(index).toString();
}

void CCDCustomImportFormatController::normalizeTokens()
{
    // Typed separators become separator tokens and "#" with a code a field token, at once.
    const QList<CCDFormatToken> tokens = m_formatTokenField->tokens();
    const QString written = CCDFormatTokens::toFormatString(tokens, false);
    // A code still being typed ("#" and fewer than two characters at the end) waits.
    const qsizetype hash = written.lastIndexOf(QLatin1Char('#'));
    if (hash >= 0 && written.size() - hash < 3)
        return;
    bool grouping = false;
    const QList<CCDFormatToken> normal = CCDFormatTokens::fromFormatString(written, &grouping);
    if (normal == tokens)
        return;
    m_formatTokenField->setTokens(normal);
    m_formatTokenField->moveCursor(QTextCursor::End);
    if (grouping)
        m_groupFieldsCheckBox->setChecked(true);
}

void CCDCustomImportFormatController::keepEdits()
{
    if (m_current < 0 || m_current >= m_formats.size())
        return;
    m_formats[m_current].insert(QStringLiteral("format"), formatString());
    m_formats[m_current].insert(QStringLiteral("delimiter"), delimiter());
}

void CCDCustomImportFormatController::updateControls()
{
    const bool any = !m_formats.isEmpty();
    const bool tokens = !m_formatTokenField->tokens().isEmpty();
    m_tableView->setEnabled(any);
    m_formatTokenField->setEnabled(any);
    m_delimitersPopUp->setEnabled(any && tokens);
    m_groupFieldsCheckBox->setEnabled(any && tokens);
    m_okButton->setEnabled(any && tokens);
    m_lineDelimiter->setVisible(m_delimitersPopUp->currentIndex() == m_delimitersPopUp->count() - 1);
}

void CCDCustomImportFormatController::addFormat()
{
    keepEdits();
    QStringList names;
    for (const QVariantMap &format : std::as_const(m_formats))
        names << format.value(QStringLiteral("description")).toString();
    const QString name = uniqueName(vosk("Untitled Format"), names);
    m_formats << QVariantMap{{QStringLiteral("description"), name},
                             {QStringLiteral("format"), QString()},
                             {QStringLiteral("delimiter"), QStringLiteral("\n")}};
    updateFormatsPopUpAndSelectItemWithName(name);
    m_current = int(m_formats.size() - 1);
    m_formatsPopUp->setCurrentIndex(m_current);
    didChangeFormat();
}

void CCDCustomImportFormatController::removeFormat(int index)
{
    if (index < 0 || index >= m_formats.size() || m_formats.size() < 2)
        return;
    m_formats.removeAt(index);
    updateFormatsPopUpAndSelectItemWithName(m_formats.at(std::min<int>(index, int(m_formats.size() - 1)))
                                                .value(QStringLiteral("description")).toString());
}

void CCDCustomImportFormatController::renameFormat(int index, const QString &name)
{
    if (index < 0 || index >= m_formats.size() || name.isEmpty())
        return;
    keepEdits();
    m_formats[index].insert(QStringLiteral("description"), name);
    updateFormatsPopUpAndSelectItemWithName(name);
}

void CCDCustomImportFormatController::showFormatsDialog()
{
    keepEdits();
    QDialog list(m_window);
    list.setObjectName(QStringLiteral("FormatsList"));
    list.setWindowModality(Qt::WindowModal);
    auto *names = new QListWidget(&list);
    auto fill = [&] {
        names->clear();
        for (const QVariantMap &format : std::as_const(m_formats)) {
            auto *item = new QListWidgetItem(format.value(QStringLiteral("description")).toString(), names);
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        }
        names->setCurrentRow(m_current);
    };
    fill();
    auto *add = new QPushButton(QStringLiteral("+"), &list);
    auto *remove = new QPushButton(QStringLiteral("\u2212"), &list);
    auto *close = new QPushButton(vosk("Close"), &list);
    connect(add, &QPushButton::clicked, &list, [&] {
        addFormat();
        fill();
    });
    connect(remove, &QPushButton::clicked, &list, [&] {
        removeFormat(names->currentRow());
        fill();
    });
    connect(names, &QListWidget::itemChanged, &list, [&](QListWidgetItem *item) {
        if (!item->text().isEmpty() && names->row(item) < m_formats.size())
            m_formats[names->row(item)].insert(QStringLiteral("description"), item->text());
    });
    connect(names, &QListWidget::currentRowChanged, &list, [&](int row) { remove->setEnabled(row >= 0 && m_formats.size() > 1); });
    connect(close, &QPushButton::clicked, &list, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(&list);
    layout->addWidget(names);
    layout->addLayout(buttons);
    list.exec();
    const int row = names->currentRow();
    updateFormatsPopUpAndSelectItemWithName(m_formats.value(row).value(QStringLiteral("description")).toString());
}

void CCDCustomImportFormatController::closeButton(bool ok)
{
    if (ok) {
        keepEdits();
        CCDImportDataFormats::setUserFormats(m_kind, m_formats);
    }
    if (m_window)
        m_window->hide();
    Q_EMIT finished(ok ? 1 : 0);
}
