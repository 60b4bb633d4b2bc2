/*
 * Keeps a drive's 200-byte settings page in memory and gives typed access to its packed fields.
 * Reading from the drive replaces the block; the setters change just the memory copy, and nothing
 * reaches the drive until the page is written back, so a change runs as read, set, write.
 * Multi-byte numbers are big-endian, and fractional values are stored as a 16-bit numerator and
 * denominator. Most adjustable values also have a two-bit enable pair elsewhere in the block,
 * which their setters switch on together with the value.
 */
#include "discprint/CLlsp.h"

#include "discprint/CCDLabelFlashDriveAccess.h"

#include <cmath>

namespace {

// Offsets in the 200-byte block.
enum : int {
    kLdType = 11,
    kPowerEnables = 13,
    kSpindleEnables = 14,
    kSwingEnables = 15,
    kWriteSelect = 16,
    kDSide = 17,
    kSpindleModeCount = 18,
    kPattern = 19,
    kBytePerWrite = 24,
    kReadPower = 28,
    kBottomPower = 32,
    kPeakPower = 36,
    kSpindleRev = 44,
    kEncMag = 50,
    kSledDiv = 58,
    kSledDivDefault = 60,
    kSledRes = 62,
    kSwingFreq = 72,
    kSwingAmp = 76,
    kTrackPitch = 80,
    kLinearVelocity = 82,
    kOverWrite = 84,
    // Each entry holds a revolution fraction at +0, an encoder fraction at +4 and a 16-bit number
    // at +8. Eight entries would end at byte 187, still inside the block.
    kSpindleModes = 92,
    kSpindleModeSize = 12,
};

// Bit positions of the enable pairs.
enum : int {
    kReadPowerShift = 4,
    kBottomPowerShift = 2,
    kPeakPowerShift = 0,
    kSpindleRevShift = 6,
    kEncMagShift = 4,
    kSledDivShift = 2,
    kSwingFreqShift = 0,
    // This pair sits in the kSwingEnables byte, while the four shifts above it belong to
    // kSpindleEnables; the same shift of 6 therefore names two different pairs.
    kSwingAmpShift = 6,
};

// High byte first: 7875 is 0x1EC3 and is stored as 0x1E, 0xC3.
void put16(CLlsp::Block &b, int offset, unsigned v)
{
    b[offset] = uint8_t(v >> 8);
    b[offset + 1] = uint8_t(v);
}

void putRational(CLlsp::Block &b, int offset, unsigned n, unsigned d)
{
    put16(b, offset, n);
    put16(b, offset + 2, d);
}

// Starts from an all-zero block, so whatever is not set here stays 0, including the number at +8
// of each mode entry.
CLlsp::Block makeDefaultPage()
{
    CLlsp::Block b{};
    const uint8_t head[] = {0x00, 0xC6};
    b[0] = head[0];
    b[1] = head[1];
    // These twelve bytes land at offsets 8 to 19 and so also fill the single-byte fields from
    // kLdType to kPattern.
    const uint8_t fixed[] = {0xAD, 0xBE, 0x43, 0x01, 0x40, 0x7F, 0x0F, 0xF0, 0x00, 0x00, 0x07, 0x02};
    for (int i = 0; i < int(sizeof fixed); ++i)
        b[8 + i] = fixed[i];
    put16(b, kBytePerWrite, 0xD6);
    putRational(b, kReadPower, 7, 5);
    putRational(b, kBottomPower, 7, 5);
    putRational(b, kPeakPower, 42, 1);
    putRational(b, kSpindleRev, 7875, 1);
    putRational(b, kEncMag, 189, 4);
    put16(b, kSledDiv, 8);
    put16(b, kSledDivDefault, 8);
    putRational(b, kSledRes, 95, 1);
    putRational(b, kSwingFreq, 100, 1);
    putRational(b, kSwingAmp, 200, 1);
    put16(b, kOverWrite, 16);
    const unsigned modes[7][4] = {
        {9000, 1, 36, 1}, {7875, 1, 189, 4}, {6750, 1, 36, 1}, {4500, 1, 45, 1},
        {2250, 1, 45, 1}, {1125, 1, 36, 1}, {225, 1, 45, 2},
    };
    for (int n = 0; n < 7; ++n) {
        const int at = kSpindleModes + kSpindleModeSize * n;
        putRational(b, at, modes[n][0], modes[n][1]);
        putRational(b, at + 4, modes[n][2], modes[n][3]);
    }
    return b;
}

} // namespace

