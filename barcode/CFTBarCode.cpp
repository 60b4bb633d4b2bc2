/*
 * Lets a symbology object act as a component on the page: that object holds the data and decides
 * the size, while the component keeps origin, angle, flips and alignment. Edits of the symbol
 * first save the frame and mark the layout pending; the next origin query runs update(), and
 * barcodeOwnerKeepAnchor then moves the frame so that its anchor point stays put. For this reason
 * methods that need the whole frame ask for the origin before the size. Pointer input is turned
 * back into the unrotated frame before it is handled, and printing steps through items with
 * SetValue until Reset restores the first one.
 */
#include "barcode/CFTBarCode.h"

#include "barcode/Barcode_Code128.h"
#include "barcode/Barcode_Code39.h"
#include "barcode/Barcode_EAN.h"
#include "barcode/Barcode_Matrix.h"
#include "barcode/Barcode_i2of5.h"
#include "foundation/CDDArchive.h"
#include "foundation/CDDDrawer.h"
#include "foundation/FTUtilities.h"
#include "model/FTComponentFactory.h"
#include "model/FTModelLinks.h"
#include "model/FTReadReport.h"

#include <QDebug>
#include <QPainter>

#include <cmath>
#include <limits>

namespace {

// Marks m_savedImageHeight as holding nothing; test it with isnan, since NaN never compares equal.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kShiftMask = 0x20000;

// Fraction of the width at which the anchor lies, from the low four bits; verticalFactor reads
// bits 0x30 for the height. Alignment 18 (16 + 2) gives 1.0 and 0.5, the middle of the right edge.
// The initial 64 sets none of these bits and anchors at the frame's origin.
double horizontalFactor(textAlignment a)
{
    switch (a & 0xF) {
    case 1: return 0.5;
    case 2: return 1.0;
    default: return 0.0;
    }
}

double verticalFactor(textAlignment a)
{
    switch (a & 0x30) {
    case 16: return 0.5;
    case 32: return 1.0;
    default: return 0.0;
    }
}

void rotateVector(double *dx, double *dy, double angle)
{
    rotatePoint(dx, dy, angle, 0, 0);
}

} // namespace

void FTRegisterBarcodeComponent()
{
    // The type given here is provisional: Serialize replaces it when the archive holds a known
    // one.
    FTRegisterComponentClass(CFTBarCode::kClassID,
                             [](const CFTComponent *) -> CFTComponent * { return new CFTBarCode(1, 0, 0); });
}

std::unique_ptr<Barcode> CFTBarCode::makeSymbology(int type, BarcodeOwner *owner)
{
    switch (type) {
    case kBarcodeCode128: return std::make_unique<Barcode_Code128>(owner);
    case kBarcodeCode39: return std::make_unique<Barcode_Code39>(owner);
    case kBarcodeCode39Extended: return std::make_unique<Barcode_Code39_Ext>(owner);
    case kBarcodeInterleaved2of5: return std::make_unique<Barcode_i2of5>(owner);
    case kBarcodeEAN13: return std::make_unique<Barcode_EAN13>(owner);
    case kBarcodeEAN8: return std::make_unique<Barcode_EAN8>(owner);
    case kBarcodeUPCA: return std::make_unique<Barcode_UPCA>(owner);
    case kBarcodeUPCE: return std::make_unique<Barcode_UPCE>(owner);
    case kBarcodeISBN13: return std::make_unique<Barcode_ISBN13>(owner);
    case kBarcodeDataMatrix: {
        auto b = std::make_unique<Barcode_DataMatrix>(owner);
        b->setMode(0);
        return b;
    }
    case kBarcodeQRCode:
    case kBarcodeQRCodeUTF8: {
        auto b = std::make_unique<Barcode_QRCode>(owner);
        // typeOfBarcode tells the two QR types apart by this mode alone, so both mappings must
        // change together.
        b->setMode(type == kBarcodeQRCode ? 3 : 2);
        return b;
    }
    default: return nullptr;
    }
}

