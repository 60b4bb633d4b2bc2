#pragma once

#include <array>
#include <cstdint>

class CCDLabelFlashDriveAccess;

// One copy of a Labelflash drive's vendor mode page 0x2D: the 8-byte mode parameter header and
// the 192-byte page, exactly as MODE SENSE(10) answers it and MODE SELECT(10) sends it back.
// Multi-byte values are big-endian and unsigned; a rational is a 16-bit numerator followed by a
// 16-bit denominator. Fields the program never reads belong to the drive and are carried through
// unchanged.
//
// Enable pairs: 00 means the page's value applies, 11 that it does not. Every value setter of a
// field with an enable pair also writes 00 to its pair.
class CLlsp
{
public:
    static constexpr int kLength = 200;
    using Block = std::array<uint8_t, kLength>;

    // Page code 0x2D and a zero block: the block holds drive data only after a successful read.
    CLlsp();

    // The built-in default page (`LLSPdefault`) the driver keeps.
    static const Block &defaultPage();

    const Block &block() const { return m_block; }
    void setBlock(const Block &block) { m_block = block; }

    // The drive the page is read from and written to; none: both transfers fail.
    void setDrive(CCDLabelFlashDriveAccess *drive) { m_drive = drive; }
    CCDLabelFlashDriveAccess *drive() const { return m_drive; }

    // Reads the page from the drive, up to three attempts; a failed read leaves the block as it was.
    bool GetLLSPageInfomation();
    // Sends the block to the drive; yes on success.
    bool SetLLSPageInfomation();

    uint8_t GetPageCode() const { return m_pageCode; }
    void SetPageCode(uint8_t code) { m_pageCode = code; }

    // Turns x into an irreducible fraction of a divisor of 100: x rounded to two decimals (1.15
    // gives 23/20, 655.35 gives 13107/20). No for a value below 0, not a number, or 655.36 and
    // above (whose hundredths need more than 16 bits); the outputs are then untouched.
    static bool CalcIrreduciblefraction(double x, uint16_t &numerator, uint16_t &denominator);

    // Laser type (low 4 bits of offset 11).
    int GetLdType() const;
    void SetLdType(int type);

    // Enable pairs of offset 13 (read, bottom and peak power), 14 (sled divider, swing
    // frequency) and 15 (swing amplitude): yes for 00; the setters write 00 for yes, 11 for no.
    bool GetEnableRPower() const;
    void SetEnableRPower(bool on);
    bool GetEnableBPower() const;
    void SetEnableBPower(bool on);
    bool GetEnablePPower() const;
    void SetEnablePPower(bool on);
    bool GetEnableSledDiv() const;
    void SetEnableSledDiv(bool on);
    bool GetEnableSwFRQ() const;
    void SetEnableSwFRQ(bool on);
    bool GetEnableSwAMP() const;
    void SetEnableSwAMP(bool on);

    // Flags of offset 15, true when both bits of their pair are set.
    bool GetDRPP() const;
    bool GetRPOSD() const;
    bool GetCRPV() const;

    // Offset 16: 1 while label data are written; any value but 1 writes 0.
    void SetWriteSelect(int select);
    int GetWriteSelect() const;
    int GetDSIDE() const;
    int GetSpindleModeNumber() const;

    // Pattern parity of offset 19 (bits 1-0: 10 even, 01 not even) and the negative flag (bit 2).
    bool GetEven() const;
    void SetEven(bool even);
    bool GetNega() const;
    void SetNega(bool negative);

    // The most sectors per WRITE(12) the drive takes; 0: no limit from the drive.
    unsigned GetBytePerWrite() const;

    // Rationals answer numerator / denominator, 0 when the denominator is 0. The setters answer
    // no and change nothing for a value the page cannot hold (see CalcIrreduciblefraction).
    double GetReadPower() const;
    bool SetReadPower(double value);
    double GetBottomPower() const;
    bool SetBottomPower(double value);
    double GetPeakPower() const;
    bool SetPeakPower(double value);
    double GetSpindleRev() const;
    bool SetSpindleRev(double value);
    double GetEncMag() const;
    bool SetEncMag(double value);
    double GetSledRes() const;
    double GetSwingFreq() const;
    bool SetSwingFreq(double value);
    double GetSwingAmp() const;
    bool SetSwingAmp(double value);

    unsigned GetSledDiv() const;
    void SetSledDiv(unsigned divider);
    unsigned GetSledDiv_Def() const;
    double GetTrackPicth() const;
    double GetLinerVelocity() const;
    unsigned GetOverWriteNum() const;
    void SetOverWriteNum(unsigned count);

    // Spindle modes 0..7. rev and enc start as 4500 and 45; no for n above 7 or a zero
    // denominator (the value read so far is kept).
    bool GetSpindleModeParam(unsigned n, double &rev, double &enc) const;
    unsigned GetModeRev(unsigned n) const;
    // The first of modes 0..6 whose rev and encoder rationals equal the current ones byte for
    // byte; 0 when none matches.
    int GetRotEncSelect() const;
    // Makes mode n (0..7) current; no for another n.
    bool SetRotEncSelect(unsigned n);

private:
    unsigned u16(int offset) const;
    void setU16(int offset, unsigned value);
    double rational(int offset) const;
    bool setRational(int offset, double value);
    bool pairOn(int offset, int shift) const;
    void setPair(int offset, int shift, bool on);

    uint8_t m_pageCode = 0x2D;
    Block m_block{};
    CCDLabelFlashDriveAccess *m_drive = nullptr;
};
