/*
 * Turns barcode text into Code 128 modules and converts the value between its stored and displayed
 * forms. setDataValue checks display bytes and stores them in internal form; dataValue converts
 * them back. For drawing, encodedData brings data() to display form, filters it through
 * getUTF8Data, lets convertUTF8ToCode128 choose the code sets and add the start, check and stop
 * values, and expands each value into a string of modules. That string is cached, and both the
 * image width and symbolPath are taken from it, so the size and the bars agree.
 */
#include "barcode/Barcode_Code128.h"

#include "barcode/BarcodeTextEncoding.h"

#include <QDebug>

namespace {

// Display characters of the control and function bytes of the internal form.
struct ControlEntry
{
    uchar internal;
    char16_t display;
};
// The first 32 entries must stay in order of their control code, because displayOfControl uses the
// code as an index. The entries after them are found by searching only.
const ControlEntry kControls[] = {
    {0, 0x00BA},   {1, 0x00E5},   {2, 0x222B},   {3, 0x00E7},   {4, 0x2202},   {5, 0x00B4},
    {6, 0x0192},   {7, 0x00A9},   {8, 0x02D9},   {9, 0x02C6},   {10, 0x2206},  {11, 0x02DA},
    {12, 0x00AC},  {13, 0x00B5},  {14, 0x02DC},  {15, 0x00F8},  {16, 0x03C0},  {17, 0x0153},
    {18, 0x00AE},  {19, 0x00DF},  {20, 0x2020},  {21, 0x00A8},  {22, 0x221A},  {23, 0x2211},
    {24, 0x2248},  {25, 0x00A5},  {26, 0x03A9},  {27, 0x201C},  {28, 0x00F7},  {29, 0x2018},
    {30, 0x00A7},  {31, 0x00B6},  {127, 0x2022}, {255, 0x00A1}, {254, 0x2122}, {253, 0x00A3},
    {252, 0x00A2}, {251, 0x221E},
};

constexpr char16_t kFNC1 = 0x00A1, kFNC2 = 0x2122, kFNC3 = 0x00A3, kFNC4B = 0x00A2, kFNC4A = 0x221E;
constexpr char16_t kDelete = 0x2022;

char16_t displayOfControl(int control) // 0-31
{
    return kControls[control].display;
}

// The value of a display character in set A or set B, -1 when the set does not hold it.
int valueInSetA(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 32 && u <= 95)
        return u - 32;
    // Controls follow the 64 printable characters: SOH, shown as U+00E5, is entry 1 and gets value
    // 65.
    for (int k = 0; k < 32; ++k)
        if (displayOfControl(k) == u)
            return 64 + k;
    switch (u) {
    case kFNC3: return 96;
    case kFNC2: return 97;
    case kFNC4A: return 101;
    case kFNC1: return 102;
    default: return -1;
    }
}

int valueInSetB(QChar c)
{
    const char16_t u = c.unicode();
    // Control characters other than DEL have no value here, which is what forces the encoder into
    // set A for them.
    if (u >= 32 && u <= 126)
        return u - 32;
    switch (u) {
    case kDelete: return 95;
    case kFNC3: return 96;
    case kFNC2: return 97;
    case kFNC4B: return 100;
    case kFNC1: return 102;
    default: return -1;
    }
}

// The index is the symbol value: 103 to 105 are the start symbols of sets A, B and C. Patterns 0
// to 106 begin with a bar and end with a space, so neighbouring symbols stay apart; the two-module
// entry 107 closes the last space of the stop symbol.
const char *const kPatterns[108] = {
    "11011001100", "11001101100", "11001100110", "10010011000", "10010001100", "10001001100",
    "10011001000", "10011000100", "10001100100", "11001001000", "11001000100", "11000100100",
    "10110011100", "10011011100", "10011001110", "10111001100", "10011101100", "10011100110",
    "11001110010", "11001011100", "11001001110", "11011100100", "11001110100", "11101101110",
    "11101001100", "11100101100", "11100100110", "11101100100", "11100110100", "11100110010",
    "11011011000", "11011000110", "11000110110", "10100011000", "10001011000", "10001000110",
    "10110001000", "10001101000", "10001100010", "11010001000", "11000101000", "11000100010",
    "10110111000", "10110001110", "10001101110", "10111011000", "10111000110", "10001110110",
    "11101110110", "11010001110", "11000101110", "11011101000", "11011100010", "11011101110",
    "11101011000", "11101000110", "11100010110", "11101101000", "11101100010", "11100011010",
    "11101111010", "11001000010", "11110001010", "10100110000", "10100001100", "10010110000",
    "10010000110", "10000101100", "10000100110", "10110010000", "10110000100", "10011010000",
    "10011000010", "10000110100", "10000110010", "11000010010", "11001010000", "11110111010",
    "11000010100", "10001111010", "10100111100", "10010111100", "10010011110", "10111100100",
    "10011110100", "10011110010", "11110100100", "11110010100", "11110010010", "11011011110",
    "11011110110", "11110110110", "10101111000", "10100011110", "10001011110", "10111101000",
    "10111100010", "11110101000", "11110100010", "10111011110", "10111101110", "11101011110",
    "11110101110", "11010000100", "11010010000", "11010011100", "11000111010", "11",
};

