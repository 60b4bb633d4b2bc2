/*
 * Draws the EAN and UPC symbols from strings that hold one letter per module. The base class
 * checks digits, computes the check digit, ties the font size to the module width and turns a
 * pattern string into rectangles; each concrete class builds its own patternString() and places
 * its digits in symbolPath(). Both read encodedData(), so bars and printed digits agree. Text
 * offsets are counted in modules from the left edge, quiet zone included, and have to follow any
 * change to the quiet zones or guards.
 */
#include "barcode/Barcode_EAN.h"

#include <QDebug>

#include <cmath>

namespace {

// Seven modules a digit. kR is kL with bars and spaces swapped, and kG is kR read backwards: for
// 0, "wwwbbwb", "bbbwwbw" and "wbwwbbb". An edit to one table has to keep these relations.
const char *const kL[10] = {"wwwbbwb", "wwbbwwb", "wwbwwbb", "wbbbbwb", "wbwwwbb",
                            "wbbwwwb", "wbwbbbb", "wbbbwbb", "wbbwbbb", "wwwbwbb"};
const char *const kG[10] = {"wbwwbbb", "wbbwwbb", "wwbbwbb", "wbwwwwb", "wwbbbwb",
                            "wbbbwwb", "wwwwbwb", "wwbwwwb", "wwwbwwb", "wwbwbbb"};
const char *const kR[10] = {"bbbwwbw", "bbwwbbw", "bbwbbww", "bwwwwbw", "bwbbbww",
                            "bwwbbbw", "bwbwwww", "bwwwbww", "bwwbwww", "bbbwbww"};
// Row = first digit of an EAN-13, column = one of the six left digits; "A" picks kL and "B" picks
// kG.
const char *const kFirstDigitParity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                           "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
const char *const kUPCEParity[10] = {"BBBAAA", "BBABAA", "BBAABA", "BBAAAB", "BABBAA",
                                     "BAABBA", "BAAABB", "BABABA", "BABAAB", "BAABAB"};
const char kNormalGuard[] = "LHL";
const char kCentreGuard[] = "HLHLH";
const char kUPCEEndGuard[] = "HLHLHL";

int digit(const QByteArray &values, int i)
{
    // A missing digit reads as 0 and the remainder keeps the result within 0-9, so short data
    // cannot index past the pattern tables.
    return i < values.size() ? uchar(values.at(i)) % 10 : 0;
}

} // namespace

Barcode_EAN::Barcode_EAN(BarcodeOwner *owner) : Barcode(owner)
{
    m_haveChecksum = true;
    m_moduleWidth = 0.936;
}

Barcode_EAN::~Barcode_EAN() = default;

double Barcode_EAN::textLine()
{
    const QFont f = font();
    return f.pointSizeF() + barcodeFontDescent(f);
}

double Barcode_EAN::textAddition()
{
    // Without text the long guard bars still reach 5 modules below the others, as addBars draws
    // them, and the height has to include that.
    return haveHumanReadableText() ? textLine() : 5 * moduleWidth();
}

double Barcode_EAN::GetSizeY()
{
    return imageHeight() + textAddition();
}

void Barcode_EAN::SetSize(double w, double h)
{
    setImageWidth(w); // the text follows the module width
    // The opposite of GetSizeY(): h covers bars and text, so with a text addition of 12 a height
    // of 80 leaves 68 for the bars.
    setImageHeight(h - textAddition());
}

void Barcode_EAN::setFont(const QFont &font)
{
    const double current = m_font.pointSizeF();
    const double requested = font.pointSizeF();
    // The size is turned into a module width, and setModuleWidth then derives the font from it:
    // going from 10 to 15 points takes a module of 0.936 to 1.404. A font set in pixels reports a
    // point size of -1 and changes nothing.
    if (current > 0 && requested > 0)
        setModuleWidth(m_moduleWidth * requested / current);
}

