/*
 * Turns a string of digits into the bars of an Interleaved 2 of 5 symbol. Characters become values
 * 0 to 9 in ascii2code, drawnValues makes their count even, and symbolPath weaves the patterns of
 * each pair together between start and stop, then lays rectangles from left to right. Lengths are
 * counted in modules and scaled when drawn, so the total in qtyModuleWidthForImageWidth has to
 * match what symbolPath advances.
 */
#include "barcode/Barcode_i2of5.h"

#include <QDebug>

namespace {
// Two of the five elements are wide. N and W leave open whether an element is bar or space, which
// its position decides; the letters of start and stop settle it themselves.
const char *const kDigitPatterns[10] = {"NNWWN", "WNNNW", "NWNNW", "WWNNN", "NNWNW",
                                        "WNWNN", "NWWNN", "NNNWW", "WNNWN", "NWNWN"};
const char kStart[] = "bsbs";
const char kStop[] = "Bsb";
constexpr double kWide = 2.2;
constexpr double kBearerModules = 3;
} // namespace

Barcode_i2of5::Barcode_i2of5(BarcodeOwner *owner) : Barcode(owner)
{
    m_moduleWidth = 0.72;
    finishConstruction(QByteArrayLiteral("111111111"));
}

Barcode_i2of5::~Barcode_i2of5() = default;

void Barcode_i2of5::setModuleWidth(double width)
{
    // Read before the base call replaces it, because the font is scaled from the old width.
    const double old = m_moduleWidth;
    Barcode::setModuleWidth(width);
    scaleFontForModuleWidth(old);
}

double Barcode_i2of5::qtyModuleWidthForImageWidth()
{
    qsizetype n = encodedData().size();
    // A digit takes 3 narrow and 2 wide elements, 3 + 2 * 2.2 = 7.4 modules; start adds 4 and stop
    // 2.2 + 2. Nine values without bearer bars count as ten: 74 + 20 + 8.2 = 102.2 modules.
    n += n % 2;
    return double(n) * 7.4 + qtyModuleWidthForLeftQuietZone() + qtyModuleWidthForRightQuietZone() + 4.0
           + 2.2 + 2.0;
}

double Barcode_i2of5::minImageHeight()
{
    // The floor of 18 holds until the symbol without its quiet zones is wider than 120.
    return std::max(0.15 * (imageWidth() - moduleWidth() * (qtyModuleWidthForLeftQuietZone()
                                                            + qtyModuleWidthForRightQuietZone())),
                    18.0);
}

QByteArray Barcode_i2of5::ascii2code(const QByteArray &text)
{
    QByteArray code;
    for (char c : text) {
        // One character that is no digit empties the whole result, which validStringForData takes
        // as invalid.
        if (c < '0' || c > '9')
            return QByteArray();
        code.append(char(c - '0'));
    }
    return code;
}

QByteArray Barcode_i2of5::code2ascii(const QByteArray &code)
{
    QByteArray text;
    for (char v : code) {
        if (uchar(v) > 9)
            return QByteArray();
        text.append(char('0' + v));
    }
    return text;
}

bool Barcode_i2of5::validStringForData(const QByteArray &bytes)
{
    return bytes.isEmpty() || !ascii2code(bytes).isEmpty();
}

QByteArray Barcode_i2of5::checksum(const QByteArray &code)
{
    // Weights run 3, 1, 3 from the last digit, so a leading zero changes nothing. For 1234: 12 + 3
    // + 6 + 1 = 22, check digit 8.
    int sum = 0, weight = 3;
    for (qsizetype i = code.size() - 1; i >= 0; --i) {
        sum += uchar(code.at(i)) * weight;
        weight = weight == 3 ? 1 : 3;
    }
    return QByteArray(1, char(sum % 10 == 0 ? 0 : 10 - sum % 10));
}

QByteArray Barcode_i2of5::drawnValues()
{
    QByteArray values = encodedData();
    if (values.size() % 2)
        values.prepend(char(0));
    return values;
}

QPainterPath Barcode_i2of5::symbolPath()
{
    const QByteArray values = drawnValues();
    QByteArray patterns(kStart);
    for (qsizetype p = 0; p + 1 < values.size(); p += 2) {
        const char *first = kDigitPatterns[uchar(values.at(p)) % 10];
        const char *second = kDigitPatterns[uchar(values.at(p + 1)) % 10];
        for (int j = 0; j < 5; ++j) {
            patterns.append(first[j]);
            patterns.append(second[j]);
        }
    }
    patterns.append(kStop);

    QPainterPath path;
    // The bearer bars overlap at the corners; odd-even filling would leave those corners blank.
    path.setFillRule(Qt::WindingFill);
    const double m = moduleWidth();
    const double h = imageHeight();
    const double t = kBearerModules * m;
    const bool bearer = haveBearerBar();
    const double top = bearer ? t : 0;
    const double barHeight = bearer ? h - 2 * t : h;
    double x = m * qtyModuleWidthForLeftQuietZone();
    const qsizetype startLength = qsizetype(sizeof kStart - 1);
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        const char c = patterns.at(i);
        double w = 0;
        bool bar = false;
        switch (c) {
        case 'b': w = 1; bar = true; break;
        case 'B': w = kWide; bar = true; break;
        case 's': w = 1; break;
        case 'N':
        case 'W':
            w = c == 'W' ? kWide : 1;
            // Counted from the end of the start pattern, even places hold the first digit's
            // elements (bars), odd places the second's (spaces).
            bar = (i - startLength) % 2 == 0;
            break;
        default: qWarning("other char %c %i", c, int(c)); continue;
        }
        if (bar && barHeight > 0)
            path.addRect(QRectF(x, top, w * m, barHeight));
        x += w * m;
    }
    if (bearer && h - t > 0) {
        const double modules = qtyModuleWidthForImageWidth();
        const double width = modules * m;
        path.addRect(QRectF(0, 0, t, h));
        path.addRect(QRectF((modules - kBearerModules) * m, 0, t, h));
        path.addRect(QRectF(0, 0, width, t));
        path.addRect(QRectF(0, h - t, width, t));
    }
    addCentredText(path, code2ascii(values));
    return path;
}
