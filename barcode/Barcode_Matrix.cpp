/*
 * Makes Data Matrix and QR symbols through encoder libraries opened at run time, and draws them
 * from a shared grid of modules. update() calls updateGrid(), which asks the concrete class's
 * encode() to fill m_grid, m_columns and m_rows, and symbolPath() turns that grid into rectangles.
 * m_gridData and m_gridMode record what the grid was made from, so unchanged data is not encoded
 * again. When an encoder refuses the data or its library cannot be used, the grid is emptied, and
 * the readers compare its size with columns times rows before touching it.
 */
#include "barcode/Barcode_Matrix.h"

#include "platform/RuntimeLibrary.h"

#include <QDebug>
#include <QLoggingCategory>

#include <qrencode.h>
extern "C" {
#include <iec16022ecc200.h>
}

#include <cstdlib>
#include <iterator>
#include <mutex>

namespace {
Q_LOGGING_CATEGORY(lcMatrixCodes, "lumora.barcode.matrix")

// The encoders, opened when the first code of their kind is made. A missing library leaves the
// symbol undrawn (as refused data does) and says why, once.
struct QRencodeApi
{
    // decltype takes only the type from the library's header; the function is not referenced, so
    // the program needs no link to the library.
    decltype(&QRcode_encodeString) encodeString = nullptr;
    decltype(&QRcode_free) free = nullptr;
};

// Why `codes` cannot be made without their encoder library, logged the first time.
void unavailable(const RuntimeLibrary &library, const char *codes, std::once_flag &told, QString *why)
{
    // Built on each call, not only when logged, because a later caller may still ask for the
    // reason.
    const QString reason = QStringLiteral("%1 cannot be made: %2.").arg(QLatin1String(codes), library.error());
    std::call_once(told, [&] { qCWarning(lcMatrixCodes).noquote() << reason; });
    if (why)
        *why = reason;
}

const QRencodeApi *qrencodeApi(QString *why = nullptr)
{
    // Declared before the library object, whose symbol list refers to its members. Both are
    // initialised once, on the first call, even if several threads make it together.
    static QRencodeApi api;
    static const RuntimeLibrary library("libqrencode.so.4", {RuntimeLibrary::symbol("QRcode_encodeString", api.encodeString),
                                                             RuntimeLibrary::symbol("QRcode_free", api.free)});
    if (library.isAvailable())
        return &api;
    static std::once_flag told;
    unavailable(library, "QR Codes", told, why);
    return nullptr;
}

struct Iec16022Api
{
    decltype(&iec16022ecc200) encode = nullptr;
};

const Iec16022Api *iec16022Api(QString *why = nullptr)
{
    static Iec16022Api api;
    static const RuntimeLibrary library("libiec16022.so.0", {RuntimeLibrary::symbol("iec16022ecc200", api.encode)});
    if (library.isAvailable())
        return &api;
    static std::once_flag told;
    unavailable(library, "Data Matrix codes", told, why);
    return nullptr;
}
} // namespace

Barcode_Matrix::Barcode_Matrix(BarcodeOwner *owner, int32_t mode) : Barcode(owner), m_mode(mode)
{
    m_haveHumanReadableText = false;
    m_moduleWidth = 2.16;
}

Barcode_Matrix::~Barcode_Matrix() = default;

void Barcode_Matrix::SetSize(double w, double h)
{
    setImageWidth(w);
    Barcode::setImageHeight(h);
}

void Barcode_Matrix::update()
{
    // updateGrid() lowers this flag while it works and raises it again at its end, so an update()
    // arriving in between returns here instead of encoding a second time.
    if (!m_layoutPending)
        return;
    updateGrid();
    baseUpdate();
}

double Barcode_Matrix::qtyModuleWidthForImageWidth()
{
    return m_columns;
}

double Barcode_Matrix::qtyModuleWidthForImageHeight()
{
    return m_rows;
}

double Barcode_Matrix::imageHeight()
{
    return moduleWidth() * m_rows;
}

void Barcode_Matrix::setMode(int32_t mode)
{
    if (mode == m_mode)
        return;
    // Nothing is encoded yet: the next update() finds m_mode different from m_gridMode and
    // rebuilds the grid.
    m_mode = mode;
    m_layoutPending = true;
}

