#pragma once

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include "model/FTOpenFileDataOptions.h"

#include <cstdint>

class CDDArchive;
class CDDDrawer;
class QPainter;

// What a symbology object needs of the component that owns it: the component's frame (read
// through its geometry getters), the move that keeps its anchor point when the symbol's size
// changes, and the change notices for the component's key-value wrapper.
class BarcodeOwner
{
public:
    virtual ~BarcodeOwner() = default;
    virtual void barcodeOwnerFrame(double *x, double *y, double *w, double *h) = 0;
    // The symbol's size changed from (w0, h0) while the component was at (x0, y0): move the
    // component so that its anchor point stays where it was.
    virtual void barcodeOwnerKeepAnchor(double x0, double y0, double w0, double h0) = 0;
    virtual void barcodeWillChange(const char *key) { Q_UNUSED(key); }
    virtual void barcodeDidChange(const char *key) { Q_UNUSED(key); }
};

// The font of the human-readable line of every new barcode, chosen once: DejaVu Sans, a free
// font every Debian desktop has (fonts-dejavu-core).
QString barcodeDefaultFontFamily();
QFont barcodeFont(const QString &family, double pointSize);

// Metrics of a font measured in points (72 per inch), whatever device draws it.
double barcodeTextWidth(const QFont &font, const QString &text);
double barcodeFontDescent(const QFont &font); // below the baseline, positive
// The glyph outlines of `text` with its baseline's left end at (x, y), in points.
QPainterPath barcodeTextPath(const QFont &font, double x, double y, const QString &text);

// The abstract base of every symbology object: where the data comes from (a value, data
// items, a counter), the data checks, the geometry in modules with its limits, the flags, the
// font of the human-readable line and the stored keys. Data is an 8-bit byte string that may
// hold zero bytes. Lengths are points.
class Barcode
{
public:
    enum inputTypes : int32_t { kValue = 0, kDataItems = 1, kCounter = 2 };

    explicit Barcode(BarcodeOwner *owner);
    virtual ~Barcode();
    Barcode(const Barcode &) = delete;
    Barcode &operator=(const Barcode &) = delete;

    BarcodeOwner *owner() const { return m_owner; }
    void setOwner(BarcodeOwner *owner) { m_owner = owner; }

    // --- size of the whole image (the component's frame) ---
    virtual double GetSizeX();
    virtual double GetSizeY();
    virtual void SetSize(double w, double h);

    // --- human-readable line and font ---
    virtual bool canChangeHaveHumanReadableText() const { return true; }
    virtual bool haveHumanReadableText() const { return m_haveHumanReadableText; }
    virtual void setHaveHumanReadableText(bool on) { m_haveHumanReadableText = on; }

    // The layout pass: performs a pending re-layout.
    virtual void update();

    virtual QFont font();
    virtual void setFont(const QFont &font);

    virtual bool canChangeConstrainStandard() const { return true; }
    bool constrainStandard() const { return m_constrainStandard; }
    void setConstrainStandard(bool on);

    // --- module width ---
    virtual double minModuleWidth() const { return 0.0; }
    virtual double maxModuleWidth() const;
    virtual double moduleWidthNominal() const { return 0.0; }
    virtual double moduleWidth();
    virtual void setModuleWidth(double width);

    // --- widths in modules (the image width includes both quiet zones) ---
    virtual double qtyModuleWidthForLeftQuietZone() = 0;
    virtual double qtyModuleWidthForRightQuietZone() = 0;
    virtual double qtyModuleWidthForImageWidth() = 0;
    virtual double minImageWidth();
    virtual double maxImageWidth();
    virtual double imageWidth();
    virtual void setImageWidth(double width);

    // --- bar height ---
    virtual double minImageHeight() { return 0.0; }
    virtual double maxImageHeight();
    virtual double imageHeight();
    virtual void setImageHeight(double height);
    virtual double textHeight();

    // --- data ---
    // Data bytes to the symbology's code values and back; empty when something does not convert.
    virtual QByteArray ascii2code(const QByteArray &text) = 0;
    virtual QByteArray code2ascii(const QByteArray &code) = 0;
    // Whether the bytes may be a value of this symbology, also as partial input while typing.
    virtual bool validStringForData(const QByteArray &bytes) = 0;
    virtual QByteArray dataValue() { return m_dataValue; }
    virtual void setDataValue(const QByteArray &bytes);
    virtual QList<QByteArray> dataArray() const { return m_dataItems; }
    virtual void setDataArray(const QStringList &items);
    virtual qint64 getStartNumber();
    virtual void setStartNumber(qint64 value) { m_startNumber = value; }
    virtual qint64 getIncrement();
    virtual void setIncrement(qint64 value) { m_increment = value; }
    virtual bool canChangeZerosDigits() const { return true; }
    virtual uint32_t getZerosDigits();
    virtual void setZerosDigits(uint32_t digits) { m_zerosDigits = digits; }
    // The data of the current label: the value, the current data item or the counter text.
    virtual QByteArray data();
    // The code values drawn: ascii2code of data(), with the check character when it is on.
    virtual QByteArray encodedData();
    // Whether the bytes can be drawn now (complete and encodable).
    virtual bool dataIsReadyForDisplay(const QByteArray &bytes) = 0;
    // Why no symbol of this kind can be made at all (its encoder library is not installed);
    // empty when it can.
    virtual QString unavailableReason() const { return QString(); }

