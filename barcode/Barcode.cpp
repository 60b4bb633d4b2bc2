/*
 * Holds what the barcode symbologies share: the symbol's size, the data it shows, its text line,
 * drawing and storage. Sizes rest on two numbers, the module width and the bar height; the whole
 * width is the module width times the symbology's module count, and the text line adds to the
 * height. Data comes from a single value, a list of items or a counter, and data() picks the one
 * for the current label before encodedData() encodes it. Reading an archive fills the fields
 * directly and marks the layout pending; the next getter that calls update() then applies the
 * limits and lets the owner keep its anchor.
 */
#include "barcode/Barcode.h"

#include "barcode/BarcodeArchiveText.h"
#include "barcode/BarcodeTextEncoding.h"
#include "foundation/CDDArchive.h"
#include "foundation/CDDDrawer.h"
#include "foundation/FTBundle.h"

#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QTransform>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace {

// NaN in the saved frame means that no frame was saved; infinity as a maximum means no upper
// limit.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Counter texts are padded to at most this many digits, whatever a document stores.
constexpr uint32_t kMaxCounterDigits = 255;

// Metrics and outlines are taken at this pixel size and scaled, so that they grow exactly in
// proportion to the point size, whatever device draws them and whatever the hinting does.
constexpr int kReferencePixels = 1024;

// The pixel size replaces the point size, so fonts that differ only in point size become the same
// reference font.
QFont referenceFont(const QFont &font)
{
    QFont reference(font);
    reference.setPixelSize(kReferencePixels);
    return reference;
}

} // namespace

QString barcodeDefaultFontFamily()
{
    return QStringLiteral("DejaVu Sans");
}

// A size that is zero, negative or NaN becomes 1 point, as Qt takes only sizes above zero. Kerning
// is off because widths are summed from single advances, and font merging is off so that no
// character is borrowed from another font.
QFont barcodeFont(const QString &family, double pointSize)
{
    QFont font(family);
    font.setPointSizeF(pointSize > 0 ? pointSize : 1.0);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    font.setKerning(false);
    return font;
}

namespace {

// Outlines and advances of single characters at the reference size, per font. The text line
// of a barcode is drawn character by character (no kerning, no ligatures), so a symbol's digits
// cost one lookup each instead of a pass through the font engine.
struct Glyph
{
    QPainterPath outline;
    double advance = 0;
};

const Glyph &glyphFor(const QFont &font, QChar c)
{
    static QMutex mutex;
    static QHash<QString, QHash<char16_t, Glyph>> cache;
    const QFont reference = referenceFont(font);
    QMutexLocker lock(&mutex);
    // The key is taken from the reference font, so 9 and 12 points of one family share their
    // glyphs.
    QHash<char16_t, Glyph> &glyphs = cache[reference.key()];
    auto it = glyphs.find(c.unicode());
    if (it == glyphs.end()) {
        Glyph glyph;
        glyph.outline.addText(QPointF(0, 0), reference, QString(c));
        glyph.advance = QFontMetricsF(reference).horizontalAdvance(c);
        it = glyphs.insert(c.unicode(), glyph);
    }
    return *it;
}

} // namespace

// Sums the advances at 1024 pixels and scales once: advances adding up to 2048 give 18 at 9
// points.
double barcodeTextWidth(const QFont &font, const QString &text)
{
    double width = 0;
    for (QChar c : text)
        width += glyphFor(font, c).advance;
    return width * font.pointSizeF() / kReferencePixels;
}

double barcodeFontDescent(const QFont &font)
{
    return QFontMetricsF(referenceFont(font)).descent() * font.pointSizeF() / kReferencePixels;
}

// Lays the characters out at the reference size from a pen at 0, then scales and moves the whole
// path at once. The point x, y is the left end of the baseline, not the top of the text.
QPainterPath barcodeTextPath(const QFont &font, double x, double y, const QString &text)
{
    QPainterPath glyphs;
    // With winding fill, neighbouring outlines that overlap stay filled; the default odd-even rule
    // would leave holes there.
    glyphs.setFillRule(Qt::WindingFill);
    double pen = 0;
    for (QChar c : text) {
        const Glyph &glyph = glyphFor(font, c);
        // A space has no outline but still moves the pen.
        if (!glyph.outline.isEmpty())
            glyphs.addPath(glyph.outline.translated(pen, 0));
        pen += glyph.advance;
    }
    const double scale = font.pointSizeF() / kReferencePixels;
    return QTransform(scale, 0, 0, scale, x, y).map(glyphs);
}

