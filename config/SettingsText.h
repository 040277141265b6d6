// The text encoding of the settings files the program reads back and rewrites whole.
#pragma once

#include <wx/strconv.h>
#include <wx/string.h>

#include <string>

namespace SettingsText {
/// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no character cut at the end
/// (exactly what the UTF-8 writer can encode again).
bool isUtf8(const std::string& bytes);

/// Takes the UTF-8 byte order mark an editor may put before the text ("UTF-8 with BOM") off the bytes and
/// returns it, empty when there is none: it is no part of the first line, and a save writes it back first.
std::string takeMark(std::string& bytes);

/// What a save writes: the mark the file began with (`mark`, maybe empty), then the text. A text that
/// itself begins with U+FEFF (a line's own, the empty lines before it left out by the writer) gets a mark
/// in front too, so that a read takes the mark and leaves the line its character.
std::string withMark(const std::string& mark, std::string text);

/// Whether the settings writer writes back every line of the bytes as it is, blank ones aside: no NUL
/// byte (the reader stops there), no carriage return (the writer ends lines with a line feed alone), and
/// every character one the writer encodes again. One pass over the bytes, where saving what was read and
/// comparing the lines costs more than the read itself.
bool writtenBackAsItIs(const std::string& bytes);

/// The conversion the settings files are read and saved with. UTF-8 as it is; every byte that starts no
/// UTF-8 character (a stray byte of an 8-bit editor, a cut or overlong sequence, a surrogate, a code beyond
/// U+10FFFF) reads as a code of its own, U+DC80 to U+DCFF, which no UTF-8 text decodes to, and is written
/// back as that byte. So a damaged run changes nothing around it: every sound entry is read as it is and
/// saved back byte for byte, and the damaged one too as long as nobody changes it.
const wxMBConv& conversion();
/// The bytes as text, each byte that starts no character as its kept code.
wxString decode(const std::string& bytes);
/// The text as bytes, each kept code as the byte it stands for.
std::string encode(const wxString& text);
/// Whether the text holds a kept code.
bool holdsKeptBytes(const wxString& text);
/// The text as it is shown and used: each kept code as U+FFFD.
wxString shown(const wxString& text);
/// What to store when `typed` is handed back for the stored text: the stored text itself when `typed` is
/// only how it was shown, so that an entry the user did not change keeps its bytes.
wxString keptUnlessChanged(const wxString& stored, const wxString& typed);
} // namespace SettingsText