void Barcode_EAN::setModuleWidth(double width)
{
    Barcode::setModuleWidth(width);
    const double measured = barcodeTextWidth(m_font, QStringLiteral("000000"));
    if (measured <= 0)
        return;
    // Uses m_moduleWidth as the base class left it, not the requested width. If six digits measure
    // 40 at 12 points and a module is 0.936, the target is 41 * 0.936 = 38.376 and the size
    // becomes about 11.51.
    const double size = m_font.pointSizeF() * 41 * m_moduleWidth / measured;
    // Calls the base setFont on purpose: this class's own setFont calls setModuleWidth and would
    // recurse. Differences within 1e-9 are treated as rounding and leave the font alone.
    if (size > 0 && std::isfinite(size) && std::abs(size - m_font.pointSizeF()) > 1e-9)
        Barcode::setFont(barcodeFont(m_font.family(), size));
}

QByteArray Barcode_EAN::ascii2code(const QByteArray &text)
{
    QByteArray code;
    for (char c : text) {
        if (c < '0' || c > '9')
            return QByteArray();
        code.append(char(c - '0'));
    }
    return code;
}

QByteArray Barcode_EAN::code2ascii(const QByteArray &code)
{
    QByteArray text;
    for (char v : code) {
        if (uchar(v) > 9)
            return QByteArray();
        text.append(char('0' + v));
    }
    return text;
}

bool Barcode_EAN::validStringForData(const QByteArray &bytes)
{
    // Shorter text passes, so a number can be entered bit by bit; dataIsReadyForDisplay is what
    // asks for the exact count.
    if (bytes.size() > dataDigits())
        return false;
    return bytes.isEmpty() || !ascii2code(bytes).isEmpty();
}

int Barcode_EAN::checkDigit(const QByteArray &values)
{
    int sum = 0, weight = 3;
    // Weights run from the right, starting with 3, so one loop serves numbers of 7, 11 and 12
    // digits. For 978111111111 the sum is 12 * 3 + 21 = 57 and the check digit 3.
    for (qsizetype i = values.size() - 1; i >= 0; --i) {
        sum += uchar(values.at(i)) * weight;
        weight = weight == 3 ? 1 : 3;
    }
    return sum % 10 == 0 ? 0 : 10 - sum % 10;
}

QByteArray Barcode_EAN::checksum(const QByteArray &code)
{
    return QByteArray(1, char(checkDigit(code)));
}

void Barcode_EAN::addBars(QPainterPath &path, const QByteArray &patterns, double top, bool longEnds)
{
    const double m = moduleWidth();
    const double h = imageHeight();
    double x = m * qtyModuleWidthForLeftQuietZone();
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        const char c = patterns.at(i);
        // With longEnds the first and last digit get long bars too. In a 95-module pattern they
        // occupy modules 3-9 and 85-91, so the option suits only that layout.
        const bool isLong = c == 'L' || c == 'H' || (longEnds && ((i >= 3 && i <= 9) || (i >= 85 && i <= 91)));
        if (c == 'b' || c == 'L')
            path.addRect(QRectF(x, top, m, isLong ? h + 5 * m : h));
        else if (c != 'w' && c != 'H')
            qWarning("other char %c %i", c, int(c));
        // Spaces draw nothing but still take up their module.
        x += m;
    }
}

void Barcode_EAN::addText(QPainterPath &path, double x, double baseline, const QByteArray &text, const QFont &font)
{
    path.addPath(barcodeTextPath(font, x, baseline, QString::fromLatin1(text)));
}

QFont Barcode_EAN::smallFont(double factor)
{
    // Takes the default family, not the family of the current font.
    return barcodeFont(barcodeDefaultFontFamily(), font().pointSizeF() * factor);
}

QByteArray Barcode_EAN::digitText()
{
    // Read from encodedData() so that the check digit can be printed; data() holds only what was
    // entered.
    return code2ascii(encodedData());
}

// --- EAN-13 -----------------------------------------------------------------------------------

Barcode_EAN13::Barcode_EAN13(BarcodeOwner *owner, bool) : Barcode_EAN(owner) {}

Barcode_EAN13::Barcode_EAN13(BarcodeOwner *owner) : Barcode_EAN(owner)
{
    finishConstruction(QByteArrayLiteral("111111111111"));
}

