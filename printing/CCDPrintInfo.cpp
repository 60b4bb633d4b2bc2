/*
 * Reads and writes the printing choices kept in QSettings. fillFromDefaults() loads the option
 * flags into a print's dictionary, the defaults functions handle single values, and the
 * calibration functions keep one nested map of printers in millimetres and turn an entry into a
 * shift in points for drawing. A printer's two pairs of offsets live in the same entry, so a write
 * has to carry the other pair along.
 */
#include "printing/CCDPrintInfo.h"

#include <QSettings>

namespace {

const QString kCalibrationKey = QStringLiteral("FTCalibrationDictionary");

} // namespace

void CCDPrintInfo::fillFromDefaults()
{
    const QSettings settings;
    for (const char *key : {"DottedMark", "CutLines", "MirrorImage"})
        setFlag(QLatin1String(key), settings.value(QLatin1String(key), false).toBool());
    setFlag(QStringLiteral("ReverseOrder"), settings.value(QStringLiteral("ReverseOrder"), true).toBool());
    m_dictionary.insert(QStringLiteral("CopiesCount"), 1);
}

namespace CCDPrintDefaults {

bool isValidDpi(int dpi)
{
    return dpi >= kMinimumDpi && dpi <= kMaximumDpi;
}

int customDpi()
{
    bool ok = false;
    const int dpi = QSettings().value(QStringLiteral("FTCustomDPI")).toInt(&ok);
    return ok && isValidDpi(dpi) ? dpi : kDefaultDpi;
}

void setCustomDpi(int dpi)
{
    // An invalid value is dropped, so the value stored before stays.
    if (isValidDpi(dpi))
        QSettings().setValue(QStringLiteral("FTCustomDPI"), dpi);
}

int mediaType()
{
    // The range is checked on reading because setMediaType() stores whatever it is given; a value
    // that is not a number reads as 0.
    const int medium = QSettings().value(QStringLiteral("FTMediaType")).toInt();
    return medium >= 0 && medium <= 3 ? medium : 0;
}

void setMediaType(int medium)
{
    QSettings settings;
    settings.setValue(QStringLiteral("FTMediaType"), medium);
    settings.sync();
}

} // namespace CCDPrintDefaults

namespace CCDCalibration {

QPointF storedPosition(const QString &printer, bool directPrinting)
{
    const QVariantMap all = QSettings().value(kCalibrationKey).toMap();
    const QVariantMap entry = all.value(printer).toMap();
    const QString xKey = directPrinting ? QStringLiteral("xd") : QStringLiteral("x");
    const QString yKey = directPrinting ? QStringLiteral("yd") : QStringLiteral("y");
    if (!entry.contains(xKey))
        return {};
    return {double(entry.value(xKey).toFloat()), double(entry.value(yKey).toFloat())};
}

void storePosition(const QString &printer, bool directPrinting, const QPointF &millimetres)
{
    if (printer.isEmpty())
        return;
    QSettings settings;
    // The maps are read out as copies, so both levels are changed and put back; writing only the
    // new pair would erase the rest.
    QVariantMap all = settings.value(kCalibrationKey).toMap();
    QVariantMap entry = all.value(printer).toMap();
    entry.insert(directPrinting ? QStringLiteral("xd") : QStringLiteral("x"), float(millimetres.x()));
    entry.insert(directPrinting ? QStringLiteral("yd") : QStringLiteral("y"), float(millimetres.y()));
    all.insert(printer, entry);
    settings.setValue(kCalibrationKey, all);
    settings.sync();
}

QPointF calibrationVectorForPrinter(const QString &printer, bool directPrinting)
{
    const QVariantMap entry = QSettings().value(kCalibrationKey).toMap().value(printer).toMap();
    if (entry.isEmpty())
        return {};
    const double x = entry.value(directPrinting ? QStringLiteral("xd") : QStringLiteral("x")).toFloat();
    const double y = entry.value(directPrinting ? QStringLiteral("yd") : QStringLiteral("y")).toFloat();
    // An offset of 2 mm right and 3 mm up gives (5.7, -8.55): a millimetre counts as 2.85 points
    // and y is negated.
    return {double(float(x * 2.85)), double(float(y * -2.85))};
}

} // namespace CCDCalibration
