// Feeds arbitrary bytes to the OpenGL views' font loader as a TrueType face, of the one kind the program
// makes (the value graph's polygon font; the drawer's other kinds are FTGL's own and no window asks for them)
// and at any face size: a face FreeType refuses must make the load fail, and a loaded font must give its face
// at another size and measure a text without crashing. Byte 0 is the size, the rest the face. No OpenGL
// context is needed: the faces are built, not drawn.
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
    if (size < 1)
        return 0;
    static const wxString face = fuzzfiles::folder("opengl-font") + "/face.ttf";
    const unsigned int pixels = 1 + data[0] % 96;
    fuzzfiles::put(face, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    std::unique_ptr<OpenGLFont> font = OpenGLFont::Load(face, OpenGLDrawer::FONT_POLYGON, pixels);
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