QByteArray Barcode_EAN13::patternString()
{
    const QByteArray v = encodedData();
    // The first digit has no bars of its own; it is carried by the mix of L and G codes in the
    // next six. For 9 the row is "ABBABA", so digits 1, 4 and 6 of the left half use kL. The whole
    // is 3 + 42 + 5 + 42 + 3 = 95 modules, and 113 with the quiet zones.
    const char *parity = kFirstDigitParity[digit(v, 0)];
    QByteArray p(kNormalGuard);
    for (int i = 1; i <= 6; ++i)
        p += parity[i - 1] == 'A' ? kL[digit(v, i)] : kG[digit(v, i)];
    p += kCentreGuard;
    for (int i = 7; i <= 12; ++i)
        p += kR[digit(v, i)];
    p += kNormalGuard;
    return p;
}

QPainterPath Barcode_EAN13::symbolPath()
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    addBars(path, patternString(), 0);
    if (haveHumanReadableText()) {
        const QByteArray t = digitText();
        const QFont f = font();
        const double m = moduleWidth();
        const double y = imageHeight() + f.pointSizeF();
        addText(path, 1, y, t.left(1), f);
        // The left half starts at module 11 + 3 = 14 and is 42 wide; six digits span 41, so half a
        // module centres them.
        addText(path, 14.5 * m, y, t.mid(1, 6), f);
        addText(path, 60.5 * m, y, t.mid(7, 6), f);
        addText(path, 105.5 * m, y, ">", f);
    }
    return path;
}

// --- ISBN-13 ----------------------------------------------------------------------------------

Barcode_ISBN13::Barcode_ISBN13(BarcodeOwner *owner) : Barcode_EAN13(owner, true)
{
    // Built through the two-argument base constructor, so that finishConstruction runs once, here,
    // and not also in Barcode_EAN13.
    finishConstruction(QByteArrayLiteral("978111111111"));
}

double Barcode_ISBN13::textAddition()
{
    // One line for the caption above the bars and one for the digits below.
    return haveHumanReadableText() ? 2 * textLine() : 5 * moduleWidth();
}

QString Barcode_ISBN13::caption()
{
    const QByteArray t = digitText();
    return QStringLiteral("ISBN %1-%2-%3")
        .arg(QString::fromLatin1(t.left(3)), QString::fromLatin1(t.mid(3, 9)), QString::fromLatin1(t.mid(12, 1)));
}

QPainterPath Barcode_ISBN13::symbolPath()
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const bool text = haveHumanReadableText();
    const double line = text ? textLine() : 0;
    // The bars move down by the caption's line, and the digits' baseline below has to move by the
    // same amount. Without text the line is 0.
    addBars(path, patternString(), line);
    if (text) {
        const QByteArray t = digitText();
        const QFont f = font();
        const double m = moduleWidth();
        path.addPath(barcodeTextPath(smallFont(0.87), 1, f.pointSizeF(), caption()));
        const double y = imageHeight() + f.pointSizeF() + line;
        addText(path, 1, y, t.left(1), f);
        addText(path, 14.5 * m, y, t.mid(1, 6), f);
        addText(path, 60.5 * m, y, t.mid(7, 6), f);
    }
    return path;
}

// --- EAN-8 ------------------------------------------------------------------------------------

Barcode_EAN8::Barcode_EAN8(BarcodeOwner *owner) : Barcode_EAN(owner)
{
    finishConstruction(QByteArrayLiteral("1111111"));
}

QByteArray Barcode_EAN8::patternString()
{
    // Four digits a side, the left ones always in L codes: 3 + 28 + 5 + 28 + 3 = 67 modules, and
    // 81 with the quiet zones.
    const QByteArray v = encodedData();
    QByteArray p(kNormalGuard);
    for (int i = 0; i < 4; ++i)
        p += kL[digit(v, i)];
    p += kCentreGuard;
    for (int i = 4; i < 8; ++i)
        p += kR[digit(v, i)];
    p += kNormalGuard;
    return p;
}

QPainterPath Barcode_EAN8::symbolPath()
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    addBars(path, patternString(), 0);
    if (haveHumanReadableText()) {
        const QByteArray t = digitText();
        const QFont f = font();
        const QFont small = smallFont(0.9);
        const double m = moduleWidth();
        const double y = imageHeight() + f.pointSizeF();
        addText(path, 0, y, "<", small);
        addText(path, 10.5 * m, y, t.left(4), f);
        addText(path, 42.5 * m, y, t.mid(4, 4), f);
        addText(path, 73.5 * m, y, ">", small);
    }
    return path;
}

// --- UPC-A ------------------------------------------------------------------------------------

