/*
 * Builds the panel and keeps its data field and the selected barcodes in step. Model changes reach
 * the field through m_dataObserver and showData; typing goes through dataEdited, which either
 * writes the text to the model or restores m_acceptedText, the last text shown or accepted.
 * m_updatingText marks the panel's own changes to the field so that they are not taken for typing.
 * startBarcodeProperties registers for selection and focus changes, and dialogClose ends both
 * registrations and hides the panel.
 */
#include "barcode/ui/CBarcodeProperties.h"

#include "barcode/ui/BarcodeSelection.h"
#include "foundation/FTBundle.h"
#include "platform/KeyPathObserver.h"
#include "platform/KeyValueArrayController.h"
#include "platform/NotificationCenter.h"
#include "widgets/CCBinding.h"
#include "widgets/GUIBinder.h"
#include "widgets/ValueTransformers.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QWindow>

#include <algorithm>

namespace {

// Ends with a dot, so that a property name can be appended directly.
const QString kPrefix = QStringLiteral("selectedComponentsController.selectedObjects.");

QString vosk(const char *key)
{
    return FTLocalizedString(key, "vosk");
}

} // namespace

const QString &CBarcodeProperties::selectionChangedNotification()
{
    static const QString name = QStringLiteral("Change Selection Notification");
    return name;
}

QVariantList CBarcodeProperties::barcodeTypes()
{
    // The ids have gaps, so a row number cannot stand in for one: EAN 13 is in row 1 but has id 4.
    const std::pair<int, const char *> types[] = {{0, "Code 128"}, {4, "EAN 13"}, {5, "EAN 8"}, {6, "UPC-A"},
                                                  {7, "UPC-E"},    {9, "Data Matrix ASCII"}, {10, "QR Code"}};
    QVariantList list;
    for (const auto &[id, name] : types)
        list.append(QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("lname"), vosk(name)}});
    return list;
}

CBarcodeProperties::CBarcodeProperties(KeyValueObject *windowController, QWidget *documentWindow)
    : QWidget(documentWindow, Qt::Tool), m_windowController(windowController), m_documentWindow(documentWindow)
{
    setWindowTitle(vosk("Barcode Properties"));
    // Closing only hides the panel, so startBarcodeProperties can show the same object again.
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_barcodeTypeTitle = new QLabel(this);
    m_barcodeTypePopUpButton = new QComboBox(this);
    m_barcodeDataTitle = new QLabel(this);
    m_barcodeDataTextView = new QPlainTextEdit(this);
    m_barcodeDataTextView->setTabChangesFocus(true);
    m_barcodeDataTextView->setUndoRedoEnabled(false); // undo is the document's
    m_barcodeHaveHumanReadableText = new QCheckBox(this);
    m_buttonClose = new QPushButton(vosk("Close"), this);

    auto *layout = new QGridLayout(this);
    layout->addWidget(m_barcodeTypeTitle, 0, 0);
    layout->addWidget(m_barcodeTypePopUpButton, 0, 1);
    layout->addWidget(m_barcodeDataTitle, 1, 0, Qt::AlignTop);
    layout->addWidget(m_barcodeDataTextView, 1, 1);
    layout->addWidget(m_barcodeHaveHumanReadableText, 2, 1);
    layout->addWidget(m_buttonClose, 3, 1, Qt::AlignRight);
    connect(m_buttonClose, &QPushButton::clicked, this, &CBarcodeProperties::dialogClose);

    m_types = new KeyValueArrayController(barcodeTypes(), this);
    // Without a controller nothing is bound, and startBarcodeProperties refuses to open the panel.
    if (windowController) {
        GUIBinder::bindTo(windowController, kPrefix + QStringLiteral("barcodeType"), m_barcodeTypeTitle,
                          lableFor(vosk("Barcode Type"), kLabelColon), m_barcodeTypePopUpButton, m_types,
                          makeOpt(kPlaceholderMinusOne, OneOrLastTransformer::shared()));
        setLable(lableFor(vosk("Barcode Data"), kLabelColon), m_barcodeDataTitle);
        GUIBinder::bindTo(windowController, kPrefix + QStringLiteral("barcodeHaveHumanReadableText"), nullptr,
                          vosk("Show human-readable text"), m_barcodeHaveHumanReadableText,
                          makeOpt(kPlaceholderNone, OneOrNoneTransformer::shared()));
        CCBinding::bind(m_barcodeHaveHumanReadableText, QStringLiteral("enabled"), windowController,
                        kPrefix + QStringLiteral("barcodeCanChangeHaveHumanReadableText"),
                        makeOpt(kPlaceholderNone, ContentYESTransformer::shared()));
        // The observer must exist before the showData call below, which reads the value through
        // it.
        m_dataObserver = std::make_unique<KeyPathObserver>(windowController, kPrefix + QStringLiteral("barcodeData"),
                                                           [this] { showData(); });
        showData();
    }
    // Connected after the first fill, so that filling the field does not count as an edit.
    connect(m_barcodeDataTextView, &QPlainTextEdit::textChanged, this, &CBarcodeProperties::dataEdited);
}

