// The Labelflash label's geometry, grey image and spiral sectors.
#include "discprint/CCDLabelFlashPrinting.h"

#include "discprint/CCDLabelFlashDriveAccess.h"
#include "discprint/CLlsp.h"
#include "discprint/LFCalculations.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr uint8_t kTrailerFirst = 0x54;
constexpr uint8_t kTrailerSecond = 0x4A;
// The slowest spindle mode a drive offers turns 44100 frames a revolution.
constexpr unsigned kMaxEFMFrames = 1000000;
}

// The page is held by reference and must outlive this object. The track count is a starting value
// that computeGeometry replaces.
CCDLabelFlashPrinting::CCDLabelFlashPrinting(CLlsp &page)
    : _page(page)
    , _iNumTracks(CalcTracks(24, 58, 0.74))
{
}

CCDLabelFlashPrinting::~CCDLabelFlashPrinting() = default;

bool CCDLabelFlashPrinting::setImage(const QImage &bitmap)
{
    // Yes is also the answer when the bitmap was not taken. A new bitmap reaches the grey image
    // only through the next onCalc.
    if (_bPrinting.load())
        return true;
    _currentCopy = 0;
    _imageBMP = bitmap;
    return true;
}

LFGradationTable CCDLabelFlashPrinting::gradationTable() const
{
    // Double precision takes precedence; _bEven matters only with one sample per frame.
    if (_bDoublePrecision)
        return LFGradationTable::EvenDouble;
    return _bEven ? LFGradationTable::Even : LFGradationTable::NonEven;
}

// Steps 2 to 7 of the geometry, every value checked before anything reaches the drive.
bool CCDLabelFlashPrinting::computeGeometry()
{
    // Results stay in locals until all checks have passed, so a refusal leaves the previous
    // geometry intact.
    unsigned start = 0;
    if (!CalcStartSector(_dInnerRadius, _dOuterRadius, start))
        return false;
    if (_iOverWriteNum == 0)
        return false;

    double rev = 4500, enc = 45;
    _page.GetSpindleModeParam(unsigned(_page.GetRotEncSelect()), rev, enc);
    unsigned efm = 0;
    // Fewer than 98 frames would not fill one sector, and a turn would have none to write.
    if (!CalcEFMframes(rev, enc, efm) || efm < unsigned(kFramesPerSector))
        return false;

    const double resolution = _page.GetSledRes();
    const unsigned divider = _page.GetEnableSledDiv() ? _page.GetSledDiv() : _page.GetSledDiv_Def();
    // Written as a negated comparison so that a NaN is refused too; the divider matters only for
    // micro steps.
    if (!(resolution > 0.0) || (_bMicroStep && divider == 0))
        return false;
    const double step = CalcFeedStepLength(resolution, divider, _bMicroStep);
    // Passes split the sled step into finer tracks: a step of 20 with 4 passes gives a pitch of 5.
    // The count of turns later divides the tracks by the passes again.
    const double pitch = step / _iOverWriteNum;
    const int tracks = CalcTracks(_dInnerRadius, _dOuterRadius, pitch);

    const double perRevolution = std::trunc(4500.0 * enc / rev);
    if (!(perRevolution >= 1.0) || perRevolution > 65535.0)
        return false;
    const unsigned sectorsPerRev = unsigned(perRevolution);
    // A page value of 0 sets no limit of its own, which leaves _iWriteMaxLen to decide.
    const unsigned pageLimit = _page.GetBytePerWrite() == 0 ? 65536u : _page.GetBytePerWrite();
    const unsigned limit = std::min(_iWriteMaxLen, pageLimit);
    // With a limit of 0 the search below would never find a fitting size.
    if (limit == 0)
        return false;
    unsigned writesPerRev = 1;
    // Looks for the fewest equal writes that make up a revolution within the limit. For 45 sectors
    // and a limit of 26, two do not divide evenly, so it takes three writes of 15. It ends at one
    // sector per write at the latest.
    if (sectorsPerRev > limit) {
        writesPerRev = 2;
        while (sectorsPerRev % writesPerRev != 0 || sectorsPerRev / writesPerRev > limit)
            ++writesPerRev;
    }
    if (tracks / int(_iOverWriteNum) < 1)
        return false;
    // A page with extreme values must not ask for more samples than a revolution can carry, or
    // for more sectors than the 24-bit addresses of WRITE(12) reach.
    if (efm > kMaxEFMFrames)
        return false;
    // Widened to 64 bits so that the product cannot wrap before it is compared.
    const unsigned long long sectors = (unsigned long long)(tracks / int(_iOverWriteNum)) * _iOverWriteNum
                                       * (efm / kFramesPerSector);
    if (start + sectors + sectorsPerRev > 0xFFFFFFull)
        return false;

    _iStartSector = start;
    _iNumEFMFrames = efm;
    _iDrawEFMFrames = _bDoublePrecision ? 2 * efm : efm;
    _dFeedStepLength = resolution;
    _dTrackStepLength = step;
    _dTrackPitch = pitch;
    _iNumTracks = tracks;
    _iTrnsCountPerRot = int(writesPerRev);
    _iTrnsBlks = sectorsPerRev / writesPerRev;
    // The top level depends on the table in use, and the gamma on the pitch stored just above;
    // makeDrawData needs that gamma.
    _iGradMax = unsigned(LFGradationMaxLevel(gradationTable()));
    _dGamma = CalcGamma(_dTrackPitch);
    return true;
}

