// Pixels between wxWidgets images and the canvas: drawing images and bitmaps, reading the frame buffer
// back, and GLUT's bitmap font.
#include "opengl/OpenGLDrawer.h"

#include "opengl/GLCanvasBase.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <algorithm>
#include <mutex>

namespace {
void* const kBitmapFont = GLUT_BITMAP_TIMES_ROMAN_10;
} // namespace

// freeglut refuses its font calls before glutInit and treats a second glutInit as an error. The
// once flag covers repeated calls from here, and the state query covers a start made elsewhere in
// the program.
void OpenGLDrawer::EnsureGlut()
{
    static std::once_flag started;
    std::call_once(started, [] {
        if (glutGet(GLUT_INIT_STATE))
            return;
        // glutInit takes non-const strings, so the name is a writable array, and argv ends with a
        // null as it does in main.
        static char name[] = "quordesk";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        glutInit(&argc, argv);
    });
}

void OpenGLDrawer::drawImage(const wxImage& image, double x, double y)
{
    if (!image.IsOk())
        return;
    // OpenGL writes pixel rows from the bottom up.
    wxImage copy = image.Mirror(false);
    // InitAlpha turns a mask colour, if the image has one, into transparent pixels and makes the
    // rest opaque. It works on the mirrored copy, so the caller's image stays as it was.
    if (!copy.HasAlpha())
        copy.InitAlpha();
    const int w = copy.GetWidth(), h = copy.GetHeight();
    const unsigned char* rgb = copy.GetData();
    const unsigned char* alpha = copy.GetAlpha();
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i)
    {
        rgba[i * 4] = rgb[i * 3];
        rgba[i * 4 + 1] = rgb[i * 3 + 1];
        rgba[i * 4 + 2] = rgb[i * 3 + 2];
        rgba[i * 4 + 3] = alpha ? alpha[i] : 255;
    }
    // The bottom-left corner of the image on a canvas whose y points down.
    glRasterPos2f(static_cast<float>(x), static_cast<float>(y + h));
    // Rows are w * 4 bytes, a multiple of 4 at any width, so OpenGL expects no padding between
    // them. Setting it here overrides whatever an earlier upload left.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDrawPixels(w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

void OpenGLDrawer::drawImage(const wxImage& image, const wxPoint& at)
{
    // wxDefaultPosition is (-1, -1), so a caller passing exactly that point also gets the top-left
    // corner.
    const wxPoint p = at == wxDefaultPosition ? wxPoint(0, 0) : at;
    drawImage(image, p.x, p.y);
}

void OpenGLDrawer::drawBitmap(const wxBitmap& bitmap, double x, double y)
{
    if (!bitmap.IsOk())
        return;
    drawImage(bitmap.ConvertToImage(), x, y);
}

void OpenGLDrawer::drawBitmap(const wxBitmap& bitmap, const wxPoint& at)
{
    const wxPoint p = at == wxDefaultPosition ? wxPoint(0, 0) : at;
    drawBitmap(bitmap, p.x, p.y);
}

// The arguments are also results: they come back as the area really read, which the caller needs
// to interpret the data. Here y counts from the bottom of the canvas, unlike the y of the drawing
// methods.
std::vector<unsigned char> OpenGLDrawer::getFrameBufferData(int& x, int& y, int& width, int& height)
{
    const wxSize client = getSize();
    // One size of 0 or less replaces both, but x and y stay: x 30 with width 0 on a canvas 100
    // wide reads the 70 columns from 30 on.
    if (width <= 0 || height <= 0)
    {
        width = client.x;
        height = client.y;
    }
    // Only pixels of the canvas are read: outside it OpenGL gives no defined values.
    const int left = std::max(x, 0), bottom = std::max(y, 0);
    // These edges need the requested x and y, so they come before the overwrite below. With x -10
    // and width 50 on a canvas 100 wide, left is 0, right is 40 and the width becomes 40.
    const int right = std::min(x + width, client.x), top = std::min(y + height, client.y);
    x = left;
    y = bottom;
    width = std::max(0, right - left);
    height = std::max(0, top - bottom);
    std::vector<unsigned char> data(static_cast<size_t>(width) * height * 4);
    if (data.empty())
        return data;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
    return data;
}

wxImage OpenGLDrawer::getFrameBufferAsImage(int x, int y, int width, int height)
{
    if (width < 1 || height < 1)
        width = height = 0;
    const std::vector<unsigned char> data = getFrameBufferData(x, y, width, height);
    // The call has replaced both sizes with the clipped ones, so the image can be smaller than
    // asked for; an area wholly off the canvas ends here.
    if (width < 1 || height < 1)
        return wxImage();
    wxImage image(width, height, true);
    unsigned char* out = image.GetData();
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i)
    {
        // The fourth byte, alpha, is dropped.
        out[i * 3] = data[i * 4];
        out[i * 3 + 1] = data[i * 4 + 1];
        out[i * 3 + 2] = data[i * 4 + 2];
    }
    // The rows came bottom row first.
    return image.Mirror(false);
}

wxBitmap OpenGLDrawer::getFrameBufferAsBitmap(int x, int y, int width, int height)
{
    const wxImage image = getFrameBufferAsImage(x, y, width, height);
    return image.IsOk() ? wxBitmap(image, -1) : wxBitmap();
}

// One raster position is enough, because glutBitmapCharacter moves it on by the width of the
// character drawn.
void OpenGLDrawer::drawText(const wxString& text, double x, double y)
{
    EnsureGlut();
    glRasterPos2f(static_cast<float>(x), static_cast<float>(y));
    const wxScopedCharBuffer bytes = text.mb_str(wxConvISO8859_1);
    // Without the unsigned cast, Latin-1 codes above 127 would turn negative where char is signed:
    // 233 would become -23.
    for (const char* c = bytes.data(); c && *c; ++c)
        glutBitmapCharacter(kBitmapFont, static_cast<unsigned char>(*c));
}

// The width is the sum of the advances drawText makes with the same font; the height is 10 for any
// text, even an empty one.
wxRealSize OpenGLDrawer::getTextSize(const wxString& text)
{
    EnsureGlut();
    int width = 0;
    const wxScopedCharBuffer bytes = text.mb_str(wxConvISO8859_1);
    for (const char* c = bytes.data(); c && *c; ++c)
        width += glutBitmapWidth(kBitmapFont, static_cast<unsigned char>(*c));
    return wxRealSize(width, 10);
}