CLlsp::CLlsp() = default;

const CLlsp::Block &CLlsp::defaultPage()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const Block page = makeDefaultPage();
    return page;
}

bool CLlsp::GetLLSPageInfomation()
{
    if (!m_drive)
        return false;
    // Each of the three tries reads into a fresh zeroed buffer, and m_block is replaced only on
    // success. After three failures the old contents, with any edits, are still there; a success
    // discards edits not yet written.
    for (int attempt = 0; attempt < 3; ++attempt) {
        Block reply{};
        if (m_drive->GetLLSModePage(reply.data())) {
            m_block = reply;
            return true;
        }
    }
    return false;
}

bool CLlsp::SetLLSPageInfomation()
{
    return m_drive && m_drive->SetLLSModePage(m_block.data());
}

// Turns a value into hundredths and divides by the greatest common divisor: 47.25 gives 4725/100,
// the divisor is 25, and the result is 189/4. On failure the outputs are left untouched.
bool CLlsp::CalcIrreduciblefraction(double x, uint16_t &numerator, uint16_t &denominator)
{
    // Rounded, not truncated: 1.15 x 100 is 114.99999999999999 in binary and must give 115.
    // The value is kept to two decimals and must stay below 655.36: its hundredths fill 16 bits.
    if (!(x >= 0.0) || !(x < 655.36))
        return false;
    const uint32_t n = uint32_t(std::llround(x * 100.0));
    // Rounding can still pass the limit: 655.358 is below 655.36 but rounds to 65536.
    if (n > 65535)
        return false;
    uint32_t a = n, b = 100;
    while (a != 0) { // Euclid; n = 0 gives 100
        const uint32_t r = b % a;
        b = a;
        a = r;
    }
    numerator = uint16_t(n / b);
    denominator = uint16_t(100 / b);
    return true;
}

unsigned CLlsp::u16(int offset) const
{
    return (unsigned(m_block[offset]) << 8) | m_block[offset + 1];
}

void CLlsp::setU16(int offset, unsigned value)
{
    put16(m_block, offset, value & 0xFFFF);
}

// A zero denominator reads as 0.0 instead of dividing, so the result alone does not tell an unset
// field from a true zero.
double CLlsp::rational(int offset) const
{
    const unsigned d = u16(offset + 2);
    return d == 0 ? 0.0 : double(u16(offset)) / double(d);
}

bool CLlsp::setRational(int offset, double value)
{
    uint16_t n = 0, d = 0;
    if (!CalcIrreduciblefraction(value, n, d))
        return false;
    putRational(m_block, offset, n, d);
    return true;
}

// The sense is inverted: 00 means on, and setPair writes 11 for off. The mixed values 01 and 10
// read as off.
bool CLlsp::pairOn(int offset, int shift) const
{
    return ((m_block[offset] >> shift) & 3) == 0;
}

// Clears the two bits, then sets them again only for off, leaving the other pairs alone: 0xFF with
// shift 2 becomes 0xF3 when switched on.
void CLlsp::setPair(int offset, int shift, bool on)
{
    m_block[offset] = uint8_t((m_block[offset] & ~(3 << shift)) | ((on ? 0 : 3) << shift));
}

int CLlsp::GetLdType() const { return m_block[kLdType] & 0x0F; }
void CLlsp::SetLdType(int type) { m_block[kLdType] = uint8_t((m_block[kLdType] & 0xF0) | (type & 0x0F)); }