CBarcodeProperties::~CBarcodeProperties()
{
    // The panel may be destroyed while still registered, and the notification callback holds a
    // plain this pointer.
    NotificationCenter::defaultCenter()->removeObserver(this);
    disconnect(m_focusConnection);
}

void CBarcodeProperties::showData()
{
    QVariant value = m_dataObserver ? m_dataObserver->value() : QVariant();
    value = OneOrLastTransformer::shared()->transformedValue(value);
    // A value that is still a marker after the transformer is no text to edit, so the field is
    // shown empty.
    const QString text = kv::isMarker(value) ? QString() : value.toString();
    // After an accepted edit the model's value equals the field's text. Returning here spares a
    // setPlainText call, which would move the caret to the start while the user types.
    if (text == m_barcodeDataTextView->toPlainText()) {
        m_acceptedText = text;
        return;
    }
    // setPlainText emits textChanged before it returns; the flag makes dataEdited ignore that
    // signal.
    m_updatingText = true;
    m_barcodeDataTextView->setPlainText(text);
    m_updatingText = false;
    m_acceptedText = text;
}

void CBarcodeProperties::dataEdited()
{
    if (m_updatingText || !m_windowController)
        return;
    const QString text = m_barcodeDataTextView->toPlainText();
    if (text == m_acceptedText)
        return;
    const QVariant selected = m_windowController->valueForKeyPath(
        QStringLiteral("selectedComponentsController.selectedObjects"));
    if (!barcodeTextSuitsAll(text, barcodesOf(selected))) {
        // Refused: the text goes back to what it was, the caret where the edit began.
        const int grown = int(text.size() - m_acceptedText.size());
        // Typing x into 1234 after the 2 gives 12x34 with the caret at 3; the text grew by 1, so
        // the caret returns to 2. For a deletion grown is negative and counts as 0, and the clamp
        // keeps the position inside the restored text, as setPosition needs.
        const int position = std::clamp(m_barcodeDataTextView->textCursor().position() - std::max(grown, 0), 0,
                                        int(m_acceptedText.size()));
        m_updatingText = true;
        m_barcodeDataTextView->setPlainText(m_acceptedText);
        QTextCursor cursor = m_barcodeDataTextView->textCursor();
        cursor.setPosition(position);
        m_barcodeDataTextView->setTextCursor(cursor);
        m_updatingText = false;
        return;
    }
    // Recorded before the write: if the write brings showData back with a different model value,
    // that value stays the accepted one instead of being overwritten here.
    m_acceptedText = text;
    m_windowController->setValueForKeyPath(text, kPrefix + QStringLiteral("barcodeData"));
}

void CBarcodeProperties::startBarcodeProperties()
{
    if (!m_windowController)
        return;
    show();
    raise();
    // The registrations last until dialogClose. A second start, even after the title bar's button
    // closed the panel, must not add them again, or each change would be handled twice.
    if (m_observing)
        return;
    m_observing = true;
    NotificationCenter::defaultCenter()->addObserver(this, selectionChangedNotification(), nullptr,
                                                     [this](const Notification &) { selectionChanged(); });
    m_focusConnection = connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
                                [this](QWindow *window) { documentChanged(window); });
}

void CBarcodeProperties::dialogClose()
{
    if (m_observing) {
        NotificationCenter::defaultCenter()->removeObserver(this);
        disconnect(m_focusConnection);
        m_observing = false;
    }
    close();
}

void CBarcodeProperties::selectionChanged()
{
    // The QPointer becomes null when the controller is deleted; the panel then has no selection to
    // show.
    if (!m_windowController) {
        dialogClose();
        return;
    }
    const QVariant selected = m_windowController->valueForKeyPath(
        QStringLiteral("selectedComponentsController.selectedObjects"));
    if (barcodesOf(selected).isEmpty())
        dialogClose();
}

void CBarcodeProperties::documentChanged(QWindow *window)
{
    // Qt reports a null focus window when the whole application loses focus, so switching to
    // another program leaves the panel open.
    if (!window)
        return;
    if (window == windowHandle() || (m_documentWindow && window == m_documentWindow->windowHandle()))
        return;
    // The shared font and colour dialogs work on the selection: they leave the panel open.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->windowHandle() == window && (qobject_cast<QFontDialog *>(top) || qobject_cast<QColorDialog *>(top)))
            return;
    dialogClose();
}
