// The fuzz targets' own reading of the byte order mark in front of a store's file: the mark named by its
// bytes and a wide text decoded by the system's converter (iconv), never by the program's reader, so that a
// target judges the stores by a decoding the program did not make.
#pragma once

#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace fuzzwide {
struct Reading
{
    /// The UTF-8 mark the bytes began with; empty for none.
    std::string utf8Mark;
    /// 16 or 32 for a UTF-16 or UTF-32 mark of either byte order, 0 for none.
    int bits = 0;
    /// The wide mark's own bytes.
    std::string wideMark;
    /// Whether the text behind the wide mark is that encoding's text: the converter took every unit of it
    /// (an odd count of UTF-16 bytes, half a surrogate pair, a UTF-32 surrogate or a unit beyond U+10FFFF
    /// it refuses).
    bool valid = true;
    /// What follows the mark: the bytes as they are, or the wide text in UTF-8 (valid).
    std::string text;
};

/// The bytes in `from` (an encoding iconv names) in `to`; false where iconv takes them for no text of that
/// encoding.
inline bool convert(const char* from, const char* to, const std::string& bytes, std::string& out)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string in = bytes;
    out.assign(in.size() * 4 + 16, '\0');
    char* source = in.empty() ? nullptr : &in[0];
    size_t sourceLeft = in.size();
    char* target = &out[0];
    size_t targetLeft = out.size();
    const size_t done = iconv(cd, &source, &sourceLeft, &target, &targetLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1) || sourceLeft != 0)
        return false;
    out.resize(out.size() - targetLeft);
    return true;
}

/// The name iconv gives the wide encoding of the reading.
inline const char* encodingOf(const Reading& reading)
{
    const bool big =
        reading.wideMark.compare(0, 2, "\xFE\xFF") == 0 || reading.wideMark.compare(0, 2, "\0\0", 2) == 0;
    if (reading.bits == 32)
        return big ? "UTF-32BE" : "UTF-32LE";
    return big ? "UTF-16BE" : "UTF-16LE";
}

/// The mark in front of the bytes and what follows it, read as the mark says.
inline Reading read(const std::string& bytes)
{
    Reading reading;
    const auto begins = [&bytes](const char* mark, size_t n) { return bytes.compare(0, n, mark, n) == 0; };
    if (begins("\xEF\xBB\xBF", 3))
    {
        reading.utf8Mark = bytes.substr(0, 3);
        reading.text = bytes.substr(3);
        return reading;
    }
    // UTF-32LE's mark begins as UTF-16LE's does.
    if (begins("\xFF\xFE\x00\x00", 4) || begins("\x00\x00\xFE\xFF", 4))
        reading.bits = 32;
    else if (begins("\xFF\xFE", 2) || begins("\xFE\xFF", 2))
        reading.bits = 16;
    if (reading.bits == 0)
    {
        reading.text = bytes;
        return reading;
    }
    const size_t width = size_t(reading.bits / 8);
    reading.wideMark = bytes.substr(0, width);
    reading.valid = convert(encodingOf(reading), "UTF-8", bytes.substr(width), reading.text);
    if (!reading.valid)
        reading.text.clear();
    return reading;
}

/// The UTF-8 text in the reading's wide encoding, without the mark; empty when it is no UTF-8.
inline std::string inWideText(const Reading& reading, const std::string& utf8)
{
    std::string out;
    return convert("UTF-8", encodingOf(reading), utf8, out) ? out : std::string();
}

/// The bytes a plain UTF-8 file holds that a store reads as it reads the wide one's text: a text that itself
/// begins with U+FEFF gets a UTF-8 mark in front, as the mark is taken off a plain file.
inline std::string asPlainFile(const Reading& reading)
{
    return reading.text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? "\xEF\xBB\xBF" + reading.text : reading.text;
}

/// What a store saves for the wide file, given what it saved for asPlainFile: the mark asPlainFile put in
/// front is none of the wide file's, so it goes, but a saved text that then begins with U+FEFF or with the
/// bytes of a wide mark gets one, as every save puts one before such a text.
inline std::string savedForWide(const Reading& reading, std::string plainSaved)
{
    if (asPlainFile(reading).size() == reading.text.size() || plainSaved.compare(0, 3, "\xEF\xBB\xBF") != 0)
        return plainSaved;
    plainSaved.erase(0, 3);
    const bool markLike = plainSaved.compare(0, 3, "\xEF\xBB\xBF") == 0 ||
                          plainSaved.compare(0, 2, "\xFF\xFE") == 0 ||
                          plainSaved.compare(0, 2, "\xFE\xFF") == 0;
    return markLike ? "\xEF\xBB\xBF" + plainSaved : plainSaved;
}
} // namespace fuzzwide