void Barcode_Matrix::updateGrid()
{
    m_layoutPending = false;
    const QByteArray d = data();
    // hasGrid() is part of the test because a refusal empties the grid but leaves m_gridData
    // naming the earlier data. Without it, going back to that data would count as already encoded
    // and draw nothing.
    if (!d.isEmpty() && !(d == m_gridData && m_mode == m_gridMode && hasGrid())) {
        if (encode(d)) {
            m_gridData = d;
            m_gridMode = m_mode;
        } else {
            // Data the encoder refuses draws nothing: the grid of earlier data must never
            // stand for it (on a label run, the previous label's code).
            m_grid.clear();
        }
    }
    m_layoutPending = true;
}

bool Barcode_Matrix::moduleAt(uint32_t c, uint32_t r) const
{
    // The size is checked as well as the indices, since a refusal clears m_grid but keeps the old
    // column and row counts.
    if (c >= m_columns || r >= m_rows || m_grid.size() < size_t(m_columns) * m_rows)
        return false;
    // r counts rows as drawn from the top; gridRow() gives the row as stored. symbolPath() uses
    // the same mapping.
    return m_grid[size_t(gridRow(r)) * m_columns + c] == 1;
}

QPainterPath Barcode_Matrix::symbolPath()
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const double m = moduleWidth();
    if (!hasGrid() || m_columns == 0 || m_rows == 0 || m_grid.size() < size_t(m_columns) * m_rows)
        return path;
    for (uint32_t r = 0; r < m_rows; ++r) {
        const uint8_t *row = m_grid.data() + size_t(gridRow(r)) * m_columns;
        for (uint32_t c = 0; c < m_columns;) {
            if (row[c] != 1) {
                if (row[c] != 0)
                    qWarning("other char %c %i", char(row[c]), int(row[c]));
                ++c;
                continue;
            }
            // Neighbouring dark modules become one rectangle, so no seams show between them and
            // the path stays small. A row 1 1 1 0 1 with a module of 2 gives a rectangle 6 wide at
            // 0 and one 2 wide at 8.
            uint32_t end = c;
            while (end < m_columns && row[end] == 1)
                ++end;
            path.addRect(QRectF(c * m, r * m, (end - c) * m, m));
            c = end;
        }
    }
    return path;
}

// --- Data Matrix ------------------------------------------------------------------------------

