/*
 * Turns text into Code 39 bars: bytes become values 0 to 42, each value becomes nine wide or
 * narrow elements, and symbolPath lays these out between two star characters. ascii2code decides
 * what can be encoded, an empty result meaning refusal. The extended class changes only the text
 * side: it spells a byte as one or two basic characters and hands them to the shared basicCode.
 * The image width is computed from the same element widths that symbolPath draws, so the two must
 * change together.
 */
#include "barcode/Barcode_Code39.h"

#include <QDebug>

#include <cstring>

namespace {

const char kCharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

// Wide (1) or narrow (0) for the nine elements of each character, bar first.
const char *const kWidths[43] = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000",
    "000100101", "100100100", "001100100", "100001001", "001001001", "101001000", "000011001",
    "100011000", "001011000", "000001101", "100001100", "001001100", "000011100", "100000011",
    "001000011", "101000010", "000010011", "100010010", "001010010", "000000111", "100000110",
    "001000110", "000010110", "110000001", "011000001", "111000000", "010010001", "110010000",
    "011010000", "010000101", "110000100", "011000100", "010101000", "010100010", "010001010",
    "000101010",
};
const char kStarWidths[] = "010010100";

// Six narrow and three wide elements: 6 + 3 * 2.2 = 12.6 modules. It has to follow kWide.
constexpr double kCharacterModules = 12.600000000000001;
constexpr double kWide = 2.2;

int basicValue(uchar byte)
{
    if (byte >= 'a' && byte <= 'z')
        byte = uchar(byte - 'a' + 'A');
    // strchr also matches the terminating zero, which would give a zero byte the value 43.
    if (byte == '*' || byte == 0)
        return -1;
    const char *p = std::strchr(kCharacters, byte);
    return p ? int(p - kCharacters) : -1;
}

} // namespace

// Leaves finishConstruction to the calling constructor, because virtual calls made while this base
// is being built cannot reach a derived class's overrides.
Barcode_Code39::Barcode_Code39(BarcodeOwner *owner, bool) : Barcode(owner)
{
    m_moduleWidth = 0.72;
}

Barcode_Code39::Barcode_Code39(BarcodeOwner *owner) : Barcode_Code39(owner, true)
{
    finishConstruction(QByteArrayLiteral("Code39"));
}

Barcode_Code39::~Barcode_Code39() = default;

QByteArray Barcode_Code39::pattern(int value)
{
    // Any value outside 0-42 selects the star. Even places are bars: "100001001", the value 10,
    // gives "BwbwbWbwB".
    const char *widths = value >= 0 && value < 43 ? kWidths[value] : kStarWidths;
    QByteArray p(9, 'b');
    for (int i = 0; i < 9; ++i) {
        const bool bar = i % 2 == 0;
        const bool wide = widths[i] == '1';
        p[i] = bar ? (wide ? 'B' : 'b') : (wide ? 'W' : 'w');
    }
    return p;
}

void Barcode_Code39::setModuleWidth(double width)
{
    const double old = m_moduleWidth;
    Barcode::setModuleWidth(width);
    scaleFontForModuleWidth(old);
}

double Barcode_Code39::qtyModuleWidthForImageWidth()
{
    const double n = double(encodedData().size());
    // The n characters and two stars have a one-module gap between neighbours: for n = 3 that is 5
    // * 12.6 + 4 = 67 modules, plus 20 of quiet zone.
    return (n + 2) * kCharacterModules + (n + 1) + qtyModuleWidthForLeftQuietZone()
           + qtyModuleWidthForRightQuietZone();
}

double Barcode_Code39::minImageHeight()
{
    return std::max(0.15 * (imageWidth() - moduleWidth() * 20), 18.0);
}

QByteArray Barcode_Code39::basicCode(const QByteArray &text)
{
    QByteArray code;
    code.reserve(text.size());
    for (char byte : text) {
        const int v = basicValue(uchar(byte));
        if (v < 0)
            return QByteArray();
        code.append(char(v));
    }
    return code;
}

