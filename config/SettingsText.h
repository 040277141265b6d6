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

/// What the byte order mark in front of a store's file made of its bytes (takeAnyMark).
struct Marked
{
    /// The UTF-8 mark the file began with, which a save writes back before the text; empty for none.
    std::string mark;
    /// 16 or 32 when a UTF-16 or UTF-32 mark (either byte order) began the text: the bytes are then that
    /// text in UTF-8, which is what a save writes; 0 otherwise.
    int wideBits = 0;
    /// The UTF-16 or UTF-32 mark's own bytes, which name its byte order; empty for none.
    std::string wideMark;
    /// The text is not in the encoding its mark names (an odd count of UTF-16 bytes, half a surrogate pair,
    /// a UTF-32 unit that is a surrogate or beyond U+10FFFF): nothing of it is read, and the bytes are left
    /// as they were.
    bool undecodable = false;
};

/// The one rule every store reads the mark in front of its file by: a UTF-8 mark is taken off (takeMark),
/// and what follows it is the text's own; a text behind a UTF-16 or UTF-32 mark, little or big endian, is
/// decoded as the mark says and handed on in UTF-8 without its mark, or, when it is not that text, marked
/// undecodable and left as it is. Bytes without a mark are left as they are.
Marked takeAnyMark(std::string& bytes);

/// The UTF-8 text in the wide encoding `wideMark` names (Marked::wideMark), the mark in front; for a store
/// that writes a file back in the encoding it was read in. Empty when the text is no UTF-8.
std::string inWideText(const std::string& wideMark, const std::string& utf8);

/// What a save writes: the mark the file began with (`mark`, maybe empty), then the text. A text that
/// itself begins with U+FEFF or with the bytes of a UTF-16 mark (a line's own, the empty lines before it
/// left out by the writer) gets a UTF-8 mark in front too, so that a read takes the mark and leaves the
/// line as it is.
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
