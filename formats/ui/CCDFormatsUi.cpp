/*
 * Ties drags to this process, keeps a length field's text in step with its value in points, and
 * puts the print panel and question boxes behind replaceable functions. Typed text goes through
 * the field's formatter before the stored points change. An installed print panel or asker takes
 * the place of the built-in dialog, and an empty one brings the built-in dialog back.
 */
#include "formats/ui/CCDFormatsUi.h"

#include "formats/ui/CCDPrintSupport.h"
#include "foundation/FTBundle.h"
#include "widgets/CCNumberFormatter.h"

#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QUuid>

#include <memory>

namespace FTLabelDrag {

namespace {
const QString kOrigin = QStringLiteral("application/x-lumora-drag-origin");
const QByteArray &token()
{
    // Made on first use and then constant, so a drag begun in another running copy of the program
    // carries a different token.
    static const QByteArray t = QUuid::createUuid().toByteArray();
    return t;
}
} // namespace

void markAsOurs(QMimeData *data)
{
    if (data)
        data->setData(kOrigin, token());
}

bool isOurs(const QMimeData *data)
{
    // Data without this format yields an empty array, which cannot equal the token, so no separate
    // format test is needed.
    return data && data->data(kOrigin) == token();
}

} // namespace FTLabelDrag

QString FTVosk(const char *text)
{
    return FTLocalizedString(text, "vosk");
}

CCDLengthField::CCDLengthField(QWidget *parent)
    : QLineEdit(parent)
    , m_formatter(CCMeasurementUnitsFormatter::withControl(this))
{
    connect(this, &QLineEdit::editingFinished, this, &CCDLengthField::commit);
    // A format change renders the stored points again, so unit switches do not accumulate rounding
    // from the text.
    connect(m_formatter, &CCNumberFormatter::formatChanged, this, [this] { setPoints(m_points); });
}

void CCDLengthField::setPoints(double points)
{
    m_points = points;
    setText(m_formatter->stringForObjectValue(points));
}

void CCDLengthField::clearValue()
{
    m_points = 0;
    clear();
}

void CCDLengthField::setLimits(std::optional<double> minimum, std::optional<double> maximum)
{
    // A missing limit is passed as an invalid QVariant, because 0 would be a real bound.
    m_formatter->setMinimum(minimum ? QVariant(*minimum) : QVariant());
    m_formatter->setMaximum(maximum ? QVariant(*maximum) : QVariant());
}

void CCDLengthField::commit()
{
    // editingFinished also arrives when focus leaves an untouched field. Reading the text back
    // then could replace the exact points with their rounded display.
    if (!isModified())
        return;
    // Cleared before parsing, so the focus loss that follows Return does not commit the same text
    // twice.
    setModified(false);
    QVariant value;
    if (!m_formatter->getObjectValue(&value, text())) {
        setPoints(m_points);
        return;
    }
    m_points = value.toDouble();
    Q_EMIT committed();
}

CCDStepper::CCDStepper(QWidget *parent)
    : QDoubleSpinBox(parent)
{
    setDecimals(4);
    setKeyboardTracking(false);
    // The spin box would otherwise clamp values to its default range of 0 to 99.99.
    setRange(-1e6, 1e6);
    // Only the arrows show: the length field beside it shows the value.
    lineEdit()->hide();
    setFixedWidth(18);
}

void CCDStepper::setQuietValue(double value)
{
    const QSignalBlocker block(this);
    setValue(value);
}

namespace CCDSharedPrintSettings {

namespace {
PrintPanel &panel()
{
    static PrintPanel p;
    return p;
}
} // namespace

QPrinter *printer()
{
    // The first call's result is kept, null included, and remains owned here, so callers must not
    // delete it.
    static const CCDPrintSupport::Printer shared = CCDPrintSupport::makePrinter(QPrinter::HighResolution);
    return shared.get();
}

void setPrintPanel(PrintPanel p)
{
    panel() = std::move(p);
}

bool runPrintPanel(QPrinter *target, QWidget *parent)
{
    if (panel())
        return panel()(target, parent);
    const CCDPrintSupportApi *module = CCDPrintSupport::module();
    if (!module)
        return false;
    // exec() blocks until the dialog closes, then the unique_ptr deletes it instead of leaving it
    // to the parent.
    const std::unique_ptr<QDialog> dialog(module->makePrintDialog(target, parent));
    dialog->setWindowModality(Qt::WindowModal);
    return dialog->exec() == QDialog::Accepted;
}

} // namespace CCDSharedPrintSettings

namespace CCDQuestion {

namespace {
Asker &asker()
{
    static Asker a;
    return a;
}
} // namespace

void setAsker(Asker a)
{
    asker() = std::move(a);
}

bool ask(QWidget *parent, const QString &title, const QString &text, const QString &defaultButton)
{
    if (asker())
        return asker()(parent, title, text, defaultButton);
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    box.setWindowModality(Qt::WindowModal);
    QPushButton *yes = box.addButton(defaultButton, QMessageBox::AcceptRole);
    box.addButton(FTLocalizedString("Cancel", "cc"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.exec();
    // Escape or closing the window does not click the default button, so both count as a refusal.
    return box.clickedButton() == yes;
}

} // namespace CCDQuestion
