// Feeds arbitrary bytes to the OpenGL views' font loader as a TrueType face, of each kind the drawer makes
// (extruded, buffered, pixmap, bitmap, polygon) and at any face size: a face FreeType refuses must make the
// load fail, and a loaded font must give its face at another size and measure a text without crashing.
// No OpenGL context is needed: the faces are built, not drawn.
#include "fuzz/FuzzFiles.h"
#include "opengl/OpenGLDrawer.h"
#include "opengl/OpenGLFont.h"

#include <FTGL/ftgl.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// The loader's file holds the drawer's text drawing too, which alone asks for the canvas size; no drawer is
// made here, and the drawer's own file would bring the whole GL canvas along.
wxSize OpenGLDrawer::getSize() const
{
    return wxDefaultSize;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const wxString face = fuzzfiles::folder("opengl-font") + "/face.ttf";
    const int kind = data[0] % 5;
    const unsigned int pixels = 1 + data[1] % 96;
    fuzzfiles::put(face, std::string(reinterpret_cast<const char*>(data + 2), size - 2));
    std::unique_ptr<OpenGLFont> font = OpenGLFont::Load(face, kind, pixels);
    if (!font)
        return 0;
    if (!font->Get())
        abort();
    font->SetFaceSize(pixels + 7);
    if (!font->Get())
        abort();
    const FTBBox box = font->Get()->BBox(L"AV To W\u00e4 -1.5");
    font->KeepExtent(L"sample", box.Upper().X() - box.Lower().X(), box.Upper().Y() - box.Lower().Y());
    if (!font->KnownExtent(L"sample"))
        abort();
    return 0;
}
