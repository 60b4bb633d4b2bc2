/*
 * Asks for the name of a preset, either to save it or to rename one, in a single shared dialog
 * that is reused. The caller takes it from sharedPresetDialog(), prepares it with setDialogType()
 * before showing it, and reads nameString() once it is accepted. A change of the name runs
 * textDidChange(), which enables OK only for a name acceptable for the document type given last.
 */
#include "inspector/CCDPresetDialog.h"

#include "formats/CCDSizePresets.h"
#include "foundation/FTBundle.h"
#include "widgets/GUIBinder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

CCDPresetDialog *CCDPresetDialog::sharedPresetDialog()
{
    // Made on first use; made again should the window it was shown over have taken it along.
    static QPointer<CCDPresetDialog> dialog;
    if (!dialog)
        dialog = new CCDPresetDialog;
    return dialog;
}

CCDPresetDialog::CCDPresetDialog()
    : m_nameField(new QLineEdit(this))
    , m_labelField(new QLabel(this))
    , m_btnOk(new QPushButton(FTLocalizedString("OK", "vosk"), this))
    , m_btnCancel(new QPushButton(FTLocalizedString("Cancel", "vosk"), this))
{
    setObjectName(QStringLiteral("PresetDialog"));
    m_nameField->setObjectName(QStringLiteral("_nameField"));
    m_labelField->setObjectName(QStringLiteral("_labelField"));
    m_btnOk->setObjectName(QStringLiteral("_btnOk"));
    m_btnCancel->setObjectName(QStringLiteral("_btnCancel"));
    m_btnOk->setDefault(true);
    m_nameField->setMinimumWidth(240);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_labelField);
    column->addWidget(m_nameField);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(m_btnOk);
    column->addLayout(buttons);
    connect(m_btnOk, &QPushButton::clicked, this, [this] {
        // Return reaches OK even while it is disabled; a refused name does not end the dialog.
        if (m_btnOk->isEnabled())
            accept();
    });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_nameField, &QLineEdit::textChanged, this, [this] { textDidChange(); });
}

bool CCDPresetDialog::isAcceptableName(const QString &name, int documentType)
{
    // A name of spaces alone is refused here; otherwise the name goes on untrimmed to the preset
    // check.
    return !name.trimmed().isEmpty() && CCDSizePresets::isValidPresetName(name, documentType);
}

void CCDPresetDialog::setDialogType(int type, const QString &name, int documentType)
{
    // A null name leaves the dialog as it was; an empty one is taken and starts with OK disabled.
    if (name.isNull())
        return;
    m_dialogType = type;
    // Stored before the field is filled, because setText() can run the name check, which reads
    // m_docType.
    m_docType = documentType;
    if (type == 0) {
        setWindowTitle(FTLocalizedString("Save Preset", "vosk"));
        setLable(lableFor(FTLocalizedString("Save Preset As", "vosk"), kLabelColon), m_labelField);
    } else {
        setWindowTitle(FTLocalizedString("Rename Preset", "vosk"));
        setLable(lableFor(FTLocalizedString("Rename Preset To", "vosk"), kLabelColon), m_labelField);
    }
    // setText() signals only when the text differs, so the same name proposed for another document
    // type relies on the explicit check below.
    m_nameField->setText(name);
    // The proposed name is checked at once (a rename starts on a name already taken).
    textDidChange();
    m_nameField->selectAll();
    m_nameField->setFocus();
}

QString CCDPresetDialog::nameString() const
{
    return m_nameField->text();
}

void CCDPresetDialog::textDidChange()
{
    m_btnOk->setEnabled(isAcceptableName(m_nameField->text(), m_docType));
}
