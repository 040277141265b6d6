#include "common/TextChars.h"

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
