#include "common/Math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {
// The CRC steps run once per byte of every packet and SD-card sector, so each uses a table of the
// eight shift-and-XOR rounds per possible byte instead of looping over the bits.
constexpr std::array<std::uint16_t, 256> makeReflectedTable(std::uint16_t poly)
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned n = 0; n < 256; ++n)
    {
        std::uint16_t crc = static_cast<std::uint16_t>(n);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? static_cast<std::uint16_t>((crc >> 1) ^ poly)
                             : static_cast<std::uint16_t>(crc >> 1);
        table[n] = crc;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> makeForwardTable(std::uint16_t poly)
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned n = 0; n < 256; ++n)
    {
        std::uint16_t crc = static_cast<std::uint16_t>(n << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000u) ? static_cast<std::uint16_t>((crc << 1) ^ poly)
                                  : static_cast<std::uint16_t>(crc << 1);
        table[n] = crc;
    }
    return table;
}

// Reads at most the first 8 characters; false as soon as one of them is no hexadecimal digit.
bool parseHex(const wxString& text, std::uint32_t& value)
{
    value = 0;
    size_t n = 0;
    for (wxString::const_iterator it = text.begin(); it != text.end() && n < 8; ++it, ++n)
    {
        unsigned char digit = Math::hexDigitValue(static_cast<wxUint32>((*it).GetValue()));
        if (digit == 255)
            return false;
        value = (value << 4) | digit;
    }
    return true;
}
} // namespace

void Math::getBytes(int value, unsigned char* out, unsigned char size)
{
    const std::uint32_t v = static_cast<std::uint32_t>(value);
    switch (size)
    {
    case 1:
        out[0] = static_cast<unsigned char>(v);
        break;
    case 2:
        out[0] = static_cast<unsigned char>(v >> 8);
        out[1] = static_cast<unsigned char>(v);
        break;
    case 3:
        out[0] = static_cast<unsigned char>(v >> 16);
        out[1] = static_cast<unsigned char>(v >> 8);
        out[2] = static_cast<unsigned char>(v);
        break;
    default:
        out[0] = static_cast<unsigned char>(v >> 24);
        out[1] = static_cast<unsigned char>(v >> 16);
        out[2] = static_cast<unsigned char>(v >> 8);
        out[3] = static_cast<unsigned char>(v);
        break;
    }
}

unsigned int Math::getNumber(const unsigned char* bytes, unsigned char size)
{
    const unsigned count = (size >= 1 && size <= 3) ? size : 4;
    std::uint32_t v = 0;
    for (unsigned i = 0; i < count; ++i)
        v = (v << 8) | bytes[i];
    return v;
}

unsigned int Math::getNumberLittleEndian(const unsigned char* bytes, unsigned char size)
{
    const unsigned count = (size >= 1 && size <= 3) ? size : 4;
    std::uint32_t v = 0;
    for (unsigned i = count; i-- > 0;)
        v = (v << 8) | bytes[i];
    return v;
}

int Math::getSignedNumber(const unsigned char* bytes, unsigned char size)
{
    switch (size)
    {
    case 1:
        return static_cast<std::int8_t>(bytes[0]);
    case 2:
        return static_cast<std::int16_t>(getNumber(bytes, 2));
    case 3: {
        // A three-byte field holds a 24-bit value: bit 23 is its sign.
        std::uint32_t v = getNumber(bytes, 3);
        if (v & 0x800000u)
            v |= 0xFF000000u;
        return static_cast<std::int32_t>(v);
    }
    default:
        return static_cast<std::int32_t>(getNumber(bytes, 4));
    }
}