// ---------------------------------------------------------------------------------------------

Barcode::Barcode(BarcodeOwner *owner)
    : m_font(barcodeFont(barcodeDefaultFontFamily(), 9.0)),
      m_savedOriginX(kNaN), m_savedOriginY(kNaN), m_savedSizeX(kNaN), m_savedSizeY(kNaN),
      m_owner(owner)
{
}

Barcode::~Barcode() = default;

// Gives a new symbol its first data and height. Turning the constraint on sets the height to the
// symbology's minimum, and turning it off again lifts the limits but keeps that height.
void Barcode::finishConstruction(const QByteArray &defaultData)
{
    setDataValue(defaultData);
    setConstrainStandard(true);
    update();
    setConstrainStandard(false);
}

double Barcode::GetSizeX()
{
    return imageWidth();
}

// The text line takes the point size plus the descent below its baseline: bars of 50 with a 9
// point font whose descent is 2 make 61. SetSize() takes the same amount off again, so both must
// compute it alike.
double Barcode::GetSizeY()
{
    double text = 0.0;
    if (haveHumanReadableText()) {
        const QFont f = font();
        text = float(f.pointSizeF() + barcodeFontDescent(f));
    }
    return imageHeight() + text;
}

void Barcode::SetSize(double w, double h)
{
    setImageWidth(w); // may scale the font, and with it the text line
    double text = 0.0;
    if (haveHumanReadableText()) {
        const QFont f = font();
        text = float(f.pointSizeF() + barcodeFontDescent(f));
    }
    // The width was set first because the text height must be read from the font as it is
    // afterwards. A height smaller than the text line leaves bars of height 0 when no standard
    // limits apply.
    setImageHeight(h - text);
}

void Barcode::update()
{
    baseUpdate();
}

// Settles a pending layout once: applies the limits to the stored sizes, then hands the owner the
// frame from before the change so that it can keep its anchor.
void Barcode::baseUpdate()
{
    if (!m_layoutPending)
        return;
    // Lowered before anything else, since moduleWidth() and imageHeight() call update() themselves
    // and would recurse without end.
    m_layoutPending = false;
    // Passing the stored values through their own setters is not idle: with the standard's limits
    // on, a stored width of 0.1 under a minimum of 0.2 becomes 0.2.
    setModuleWidth(moduleWidth());
    setImageHeight(imageHeight());
    if (std::isnan(m_savedOriginX) || std::isnan(m_savedOriginY) || std::isnan(m_savedSizeX)
        || std::isnan(m_savedSizeY))
        return;
    const double x0 = m_savedOriginX, y0 = m_savedOriginY, w0 = m_savedSizeX, h0 = m_savedSizeY;
    // The frame is copied and cleared before the owner is called, so each saved frame serves one
    // update and a nested one finds none.
    m_savedOriginX = m_savedOriginY = m_savedSizeX = m_savedSizeY = kNaN;
    if (m_owner)
        m_owner->barcodeOwnerKeepAnchor(x0, y0, w0, h0);
}

// Call this before the change whose effect on the frame is to be made good; baseUpdate() uses the
// frame up. Without an owner the frame stays unset.
void Barcode::saveSize()
{
    if (!m_owner)
        return;
    m_owner->barcodeOwnerFrame(&m_savedOriginX, &m_savedOriginY, &m_savedSizeX, &m_savedSizeY);
}

QFont Barcode::font()
{
    update();
    return m_font;
}

void Barcode::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    // The height is announced along with the font because the text line is part of it. Both
    // notices come before the assignment.
    willChange("sizeY");
    willChange("textFont");
    m_font = font;
    didChange("textFont");
    didChange("sizeY");
}

// Turning the constraint on sets the bars to the minimum height even if they were taller. The
// module width is left alone until it is next set.
void Barcode::setConstrainStandard(bool on)
{
    m_constrainStandard = on;
    if (on)
        setImageHeight(minImageHeight());
}

double Barcode::maxModuleWidth() const
{
    return kInfinity;
}

double Barcode::moduleWidth()
{
    update();
    return m_moduleWidth;
}

