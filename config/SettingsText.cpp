/*
 * Turns the raw bytes of a settings file into text and back without losing bytes that are no
 * UTF-8, and handles the byte order mark in front. On a read, takeAnyMark brings the bytes to
 * UTF-8 and decode makes text of them; on a save, encode gives the bytes back and withMark or
 * inWideText puts the mark in front. characterLength alone decides what counts as a UTF-8
 * character, so the check, the conversion and the wide writer agree on where each character ends.
 */
#include "config/SettingsText.h"

#include "common/TextChars.h"

#include <cstring>
#include <cwchar>

namespace {
// Added to the damaged byte itself: 0xE9 reads as U+DCE9. These codes are surrogates, which
// characterLength refuses in UTF-8 input, so a kept code cannot be confused with a real character.
constexpr wxUint32 KeptByteBase = 0xDC00;

bool isKept(wxUint32 code)
{
    // Bytes below 0x80 are characters by themselves, so U+DC00 to U+DC7F stand for no byte.
    return code >= KeptByteBase + 0x80 && code <= KeptByteBase + 0xFF;
}

/// The length of the UTF-8 character that starts at `p`, 0 when the byte there starts none.
size_t characterLength(const unsigned char* p, const unsigned char* end)
{
    const unsigned char c = *p;
    size_t more = 0;
    // Bounds of the second byte only; later ones span 0x80 to 0xBF. The narrower bounds below
    // refuse overlong forms (E0 80, F0 80), surrogates (ED A0) and codes beyond U+10FFFF (F4 90).
    unsigned char low = 0x80, high = 0xBF;
    if (c < 0x80)
        return 1;
    // C0 and C1 are left out because they could only begin overlong forms of codes below 0x80.
    if (c >= 0xC2 && c <= 0xDF)
        more = 1;
    else if (c >= 0xE0 && c <= 0xEF)
    {
        more = 2;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    }
    else if (c >= 0xF0 && c <= 0xF4)
    {
        more = 3;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    }
    else
        return 0;
    if (size_t(end - p) <= more)
        return 0; // cut inside a character
    for (size_t i = 1; i <= more; ++i)
    {
        const unsigned char b = p[i];
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF))
            return 0;
    }
    return more + 1;
}

// Needs a nonzero length from characterLength, as nothing is checked here. For E2 82 AC the mask
// is 0x0F, and the code grows from 0x2 over 0x82 to 0x20AC.
wxUint32 codeOf(const unsigned char* p, size_t length)
{
    if (length == 1)
        return *p;
    wxUint32 code = *p & (0xFF >> (length + 1));
    for (size_t i = 1; i < length; ++i)
        code = (code << 6) | (p[i] & 0x3F);
    return code;
}

void appendUtf8(std::string& out, wxUint32 code)
{
    if (code < 0x80)
        out += char(code);
    else if (code < 0x800)
        out += {char(0xC0 | (code >> 6)), char(0x80 | (code & 0x3F))};
    else if (code < 0x10000)
        out += {char(0xE0 | (code >> 12)), char(0x80 | ((code >> 6) & 0x3F)), char(0x80 | (code & 0x3F))};
    else
        out += {char(0xF0 | (code >> 18)), char(0x80 | ((code >> 12) & 0x3F)),
                char(0x80 | ((code >> 6) & 0x3F)), char(0x80 | (code & 0x3F))};
}