float Math::getFloat(const unsigned char* bytes)
{
    const std::uint32_t bits = getNumberLittleEndian(bytes, 4);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

int Math::getBytesFromFloat(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<std::int32_t>(bits);
}

unsigned char Math::hexDigitValue(wxUint32 ch)
{
    if (ch >= '0' && ch <= '9')
        return static_cast<unsigned char>(ch - '0');
    if (ch >= 'A' && ch <= 'F')
        return static_cast<unsigned char>(ch - 'A' + 10);
    if (ch >= 'a' && ch <= 'f')
        return static_cast<unsigned char>(ch - 'a' + 10);
    return 255;
}

unsigned int Math::hex2int(const wxString& text)
{
    std::uint32_t value;
    return parseHex(text, value) ? value : 0;
}

bool Math::hex2int(const wxString& text, long& out)
{
    std::uint32_t value;
    if (!parseHex(text, value))
        return false;
    out = static_cast<long>(value);
    return true;
}

wxString Math::char2hex(const unsigned char* bytes, int count)
{
    wxString text;
    if (count <= 0)
        return text;
    static const char digits[] = "0123456789ABCDEF";
    text.reserve(static_cast<size_t>(count) * 3);
    for (int i = 0; i < count; ++i)
    {
        text += ' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

int Math::powInt(int base, int exponent)
{
    std::uint32_t result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= static_cast<std::uint32_t>(base);
    return static_cast<std::int32_t>(result);
}

namespace {
using CrcSlices = std::array<std::array<std::uint16_t, 256>, 8>;
// Sixteen slices for the reflected CRC of VEZA frames, which the program checks for every frame of
// every log it opens.
using WideCrcSlices = std::array<std::array<std::uint16_t, 256>, 16>;

// constexpr, so the tables are filled before any code runs: a CRC taken while another file's statics are
// made (a test's frames, a table of packets) must not meet tables still zero.
template <class Slices> constexpr Slices makeReflectedSlices(const std::array<std::uint16_t, 256>& table)
{
    Slices slices{};
    slices[0] = table;
    for (size_t k = 1; k < slices.size(); ++k)
        for (unsigned n = 0; n < 256; ++n)
            slices[k][n] =
                static_cast<std::uint16_t>((slices[k - 1][n] >> 8) ^ table[slices[k - 1][n] & 0xFFu]);
    return slices;
}

constexpr CrcSlices makeForwardSlices(const std::array<std::uint16_t, 256>& table)
{
    CrcSlices slices{};
    slices[0] = table;
    for (size_t k = 1; k < slices.size(); ++k)
        for (unsigned n = 0; n < 256; ++n)
            slices[k][n] =
                static_cast<std::uint16_t>((slices[k - 1][n] << 8) ^ table[(slices[k - 1][n] >> 8) & 0xFFu]);
    return slices;
}
} // namespace

const std::array<std::uint16_t, 256> Math::s_crcModbusTable = makeReflectedTable(0xA001);
const std::array<std::uint16_t, 256> Math::s_crcXmodemTable = makeForwardTable(0x1021);
const CrcSlices Math::s_crcModbusSlices = makeReflectedSlices<CrcSlices>(makeReflectedTable(0xA001));
namespace {
constexpr WideCrcSlices s_crcModbusWideSlices =
    makeReflectedSlices<WideCrcSlices>(makeReflectedTable(0xA001));
} // namespace
const CrcSlices Math::s_crcXmodemSlices = makeForwardSlices(makeForwardTable(0x1021));

namespace {
unsigned short crc16VezaSliced(unsigned short crc, const unsigned char* bytes, size_t count)
{
    const WideCrcSlices& t = s_crcModbusWideSlices;
    std::uint32_t c = crc;
    for (; count >= 16; count -= 16, bytes += 16)
    {
        // Reflected: the register meets the first two bytes; the other fourteen only shift through.
        c ^= std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8);
        c = t[15][c & 0xFFu] ^ t[14][c >> 8] ^ t[13][bytes[2]] ^ t[12][bytes[3]] ^ t[11][bytes[4]] ^
            t[10][bytes[5]] ^ t[9][bytes[6]] ^ t[8][bytes[7]] ^ t[7][bytes[8]] ^ t[6][bytes[9]] ^
            t[5][bytes[10]] ^ t[4][bytes[11]] ^ t[3][bytes[12]] ^ t[2][bytes[13]] ^ t[1][bytes[14]] ^
            t[0][bytes[15]];
    }
    if (count >= 8)
    {
        c ^= std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8);
        c = t[7][c & 0xFFu] ^ t[6][c >> 8] ^ t[5][bytes[2]] ^ t[4][bytes[3]] ^ t[3][bytes[4]] ^
            t[2][bytes[5]] ^ t[1][bytes[6]] ^ t[0][bytes[7]];
        count -= 8;
        bytes += 8;
    }
    unsigned short rest = static_cast<unsigned short>(c);
    for (size_t i = 0; i < count; ++i)
        rest = Math::crc16_veza(rest, bytes[i]);
    return rest;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUOR_CRC_CARRYLESS 1
// Carry-less multiplication folds a run 16 bytes a step into 16 bytes with the same remainder, and the
// slicing tables finish those. In the reflected order the first byte's lowest bit is the highest power:
// a 16-byte load holds the earlier eight bytes (the high half H) in its low lane. Folding d bytes is
// X * x^(8d) = H * x^(8d + 64) + L * x^(8d) (mod P); the multiply of two reflected 64-bit lanes comes
// out one place lower than the 128-bit reflected order, so each constant is one power below.
constexpr std::uint32_t xPowerModModbus(unsigned n)
{
    std::uint32_t r = 1;
    for (unsigned i = 0; i < n; ++i)
    {
        r <<= 1;
        if (r & 0x10000u)
            r ^= 0x18005u; // x^16 + x^15 + x^2 + 1
    }
    return r;
}

/// The polynomial of degree < 16 in the reflected order of a 64-bit lane: x^k at bit 63 - k.
constexpr std::uint64_t reflectedLane(std::uint32_t poly)
{
    std::uint64_t lane = 0;
    for (unsigned k = 0; k < 16; ++k)
        if (poly & (1u << k))
            lane |= std::uint64_t(1) << (63 - k);
    return lane;
}

constexpr std::uint64_t foldHigh(unsigned bytes)
{
    return reflectedLane(xPowerModModbus(8 * bytes + 63));
}
constexpr std::uint64_t foldLow(unsigned bytes)
{
    return reflectedLane(xPowerModModbus(8 * bytes - 1));
}

/// The two constants of a fold by `Bytes`, made at compile time.
template <unsigned Bytes> struct Fold
{
    static constexpr std::uint64_t high = foldHigh(Bytes);
    static constexpr std::uint64_t low = foldLow(Bytes);
};

template <unsigned Bytes> __attribute__((target("sse2"))) inline __m128i foldBy()
{
    return _mm_set_epi64x(static_cast<long long>(Fold<Bytes>::low),
                          static_cast<long long>(Fold<Bytes>::high));
}

__attribute__((target("pclmul,sse2"))) inline __m128i fold(__m128i x, __m128i constants)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(x, constants, 0x00), _mm_clmulepi64_si128(x, constants, 0x11));
}

inline __m128i load16(const unsigned char* bytes)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

/// count >= 16.
__attribute__((target("pclmul,ssse3"))) unsigned short
crc16VezaCarryless(unsigned short crc, const unsigned char* bytes, size_t count)
{
    // The start value joins the first two bytes and the register starts at 0, where leading zero bytes
    // change nothing: the run is padded in front to whole 16-byte blocks. The padded first block and the
    // one after it are shuffled out of two loads (a copy through memory would stall the loads).
    alignas(16) static const unsigned char shifts[48] = {
        0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
        0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15,
        0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
    const size_t head = count % 16;
    const __m128i start = _mm_cvtsi32_si128(crc);
    const __m128i first =
        _mm_shuffle_epi8(_mm_xor_si128(load16(bytes), start), load16(shifts + head)); // head bytes at the end
    const __m128i second =
        _mm_xor_si128(load16(bytes + head), _mm_shuffle_epi8(start, load16(shifts + 16 + head)));
    const unsigned char* next = bytes + 16 + head;
    size_t blocks = (count - 16 - head) / 16; // whole blocks after `first` and `second`

    const __m128i by16 = foldBy<16>();
    __m128i x;
    if (blocks >= 4)
    {
        // Four blocks in flight: the multiplies of one step do not wait on each other.
        const __m128i by64 = foldBy<64>();
        __m128i x0 = first;
        __m128i x1 = second;
        __m128i x2 = load16(next);
        __m128i x3 = load16(next + 16);
        next += 32;
        blocks -= 2;
        while (blocks >= 4)
        {
            x0 = _mm_xor_si128(fold(x0, by64), load16(next));
            x1 = _mm_xor_si128(fold(x1, by64), load16(next + 16));
            x2 = _mm_xor_si128(fold(x2, by64), load16(next + 32));
            x3 = _mm_xor_si128(fold(x3, by64), load16(next + 48));
            next += 64;
            blocks -= 4;
        }
        x = _mm_xor_si128(_mm_xor_si128(fold(x0, foldBy<48>()), fold(x1, foldBy<32>())),
                          _mm_xor_si128(fold(x2, by16), x3));
    }
    else
    {
        x = _mm_xor_si128(fold(first, by16), second);
    }
    for (; blocks > 0; --blocks, next += 16)
        x = _mm_xor_si128(fold(x, by16), load16(next));
    // The last sixteen bytes shrink to eight with the same remainder: the earlier half times x^64 mod P
    // spans bytes 6 to 15 at most, and the two of those still in the earlier half again fall into the
    // later one. The slicing tables finish the eight, read from a register.
    static constexpr std::uint64_t byHalf = foldHigh(0);
    const __m128i k = _mm_cvtsi64_si128(static_cast<long long>(byHalf));
    const __m128i zero = _mm_setzero_si128();
    x = _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_unpackhi_epi64(zero, x));
    x = _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_unpackhi_epi64(zero, x));
    const std::uint64_t w = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(x, x)));
    const WideCrcSlices& t = s_crcModbusWideSlices;
    const std::uint32_t c = static_cast<std::uint32_t>(w & 0xFFFFu);
    return static_cast<unsigned short>(t[7][c & 0xFFu] ^ t[6][c >> 8] ^ t[5][(w >> 16) & 0xFFu] ^
                                       t[4][(w >> 24) & 0xFFu] ^ t[3][(w >> 32) & 0xFFu] ^
                                       t[2][(w >> 40) & 0xFFu] ^ t[1][(w >> 48) & 0xFFu] ^ t[0][w >> 56]);
}

