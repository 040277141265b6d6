#include "widgets/QuorControlBase.h"
#include "drawing/wxAgg2.h"

#include <memory>

wxBitmap* SelectableWidgetRendererAgg::Render(const wxRect& rect)
{
    const int w = rect.GetWidth();
    const int h = rect.GetHeight();
    if (w < 1 || h < 1)
        return new wxBitmap();
    wxAgg2 canvas(static_cast<unsigned>(w), static_cast<unsigned>(h), wxColour(0, 0, 0, 0));
    canvas.getBrush()->SetStyle(0);
    canvas.getPen()->SetStyle(1);
    canvas.setBrush(m_fillColour);
    canvas.drawRectangle(0, 0, w, h);
    canvas.setBrush(m_handleColour);
    const double s = m_handleSize;
    canvas.drawRectangle(0, 0, s, s);
    canvas.drawRectangle(w - s, 0, s, s);
    canvas.drawRectangle(w - s, h - s, s, s);
    canvas.drawRectangle(0, h - s, s, s);
    return canvas.renderToBitmap(true);
}

SelectableWidgetBase::~SelectableWidgetBase() = default;

void SelectableWidgetBase::DrawSelectionBitmap(const wxRect& rect)
{
    if (!m_renderer)
        return;
    m_selectionBitmap.reset(m_renderer->Render(rect));
}

void SelectableWidgetBase::DrawSelectionBitmap(wxWindow* window)
{
    if (window)
        DrawSelectionBitmap(wxRect(window->GetPosition(), window->GetSize()));
}

QuorControlBase::QuorControlBase()
    : wxPanel(), GroupMember(nullptr, DefaultGaugeProperties, nullptr, -1), SelectableWidgetBase(nullptr),
      BackgroundImageChildrenBase(nullptr)
{
}
