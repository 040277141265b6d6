// The hot-key help box drawn with a graph's OpenGL drawer, centred on a point.
#include "hotkeys/HotkeyHelper.h"
#include "opengl/OpenGLDrawer.h"
#include "widgets/gauges/HotKeyDefaults.h"

#include <algorithm>

void HotkeyHelper::DrawHotkeyHelp_GL(OpenGLDrawer* drawer, double x, double y, wxHotKeyManager* manager,
                                     wxVariantHash style)
{
    HotKeyDescArray list;
    manager->GetHotKeyList(list);
    const double saved = drawer->getFontSize();
    const double h = TextHeight(style, 10);
    drawer->setFontSize(h);
    double t = 0, k = 0;
    for (size_t i = 0; i < list.GetCount(); ++i)
    {
        t = std::max(t, drawer->getTTFTextSize(list[i].m_title).GetWidth());
        k = std::max(k, drawer->getTTFTextSize(list[i].m_keystring).GetWidth());
    }
    HotkeyHelpLayout l = HotkeyHelpLayout::Make(style, h, list.GetCount(), t, k, 0, 0);
    // Centred on (x, y), not rounded: the texts keep the fractions, the box snaps to whole pixels.
    l = HotkeyHelpLayout::Make(style, h, list.GetCount(), t, k, x - l.width / 2, y - l.height / 2);
    const wxRect box = l.OuterBox();
    wxRealRect outline(box);
    outline.Inflate(l.borderWidth / 2, l.borderWidth / 2);
    // Filled in the background colour, outlined in the border colour. The brush stays solid: the
    // transparent style would lay its empty stipple over the polygon-font texts that follow.
    drawer->setBrush(l.backgroundColor);
    drawer->setBrushStyle(wxBRUSHSTYLE_SOLID);
    drawer->setPen(l.borderColor);
    drawer->setPenWidth(float(l.borderWidth));
    drawer->drawRectangle(outline.x, outline.y, outline.width, outline.height);
    drawer->setPen(l.textColor);
    for (size_t i = 0; i < list.GetCount(); ++i)
    {
        drawer->drawTTFText(list[i].m_title, l.titleX, l.baselines[i], 0);
        drawer->drawTTFText(list[i].m_keystring, l.keyX, l.baselines[i], 0);
    }
    drawer->setFontSize(saved);
}