/// The UTF-16 or UTF-32 text behind its mark (`width` bytes a unit, the mark one unit) in UTF-8; false when
/// it is not that text: a count of bytes that is no count of units, a surrogate without its other half in
/// UTF-16, a surrogate or a unit beyond U+10FFFF in UTF-32. A decoder that put U+FFFD there saved a text
/// that was never the file's over it.
bool wideToUtf8(const std::string& bytes, size_t width, bool bigEndian, std::string& out)
{
    if (bytes.size() % width != 0)
        return false;
    // Reads one unit, highest byte first: in little-endian UTF-16 the bytes 3D D8 give 0xD83D.
    const auto unit = [&bytes, width, bigEndian](size_t at) {
        wxUint32 value = 0;
        for (size_t i = 0; i < width; ++i)
            value = (value << 8) | static_cast<unsigned char>(bytes[at + (bigEndian ? i : width - 1 - i)]);
        return value;
    };
    out.clear();
    out.reserve(bytes.size());
    for (size_t at = width; at < bytes.size(); at += width)
    {
        wxUint32 code = unit(at);
        // D83D followed by DE00 joins to 0x10000 + 0xF400 + 0x200 = U+1F600, and the extra step
        // skips the second half. A half without its partner stays a surrogate and is refused
        // below.
        if (width == 2 && code >= 0xD800 && code <= 0xDBFF && at + 2 < bytes.size())
        {
            const wxUint32 low = unit(at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF)
            {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        if (!TextChars::isCharacter(code))
            return false;
        appendUtf8(out, code);
    }
    return true;
}

class KeptBytesConversion : public wxMBConv
{
public:
    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen) const override
    {
        // Without a length the terminating NUL is converted and counted as well, as wxMBConv
        // expects.
        if (srcLen == wxNO_LEN)
            srcLen = strlen(src) + 1;
        const auto* p = reinterpret_cast<const unsigned char*>(src);
        const auto* end = p + srcLen;
        size_t written = 0;
        while (p < end)
        {
            const size_t length = characterLength(p, end);
            // After a damaged byte only that one byte is passed over, so the next is tried afresh:
            // E2 82 41 reads as U+DCE2, U+DC82 and "A".
            const wxUint32 code = length ? codeOf(p, length) : KeptByteBase + *p;
            p += length ? length : 1;
            // A null dst only counts; both passes take the same path, so the count fits the buffer
            // the second one fills.
            if (dst)
            {
                if (written >= dstLen)
                    return wxCONV_FAILED;
                dst[written] = static_cast<wchar_t>(code);
            }
            ++written;
        }
        return written;
    }

    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen) const override
    {
        if (srcLen == wxNO_LEN)
            srcLen = wcslen(src) + 1;
        size_t written = 0;
        const auto put = [&](unsigned char byte) {
            if (dst)
            {
                if (written >= dstLen)
                    return false;
                dst[written] = static_cast<char>(byte);
            }
            ++written;
            return true;
        };
        for (size_t i = 0; i < srcLen; ++i)
        {
            wxUint32 code = static_cast<wxUint32>(src[i]);
            bool fits = true;
            // Asked before isCharacter: a kept code is a surrogate, and would otherwise be written
            // as U+FFFD with its byte lost.
            if (isKept(code))
                fits = put(static_cast<unsigned char>(code - KeptByteBase));
            else
            {
                if (!TextChars::isCharacter(code))
                    code = 0xFFFD;
                if (code < 0x80)
                    fits = put(static_cast<unsigned char>(code));
                else if (code < 0x800)
                    fits = put(0xC0 | (code >> 6)) && put(0x80 | (code & 0x3F));
                else if (code < 0x10000)
                    fits = put(0xE0 | (code >> 12)) && put(0x80 | ((code >> 6) & 0x3F)) &&
                           put(0x80 | (code & 0x3F));
                else
                    fits = put(0xF0 | (code >> 18)) && put(0x80 | ((code >> 12) & 0x3F)) &&
                           put(0x80 | ((code >> 6) & 0x3F)) && put(0x80 | (code & 0x3F));
            }
            if (!fits)
                return wxCONV_FAILED;
        }
        return written;
    }

    wxMBConv* Clone() const override { return new KeptBytesConversion; }
};
} // namespace

bool SettingsText::isUtf8(const std::string& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end)
    {
        const size_t length = characterLength(p, end);
        if (!length)
            return false;
        p += length;
    }
    return true;
}

std::string SettingsText::takeMark(std::string& bytes)
{
    static const char mark[] = "\xEF\xBB\xBF";
    // A text shorter than three bytes compares unequal, so erase runs only when the whole mark is
    // there.
    if (bytes.compare(0, 3, mark) != 0)
        return std::string();
    bytes.erase(0, 3);
    return mark;
}

