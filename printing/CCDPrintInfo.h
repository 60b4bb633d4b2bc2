#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

// What one print of a label sheet is made with, shared by the print dialog, the sheet view and
// the print start: the option flags ("CopiesCount", "ReverseOrder", "CutLines", "DottedMark",
// "MirrorImage"), the printer's name (empty: the system's default; "Save as PDF" prints to
// `pdfPath`) and the sheet size in points.
class CCDPrintInfo
{
public:
    QVariantMap &dictionary() { return m_dictionary; }
    const QVariantMap &dictionary() const { return m_dictionary; }
    bool flag(const QString &key) const { return m_dictionary.value(key).toBool(); }
    void setFlag(const QString &key, bool on) { m_dictionary.insert(key, on); }

    QString printerName() const { return m_printerName; }
    void setPrinterName(const QString &name) { m_printerName = name; }
    QSizeF paperSize() const { return m_paperSize; }
    // A new size leaves the driver's named paper (any paper of that size will do).
    void setPaperSize(const QSizeF &size)
    {
        m_paperSize = size;
        m_paperName.clear();
    }
    // The driver's own paper the sheet goes on (a PPD page size keyword, a disc tray's paper);
    // empty: the paper of the sheet's size.
    QString paperName() const { return m_paperName; }
    void setPaperName(const QString &name) { m_paperName = name; }
    // A file the print goes to instead of a printer (the printer pop-up's "Save as PDF…").
    QString pdfPath() const { return m_pdfPath; }
    void setPdfPath(const QString &path) { m_pdfPath = path; }
    // The system print panel is shown before printing.
    bool showsPrintPanel() const { return m_showsPrintPanel; }
    void setShowsPrintPanel(bool on) { m_showsPrintPanel = on; }

    // The four option flags from the user's settings ("ReverseOrder" YES, the others NO when
    // absent) and "CopiesCount" 1.
    void fillFromDefaults();

private:
    QVariantMap m_dictionary;
    QString m_printerName;
    QString m_pdfPath;
    QString m_paperName;
    QSizeF m_paperSize{612, 792};
    bool m_showsPrintPanel = false;
};

// The stored printing settings the print dialog reads, each brought into its valid range.
namespace CCDPrintDefaults {

constexpr int kMinimumDpi = 72;
constexpr int kMaximumDpi = 1200;
constexpr int kDefaultDpi = 300;
// The widest bleed (100 mm) in points.
constexpr double kMaximumBleeds = 283.5;

bool isValidDpi(int dpi);
// "FTCustomDPI": 300 when absent or outside 72 to 1200.
int customDpi();
void setCustomDpi(int dpi);
// "FTMediaType": 0 paper, 1 a printer's disc tray, 2 a LightScribe disc, 3 a Labelflash disc;
// anything else reads as paper.
int mediaType();
void setMediaType(int medium);

} // namespace CCDPrintDefaults

// Per-printer calibration offsets ("FTCalibrationDictionary": printer name -> {"x", "y"} for
// label sheets, {"xd", "yd"} for direct printing; millimetres, absent reads 0).
namespace CCDCalibration {

// The stored pair for the printer and the paper's kind, in millimetres.
QPointF storedPosition(const QString &printer, bool directPrinting);
// Writes the pair of the kind and keeps the other pair and the other printers; nothing for
// an empty printer name.
void storePosition(const QString &printer, bool directPrinting, const QPointF &millimetres);
// The offset every printed page is moved by, in points: (x × 2.85, y × −2.85) in the sheet's
// downward coordinates, so a positive x moves the print right and a positive y moves it up.
QPointF calibrationVectorForPrinter(const QString &printer, bool directPrinting);

} // namespace CCDCalibration