CFTBarCode::CFTBarCode(int type, double x, double y) : CFTComponent(x, y, 0, 0), m_savedImageHeight(kNaN)
{
    // An unknown type leaves the pointer null, hence the fallback: the other methods use m_barcode
    // without a check.
    setTypeOfBarcode(type);
    if (!m_barcode)
        setTypeOfBarcode(kBarcodeCode128);
}

CFTBarCode::~CFTBarCode() = default;

void CFTBarCode::setTypeOfBarcode(int type)
{
    // Made before the old object is dropped, so an unknown type leaves the component as it was.
    // Once replaced, pointers obtained earlier from getBarcode() or symbology() are dangling.
    std::unique_ptr<Barcode> fresh = makeSymbology(type, this);
    if (!fresh)
        return;
    m_barcode = std::move(fresh);
    mdSizeX = m_barcode->GetSizeX();
    mdSizeY = m_barcode->GetSizeY();
}

int CFTBarCode::typeOfBarcode() const
{
    const Barcode *b = m_barcode.get();
    if (!b)
        throw NotAllowedTypeOfBarcodeException();
    // Matrix types are told by class and mode together, so a mode that makeSymbology does not set
    // throws instead of being stored under a wrong type.
    if (auto *matrix = dynamic_cast<const Barcode_Matrix *>(b)) {
        if (dynamic_cast<const Barcode_DataMatrix *>(b))
            return matrix->mode() == 0 ? kBarcodeDataMatrix : throw NotAllowedTypeOfBarcodeException();
        switch (matrix->mode()) {
        case 3: return kBarcodeQRCode;
        case 2: return kBarcodeQRCodeUTF8;
        default: throw NotAllowedTypeOfBarcodeException();
        }
    }
    const int type = b->barcodeType();
    if (type < 0 || type > 11)
        throw NotAllowedTypeOfBarcodeException();
    return type;
}

Barcode *CFTBarCode::getBarcode()
{
    // Both calls come before the caller's change, so the saved frame is the one from before the
    // edit. Fetch the object through here ahead of the setter, not after it.
    m_barcode->saveSize();
    m_barcode->setLayoutPending();
    return m_barcode.get();
}

// --- geometry --------------------------------------------------------------------------------

double CFTBarCode::GetOriginX() const
{
    // A pending layout may move the component, so the origin is read after update().
    m_barcode->update();
    return mdOriginX;
}

double CFTBarCode::GetOriginY() const
{
    m_barcode->update();
    return mdOriginY;
}

double CFTBarCode::GetSizeX() const
{
    return m_barcode->GetSizeX();
}

double CFTBarCode::GetSizeY() const
{
    return m_barcode->GetSizeY();
}

double CFTBarCode::GetMinSizeX() const
{
    return m_barcode->minImageWidth();
}

double CFTBarCode::GetMaxSizeX() const
{
    return m_barcode->maxImageWidth();
}

double CFTBarCode::GetMinSizeY() const
{
    return m_barcode->minImageHeight();
}

double CFTBarCode::GetMaxSizeY() const
{
    return m_barcode->maxImageHeight();
}

void CFTBarCode::SetSize(double w, double h)
{
    // A negative size means that the edge was dragged past the opposite one. With origin 100 and
    // width -30 the frame becomes origin 70, width 30, and the horizontal flip is toggled.
    if (w < 0) {
        setFlipX(!IsFlipX());
        SetOrigin(mdOriginX + w, mdOriginY);
        w = -w;
    }
    if (h < 0) {
        setFlipY(!IsFlipY());
        SetOrigin(mdOriginX, mdOriginY + h);
        h = -h;
    }
    m_barcode->SetSize(w, h);
    // Read back, since the symbology may settle on another size than the one asked for.
    mdSizeX = m_barcode->GetSizeX();
    mdSizeY = m_barcode->GetSizeY();
    InvalidateLastPathValid();
    invalidateShadowImage();
}

