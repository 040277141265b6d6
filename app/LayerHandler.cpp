/*
 * Loads PNG pictures into layers and paints a stack of them onto a device context. The map holds
 * at most one layer per depth; adding or deleting changes it and then rebuilds the draw list,
 * which painting walks. Both hold plain pointers, so a layer must outlive its place in them.
 */
#include "app/LayerHandler.h"

#include <wx/dc.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/log.h>

wxBitmapLayer::wxBitmapLayer(const wxString& path, signed char depth, const wxString& text)
    : m_depth(depth), m_text(text)
{
    LoadFile(path);
}

bool wxBitmapLayer::LoadFile(const wxString& path)
{
    // Dropped first, so a failed load leaves an invalid bitmap, not the previous picture.
    m_bitmap = wxBitmap();
    if (!wxFileName::FileExists(path))
        return false;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image;
    {
        // A damaged picture is an invalid layer, not a message box.
        wxLogNull quiet;
        if (!image.LoadFile(path, wxBITMAP_TYPE_PNG))
            return false;
    }
    m_bitmap = wxBitmap(image);
    return m_bitmap.IsOk();
}

int LayerHandler::AddBitmap(wxBitmapLayer* layer)
{
    if (layer)
        m_layers[layer->GetDepth()] = layer;
    RefreshBitmapArray();
    return 1;
}

int LayerHandler::AddBitmapArray(const BitmapLayerArray& layers)
{
    int replaced = 0;
    for (wxBitmapLayer* layer : layers)
    {
        if (!layer)
            continue;
        // Indexing creates a null slot for a new depth: depths 3, 3, 5 added to an empty stack
        // return 1.
        wxBitmapLayer*& slot = m_layers[layer->GetDepth()];
        if (slot)
            ++replaced;
        slot = layer;
    }
    RefreshBitmapArray();
    return replaced;
}

bool LayerHandler::DelBitmapByDepth(signed char depth)
{
    if (m_layers.erase(depth) == 0)
        return false;
    RefreshBitmapArray();
    return true;
}

bool LayerHandler::DelBitmapByPtr(wxBitmapLayer* layer)
{
    return layer && DelBitmapByDepth(layer->GetDepth());
}

wxBitmapLayer* LayerHandler::GetBitmapPtrByDepth(signed char depth) const
{
    const auto it = m_layers.find(depth);
    return it == m_layers.end() ? nullptr : it->second;
}

void LayerHandler::RefreshBitmapArray()
{
    m_drawList.clear();
    // The map iterates in ascending depth, which gives the bottom-to-top order; -128 to -126 and
    // 127 are left out.
    for (const auto& entry : m_layers)
        if (entry.first >= MinDrawnDepth && entry.first <= MaxDrawnDepth)
            m_drawList.push_back(entry.second);
}

bool LayerHandler::DrawBitmaps(wxDC& dc)
{
    for (wxBitmapLayer* layer : m_drawList)
        if (layer->GetBitmap().IsOk())
            dc.DrawBitmap(layer->GetBitmap(), 0, 0, true);
    return true;
}