enum Set { kNone, kA, kB, kC };

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

QChar macRomanChar(uchar byte)
{
    // Decoding all 256 bytes in one call, once, gives a table whose position is the byte itself.
    static const QString table = [] {
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        return barcodeDecodeText(all, BarcodeCharset::MacRoman);
    }();
    return table.size() == 256 ? table.at(byte) : QChar(byte);
}

// Mac OS Roman byte of a display character (all of them have one).
uchar macRomanByte(char16_t display)
{
    // The search can start at 128 because the display characters in kControls all lie above ASCII.
    for (int b = 128; b < 256; ++b)
        if (macRomanChar(uchar(b)).unicode() == display)
            return uchar(b);
    return '?';
}

} // namespace

Barcode_Code128::Barcode_Code128(BarcodeOwner *owner) : Barcode(owner)
{
    // Set before finishConstruction, whose layout pass already needs a module width.
    m_moduleWidth = 0.72;
    finishConstruction(QByteArrayLiteral("Code 128"));
}

Barcode_Code128::~Barcode_Code128() = default;

const char *Barcode_Code128::valueEncoding(int value)
{
    return value >= 0 && value < 108 ? kPatterns[value] : "";
}

void Barcode_Code128::setModuleWidth(double width)
{
    // Read before the base call can replace it, since the font is scaled from the old width.
    const double old = m_moduleWidth;
    Barcode::setModuleWidth(width);
    scaleFontForModuleWidth(old);
}

double Barcode_Code128::qtyModuleWidthForImageWidth()
{
    // encodedData holds one byte per module, so its size is the width. "Code 128" gives 11 symbols
    // of 11 modules plus the final 2, or 123, and 143 with both quiet zones.
    return encodedData().size() + 10 + 10;
}

double Barcode_Code128::minImageHeight()
{
    // The minimum is 15% of the width of the bars alone, without the quiet zones, but at least 18
    // points for short symbols.
    return std::max(0.15 * (imageWidth() - moduleWidth() * (10 + 10)), 18.0);
}

QVector<QChar> Barcode_Code128::getUTF8Data(const QByteArray &displayText)
{
    QVector<QChar> characters;
    characters.reserve(displayText.size());
    for (char byte : displayText) {
        const QChar c = macRomanChar(uchar(byte));
        if (valueInSetA(c) >= 0 || valueInSetB(c) >= 0)
            characters.append(c);
    }
    return characters;
}

QByteArray Barcode_Code128::ascii2code(const QByteArray &text)
{
    for (char byte : text) {
        const QChar c = macRomanChar(uchar(byte));
        if (valueInSetA(c) < 0 && valueInSetB(c) < 0)
            return QByteArray();
    }
    // Only a marker that every character can be encoded, not code values: those depend on the set
    // in force, which convertUTF8ToCode128 decides.
    return QByteArrayLiteral("ok!");
}

QByteArray Barcode_Code128::code2ascii(const QByteArray &text)
{
    // Must run just once on a text. Internal byte 251 (FNC4 of set A) is also the Mac OS Roman
    // byte of U+02DA, the display character of control 11, so a second pass would turn it into 11.
    QByteArray internal = text;
    for (char &byte : internal) {
        if (uchar(byte) < 128)
            continue;
        const char16_t u = macRomanChar(uchar(byte)).unicode();
        for (const ControlEntry &entry : kControls)
            if (entry.display == u) {
                byte = char(entry.internal);
                break;
            }
    }
    return internal;
}

QByteArray Barcode_Code128::ascii2MacOSEncoding(const QByteArray &internal)
{
    static const QByteArray table = [] {
        QByteArray map(256, '\0');
        // Starts as the identity, so bytes without an entry in kControls pass through unchanged.
        for (int b = 0; b < 256; ++b)
            map[b] = char(b);
        for (const ControlEntry &entry : kControls)
            map[entry.internal] = char(macRomanByte(entry.display));
        return map;
    }();
    QByteArray display = internal;
    for (char &byte : display)
        byte = table.at(uchar(byte));
    return display;
}

bool Barcode_Code128::validStringForData(const QByteArray &bytes)
{
    return bytes.isEmpty() || !ascii2code(bytes).isEmpty();
}

QByteArray Barcode_Code128::dataValue()
{
    return ascii2MacOSEncoding(m_dataValue);
}