void CCDLabelFlashPrinting::giveUpDrive()
{
    // The tray is opened before Clear, because the driver sends nothing once no drive is selected.
    _page.SetWriteSelect(0);
    if (CCDLabelFlashDriveAccess *drive = _page.drive()) {
        drive->OpenTray();
        drive->Clear();
    }
}

bool CCDLabelFlashPrinting::onCalc()
{
    // The old grey image goes first, freeing its memory and ensuring that a failed calculation
    // leaves no stale label behind.
    _baseGradData.clear();
    _baseGradData.shrink_to_fit();
    // The order matters: computeGeometry sets the gamma and setGradBMPOptions the size, and
    // makeDrawData relies on both.
    if (_imageBMP.isNull() || !computeGeometry() || !setGradBMPOptions() || !makeDrawData()) {
        giveUpDrive();
        return false;
    }
    // Write select goes to the drive only once everything above holds.
    _page.SetWriteSelect(1);
    if (!_page.SetLLSPageInfomation()) {
        giveUpDrive();
        return false;
    }
    return true;
}

bool CCDLabelFlashPrinting::setGradBMPOptions()
{
    if (_imageBMP.isNull())
        return false;
    _gradBmpParameters.Width = _imageBMP.width();
    // Grey rows are packed without padding, so a row's bytes equal its pixels.
    _gradBmpParameters.WidthByte = _imageBMP.width();
    _gradBmpParameters.Height = _imageBMP.height();
    _gradBmpParameters.BitCount = 8;
    return true;
}

bool CCDLabelFlashPrinting::makeDrawData()
{
    if (_imageBMP.isNull())
        return false;
    // Pixels are read in the bitmap's own depth, whatever it is, by way of 32-bit RGB.
    const QImage rgb = _imageBMP.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        return false;
    const int w = _gradBmpParameters.Width, h = _gradBmpParameters.Height;
    // Refuses a size recorded for another bitmap, which would make the loops below read outside
    // the rows.
    if (w != rgb.width() || h != rgb.height())
        return false;
    _baseGradData.assign(size_t(w) * size_t(h), 0);
    // Gamma is worked out once for each of the 256 greys, then looked up per pixel.
    uint8_t curve[256];
    for (int v = 0; v < 256; ++v)
        curve[v] = GammaCorrection(uint8_t(v), _dGamma);
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uint8_t *out = _baseGradData.data() + size_t(y) * size_t(_gradBmpParameters.WidthByte);
        for (int x = 0; x < w; ++x)
            out[x] = curve[CalcMonoTone(uint8_t(qRed(line[x])), uint8_t(qGreen(line[x])), uint8_t(qBlue(line[x])))];
    }
    _dGammaOld = _dGamma;
    return true;
}

unsigned CCDLabelFlashPrinting::calcGradValue() const
{
    // A point outside the bitmap is left unburned.
    if (_iXbmp < 0 || _iYbmp < 0 || _iXbmp >= _gradBmpParameters.Width || _iYbmp >= _gradBmpParameters.Height
        || _baseGradData.empty())
        return 0;
    const unsigned grey = _baseGradData[size_t(_iYbmp) * size_t(_gradBmpParameters.WidthByte) + size_t(_iXbmp)];
    // This is the total for all passes, multiplied before dividing to keep precision. Grey 128
    // with 2 passes and a top level of 12 gives 3072 / 255 = 12; grey 255 gives the full 24.
    return grey * _iOverWriteNum * _iGradMax / 255;
}

