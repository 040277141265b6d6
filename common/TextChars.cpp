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
    return start == bytes.size() || !text.empty();
}