void Barcode::setModuleWidth(double width)
{
    // The minimum is applied last, so it wins if the two limits ever cross.
    if (m_constrainStandard)
        width = std::max(std::min(width, maxModuleWidth()), minModuleWidth());
    // Tested after the limits, so a negative width is raised to the minimum when they are on and
    // refused when they are off. NaN passes through the limits and is refused here; a width of 0
    // is accepted.
    if (!std::isfinite(width) || width < 0)
        return;
    if (width == m_moduleWidth)
        return;
    willChange("barcodeScale");
    m_moduleWidth = width;
    didChange("barcodeScale");
}

// Call this after m_moduleWidth has changed, with the width from before: 9 points at a change from
// 1 to 1.5 become 13.5. An old width of 0 gives no ratio, and a new width of 0 would give no
// usable size, so both leave the font as it is.
void Barcode::scaleFontForModuleWidth(double oldWidth)
{
    if (oldWidth == 0.0 || m_moduleWidth == oldWidth)
        return;
    const double size = m_font.pointSizeF() / oldWidth * m_moduleWidth;
    if (size > 0 && std::isfinite(size))
        setFont(barcodeFont(m_font.family(), size));
}

double Barcode::minImageWidth()
{
    return minModuleWidth() * qtyModuleWidthForImageWidth();
}

double Barcode::maxImageWidth()
{
    return maxModuleWidth() * qtyModuleWidthForImageWidth();
}

double Barcode::imageWidth()
{
    return moduleWidth() * qtyModuleWidthForImageWidth();
}

// The width is reached through the module width: 190 over 95 modules gives 2. With limits on, the
// resulting width can differ from the one asked for; with no modules nothing changes.
void Barcode::setImageWidth(double width)
{
    const double modules = qtyModuleWidthForImageWidth();
    if (modules > 0)
        setModuleWidth(width / modules);
}

double Barcode::maxImageHeight()
{
    return kInfinity;
}

double Barcode::imageHeight()
{
    update();
    return m_imageHeight;
}

void Barcode::setImageHeight(double height)
{
    if (m_constrainStandard)
        height = std::max(std::min(height, maxImageHeight()), minImageHeight());
    if (!std::isfinite(height))
        return;
    // A negative height becomes 0, whereas NaN or infinity above leaves the old height.
    height = std::max(height, 0.0);
    if (height == m_imageHeight)
        return;
    willChange("sizeY");
    m_imageHeight = height;
    didChange("sizeY");
}

double Barcode::textHeight()
{
    return font().pointSizeF();
}

// Data the symbology refuses is dropped without notice and the earlier value stays.
void Barcode::setDataValue(const QByteArray &bytes)
{
    if (validStringForData(bytes))
        m_dataValue = bytes;
}

void Barcode::setDataArray(const QStringList &items)
{
    takeDataArray(items, nullptr);
}

// Replaces the items with those that pass the check. Refused ones are left out, so item positions
// can differ from line numbers; strN counts lines from 1. If the second of three lines fails, two
// items remain and strN is 2.
void Barcode::takeDataArray(const QStringList &items, QVariantList *refused)
{
    m_dataItems.clear();
    for (qsizetype i = 0; i < items.size(); ++i) {
        QString error;
        const QByteArray bytes = validateAndConstructValueForDataArray(items.at(i), &error);
        if (error.isEmpty())
            m_dataItems.append(bytes);
        else if (refused)
            refused->append(QVariantMap{{QStringLiteral("strN"), int(i + 1)}, {QStringLiteral("error"), error}});
    }
}

qint64 Barcode::getStartNumber()
{
    update();
    return m_startNumber;
}

qint64 Barcode::getIncrement()
{
    update();
    return m_increment;
}

uint32_t Barcode::getZerosDigits()
{
    update();
    return m_zerosDigits;
}

QByteArray Barcode::data()
{
    switch (m_inputType) {
    case kValue:
        return m_dataValue;
    case kDataItems: {
        if (m_dataItems.isEmpty())
            return QByteArray();
        update();
        const qsizetype n = m_dataItems.size();
        // The remainder of a negative index is negative in C++, so n is added and the remainder
        // taken again: with 3 items, index -1 gives 2, the last item, and index 7 gives 1.
        const qsizetype i = ((qsizetype(m_itemIndex) % n) + n) % n;
        return m_dataItems.at(i);
    }
    case kCounter:
        return counterText();
    default:
        return QByteArray();
    }
}