SettingsText::Marked SettingsText::takeAnyMark(std::string& bytes)
{
    Marked marked;
    // One mark only: what follows a UTF-8 mark is the text's own.
    marked.mark = takeMark(bytes);
    if (!marked.mark.empty())
        return marked;
    const auto begins = [&bytes](const char* mark, size_t n) {
        // The length is given because the UTF-32 marks contain NUL bytes, where a plain C string
        // would end.
        return bytes.size() >= n && bytes.compare(0, n, mark, n) == 0;
    };
    // UTF-32LE's mark begins as UTF-16LE's does: the longer one is asked first.
    if (begins("\xFF\xFE\x00\x00", 4) || begins("\x00\x00\xFE\xFF", 4))
        marked.wideBits = 32;
    else if (begins("\xFF\xFE", 2) || begins("\xFE\xFF", 2))
        marked.wideBits = 16;
    if (marked.wideBits == 0)
        return marked;
    const size_t width = size_t(marked.wideBits / 8);
    marked.wideMark = bytes.substr(0, width);
    std::string text;
    // Both little-endian marks begin with FF, the big-endian ones with FE or 00. Decoding goes
    // into a separate string, so a failure leaves the bytes untouched.
    if (wideToUtf8(bytes, width, bytes[0] != '\xFF', text))
        bytes = text;
    else
        marked.undecodable = true;
    return marked;
}

std::string SettingsText::inWideText(const std::string& wideMark, const std::string& utf8)
{
    // The loop below relies on this check: at a damaged byte characterLength gives 0 and p would
    // never advance.
    if (!isUtf8(utf8))
        return std::string();
    // Any mark that is not four bytes long, an empty one included, selects UTF-16; an empty one
    // also means little endian.
    const size_t width = wideMark.size() == 4 ? 4 : 2;
    const bool bigEndian = !wideMark.empty() && wideMark[0] != '\xFF';
    std::string out = wideMark;
    out.reserve(wideMark.size() + utf8.size() * width);
    const auto put = [&out, width, bigEndian](wxUint32 unit) {
        for (size_t i = 0; i < width; ++i)
            out += char((unit >> (8 * (bigEndian ? width - 1 - i : i))) & 0xFF);
    };
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end)
    {
        const size_t length = characterLength(p, end);
        const wxUint32 code = codeOf(p, length);
        p += length;
        if (width == 2 && code >= 0x10000)
        {
            // Splits U+1F600 into 0xD800 + 0x3D and 0xDC00 + 0x200, the pair wideToUtf8 joins
            // again.
            put(0xD800 + ((code - 0x10000) >> 10));
            put(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
        else
            put(code);
    }
    return out;
}

std::string SettingsText::withMark(const std::string& mark, std::string text)
{
    static const char utf8Mark[] = "\xEF\xBB\xBF";
    // A line's own bytes a read would take for a wide mark (bytes that are no UTF-8, kept as they were).
    const bool wideLike = text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0;
    // A text starting with its own EF BB BF gets a second one, of which takeMark removes just the
    // first.
    if (!mark.empty() || wideLike || text.compare(0, 3, utf8Mark) == 0)
        text.insert(0, mark.empty() ? std::string(utf8Mark) : mark);
    return text;
}

bool SettingsText::writtenBackAsItIs(const std::string& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end)
    {
        if (*p < 0x80)
        {
            if (*p == '\0' || *p == '\r')
                return false;
            ++p;
            continue;
        }
        // A byte that starts no character is kept as it is; a character the writer cannot encode is not.
        const size_t length = characterLength(p, end);
        // FromWChar would put U+FFFD in place of such a character, so its line would change on a
        // save.
        if (length && !TextChars::isCharacter(codeOf(p, length)))
            return false;
        p += length ? length : 1;
    }
    return true;
}

const wxMBConv& SettingsText::conversion()
{
    static const KeptBytesConversion kept;
    return kept;
}

wxString SettingsText::decode(const std::string& bytes)
{
    return bytes.empty() ? wxString() : wxString(bytes.data(), conversion(), bytes.size());
}

std::string SettingsText::encode(const wxString& text)
{
    // The buffer's own length is used, so a NUL inside the text does not cut the result short.
    const wxScopedCharBuffer bytes = text.mb_str(conversion());
    return std::string(bytes.data(), bytes.length());
}

bool SettingsText::holdsKeptBytes(const wxString& text)
{
    for (wxUniChar c : text)
        if (isKept(c.GetValue()))
            return true;
    return false;
}

wxString SettingsText::shown(const wxString& text)
{
    return TextChars::charactersOnly(text);
}

wxString SettingsText::keptUnlessChanged(const wxString& stored, const wxString& typed)
{
    // A stored "caf" plus U+DCE9 is shown with U+FFFD at its end; handed back like that, the
    // stored text wins and byte E9 survives. Any other input replaces it.
    return holdsKeptBytes(stored) && typed == shown(stored) ? stored : typed;
}