QByteArray Barcode_Code39::ascii2code(const QByteArray &text)
{
    return basicCode(text);
}

QByteArray Barcode_Code39::code2ascii(const QByteArray &code)
{
    QByteArray text;
    for (char v : code) {
        if (uchar(v) >= 43)
            return QByteArray();
        text.append(kCharacters[uchar(v)]);
    }
    return text;
}

bool Barcode_Code39::validStringForData(const QByteArray &bytes)
{
    // ascii2code returns empty both for empty text and for a refusal, so empty text is tested
    // first.
    return bytes.isEmpty() || !ascii2code(bytes).isEmpty();
}

QByteArray Barcode_Code39::checksum(const QByteArray &code)
{
    int sum = 0;
    for (char v : code)
        sum += uchar(v);
    // "Z9" sums to 35 + 9 = 44, which leaves 1.
    return QByteArray(1, char(sum % 43));
}

QPainterPath Barcode_Code39::symbolPath()
{
    const QByteArray code = encodedData();
    QByteArray patterns = pattern(-1) + 'w';
    for (char v : code)
        patterns += pattern(uchar(v)) + 'w';
    patterns += pattern(-1);

    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const double m = moduleWidth();
    const double h = imageHeight();
    double x = m * qtyModuleWidthForLeftQuietZone();
    for (char c : patterns) {
        double w = 0;
        bool bar = false;
        switch (c) {
        case 'B': w = kWide; bar = true; break;
        case 'W': w = kWide; break;
        case 'b': w = 1; bar = true; break;
        case 'w': w = 1; break;
        default: qWarning("other char %c %i", c, int(c)); continue;
        }
        if (bar)
            path.addRect(QRectF(x, 0, w * m, h));
        x += w * m;
    }
    // The text is made from data(), not from the encoded values drawn above; for the basic class
    // the round trip turns small letters into capitals.
    addCentredText(path, code2ascii(ascii2code(data())));
    return path;
}

// ---------------------------------------------------------------------------------------------

Barcode_Code39_Ext::Barcode_Code39_Ext(BarcodeOwner *owner) : Barcode_Code39(owner, true)
{
    m_moduleWidth = 0.72;
    finishConstruction(QByteArrayLiteral("Code39 Extended"));
}

QByteArray Barcode_Code39_Ext::fullAsciiPair(uchar b)
{
    // The ranges below are tested in ascending order, so each relies on the earlier ones having
    // returned. The offset 0 is "A": "a" (97) becomes "+A" and "[" (91) becomes "%K". The
    // characters $ / + % are themselves written as pairs, since alone they start one.
    auto pair = [](char shift, int letter) { return QByteArray(1, shift) + char('A' + letter); };
    if (b == 0) return "%U";
    if (b <= 26) return pair('$', b - 1);
    if (b <= 31) return pair('%', b - 27);
    if (b == 32) return " ";
    if (b <= 44) return pair('/', b - 33);
    if (b == 45 || b == 46) return QByteArray(1, char(b));
    if (b == 47) return "/O";
    if (b <= 57) return QByteArray(1, char(b));
    if (b == 58) return "/Z";
    if (b <= 63) return pair('%', 5 + b - 59);
    if (b == 64) return "%V";
    if (b <= 90) return QByteArray(1, char(b));
    if (b <= 95) return pair('%', 10 + b - 91);
    if (b == 96) return "%W";
    if (b <= 122) return pair('+', b - 97);
    if (b <= 127) return pair('%', 15 + b - 123);
    return QByteArray();
}

QByteArray Barcode_Code39_Ext::ascii2code(const QByteArray &text)
{
    QByteArray basic;
    basic.reserve(text.size() * 2);
    for (char byte : text) {
        // fullAsciiPair gives nothing for such a byte, so without this test it would vanish from
        // the symbol unnoticed.
        if (uchar(byte) >= 128)
            return QByteArray();
        basic += fullAsciiPair(uchar(byte));
    }
    return basicCode(basic);
}

QByteArray Barcode_Code39_Ext::code2ascii(const QByteArray &)
{
    return data();
}