QByteArray Barcode::counterText()
{
    // The counter value of the current label; a value beyond the 64-bit range gives no text
    // (the label shows the invalid-data mark), never a wrapped-around number.
    qint64 step = 0, value = 0;
    const qint64 start = getStartNumber();
    // Start 100 with increment -5 gives 85 at index 3.
    if (__builtin_mul_overflow(qint64(m_itemIndex), getIncrement(), &step)
        || __builtin_add_overflow(start, step, &value)) {
        m_counterText.clear();
        return m_counterText;
    }
    const uint32_t digits = std::min(getZerosDigits(), kMaxCounterDigits);
    const bool fixedLength = !canChangeZerosDigits();
    // A fixed-length counter wraps below zero as an odometer does: with 3 digits, -1 plus 1000
    // gives 999. The bound is 18 because 10 to the 18th still fits in 64 bits and 10 to the 19th
    // does not.
    if (fixedLength && value < 0 && digits <= 18) {
        qint64 power = 1;
        for (uint32_t i = 0; i < digits; ++i)
            power *= 10;
        value += power; // cannot overflow: value is negative and power positive
    }
    // The padding is capped at 255, so the 32 spare bytes leave room for the terminator.
    char buffer[kMaxCounterDigits + 32];
    std::snprintf(buffer, sizeof buffer, "%0*lld", int(digits), static_cast<long long>(value));
    QByteArray text(buffer);
    // Keeping the last digits makes the counter roll over at the top: with 3 digits, 1000 becomes
    // 000.
    if (fixedLength && digits > 0 && text.size() > qsizetype(digits))
        text = text.right(digits);
    if (!validStringForData(text))
        text.clear();
    m_counterText = text;
    return m_counterText;
}

// The checksum is computed from the encoded data and appended to it, not to the raw input.
QByteArray Barcode::encodedData()
{
    QByteArray code = ascii2code(data());
    if (haveChecksum())
        code += checksum(code);
    return code;
}

void Barcode::setHaveChecksum(bool on)
{
    if (canChangeHaveChecksum())
        m_haveChecksum = on;
}

void Barcode::setHaveBearerBar(bool on)
{
    if (canChangeHaveBearerBar())
        m_haveBearerBar = on;
}

// The base has no checksum; the empty result appends nothing.
QByteArray Barcode::checksum(const QByteArray &)
{
    return QByteArray();
}

void Barcode::draw(CDDDrawer &drawer)
{
    if (QPainter *painter = drawer.painter())
        draw(*painter);
}

void Barcode::draw(QPainter &painter)
{
    const QPainterPath path = symbolPath();
    if (path.isEmpty())
        return;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // A painter without a brush would fill nothing, so black stands in.
    painter.fillPath(path, painter.brush().style() == Qt::NoBrush ? QBrush(Qt::black) : painter.brush());
    painter.restore();
}

// Puts the baseline one point size below the bars; the descent hangs below that, which is the room
// GetSizeY() counts.
void Barcode::addCentredText(QPainterPath &path, const QByteArray &asciiText)
{
    if (!haveHumanReadableText() || asciiText.isEmpty())
        return;
    const QString text = QString::fromLatin1(asciiText);
    const QFont f = font();
    // Text wider than the symbol gives a negative x and sticks out equally on both sides: 120 over
    // 100 starts at -10.
    const double x = (imageWidth() - barcodeTextWidth(f, text)) / 2;
    path.addPath(barcodeTextPath(f, x, imageHeight() + f.pointSizeF(), text));
}