// Tries the size on the live object and compares what it got, then restores module width, font and
// height. Flips do not matter, so the signs are dropped.
bool CFTBarCode::canHaveSize(double w, double h) const
{
    Barcode *b = m_barcode.get();
    const double width = b->moduleWidth(), height = b->imageHeight();
    const QFont font = b->font();
    b->SetSize(std::abs(w), std::abs(h));
    const double gotW = b->GetSizeX(), gotH = b->GetSizeY();
    // Put everything back as it was, without announcing anything twice.
    BarcodeOwner *owner = b->owner();
    b->setOwner(nullptr);
    // The width goes back before the font, because setting the width can rescale the font, as
    // Interleaved 2 of 5 does.
    b->setModuleWidth(width);
    b->setFont(font);
    b->setImageHeight(height);
    b->setOwner(owner);
    auto same = [](double a, double c) {
        // Relative tolerance for sizes above 1, absolute below, so rounding in the module width
        // does not count as a refusal.
        return std::abs(a - c) <= 1e-8 * std::max({std::abs(a), std::abs(c), 1.0});
    };
    return same(gotW, std::abs(w)) && same(gotH, std::abs(h));
}

QPointF CFTBarCode::anchoredOrigin(textAlignment alignment, double angle, double x0, double y0, double w0,
                                   double h0, double w, double h)
{
    // Unrotated example: a right-hand anchor, x0 = 10, w0 = 100, w = 60. The anchor is at 110, dx
    // = 60 - 30 = 30, and the new origin is 110 - 30 - 30 = 50, so the right edge stays at 110.
    // With both factors 0.5 the offset is zero and the centre stays at any angle.
    const double fx = horizontalFactor(alignment), fy = verticalFactor(alignment);
    // The anchor point of the old frame on the page.
    double ax = x0 + fx * w0, ay = y0 + fy * h0;
    if (angle != 0)
        rotatePoint(&ax, &ay, angle, x0 + w0 / 2, y0 + h0 / 2);
    // The new frame puts its anchor point at centre + R(d), d its offset from the centre.
    double dx = fx * w - w / 2, dy = fy * h - h / 2;
    if (angle != 0)
        rotateVector(&dx, &dy, angle);
    return QPointF(ax - dx - w / 2, ay - dy - h / 2);
}

void CFTBarCode::barcodeOwnerFrame(double *x, double *y, double *w, double *h)
{
    *x = GetOriginX();
    *y = GetOriginY();
    *w = GetSizeX();
    *h = GetSizeY();
}

void CFTBarCode::barcodeOwnerKeepAnchor(double x0, double y0, double w0, double h0)
{
    const double w = m_barcode->GetSizeX(), h = m_barcode->GetSizeY();
    mdSizeX = w;
    mdSizeY = h;
    // Uses the origin fields directly, since GetOriginX would call update() again.
    const QPointF origin = anchoredOrigin(m_alignment, mdAngle, x0, y0, w0, h0, w, h);
    if (origin.x() != mdOriginX || origin.y() != mdOriginY)
        SetOrigin(origin.x(), origin.y());
    InvalidateLastPathValid();
    invalidateShadowImage();
}

void CFTBarCode::barcodeWillChange(const char *key)
{
    if (FTKeyValueObserving *wrapper = FTWrapperForComponent(this))
        wrapper->willChangeValueForKey(QString::fromLatin1(key));
}

void CFTBarCode::barcodeDidChange(const char *key)
{
    // Done even when no wrapper observes the component, as the picture has changed all the same.
    invalidateShadowImage();
    if (FTKeyValueObserving *wrapper = FTWrapperForComponent(this))
        wrapper->didChangeValueForKey(QString::fromLatin1(key));
}

// --- drawing ---------------------------------------------------------------------------------