    // --- flags ---
    virtual bool canChangeHaveChecksum() const = 0;
    virtual bool haveChecksum() const { return m_haveChecksum; }
    virtual void setHaveChecksum(bool on);
    virtual bool canChangeHaveBearerBar() const { return false; }
    virtual bool haveBearerBar() const { return m_haveBearerBar; }
    virtual void setHaveBearerBar(bool on);
    virtual QByteArray checksum(const QByteArray &code);

    // Draws the symbol with (0, 0) at the top-left corner of the image, y downwards: bars and
    // modules as filled vector paths in the painter's current brush colour.
    void draw(CDDDrawer &drawer);
    virtual void draw(QPainter &painter);
    // The symbol as one path (bars or modules, and the glyphs of the human-readable line).
    virtual QPainterPath symbolPath() = 0;

    // --- non-virtual operations ---
    void saveSize();
    void setLayoutPending(bool pending = true) { m_layoutPending = pending; }
    bool layoutPending() const { return m_layoutPending; }
    int32_t inputType() const { return m_inputType; }
    void setInputType(int32_t type) { m_inputType = type; }
    int32_t itemIndex() const { return m_itemIndex; }
    void setItemIndex(int32_t index) { m_itemIndex = index; }

    // Checks one data item; answers the bytes to keep and sets `error` to the message of a
    // refused item (empty when accepted).
    QByteArray validateAndConstructValueForDataArray(const QString &text, QString *error);
    // One {"strN": 1-based position, "error": message} map per refused string; empty when all pass.
    QVariantList validateDataArray(const QStringList &items);

    // How the data items were read from a file (file, delimiter, column, encoding, header row).
    void setFTOpenFileDataOptions(const FTOpenFileDataOptions &options);
    const FTOpenFileDataOptions &ftOpenFileDataOptions() const { return m_fileOptions; }

    // Reads the data items from the file that `options` describe (readDataFromFile) and, when it
    // gave at least one line, makes them the data items (refused lines are dropped) and the
    // options the current ones. Answers false with a message in `error`, changing nothing, when
    // the options name no file or the file cannot be read, is too large, is not valid text in
    // the chosen encoding or holds no line. `refused` gets validateDataArray's list for the
    // lines read; a file whose every line is refused still replaces the items (the label then
    // shows the invalid-data mark), and the caller reports the list.
    bool readDataArrayFromFile(const FTOpenFileDataOptions &options, QString *error,
                               QVariantList *refused = nullptr);

    void serialize(const CDDArchive &archive);

    // The barcode type of the object, 0 to 11 (for the data checks that depend on it).
    virtual int barcodeType() const = 0;

protected:
    void willChange(const char *key) { if (m_owner) m_owner->barcodeWillChange(key); }
    void didChange(const char *key) { if (m_owner) m_owner->barcodeDidChange(key); }
    // Construction steps every concrete class runs: default data, standard constraint on, layout
    // pass, standard constraint off.
    void finishConstruction(const QByteArray &defaultData);
    // The base's layout pass (the grid codes rebuild their grid first).
    void baseUpdate();
    // Font of the same family at another size, set through setFont.
    void scaleFontForModuleWidth(double oldWidth);
    // Text line under the bars, centred on the image, baseline at image height + point size.
    void addCentredText(QPainterPath &path, const QByteArray &asciiText);

    double m_moduleWidth = 0.0;
    double m_imageHeight = 0.0;
    bool m_constrainStandard = false;
    bool m_haveChecksum = false;
    bool m_haveBearerBar = false;
    bool m_haveHumanReadableText = true;
    QFont m_font;
    int32_t m_inputType = kValue;
    QList<QByteArray> m_dataItems;
    int32_t m_itemIndex = 0;
    QByteArray m_dataValue;
    qint64 m_startNumber = 1;
    qint64 m_increment = 1;
    uint32_t m_zerosDigits = 1;
    bool m_layoutPending = true;
    double m_savedOriginX;
    double m_savedOriginY;
    double m_savedSizeX;
    double m_savedSizeY;
    QByteArray m_counterText;
    FTOpenFileDataOptions m_fileOptions;

private:
    QByteArray counterText();
    // setDataArray, listing the refused items as validateDataArray does when `refused` is given.
    void takeDataArray(const QStringList &items, QVariantList *refused);
    BarcodeOwner *m_owner = nullptr;
};