bool CCDLabelFlashPrinting::prepareSpiral()
{
    // Needs a successful onCalc first, which sets the block count checked here.
    if (_imageBMP.isNull() || _iTrnsBlks == 0 || _iOverWriteNum == 0 || _iDrawEFMFrames == 0)
        return false;
    _pBaseRawData.assign(kSectorBytes, 0);
    _dSIN.resize(_iDrawEFMFrames);
    _dCOS.resize(_iDrawEFMFrames);
    for (unsigned k = 0; k < _iDrawEFMFrames; ++k) {
        const double a = 2.0 * kPi * k / _iDrawEFMFrames;
        _dSIN[k] = std::sin(a);
        _dCOS[k] = std::cos(a);
    }
    // Millimetres become micrometres, the unit in which buildTurn adds the track step.
    _dMaxRadius = _dOuterRadius * 1000.0;
    _dMinRadius = _dInnerRadius * 1000.0;
    _iTrackCluster = _iNumTracks / int(_iOverWriteNum);
    const unsigned sectorsPerPass = _iNumEFMFrames / kFramesPerSector;
    const unsigned long long all = (unsigned long long)_iTrackCluster * _iOverWriteNum * sectorsPerPass;
    // Rounded down to whole writes: 100 sectors in blocks of 15 count as 90.
    _iTransSector = unsigned(_iTrnsBlks * (all / _iTrnsBlks));
    const int w = _imageBMP.width(), h = _imageBMP.height();
    // Widths of 100 and 101 both give 50.
    _iCenterPixelX = int((w + 0.5) * 0.5);
    _iCenterPixelY = int((h + 0.5) * 0.5);
    // Pixels per micrometre, with the bitmap's width spanning the outer diameter: 1160 pixels over
    // 116000 give 0.01.
    _dMagW = w / (2.0 * _dMaxRadius);
    _dMagH = h / (2.0 * _dMaxRadius);
    _levels.assign(_iDrawEFMFrames, 0);
    return true;
}

bool CCDLabelFlashPrinting::buildTurn(int turn, const SectorSink &sink)
{
    // The sizes match only after prepareSpiral has run for the current sample count.
    if (_pBaseRawData.size() != size_t(kSectorBytes) || _levels.size() != _dSIN.size() || turn < 0
        || turn >= _iTrackCluster)
        return false;
    // The level of every sample of the turn, as calcGradValue gives it for the sample's pixel.
    const double r = turn * _dTrackStepLength + _dMinRadius;
    const int width = _gradBmpParameters.Width, height = _gradBmpParameters.Height;
    const size_t rowBytes = size_t(_gradBmpParameters.WidthByte);
    const uint8_t *grey = _baseGradData.empty() ? nullptr : _baseGradData.data();
    const unsigned scale = _iOverWriteNum * _iGradMax;
    for (unsigned k = 0; k < _iDrawEFMFrames; ++k) {
        // Angle 0 lies left of the centre, and the angle then runs down the image. The offset is
        // cut toward zero before the centre is added.
        const int x = int(-(r * _dCOS[k]) * _dMagW) + _iCenterPixelX;
        const int y = int(r * _dSIN[k] * _dMagH) + _iCenterPixelY;
        // A point outside the bitmap is left unburned.
        _levels[k] = (grey && x >= 0 && y >= 0 && x < width && y < height)
                         ? unsigned(grey[size_t(y) * rowBytes + size_t(x)]) * scale / 255
                         : 0;
    }
    const LFGradationTable table = gradationTable();
    const int rowLength = LFGradationRowLength(table);
    // Table rows are fetched once per turn, indexed by level, so the sample loops only copy.
    const uint8_t *rows[32];
    for (unsigned g = 0; g <= _iGradMax && g < 32; ++g)
        rows[g] = LFGradationRow(table, int(g));
    const int samplesPerFrame = _bDoublePrecision ? 2 : 1;
    // Frames that do not fill a sector are dropped: 2646 give exactly 27 sectors, and 2700 would
    // also give 27.
    const unsigned sectorsPerPass = _iNumEFMFrames / kFramesPerSector;
    const int samplesPerSector = kFramesPerSector * samplesPerFrame;
    for (unsigned pass = 0; pass < _iOverWriteNum; ++pass) {
        // Each pass starts again at the first sample and burns what earlier passes left, at most
        // _iGradMax. A level of 20 with a top of 12 over three passes becomes 12, 8 and 0.
        unsigned *level = _levels.data();
        for (unsigned s = 0; s < sectorsPerPass; ++s) {
            uint8_t *out = _pBaseRawData.data();
            // Two 12-byte rows fill a 24-byte frame. The branch gives memcpy a constant length in
            // the most frequent case.
            if (rowLength == 12) {
                for (int i = 0; i < samplesPerSector; ++i, ++level, out += 12) {
                    const unsigned g = std::min(*level, _iGradMax);
                    *level -= g;
                    std::memcpy(out, rows[g], 12);
                }
            } else {
                for (int i = 0; i < samplesPerSector; ++i, ++level, out += rowLength) {
                    const unsigned g = std::min(*level, _iGradMax);
                    *level -= g;
                    std::memcpy(out, rows[g], size_t(rowLength));
                }
            }
            // The 98 frames take 2352 bytes; these 96 complete the 2448-byte sector.
            for (int i = 0; i < kTrailerBytes; ++i)
                *out++ = (i % 2 == 0) ? kTrailerFirst : kTrailerSecond;
            // The same buffer is refilled for the next sector, so the sink must use or copy the
            // bytes before it returns.
            if (!sink(_pBaseRawData.data()))
                return false;
        }
    }
    return true;
}