bool CLlsp::GetEnableRPower() const { return pairOn(kPowerEnables, kReadPowerShift); }
void CLlsp::SetEnableRPower(bool on) { setPair(kPowerEnables, kReadPowerShift, on); }
bool CLlsp::GetEnableBPower() const { return pairOn(kPowerEnables, kBottomPowerShift); }
void CLlsp::SetEnableBPower(bool on) { setPair(kPowerEnables, kBottomPowerShift, on); }
bool CLlsp::GetEnablePPower() const { return pairOn(kPowerEnables, kPeakPowerShift); }
void CLlsp::SetEnablePPower(bool on) { setPair(kPowerEnables, kPeakPowerShift, on); }
bool CLlsp::GetEnableSledDiv() const { return pairOn(kSpindleEnables, kSledDivShift); }
void CLlsp::SetEnableSledDiv(bool on) { setPair(kSpindleEnables, kSledDivShift, on); }
bool CLlsp::GetEnableSwFRQ() const { return pairOn(kSpindleEnables, kSwingFreqShift); }
void CLlsp::SetEnableSwFRQ(bool on) { setPair(kSpindleEnables, kSwingFreqShift, on); }
bool CLlsp::GetEnableSwAMP() const { return pairOn(kSwingEnables, kSwingAmpShift); }
void CLlsp::SetEnableSwAMP(bool on) { setPair(kSwingEnables, kSwingAmpShift, on); }

// These three flags are true only when both bits are set, the opposite sense of pairOn, and share
// their byte with the swing amplitude pair.
bool CLlsp::GetDRPP() const { return ((m_block[kSwingEnables] >> 4) & 3) == 3; }
bool CLlsp::GetRPOSD() const { return ((m_block[kSwingEnables] >> 2) & 3) == 3; }
bool CLlsp::GetCRPV() const { return (m_block[kSwingEnables] & 3) == 3; }

// Any value other than 1 is stored as 0.
void CLlsp::SetWriteSelect(int select) { m_block[kWriteSelect] = select == 1 ? 1 : 0; }
int CLlsp::GetWriteSelect() const { return m_block[kWriteSelect]; }
int CLlsp::GetDSIDE() const { return m_block[kDSide]; }
int CLlsp::GetSpindleModeNumber() const { return m_block[kSpindleModeCount] & 0x07; }

bool CLlsp::GetEven() const { return (m_block[kPattern] & 3) == 2; }
// Writes 2 or 1 into the low two bits and keeps the rest, among them the bit used by SetNega.
void CLlsp::SetEven(bool even) { m_block[kPattern] = uint8_t((m_block[kPattern] & ~3) | (even ? 2 : 1)); }
bool CLlsp::GetNega() const { return (m_block[kPattern] & 4) != 0; }
void CLlsp::SetNega(bool negative) { m_block[kPattern] = uint8_t((m_block[kPattern] & ~4) | (negative ? 4 : 0)); }

unsigned CLlsp::GetBytePerWrite() const { return u16(kBytePerWrite); }

