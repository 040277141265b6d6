// One TrueType font of the OpenGL drawer: an FTGL font of one kind from one file, kept per face size so
// that a size change keeps the glyphs already built for the other sizes.
#pragma once

#include <wx/string.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

class FTFont;

class OpenGLFont
{
public:
    /// Null (and a log line) when the file cannot be loaded as a font.
    static std::unique_ptr<OpenGLFont> Load(const wxString& path, int kind, unsigned int facePixels);
    ~OpenGLFont();

    /// The font at that face size; the current one stays when the size cannot be made.
    void SetFaceSize(unsigned int facePixels);
    FTFont* Get() const { return m_current; }

    /// Width and height of a text as the current face laid it out before, under `key` (the layout's
    /// settings and the text); null when not measured at this size yet.
    const std::pair<double, double>* KnownExtent(const std::wstring& key) const;
    void KeepExtent(const std::wstring& key, double width, double height);

private:
    OpenGLFont(const wxString& file, int kind) : m_file(file), m_kind(kind) {}
    std::unique_ptr<FTFont> make(unsigned int facePixels) const;

    wxString m_file;
    int m_kind;
    FTFont* m_current = nullptr;
    std::map<unsigned int, std::unique_ptr<FTFont>> m_sizes;
    // Per face: measuring a text lays it out glyph by glyph, and a frame measures the same labels again.
    std::unordered_map<const FTFont*, std::unordered_map<std::wstring, std::pair<double, double>>> m_extents;
};