namespace {
// Square ECC 200 symbols and their data codewords.
struct SquareSize
{
    int size;
    int capacity;
};
// Kept in ascending order, because encode() takes the first square that works and so finds the
// smallest.
constexpr SquareSize kSquares[] = {{10, 3},    {12, 5},    {14, 8},    {16, 12},   {18, 18},   {20, 22},
                               {22, 30},   {24, 36},   {26, 44},   {32, 62},   {36, 86},   {40, 114},
                               {44, 144},  {48, 174},  {52, 204},  {64, 280},  {72, 368},  {80, 456},
                               {88, 576},  {96, 696},  {104, 816}, {120, 1050}, {132, 1304}, {144, 1558}};
// validStringForData relies on the header's constant, so it has to match the last entry here.
static_assert(kSquares[std::size(kSquares) - 1].capacity == Barcode_DataMatrix::kLargestSquareCapacity);

bool isDigitByte(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

Barcode_DataMatrix::Barcode_DataMatrix(BarcodeOwner *owner) : Barcode_Matrix(owner, 0)
{
    finishConstruction(QByteArrayLiteral("DataMatrix"));
}

bool Barcode_DataMatrix::validStringForData(const QByteArray &bytes)
{
    // Counted as ASCII encodation will: whatever passes fits the largest square symbol.
    return asciiCodewords(bytes) <= kLargestSquareCapacity;
}

bool Barcode_DataMatrix::dataIsReadyForDisplay(const QByteArray &bytes)
{
    // The library is asked for last, so it is not opened for data that would be refused anyway.
    return !bytes.isEmpty() && validStringForData(bytes) && iec16022Api();
}

QString Barcode_DataMatrix::unavailableReason() const
{
    QString why;
    // The text stays empty when the library is available.
    iec16022Api(&why);
    return why;
}

int Barcode_DataMatrix::asciiCodewords(const QByteArray &bytes)
{
    int codewords = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        // Two digits side by side share one codeword, while a byte from 128 up takes two. "A1234"
        // counts 1 + 1 + 1 = 3, and "123" counts 2.
        if (i + 1 < bytes.size() && isDigitByte(bytes.at(i)) && isDigitByte(bytes.at(i + 1))) {
            ++codewords;
            i += 2;
        } else {
            codewords += uchar(bytes.at(i)) >= 128 ? 2 : 1;
            ++i;
        }
    }
    return codewords;
}

bool Barcode_DataMatrix::encode(const QByteArray &d)
{
    if (!validStringForData(d))
        return false;
    static const char kLetters[] = "ACTXEB";
    std::vector<unsigned char> buffer(d.begin(), d.end());
    buffer.push_back(0);
    std::vector<char> letters;
    // One encodation letter for each byte, then a terminating zero. Any other mode leaves the list
    // empty, and the library chooses for itself.
    if (m_mode >= 0 && m_mode < 6) {
        letters.assign(size_t(d.size()), kLetters[m_mode]);
        letters.push_back(0);
    }
    const Iec16022Api *iec16022 = iec16022Api();
    if (!iec16022)
        return false;
    const int needed = asciiCodewords(d);
    for (const SquareSize &square : kSquares) {
        // The library fills the encodation list itself when none is given; start from the
        // size that ASCII encodation needs and try larger squares for other encodations.
        if (square.capacity < needed && m_mode == 0)
            continue;
        // Passed by address: they state the wanted size, and are read back for the grid's
        // dimensions after success.
        int w = square.size, h = square.size;
        std::vector<char> lettersCopy = letters; // the library may write into the list
        char *given = lettersCopy.empty() ? nullptr : lettersCopy.data();
        char *encoding = given;
        unsigned char *grid = iec16022->encode(&w, &h, &encoding, int(d.size()), buffer.data(), nullptr,
                                             nullptr, nullptr);
        // The pointer may come back changed. Only a list the library allocated is freed here; the
        // copy belongs to the vector.
        if (encoding && encoding != given)
            std::free(encoding); // a list the library chose
        // No symbol at this size, so the next larger square is tried. The members stay untouched
        // until one succeeds.
        if (!grid)
            continue;
        // The returned grid belongs to the caller, so it is copied and then freed.
        m_grid.assign(grid, grid + size_t(w) * size_t(h));
        std::free(grid);
        m_columns = uint32_t(w);
        m_rows = uint32_t(h);
        return true;
    }
    return false;
}

// --- QR Code ----------------------------------------------------------------------------------

Barcode_QRCode::Barcode_QRCode(BarcodeOwner *owner) : Barcode_Matrix(owner, 3)
{
    finishConstruction(QByteArrayLiteral("QR Code"));
}

bool Barcode_QRCode::validStringForData(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return true;
    // The encoder takes a zero-terminated text: a zero byte would silently cut the data.
    if (bytes.contains('\0'))
        return false;
    // The limit depends on the mode, so the same 2000 bytes pass in another mode but not in mode
    // 3.
    return bytes.size() <= (m_mode == 3 ? 1817 : 2953);
}

bool Barcode_QRCode::dataIsReadyForDisplay(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.contains('\0'))
        return false;
    // Known answers come first, because the test below is a complete trial encoding: data already
    // in the grid is ready, and data refused before in this mode is refused again.
    if (hasGrid() && bytes == m_gridData && m_mode == m_gridMode)
        return true;
    if (bytes == m_failedData && m_mode == m_failedMode)
        return false;
    const QRencodeApi *qrencode = qrencodeApi();
    // Not recorded as failed data, since the library is at fault and not the text.
    if (!qrencode)
        return false;
    QRcode *code = qrencode->encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QRencodeMode(m_mode), 1);
    if (!code) {
        m_failedData = bytes;
        m_failedMode = m_mode;
        return false;
    }
    // Only success matters here; the symbol is made again in encode().
    qrencode->free(code);
    return true;
}

QString Barcode_QRCode::unavailableReason() const
{
    QString why;
    qrencodeApi(&why);
    return why;
}

bool Barcode_QRCode::encode(const QByteArray &d)
{
    if (d.contains('\0'))
        return false;
    const QRencodeApi *qrencode = qrencodeApi();
    if (!qrencode) {
        m_grid.clear();
        return false;
    }
    const QByteArray text(d.constData(), d.size()); // zero-terminated copy
    // Version 0 lets the library pick the smallest symbol that fits. The arguments have to match
    // those in dataIsReadyForDisplay, or its trial would no longer predict this result.
    QRcode *code = qrencode->encodeString(text.constData(), 0, QR_ECLEVEL_M, QRencodeMode(m_mode), 1);
    if (!code) {
        m_grid.clear();
        // Remembered so that dataIsReadyForDisplay can answer for this data without another trial.
        m_failedData = d;
        m_failedMode = m_mode;
        return false;
    }
    const uint32_t width = uint32_t(code->width);
    m_grid.resize(size_t(width) * width);
    for (size_t i = 0; i < m_grid.size(); ++i)
        m_grid[i] = code->data[i] & 1;
    m_columns = m_rows = width;
    qrencode->free(code);
    return true;
}
