// Feeds arbitrary bytes to the canvas as a TrueType face and draws one text with it: a face FreeType
// refuses must make the load fail, and whatever loads must draw, measure and rotate without crashing.
#include "common/TextChars.h"
#include "drawing/wxAgg2.h"
#include "fuzz/FuzzFiles.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer initializer;
    wxLog::EnableLogging(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const wxString face = fuzzfiles::folder("font") + "/face.ttf";
    fuzzfiles::put(face, std::string(reinterpret_cast<const char*>(data), size));

    wxAgg2 canvas(64, 48, *wxBLACK);
    if (!canvas.loadTTFont(face, 14, 1.0, 0))
    {
        // A refused face leaves the canvas without a font: nothing may be drawn with it.
        if (canvas.drawTTFText(2, 20, "Quor 12.5", 0) != wxNullRealRect)
            abort();
        return 0;
    }
    const wxString text = TextChars::fromUtf8("AV To\tW\xC3\xA4\r\n-1.5");
    canvas.drawTTFText(2, 20, text, 0);
    canvas.drawTTFText(30, 2, text, 90);
    wxRealRectArray glyphs;
    canvas.getTTFTextBound(text, glyphs, 2, 20, 33);
    canvas.getTTFTextBoundReal(text, 2, 20, 0);
    return 0;
}