bool hasCarrylessMultiply()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    }();
    return has;
}
#endif
} // namespace

unsigned short Math::crc16_veza(unsigned short crc, const unsigned char* bytes, size_t count)
{
#ifdef QUOR_CRC_CARRYLESS
    if (count >= 16 && hasCarrylessMultiply())
        return crc16VezaCarryless(crc, bytes, count);
#endif
    return crc16VezaSliced(crc, bytes, count);
}

unsigned short Math::crc16(unsigned short crc, const unsigned char* bytes, size_t count)
{
    const CrcSlices& t = s_crcXmodemSlices;
    std::uint32_t c = crc;
    for (; count >= 8; count -= 8, bytes += 8)
    {
        // Most significant bit first: the register meets the first two bytes, high byte first.
        c ^= (std::uint32_t(bytes[0]) << 8) | std::uint32_t(bytes[1]);
        c = t[7][c >> 8] ^ t[6][c & 0xFFu] ^ t[5][bytes[2]] ^ t[4][bytes[3]] ^ t[3][bytes[4]] ^
            t[2][bytes[5]] ^ t[1][bytes[6]] ^ t[0][bytes[7]];
    }
    unsigned short rest = static_cast<unsigned short>(c);
    for (size_t i = 0; i < count; ++i)
        rest = crc16(rest, bytes[i]);
    return rest;
}