void CFTBarCode::Draw(const CDDDrawer *drawer, bool, bool, bool output)
{
    // After Clear() nothing is drawn until SetValue or Reset.
    if (m_cleared || !drawer || !drawer->painter())
        return;
    QPainter *p = drawer->painter();
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY();
    p->save();
    // The figure transform works in page coordinates, so it is set before the shift that puts the
    // symbol's 0,0 at the frame's origin.
    p->setTransform(CDDDrawer::figureTransform(x, y, w, h, GetAngle(), IsFlipX(), IsFlipY()), true);
    p->translate(x, y);
    p->setPen(Qt::NoPen);
    p->setBrush(Qt::black);
    if (m_barcode->dataIsReadyForDisplay(m_barcode->data())) {
        m_barcode->draw(*p);
    } else if (!output) {
        // The invalid-data mark, on the canvas only.
        QPainterPath cross;
        cross.addRect(QRectF(0, 0, w, h));
        cross.moveTo(0, 0);
        cross.lineTo(w, h);
        cross.moveTo(0, h);
        cross.lineTo(w, 0);
        p->strokePath(cross, QPen(Qt::red, 2));
    }
    p->restore();
}

// --- hit testing and handles -----------------------------------------------------------------

CFTComponent *CFTBarCode::PickMe(double px, double py, bool &flag, double tol, actionType &action, int n)
{
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY(), a = GetAngle();
    // Turning the point back about the centre allows a plain rectangle test. Points exactly on an
    // edge are not inside.
    if (a != 0)
        rotatePoint(&px, &py, -a, x + w / 2, y + h / 2);
    if (px > x && px < x + w && py > y && py < y + h) {
        action = kActionInside;
        return this;
    }
    // The base class receives the point already turned back.
    if (flag)
        return CFTComponent::PickMe(px, py, flag, tol, action, n);
    return nullptr;
}

int CFTBarCode::PickMyDot(double px, double py, double tol)
{
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY(), a = GetAngle();
    if (a != 0)
        rotatePoint(&px, &py, -a, x + w / 2, y + h / 2);
    return CFTComponent::PickMyDot(px, py, tol);
}

void CFTBarCode::MoveDot(int &dot, double dx, double dy, const CFTCoreView *view)
{
    const double a = GetAngle();
    // Taken before the base class resizes, as the correction below turns about this old centre.
    const double oldCx = GetOriginX() + GetSizeX() / 2, oldCy = GetOriginY() + GetSizeY() / 2;
    rotateVector(&dx, &dy, -a);
    CFTComponent::MoveDot(dot, dx, dy, view);
    if (a == 0)
        return;
    // The base class resized as if unrotated, which shifts the centre about which the frame turns.
    // Turning the new centre about the old one keeps the fixed side in place on the page: at a
    // half turn, a centre going from (50, 50) to (60, 50) belongs at (40, 50).
    double cx = GetOriginX() + GetSizeX() / 2, cy = GetOriginY() + GetSizeY() / 2;
    rotatePoint(&cx, &cy, a, oldCx, oldCy);
    SetOrigin(cx - GetSizeX() / 2, cy - GetSizeY() / 2);
}

// Keeps the proportions of the last size when one of four handles is dragged, unless the mask bit
// is set. The vector comes in and goes out in page directions; in between it is turned into the
// frame's own, because MoveDot turns it again.
void CFTBarCode::ModifyVectorForConstrain(int dot, double *dx, double *dy, int modifierFlags)
{
    if (!dx || !dy)
        return;
    const double a = GetAngle();
    rotateVector(dx, dy, -a);
    if (!(modifierFlags & kShiftMask) && (dot == 5 || dot == 7 || dot == 13 || dot == 15)) {
        const double w0 = mdLastSizeX, h0 = mdLastSizeY;
        const double sign = (dot == 7 || dot == 13) ? -1.0 : 1.0;
        // The longer side leads. For 200 by 100 and a dx of 20, handles 5 and 15 get a dy of 10,
        // handles 7 and 13 one of -10. On a square the vertical movement leads.
        if (w0 > h0 && w0 != 0)
            *dy = sign * h0 * *dx / w0;
        else if (h0 != 0)
            *dx = sign * w0 * *dy / h0;
    }
    rotateVector(dx, dy, a);
}

