/*
 * Converts between UTF-8 bytes and texts so that codes that are no character end up as U+FFFD.
 * charactersOnly is the common filter of utf8 and fromUtf8, while fromUtf8Replacing decodes by
 * hand because the toolkit's decoder gives up the whole text at one bad byte.
 */
#include "common/TextChars.h"

#include "common/AtomicFile.h"

#include <algorithm>

bool TextChars::allCharacters(const wxString& text)
{
    return std::all_of(text.begin(), text.end(), [](wxUniChar c) { return isCharacter(c.GetValue()); });
}

wxString TextChars::charactersOnly(const wxString& text)
{
    if (allCharacters(text))
        return text;
    wxString sound;
    sound.reserve(text.length());
    for (wxUniChar c : text)
        sound += isCharacter(c.GetValue()) ? c : wxUniChar(0xFFFD);
    return sound;
}

std::string TextChars::utf8(const wxString& text)
{
    // The buffer points into the string's own conversion: the string must outlive it.
    const wxString sound = charactersOnly(text);
    const wxScopedCharBuffer bytes = sound.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

wxString TextChars::fromUtf8(const char* bytes, size_t length)
{
    return charactersOnly(wxString::FromUTF8(bytes, length));
}

wxString TextChars::fromUtf8Replacing(const char* bytes, size_t length)
{
    wxString text;
    if (bytes == nullptr)
        return text;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    text.reserve(length);
    size_t i = 0;
    while (i < length)
    {
        const unsigned char lead = in[i];
        if (lead < 0x80)
        {
            text += wxUniChar(lead);
            ++i;
            continue;
        }
        // The sequence's length and the range its second byte must lie in (which excludes overlong forms,
        // surrogates and codes beyond U+10FFFF); any other byte there makes the lead byte one U+FFFD.
        size_t need = 0;
        unsigned char low = 0x80, high = 0xBF;
        wxUint32 code = 0;
        if (lead >= 0xC2 && lead <= 0xDF)
            need = 1, code = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            need = 2, code = lead & 0x0F;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            need = 3, code = lead & 0x07;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        // The lead byte and `need` more must fit: with need 2, at least three bytes must be left.
        // A byte that can start no sequence has need 0 and fails here.
        bool whole = need > 0 && length - i > need;
        for (size_t k = 1; whole && k <= need; ++k)
        {
            const unsigned char next = in[i + k];
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                whole = false;
            else
                code = (code << 6) | (next & 0x3F);
        }
        if (!whole)
        {
            text += wxUniChar(0xFFFD);
            // Skips only the lead byte, so the bytes after it are examined afresh: E2 82 41 gives
            // two U+FFFD and then "A".
            ++i;
            continue;
        }
        text += wxUniChar(code);
        i += need + 1;
    }
    return text;
}

bool TextChars::readUtf8File(const wxString& path, wxString& text, size_t maxBytes)
{
    text.clear();
    std::string bytes;
    if (!AtomicFile::readAll(path, bytes, maxBytes))
        return false;
    size_t start = 0;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        start = 3;
    text = fromUtf8(bytes.data() + start, bytes.size() - start);
    // Decoding gives an empty text both for no bytes and for bytes that are no UTF-8. The position
    // tells them apart: an empty file, or one with only the mark, succeeds.
    return start == bytes.size() || !text.empty();
}