// Turns one text into the bytes to encode. If the symbology refuses it, it is tried again without
// its check character, for lists that carry one. The bytes are returned even on failure, so
// callers must look at the error, which is empty on success.
QByteArray Barcode::validateAndConstructValueForDataArray(const QString &text, QString *error)
{
    error->clear();
    QByteArray bytes;
    barcodeEncodeText(text, barcodeCharsetForType(barcodeType()), &bytes);
    if (!validStringForData(bytes)) {
        // This type is cut down to six digits: 1234565 gives 123456, and 01234565 loses its
        // leading 0 as well and gives 123456 too.
        if (barcodeType() == 7) {
            if (bytes.size() == 7)
                bytes = bytes.startsWith('0') ? bytes.mid(1, 6) : bytes.left(6);
            else if (bytes.size() == 8 && bytes.startsWith('0'))
                bytes = bytes.mid(1, 6);
        } else if (haveChecksum() && !bytes.isEmpty()) {
            bytes.chop(1);
        }
        if (!validStringForData(bytes))
            *error = FTLocalizedString(QStringLiteral("Unsupported character(s)"), QStringLiteral("cc"));
    }
    // Valid characters are not enough, since the number of them may not suit the symbology. A
    // specific reason from unavailableReason() goes before the general message.
    if (error->isEmpty() && !dataIsReadyForDisplay(bytes)) {
        const QString unavailable = unavailableReason();
        *error = !unavailable.isEmpty() ? unavailable
                                        : FTLocalizedString(QStringLiteral("Insufficient or excessive number of characters"),
                                                            QStringLiteral("cc"));
    }
    return bytes;
}

// Runs the check of takeDataArray() but leaves the stored items untouched.
QVariantList Barcode::validateDataArray(const QStringList &items)
{
    QVariantList refused;
    for (qsizetype i = 0; i < items.size(); ++i) {
        QString error;
        validateAndConstructValueForDataArray(items.at(i), &error);
        if (!error.isEmpty())
            refused.append(QVariantMap{{QStringLiteral("strN"), int(i + 1)}, {QStringLiteral("error"), error}});
    }
    return refused;
}

void Barcode::setFTOpenFileDataOptions(const FTOpenFileDataOptions &options)
{
    if (options != m_fileOptions)
        m_fileOptions = options;
}

// On false the items and file options stay as they were. True means that lines were read, not that
// they were accepted: each may be in the refused list, leaving no items.
bool Barcode::readDataArrayFromFile(const FTOpenFileDataOptions &options, QString *error, QVariantList *refused)
{
    error->clear();
    if (refused)
        refused->clear();
    QString reason;
    const std::optional<QStringList> lines = readDataFromFile(options, &reason);
    if (!lines) {
        *error = FTLocalizedString(QStringLiteral("No data file was chosen."), QStringLiteral("cc"));
        return false;
    }
    if (lines->isEmpty()) {
        *error = reason.isEmpty()
            ? FTLocalizedString(QStringLiteral("The data file \"%1\" holds no line."), QStringLiteral("cc"))
                  .arg(options.file())
            : reason;
        return false;
    }
    // One pass checks and keeps the lines (a file may hold many thousands).
    QVariantList list;
    takeDataArray(*lines, &list);
    if (refused)
        *refused = list;
    // Kept only after a successful read, so the stored options belong to the file the items came
    // from.
    setFTOpenFileDataOptions(options);
    return true;
}

namespace {
// These names are the keys in saved documents; changing one cuts off the values already stored
// under it.
const char kOptionsFileName[] = "BarCodeOpenFileDataOptionsFileName";
const char kOptionsDelimiter[] = "BarCodeOpenFileDataOptionsDelimiter";
const char kOptionsNumberField[] = "BarCodeOpenFileDataOptionsNumberField";
const char kOptionsEncoding[] = "BarCodeOpenFileDataOptionsEncoding";
const char kOptionsSkipFirstRow[] = "BarCodeOpenFileDataOptionsSkipFirstRow";

// An unsigned stored number; a signed one (the large encoding numbers written as negative
// 32-bit values) is taken by its bits.
bool readUnsigned(const CDDArchive &archive, const char *key, unsigned *value)
{
    if (archive.GetData(key, value))
        return true;
    // The bits are kept, so a stored -1 becomes 4294967295.
    int number = 0;
    if (!archive.GetData(key, &number))
        return false;
    *value = unsigned(number);
    return true;
}

FTOpenFileDataOptions readFileOptions(const CDDArchive &archive)
{
    QString file, delimiter;
    unsigned column = 0, encoding = FTOpenFileDataOptions::kUTF8;
    bool skip = false;
    archive.GetData(kOptionsFileName, &file);
    archive.GetData(kOptionsDelimiter, &delimiter);
    readUnsigned(archive, kOptionsNumberField, &column);
    readUnsigned(archive, kOptionsEncoding, &encoding);
    archive.GetData(kOptionsSkipFirstRow, &skip);
    return FTOpenFileDataOptions(file, delimiter, column, encoding, skip);
}
} // namespace

