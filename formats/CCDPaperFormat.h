#pragma once

#include "formats/CCDLabelFormat.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

// One medium the program prints on: a sheet of labels or inserts of a maker and model, or a
// direct-to-disc medium; its sheet size, its labels and the printers it is meant for.
class CCDPaperFormat
{
public:
    CCDPaperFormat() = default;

    // Null strings are absent values.
    QString manufacturer() const { return m_manufacturer; }
    void setManufacturer(const QString &s) { m_manufacturer = s; }
    QString idString() const { return m_id; }
    void setId(const QString &s) { m_id = s; }
    QString description() const { return m_description; }
    void setDescription(const QString &s) { m_description = s; }
    QString paperSize() const { return m_paperSize; }
    void setPaperSize(const QString &s) { m_paperSize = s; }
    QSizeF customPaperSize() const { return QSizeF(m_customWidth, m_customHeight); }
    void setCustomPaperSize(const QSizeF &s)
    {
        m_customWidth = float(s.width());
        m_customHeight = float(s.height());
    }
    int Units() const { return m_units; }
    void setUnits(int u) { m_units = u; }
    bool directToDisc() const { return m_directToDisc; }
    void setDirectToDisc(bool v) { m_directToDisc = v; }
    bool ignorePageSize() const { return m_ignorePageSize; }
    void setIgnorePageSize(bool v) { m_ignorePageSize = v; }

    QList<CCDLabelFormat> &labelArray() { return m_labels; }
    const QList<CCDLabelFormat> &labelArray() const { return m_labels; }
    // The printer models; hasPrinters() is false after removePrintersArray().
    const QStringList &printersArray() const { return m_printers; }
    bool hasPrinters() const { return m_hasPrinters; }

    // The copy of the design: labels copied as labels copy themselves.
    CCDPaperFormat copy() const;

    void addLabel(const CCDLabelFormat &label) { m_labels.append(label); }
    void removeLabelAtIndex(int index);
    void removeAll() { m_labels.clear(); }
    int labelCount() const { return int(m_labels.size()); }
    // Null (and "Invalid label index =<n>" in the log) outside the list.
    CCDLabelFormat *labelAtIndex(int index);
    const CCDLabelFormat *labelAtIndex(int index) const;
    int labelIndexWithType(int type) const;
    const CCDLabelFormat *labelFormatWithType(int type) const;
    // The first label of the same kind whose centre lies within 0.001 point; -1 when none.
    int labelIndexWithLabel(const CCDLabelFormat &label) const;
    int getColumns() const;
    int getRows() const;
    void addPrinter(const QString &model);
    void removePrintersArray();

    bool isLightScribe() const;
    bool isLabelFlash() const;
    bool isLabelFlashDiscTatoo() const;
    bool isMultipageBooklet() const;
    bool isCustomFormat() const;

    // The sheet size in points: the custom size of an "Other" paper, else the page size's.
    static QSizeF paperSizeForPaperFormat(const CCDPaperFormat &paper);
    // The sheet size in the current measurement unit ("210.0x297.0 mm"); empty for a unit
    // without a text form.
    QString paperSizeString() const;
    QString paperSizeString(int unit) const;

    // The form kept in the user's custom papers, and its reader (older keys included).
    static QVariantMap dictionaryFromPaperFormat(const CCDPaperFormat &paper);
    static CCDPaperFormat paperFormatFromDictionary(const QVariantMap &dictionary);
    // The XML text mailed for a paper (in the paper database's grammar; texts escaped).
    static QString dictionaryForMailFromPaperFormat(const CCDPaperFormat &paper);

private:
    QString m_manufacturer;
    QString m_id;
    QString m_description;
    bool m_directToDisc = false;
    bool m_ignorePageSize = false;
    int m_units = 0;
    QString m_paperSize = QStringLiteral("");
    float m_customWidth = 0, m_customHeight = 0;
    QList<CCDLabelFormat> m_labels;
    QStringList m_printers;
    bool m_hasPrinters = true;
};

using CCDPaperFormatPtr = std::shared_ptr<CCDPaperFormat>;