// --- font ------------------------------------------------------------------------------------

QFont CFTBarCode::GetFont(bool *mixed) const
{
    if (mixed)
        *mixed = false;
    return m_barcode->font();
}

void CFTBarCode::SetFont(const QFont &font)
{
    // A font sized in pixels reports a point size of -1, and the present size is then kept. Only
    // family and size are passed on.
    getBarcode()->setFont(barcodeFont(font.family(), font.pointSizeF() > 0 ? font.pointSizeF()
                                                                         : m_barcode->font().pointSizeF()));
}

void CFTBarCode::SetFontSize(const QFont &, double size)
{
    // The font argument is ignored; the barcode keeps its own family.
    m_barcode->setFont(barcodeFont(m_barcode->font().family(), size));
}

void CFTBarCode::ChangeFontSize(const QFont &, double delta)
{
    const QFont current = m_barcode->font();
    m_barcode->setFont(barcodeFont(current.family(), float(current.pointSizeF() + delta)));
}

// --- printing iteration ----------------------------------------------------------------------

bool CFTBarCode::haveIterator() const
{
    return m_barcode->inputType() != Barcode::kValue;
}

void CFTBarCode::SetValue(int n)
{
    m_cleared = false;
    // Only the first call of a run saves the height; later items must not overwrite what Reset
    // will restore.
    if (std::isnan(m_savedImageHeight))
        m_savedImageHeight = m_barcode->imageHeight();
    // Items are numbered from 1 here and from 0 in the symbology: 3 selects index 2, while 1, 0
    // and negative numbers select index 0.
    getBarcode()->setItemIndex(n < 1 ? 0 : n - 1);
}

void CFTBarCode::Reset()
{
    m_cleared = false;
    Barcode *b = getBarcode();
    b->setItemIndex(0);
    if (!std::isnan(m_savedImageHeight)) {
        // getBarcode() has marked the layout pending; the mark is lifted while the height goes
        // back, then set again so the next origin query lays out the first item.
        b->setLayoutPending(false);
        b->setImageHeight(m_savedImageHeight);
        b->setLayoutPending();
        // Empties the slot so that the next run saves its own height.
        m_savedImageHeight = kNaN;
    }
}

// --- archive ---------------------------------------------------------------------------------

bool CFTBarCode::Serialize(const CDDArchive &archive, FTComponentList *list)
{
    if (archive.storing) {
        // Brings the size fields up to date before the base class serializes.
        mdSizeX = GetSizeX();
        mdSizeY = GetSizeY();
    }
    CFTComponent::Serialize(archive, list);
    if (archive.storing) {
        archive.SetData("BarcodeType", typeOfBarcode());
        m_barcode->serialize(archive);
        archive.SetData("Horizontal Alignment", int(m_alignment));
        return true;
    }
    int type = -1;
    const bool present = archive.GetData("BarcodeType", &type);
    // The type is settled before the symbology reads its settings, since changing it makes a new
    // object with defaults. The range matches makeSymbology; a stored 12 is reported and the
    // present type stays.
    if (present && type >= 0 && type <= 11) {
        setTypeOfBarcode(type);
    } else {
        // A type this program does not know: the barcode keeps the type it was made with.
        const QString message = present
            ? QStringLiteral("A barcode of unknown type %1 was read as type %2").arg(type).arg(typeOfBarcode())
            : QStringLiteral("A barcode without a type was read as type %1").arg(typeOfBarcode());
        qWarning().noquote() << message;
        if (FTReadReport *report = FTReadReport::current())
            report->messages << message;
    }
    int alignment = 0;
    // Without a stored value the alignment remains as it was.
    if (archive.GetData("Horizontal Alignment", &alignment))
        SetAlignment(textAlignment(alignment));
    m_barcode->serialize(archive);
    return true;
}
