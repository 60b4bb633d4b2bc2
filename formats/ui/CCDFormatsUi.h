#pragma once

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QString>

#include <functional>
#include <optional>

class CCMeasurementUnitsFormatter;
class QMimeData;
class QPrinter;
class QWidget;

// Drag types of the label palette, the sheet view and the label trash.
namespace FTLabelDrag {
inline const QString kLabelType = QStringLiteral("application/x-lumora-label-type");
inline const QString kLabelName = QStringLiteral("application/x-lumora-label-name");
inline const QString kContainerIndex = QStringLiteral("application/x-lumora-design-container-index");
// Drags that Lumora's own views start carry this process's token; drops are taken only from
// them, never from another program.
void markAsOurs(QMimeData *data);
bool isOurs(const QMimeData *data);
} // namespace FTLabelDrag

// A text of the product's string table.
QString FTVosk(const char *text);

// A length field: shows a length in points in the user's measurement unit and takes typed
// values within its limits (points). A refused text restores the value shown before and
// sends nothing.
class CCDLengthField : public QLineEdit
{
    Q_OBJECT
public:
    explicit CCDLengthField(QWidget *parent = nullptr);

    double points() const { return m_points; }
    // Shows a value without sending committed().
    void setPoints(double points);
    void setLimits(std::optional<double> minimum, std::optional<double> maximum);
    // Empties the field (no value).
    void clearValue();
    CCMeasurementUnitsFormatter *formatter() const { return m_formatter; }

Q_SIGNALS:
    // A typed value within the limits was taken.
    void committed();

private:
    void commit();

    CCMeasurementUnitsFormatter *m_formatter;
    double m_points = 0;
};

// The small arrows beside a length field: value, step and limits in the user's unit.
class CCDStepper : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit CCDStepper(QWidget *parent = nullptr);
    // Sets the value without sending valueChanged.
    void setQuietValue(double value);
};

// The application's shared print settings. Outline printing works on a copy of them.
namespace CCDSharedPrintSettings {
// Null when printing is not available (see CCDPrintSupport).
QPrinter *printer();
// Runs the print panel on `printer`; true to print. Tests replace it.
using PrintPanel = std::function<bool(QPrinter *printer, QWidget *parent)>;
void setPrintPanel(PrintPanel panel);
bool runPrintPanel(QPrinter *printer, QWidget *parent);
} // namespace CCDSharedPrintSettings

// A question with a default and a cancel button, asked window-modally; true for the default
// button. Tests replace it.
namespace CCDQuestion {
using Asker = std::function<bool(QWidget *parent, const QString &title, const QString &text, const QString &defaultButton)>;
void setAsker(Asker asker);
bool ask(QWidget *parent, const QString &title, const QString &text, const QString &defaultButton);
} // namespace CCDQuestion