double CLlsp::GetReadPower() const { return rational(kReadPower); }
// The value goes in first and the enable pair follows only if it was accepted, so a refused value
// changes neither. The other fraction setters work in the same order.
bool CLlsp::SetReadPower(double value)
{
    if (!setRational(kReadPower, value))
        return false;
    setPair(kPowerEnables, kReadPowerShift, true);
    return true;
}
double CLlsp::GetBottomPower() const { return rational(kBottomPower); }
bool CLlsp::SetBottomPower(double value)
{
    if (!setRational(kBottomPower, value))
        return false;
    setPair(kPowerEnables, kBottomPowerShift, true);
    return true;
}
double CLlsp::GetPeakPower() const { return rational(kPeakPower); }
bool CLlsp::SetPeakPower(double value)
{
    if (!setRational(kPeakPower, value))
        return false;
    setPair(kPowerEnables, kPeakPowerShift, true);
    return true;
}
double CLlsp::GetSpindleRev() const { return rational(kSpindleRev); }
bool CLlsp::SetSpindleRev(double value)
{
    if (!setRational(kSpindleRev, value))
        return false;
    setPair(kSpindleEnables, kSpindleRevShift, true);
    return true;
}
double CLlsp::GetEncMag() const { return rational(kEncMag); }
bool CLlsp::SetEncMag(double value)
{
    if (!setRational(kEncMag, value))
        return false;
    setPair(kSpindleEnables, kEncMagShift, true);
    return true;
}
double CLlsp::GetSledRes() const { return rational(kSledRes); }
double CLlsp::GetSwingFreq() const { return rational(kSwingFreq); }
bool CLlsp::SetSwingFreq(double value)
{
    if (!setRational(kSwingFreq, value))
        return false;
    setPair(kSpindleEnables, kSwingFreqShift, true);
    return true;
}
double CLlsp::GetSwingAmp() const { return rational(kSwingAmp); }
bool CLlsp::SetSwingAmp(double value)
{
    if (!setRational(kSwingAmp, value))
        return false;
    setPair(kSwingEnables, kSwingAmpShift, true);
    return true;
}

unsigned CLlsp::GetSledDiv() const { return u16(kSledDiv); }
void CLlsp::SetSledDiv(unsigned divider)
{
    setU16(kSledDiv, divider);
    setPair(kSpindleEnables, kSledDivShift, true);
}
unsigned CLlsp::GetSledDiv_Def() const { return u16(kSledDivDefault); }
// Stored as whole thousandths: 1500 reads as 1.5.
double CLlsp::GetTrackPicth() const { return u16(kTrackPitch) / 1000.0; }
double CLlsp::GetLinerVelocity() const { return u16(kLinearVelocity) / 1000.0; }
unsigned CLlsp::GetOverWriteNum() const { return u16(kOverWrite); }
void CLlsp::SetOverWriteNum(unsigned count) { setU16(kOverWrite, count); }

// The outputs always get a value: 4500 and 45 are set first and replaced as each fraction proves
// usable. On false, rev may therefore already be the entry's own while enc is still 45.
bool CLlsp::GetSpindleModeParam(unsigned n, double &rev, double &enc) const
{
    rev = 4500;
    enc = 45;
    if (n > 7)
        return false;
    const int at = kSpindleModes + kSpindleModeSize * int(n);
    if (u16(at + 2) == 0)
        return false;
    rev = rational(at);
    if (u16(at + 6) == 0)
        return false;
    enc = rational(at + 4);
    return true;
}

unsigned CLlsp::GetModeRev(unsigned n) const
{
    if (n > 7)
        return 0;
    return u16(kSpindleModes + kSpindleModeSize * int(n) + 8);
}

// Compares raw bytes, not values, so 378/8 would not match an entry of 189/4. On the default page
// 7875/1 with 189/4 gives 1. The first match wins, and 0 is also the answer when no entry matches.
int CLlsp::GetRotEncSelect() const
{
    for (int n = 0; n < 7; ++n) {
        const int at = kSpindleModes + kSpindleModeSize * n;
        bool same = true;
        for (int i = 0; i < 4 && same; ++i)
            same = m_block[at + i] == m_block[kSpindleRev + i] && m_block[at + 4 + i] == m_block[kEncMag + i];
        if (same)
            return n;
    }
    return 0;
}

// Copies the entry's two fractions byte for byte, the form GetRotEncSelect compares, and enables
// both. On the default page n = 2 brings in 6750/1 and 36/1.
bool CLlsp::SetRotEncSelect(unsigned n)
{
    if (n > 7)
        return false;
    const int at = kSpindleModes + kSpindleModeSize * int(n);
    for (int i = 0; i < 4; ++i) {
        m_block[kSpindleRev + i] = m_block[at + i];
        m_block[kEncMag + i] = m_block[at + 4 + i];
    }
    setPair(kSpindleEnables, kSpindleRevShift, true);
    setPair(kSpindleEnables, kEncMagShift, true);
    return true;
}
