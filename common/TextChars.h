// Texts decoded from outside bytes can hold codes that are no character: the toolkit's UTF-8 decoder
// passes four-byte sequences beyond U+10FFFF and its UTF-16/32 decoders lone surrogates, and no encoder
// takes such a code back (converting the text to UTF-8 then fails). These give the text with each such
// code as U+FFFD, so that what was read can still be converted, stored and named in a message.
#pragma once
#include <wx/string.h>

#include <string>

namespace TextChars {
inline bool isCharacter(wxUint32 code)
{
    return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}
/// True when every code of the text is a character.
bool allCharacters(const wxString& text);
/// The text with every code that is no character replaced by U+FFFD (the text itself when it has none).
wxString charactersOnly(const wxString& text);
/// The text as UTF-8, codes that are no character as U+FFFD.
std::string utf8(const wxString& text);
/// UTF-8 bytes decoded as the toolkit decodes them (empty when they are no UTF-8), with every code that is
/// no character as U+FFFD: the form in which the program takes texts from outside bytes.
wxString fromUtf8(const char* bytes, size_t length = wxString::npos);
inline wxString fromUtf8(const std::string& bytes)
{
    return fromUtf8(bytes.data(), bytes.size());
}
/// UTF-8 bytes as text whatever they hold: every byte that starts no UTF-8 character of U+10FFFF or below
/// (a stray continuation, a cut or overlong sequence, a surrogate, a code beyond U+10FFFF) reads as U+FFFD
/// and the rest as it is, so that a damaged stored text still shows what it can.
wxString fromUtf8Replacing(const char* bytes, size_t length);
/// A file of UTF-8 text (a leading byte order mark left out) read through fromUtf8. False, with `text`
/// empty, when it cannot be opened, holds more than `maxBytes` or is no UTF-8.
bool readUtf8File(const wxString& path, wxString& text, size_t maxBytes = 64 << 20);
} // namespace TextChars