void Barcode_Code128::setDataValue(const QByteArray &displayText)
{
    // A text with even one character outside sets A and B is ignored and the earlier value stays;
    // an empty text is accepted and clears it.
    if (validStringForData(displayText))
        m_dataValue = code2ascii(displayText);
}

QByteArray Barcode_Code128::convertUTF8ToCode128(const QVector<QChar> &chars)
{
    QByteArray values;
    Set set = kNone;
    int n = 0;
    long long sum = 0;
    bool skip = false;
    auto put = [&](int v) {
        // The weight is the position in the symbol. The start value counts once and leaves n at 1,
        // so the first value after it also has weight 1; set changes are weighted like data.
        sum += static_cast<long long>(n) * v;
        values.append(char(v));
        ++n;
    };
    auto switchTo = [&](Set target) {
        if (n == 0) {
            const int start = target == kA ? 103 : target == kB ? 104 : 105;
            values.append(char(start));
            sum = start;
            ++n;
        } else {
            const int change = target == kA ? 101 : target == kB ? 100 : 99;
            put(change);
        }
        set = target;
    };
    const int count = chars.size();
    for (int i = 0; i < count; ++i) {
        if (skip) {
            skip = false;
            continue;
        }
        const int r = count - i;
        // Set C packs two digits into one value, so it is entered only where four digits follow.
        // "12345" becomes 105, 12, 34, then 100 to change to set B and 21 for the odd "5".
        if (r >= 4 && set != kC && isDigit(chars[i]) && isDigit(chars[i + 1]) && isDigit(chars[i + 2])
            && isDigit(chars[i + 3])) {
            switchTo(kC);
        }
        if (set == kC && r >= 2 && isDigit(chars[i]) && isDigit(chars[i + 1])) {
            put((chars[i].unicode() - '0') * 10 + (chars[i + 1].unicode() - '0'));
            skip = true;
            continue;
        }
        const QChar c = chars[i];
        const int a = valueInSetA(c), b = valueInSetB(c);
        // Set B is preferred whenever it holds the character. getUTF8Data has removed characters
        // that neither set holds, so a or b is valid here.
        if (!((set == kA && a >= 0) || (set == kB && b >= 0)))
            switchTo(b >= 0 ? kB : kA);
        put(set == kA ? a : b);
    }
    if (n > 0) {
        // For "Code 128" the weighted sum is 104 + 35 + 158 + 204 + 276 + 0 + 102 + 126 + 192 =
        // 1197, and the check value is 1197 mod 103 = 64.
        values.append(char(sum % 103));
        values.append(char(106));
        values.append(char(107));
    }
    return values;
}

QByteArray Barcode_Code128::encodedData()
{
    const QByteArray input = data();
    // The input type belongs to the key because the same bytes read differently as a data item and
    // as a value. The flag keeps an empty input from matching before anything was encoded.
    if (m_haveEncoded && m_encodedInputType == m_inputType && input == m_encodedFor)
        return m_encoded;
    // Data items are kept as entered, in display form; the value in the internal form.
    const QByteArray display = m_inputType == kDataItems ? input : ascii2MacOSEncoding(input);
    const QByteArray values = convertUTF8ToCode128(getUTF8Data(display));
    QByteArray modules;
    modules.reserve(values.size() * 11);
    for (char v : values) {
        const int value = uchar(v);
        if (value >= 108) {
            qWarning("Invalid data \"%i\" in Barcode_Code128::_dataValue", value);
            continue;
        }
        modules.append(kPatterns[value]);
    }
    m_haveEncoded = true;
    m_encodedFor = input;
    m_encodedInputType = m_inputType;
    m_encoded = modules;
    return m_encoded;
}

QByteArray Barcode_Code128::visualDataLabel()
{
    QByteArray label = data();
    for (char &byte : label)
        if (static_cast<signed char>(byte) <= 31 || byte == 127)
            byte = ' ';
    return label;
}

QPainterPath Barcode_Code128::symbolPath()
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const QByteArray modules = encodedData();
    const double m = moduleWidth();
    const double h = imageHeight();
    // Starts after the left quiet zone, which must match the 10 modules counted in the image
    // width.
    double x = m * 10;
    for (qsizetype i = 0; i < modules.size();) {
        const char c = modules.at(i);
        if (c == '1') {
            // A run of bar modules becomes one rectangle, leaving no seams inside a bar.
            // "11011001100" gives three rectangles two modules wide, starting at modules 10, 13
            // and 17 when it comes first.
            qsizetype j = i;
            while (j < modules.size() && modules.at(j) == '1')
                ++j;
            path.addRect(QRectF(x, 0, m * double(j - i), h));
            x += m * double(j - i);
            i = j;
            continue;
        }
        if (c != '0')
            qWarning("Invalid char: \"%c\" with code: %i", c, int(c));
        x += m;
        ++i;
    }
    addCentredText(path, visualDataLabel());
    return path;
}