// Writes or reads the same keys, depending on the archive's direction. Reading sets the fields
// without their setters, so no change notices are sent and no limits applied until the next
// update.
void Barcode::serialize(const CDDArchive &archive)
{
    const BarcodeCharset itemCharset = barcodeCharsetForType(barcodeType());
    if (archive.storing) {
        archive.SetData("BarcodeModuleWidth", m_moduleWidth);
        archive.SetData("BarcodeHeight", m_imageHeight);
        // A null file name or delimiter writes nothing.
        archive.SetData(kOptionsFileName, m_fileOptions.file());
        archive.SetData(kOptionsDelimiter, m_fileOptions.delimiter());
        archive.SetData(kOptionsNumberField, m_fileOptions.column());
        archive.SetData(kOptionsEncoding, m_fileOptions.encoding());
        archive.SetData(kOptionsSkipFirstRow, m_fileOptions.skipFirstRow());
        QVariantList items;
        // Items are stored as text and encoded again on reading, so both directions must use the
        // charset of the same barcode type.
        for (const QByteArray &item : m_dataItems)
            items.append(barcodeDecodeText(item, itemCharset));
        archive.SetData("BarcodeDataArray", items);
        archive.SetData("BarcodeDataValue", barcodeDataToArchiveText(m_dataValue));
        archive.SetData("BarcodeHaveCheckSum", m_haveChecksum);
        archive.SetData("BarcodeHaveBearerBar", m_haveBearerBar);
        archive.SetData("BarcodeHaveHumanReadableText", m_haveHumanReadableText);
        archive.SetData("BarcodeFont", m_font);
        archive.SetData("BarcodeInputType", int(m_inputType));
        archive.SetData("BarcodeConstrainStandard", m_constrainStandard);
        archive.SetData("Start Number", static_cast<long long>(m_startNumber));
        archive.SetData("Increment", static_cast<long long>(m_increment));
        archive.SetData("Digits Count", static_cast<unsigned int>(m_zerosDigits));
        return;
    }

    double height = m_imageHeight;
    if (archive.GetData("BarcodeHeight", &height) && std::isfinite(height))
        m_imageHeight = std::max(height, 0.0);
    int input = m_inputType;
    if (archive.GetData("BarcodeInputType", &input))
        m_inputType = input;
    archive.GetData("BarcodeConstrainStandard", &m_constrainStandard);
    archive.GetData("BarcodeHaveCheckSum", &m_haveChecksum);
    archive.GetData("BarcodeHaveBearerBar", &m_haveBearerBar);
    // Starts as true and is copied whatever GetData answers, unlike the flags above, which are
    // read straight into their fields.
    bool text = true;
    archive.GetData("BarcodeHaveHumanReadableText", &text);
    m_haveHumanReadableText = text;
    double width = m_moduleWidth;
    // Stricter than setModuleWidth(): a stored width of 0 is passed over too.
    if (archive.GetData("BarcodeModuleWidth", &width) && std::isfinite(width) && width > 0)
        m_moduleWidth = width;
    const QVariant items = archive.value("BarcodeDataArray");
    // A missing list keeps the present items, while an empty one clears them.
    if (items.typeId() == QMetaType::QVariantList) {
        m_dataItems.clear();
        for (const QVariant &item : items.toList()) {
            QByteArray bytes;
            barcodeEncodeText(item.toString(), itemCharset, &bytes);
            m_dataItems.append(bytes);
        }
    }
    m_fileOptions = readFileOptions(archive);
    // A record without the value holds the empty value, not the new symbology's default.
    QString value;
    m_dataValue.clear();
    if (archive.GetData("BarcodeDataValue", &value))
        barcodeDataFromArchiveText(value, &m_dataValue);
    QFont font;
    // Only family and size are taken from the record; barcodeFont() sets hinting, merging and
    // kerning afresh.
    if (archive.GetData("BarcodeFont", &font))
        m_font = barcodeFont(font.family(), font.pointSizeF());
    long long number = 0;
    if (archive.GetData("Start Number", &number))
        m_startNumber = number;
    if (archive.GetData("Increment", &number))
        m_increment = number;
    unsigned int digits = 0;
    if (archive.GetData("Digits Count", &digits))
        m_zerosDigits = digits;
    // Set last, once the fields are read: the next update() applies the limits and, if saveSize()
    // was called before, lets the owner keep its anchor.
    m_layoutPending = true;
}