Barcode_UPCA::Barcode_UPCA(BarcodeOwner *owner) : Barcode_EAN(owner)
{
    finishConstruction(QByteArrayLiteral("11111111111"));
}

QByteArray Barcode_UPCA::patternString()
{
    // The same bars as an EAN-13 whose first digit is 0, since that parity row is "AAAAAA".
    const QByteArray v = encodedData();
    QByteArray p(kNormalGuard);
    for (int i = 0; i < 6; ++i)
        p += kL[digit(v, i)];
    p += kCentreGuard;
    for (int i = 6; i < 12; ++i)
        p += kR[digit(v, i)];
    p += kNormalGuard;
    return p;
}

QPainterPath Barcode_UPCA::symbolPath()
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // The first and last digits get long bars and are printed small beside the symbol, which
    // leaves five digits under each half.
    addBars(path, patternString(), 0, true);
    if (haveHumanReadableText()) {
        const QByteArray t = digitText();
        const QFont f = font();
        const QFont small = smallFont(0.8);
        const double m = moduleWidth();
        const double y = imageHeight() + f.pointSizeF();
        addText(path, 1, y, t.left(1), small);
        addText(path, 20 * m, y, t.mid(1, 5), f);
        addText(path, 59 * m, y, t.mid(6, 5), f);
        addText(path, 105.5 * m, y, t.mid(11, 1), small);
    }
    return path;
}

// --- UPC-E ------------------------------------------------------------------------------------

Barcode_UPCE::Barcode_UPCE(BarcodeOwner *owner) : Barcode_EAN(owner)
{
    finishConstruction(QByteArrayLiteral("111111"));
}

QByteArray Barcode_UPCE::expand(const QByteArray &six)
{
    const int d1 = digit(six, 0), d2 = digit(six, 1), d3 = digit(six, 2), d4 = digit(six, 3),
              d5 = digit(six, 4), d6 = digit(six, 5);
    // Starts from eleven zeros and fills in the digits; place 0 stays 0. The last digit selects
    // where the zeros go: 123450 gives 01200000345, 123453 gives 01230000045, 123454 gives
    // 01234000005 and 123456 gives 01234500006.
    QByteArray e(11, char(0));
    auto put = [&e](int position, int value) { e[position] = char(value); };
    if (d6 <= 2) {
        put(1, d1); put(2, d2); put(3, d6); put(8, d3); put(9, d4); put(10, d5);
    } else if (d6 == 3) {
        put(1, d1); put(2, d2); put(3, d3); put(9, d4); put(10, d5);
    } else if (d6 == 4) {
        put(1, d1); put(2, d2); put(3, d3); put(4, d4); put(10, d5);
    } else {
        put(1, d1); put(2, d2); put(3, d3); put(4, d4); put(5, d5); put(10, d6);
    }
    return e;
}

QByteArray Barcode_UPCE::parity(int checkDigit)
{
    return kUPCEParity[checkDigit % 10];
}

QByteArray Barcode_UPCE::encodedData()
{
    const QByteArray six = ascii2code(data());
    // The check digit belongs to the expanded number, not to the six digits: 123456 expands to
    // 01234500006, whose weighted sum is 45, so 5 is appended.
    return six + char(checkDigit(expand(six)));
}

QByteArray Barcode_UPCE::patternString()
{
    const QByteArray v = encodedData();
    // The check digit is not drawn as bars; it only selects the L and G mix. For 123456 it is 5,
    // giving the row "BAABBA". With the guards the pattern has 3 + 42 + 6 = 51 modules.
    const QByteArray row = parity(digit(v, 6));
    QByteArray p(kNormalGuard);
    for (int i = 0; i < 6; ++i)
        p += row.at(i) == 'A' ? kL[digit(v, i)] : kG[digit(v, i)];
    p += kUPCEEndGuard;
    return p;
}

QPainterPath Barcode_UPCE::symbolPath()
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    addBars(path, patternString(), 0);
    if (haveHumanReadableText()) {
        const QByteArray t = digitText();
        const QFont f = font();
        const double m = moduleWidth();
        const double y = imageHeight() + f.pointSizeF();
        addText(path, 1, y, "0", f);
        addText(path, 13.5 * m, y, t.left(6), f);
        addText(path, 60.5 * m, y, t.mid(6, 1), f);
    }
    return path;
}
