// Math: byte packing in the ECU's byte order, hexadecimal text, the two CRC-16 steps of the wire and
// storage formats, value snapping for editors, linear and bilinear interpolation, small geometry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <wx/gdicmn.h>
#include <wx/string.h>

class Math
{
public:
    // A point of a table surface: x and y place it, z is the value there.
    struct Point3D
    {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
    };

    virtual ~Math() = default;

    // Writes the low `size` bytes of value, most significant first; sizes other than 1..3 write 4 bytes.
    static void getBytes(int value, unsigned char* out, unsigned char size);
    // Unsigned big-endian number of 1, 2 or 3 bytes; any other size reads 4 bytes.
    static unsigned int getNumber(const unsigned char* bytes, unsigned char size);
    // As getNumber, lowest byte first (values read from the device's SRAM).
    static unsigned int getNumberLittleEndian(const unsigned char* bytes, unsigned char size);
    // Two's-complement big-endian number of 1, 2 or 3 bytes, sign-extended; any other size reads 4 bytes.
    static int getSignedNumber(const unsigned char* bytes, unsigned char size);
    // IEEE 754 single stored lowest byte first.
    static float getFloat(const unsigned char* bytes);
    // The bit pattern of a single, to be stored with getBytes(size 4).
    static int getBytesFromFloat(float value);

    // 0..15 for a hexadecimal digit of either case, 255 for any other character code.
    static unsigned char hexDigitValue(wxUint32 ch);
    // Value of at most the first 8 characters as hexadecimal; 0 when empty or one of them is no digit.
    static unsigned int hex2int(const wxString& text);
    // As above, but false (out untouched) when a character is no digit; an empty text gives 0 and true.
    static bool hex2int(const wxString& text, long& out);
    // Each byte as a blank and two upper-case hexadecimal digits.
    static wxString char2hex(const unsigned char* bytes, int count);
    // base to the power exponent in 32-bit arithmetic (wrapping); 1 for an exponent of 0 or less.
    static int powInt(int base, int exponent);

    // One byte of CRC-16/MODBUS (reflected polynomial 0xA001); start at 0xFFFF, no final XOR.
    // Inline: it runs once per byte of every packet and log block read.
    static unsigned short crc16_veza(unsigned short crc, unsigned char byte)
    {
        return static_cast<unsigned short>((crc >> 8) ^ s_crcModbusTable[(crc ^ byte) & 0xFFu]);
    }
    // One byte of CRC-16/XMODEM (polynomial 0x1021, MSB first); start at 0, no final XOR.
    static unsigned short crc16(unsigned short crc, unsigned char byte)
    {
        return static_cast<unsigned short>((crc << 8) ^ s_crcXmodemTable[((crc >> 8) ^ byte) & 0xFFu]);
    }

    // The same CRCs over a run of bytes, eight bytes a step (slicing tables): the result of one step per
    // byte, at several times the speed, for whole packets, log blocks and card sectors.
    static unsigned short crc16_veza(unsigned short crc, const unsigned char* bytes, size_t count);
    static unsigned short crc16(unsigned short crc, const unsigned char* bytes, size_t count);

    // The longitudinal redundancy check of Modbus ASCII: the two's complement of the byte sum modulo 256
    // (0 for no bytes).
    static unsigned char lrc8(const unsigned char* bytes, size_t count)
    {
        unsigned sum = 0;
        for (size_t i = 0; i < count; ++i)
            sum += bytes[i];
        return static_cast<unsigned char>((256u - (sum & 0xFFu)) & 0xFFu);
    }

    // Nearest integer value, halves towards +infinity.
    static double round(double x);
    // Nearest multiple of step (halves up), limited to min..max; a zero step only limits.
    static double getValidValue(double value, double step, double min, double max);
    // Largest multiple of step not above value; a zero step gives value.
    static double getNearestLessValid(double value, double step);
    // |a - b| strictly below tolerance.
    static bool isEqual(double a, double b, double tolerance);

    // Strict: stores in p the y at p.x on the line p1-p2; false (p untouched) when p.x lies outside
    // the two x values. Equal x values succeed only when the y values are equal too.
    static bool linearInterpolation2D(const wxRealPoint& p1, const wxRealPoint& p2, wxRealPoint& p);
    // Clamped: the end values outside the two x values; with equal x, y1 up to that x and y2 above.
    static double linearInterpolation2D(double x1, double y1, double x2, double y2, double x);
    static double linearInterpolation2D(const wxRealPoint& p1, const wxRealPoint& p2, double x);
    // Strict bilinear: rows a-b (at a.y) and c-d (at c.y); stores the value at (p.x, p.y) in p.z.
    static bool linearInterpolation3D(const Point3D& a, const Point3D& b, const Point3D& c, const Point3D& d,
                                      Point3D& p);
    // Clamped bilinear over the same corners.
    static double linearInterpolation3D(const Point3D& a, const Point3D& b, const Point3D& c,
                                        const Point3D& d, double x, double y);
    // The value at x on the line through both points, unclamped. With x1 = x2 the line has no slope to
    // follow, so it answers as the clamped interpolation does: y1 up to that x, y2 above it.
    static double linearExtrapolation(double x1, double y1, double x2, double y2, double x);

    // The x at which the line p1-p2 reaches the value v. A vertical line (equal x) reaches every value
    // at its x; a horizontal line (equal y) has no single answer, and p1's x is returned.
    static double GetPointOnLine(const wxRealPoint& p1, const wxRealPoint& p2, double v);
    // Point at angle (degrees, counter-clockwise) and radius around centre, y growing downwards.
    static wxRealPoint CalcCircPoint(double angle, double radius, const wxRealPoint& centre);
    // Turns a negative width or height into the same area with positive extent.
    static void NormalizeRect(wxRect& rect);

private:
    static const std::array<std::uint16_t, 256> s_crcModbusTable;
    static const std::array<std::uint16_t, 256> s_crcXmodemTable;
    // Table k holds the effect of a byte followed by k zero bytes.
    static const std::array<std::array<std::uint16_t, 256>, 8> s_crcModbusSlices;
    static const std::array<std::array<std::uint16_t, 256>, 8> s_crcXmodemSlices;
};