double Math::round(double x)
{
    const double up = std::ceil(x);
    return (up - x > 0.5) ? std::floor(x) : up;
}

double Math::getValidValue(double value, double step, double min, double max)
{
    // A zero step would make the snapped value not-a-number, which then escapes both limits.
    const double q = (step == 0.0) ? value : step * std::floor(value / step + 0.5);
    if (q > max)
        return max;
    if (q < min)
        return min;
    return q;
}

double Math::getNearestLessValid(double value, double step)
{
    if (step == 0.0)
        return value;
    return step * std::floor(value / step);
}

bool Math::isEqual(double a, double b, double tolerance)
{
    return std::fabs(a - b) < tolerance;
}

bool Math::linearInterpolation2D(const wxRealPoint& p1, const wxRealPoint& p2, wxRealPoint& p)
{
    if (p1.x == p2.x)
    {
        if (p1.y != p2.y)
            return false;
        p.y = p1.y;
        return true;
    }
    if (!(p.x >= std::min(p1.x, p2.x) && p.x <= std::max(p1.x, p2.x)))
        return false;
    p.y = p1.y + (p.x - p1.x) * (p2.y - p1.y) / (p2.x - p1.x);
    return true;
}

double Math::linearInterpolation2D(double x1, double y1, double x2, double y2, double x)
{
    if (x1 == x2)
        return (x <= x1) ? y1 : y2;
    if (x1 > x2)
    {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (x <= x1)
        return y1;
    if (x >= x2)
        return y2;
    return y1 + (x - x1) * (y2 - y1) / (x2 - x1);
}

double Math::linearInterpolation2D(const wxRealPoint& p1, const wxRealPoint& p2, double x)
{
    return linearInterpolation2D(p1.x, p1.y, p2.x, p2.y, x);
}

bool Math::linearInterpolation3D(const Point3D& a, const Point3D& b, const Point3D& c, const Point3D& d,
                                 Point3D& p)
{
    wxRealPoint first(p.x, 0.0);
    if (!linearInterpolation2D(wxRealPoint(a.x, a.z), wxRealPoint(b.x, b.z), first))
        return false;
    wxRealPoint second(p.x, 0.0);
    if (!linearInterpolation2D(wxRealPoint(c.x, c.z), wxRealPoint(d.x, d.z), second))
        return false;
    wxRealPoint result(p.y, 0.0);
    if (!linearInterpolation2D(wxRealPoint(a.y, first.y), wxRealPoint(c.y, second.y), result))
        return false;
    p.z = result.y;
    return true;
}

double Math::linearInterpolation3D(const Point3D& a, const Point3D& b, const Point3D& c, const Point3D& d,
                                   double x, double y)
{
    const double first = linearInterpolation2D(a.x, a.z, b.x, b.z, x);
    const double second = linearInterpolation2D(c.x, c.z, d.x, d.z, x);
    return linearInterpolation2D(a.y, first, c.y, second, y);
}

double Math::linearExtrapolation(double x1, double y1, double x2, double y2, double x)
{
    if (x1 == x2)
        return (x <= x1) ? y1 : y2;
    return y1 + (x - x1) / (x2 - x1) * (y2 - y1);
}

double Math::GetPointOnLine(const wxRealPoint& p1, const wxRealPoint& p2, double v)
{
    if (p1.x == p2.x || p1.y == p2.y)
        return p1.x;
    const double m = (p2.y - p1.y) / (p2.x - p1.x);
    const double q = (p2.y * p1.x - p2.x * p1.y) / (p1.x - p2.x);
    return (v - q) / m;
}

wxRealPoint Math::CalcCircPoint(double angle, double radius, const wxRealPoint& centre)
{
    const double k = 0.01745329252;
    return wxRealPoint(centre.x + radius * std::cos(angle * k), centre.y - radius * std::sin(angle * k));
}

void Math::NormalizeRect(wxRect& rect)
{
    if (rect.width < 0)
    {
        rect.x += rect.width;
        rect.width = -rect.width;
    }
    if (rect.height < 0)
    {
        rect.y += rect.height;
        rect.height = -rect.height;
    }
}
