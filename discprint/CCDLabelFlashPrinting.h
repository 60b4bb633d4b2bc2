#pragma once

#include "discprint/LFGradationTables.h"

#include <QImage>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class CLlsp;

// Prints one label on a Labelflash disc. A label is burned as a spiral: the drive writes raw
// 2448-byte sectors while the disc turns and the sled steps outward, and every 24-byte frame of
// a sector becomes the laser pattern of one or two angles of the current revolution.
//
// This half computes the spiral's geometry from the drive's mode page and the printed radii,
// turns the label bitmap into a grey image and builds the sectors of each spiral turn.
class CCDLabelFlashPrinting
{
public:
    static constexpr int kSectorBytes = 2448;
    static constexpr int kFramesPerSector = 98;
    static constexpr int kFrameBytes = 24;
    static constexpr int kTrailerBytes = 96;

    // Parameters of the grey image: one byte per pixel, row after row.
    struct BMPTYPE
    {
        int Width = 0;
        int Height = 0;
        int BitCount = 0;
        int WidthByte = 0;
    };

    // `page` is the drive's mode page; its drive receives the page with write select 1 when a
    // print starts.
    explicit CCDLabelFlashPrinting(CLlsp &page);
    ~CCDLabelFlashPrinting();

    CCDLabelFlashPrinting(const CCDLabelFlashPrinting &) = delete;
    CCDLabelFlashPrinting &operator=(const CCDLabelFlashPrinting &) = delete;

    // The label to print, the disc's full square (300 dpi from the print sheet). Ignored while a
    // print runs; always yes.
    bool setImage(const QImage &bitmap);
    const QImage &image() const { return _imageBMP; }

    void setInnerRadius(double mm) { _dInnerRadius = mm; }
    double getInnerRadius() const { return _dInnerRadius; }
    double getOuterRadius() const { return _dOuterRadius; }

    // Passes over each spiral turn (the overwrite count chosen in the print dialog).
    void setOverWriteCount(unsigned passes) { _iOverWriteNum = passes; }
    unsigned overWriteCount() const { return _iOverWriteNum; }

    bool isPrinting() const { return _bPrinting.load(); }

    // Computes the geometry and the grey image, then sends the page with write select 1 to the
    // drive. No, with nothing sent and the write select left 0, when the radii are out of range,
    // a spindle, sled or write-limit value of the page is 0, there is no bitmap, or the page
    // cannot be written; the tray is then ejected and the driver cleared.
    bool onCalc();

    // The grey image of the bitmap at the current gamma; no without a bitmap.
    bool setGradBMPOptions();
    bool makeDrawData();
    // The level of the pixel (_iXbmp, _iYbmp): grey x passes x highest level / 255; 0 outside.
    unsigned calcGradValue() const;

    // After onCalc: sine and cosine of every sample, radii, turns, sectors to transfer, the
    // bitmap's centre and scale.
    bool prepareSpiral();

    // Builds the sectors of spiral turn `turn` (0 .. trackCluster() - 1), every pass, and hands
    // each to `sink`; a sink answering no stops the turn, and the call answers no.
    using SectorSink = std::function<bool(const uint8_t *sector)>;
    bool buildTurn(int turn, const SectorSink &sink);

    // The computed values.
    unsigned numEFMFrames() const { return _iNumEFMFrames; }
    unsigned drawEFMFrames() const { return _iDrawEFMFrames; }
    int numTracks() const { return _iNumTracks; }
    double trackStepLength() const { return _dTrackStepLength; }
    double trackPitch() const { return _dTrackPitch; }
    unsigned startSector() const { return _iStartSector; }
    unsigned transSector() const { return _iTransSector; }
    unsigned trnsBlks() const { return _iTrnsBlks; }
    int trnsCountPerRot() const { return _iTrnsCountPerRot; }
    int trackCluster() const { return _iTrackCluster; }
    unsigned gradMax() const { return _iGradMax; }
    double gamma() const { return _dGamma; }
    double minRadius() const { return _dMinRadius; }
    double maxRadius() const { return _dMaxRadius; }
    int centerPixelX() const { return _iCenterPixelX; }
    int centerPixelY() const { return _iCenterPixelY; }
    double magW() const { return _dMagW; }
    double magH() const { return _dMagH; }
    const BMPTYPE &gradBmpParameters() const { return _gradBmpParameters; }
    const std::vector<uint8_t> &grayImage() const { return _baseGradData; }
    LFGradationTable gradationTable() const;

    void setSamplePixel(int x, int y) { _iXbmp = x; _iYbmp = y; }

private:
    bool computeGeometry();
    void giveUpDrive();

    CLlsp &_page;
    QImage _imageBMP;
    std::atomic<bool> _bPrinting{false};
    int _currentCopy = 0;

    std::vector<double> _dSIN, _dCOS;
    unsigned _iDrawEFMFrames = 5292;
    int _iNumTracks;
    unsigned _iNumEFMFrames = 2646;
    double _dInnerRadius = 25;
    double _dOuterRadius = 58;
    bool _bEven = true;
    bool _bMicroStep = true;
    unsigned _iStartSector = 0x30000;
    unsigned _iTransSector = 0;
    unsigned _iTrnsBlks = 0;
    int _iTrnsCountPerRot = 0;
    int _iTrackCluster = 0;
    double _dMaxRadius = 0;
    double _dMinRadius = 0;
    int _iCenterPixelX = 0;
    int _iCenterPixelY = 0;
    double _dMagW = 0;
    double _dMagH = 0;
    BMPTYPE _gradBmpParameters;
    double _dGamma = 2.0;
    double _dGammaOld = 0;
    bool _bDoublePrecision = true;
    unsigned _iOverWriteNum = 1;
    double _dTrackPitch = 0.74;
    double _dFeedStepLength = 95;
    unsigned _iWriteMaxLen = 26;
    int _iXbmp = 0;
    int _iYbmp = 0;
    unsigned _iGradMax = 12;
    std::vector<uint8_t> _baseGradData;
    std::vector<uint8_t> _pBaseRawData;
    std::vector<unsigned> _levels;
    double _dTrackStepLength = 0;
};
