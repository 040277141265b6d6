// The picture of a tool icon as a stack of bitmaps ordered by depth: higher layers cover lower ones where
// they are opaque.
#pragma once

#include <map>
#include <vector>
#include <wx/bitmap.h>
#include <wx/hashmap.h>
#include <wx/string.h>

class wxDC;

/// A bitmap with its depth in the stack and a text that icons write into it.
class wxBitmapLayer
{
public:
    explicit wxBitmapLayer(signed char depth = 0, const wxString& text = wxString())
        : m_depth(depth), m_text(text)
    {
    }
    /// Loads a PNG; a file that cannot be read leaves an invalid bitmap (it then draws nothing).
    wxBitmapLayer(const wxString& path, signed char depth, const wxString& text = wxString());

    bool LoadFile(const wxString& path);
    signed char GetDepth() const { return m_depth; }
    void SetDepth(signed char depth) { m_depth = depth; }
    const wxString& GetText() const { return m_text; }
    void SetText(const wxString& text) { m_text = text; }
    wxBitmap& GetBitmap() { return m_bitmap; }
    const wxBitmap& GetBitmap() const { return m_bitmap; }

private:
    wxBitmap m_bitmap;
    signed char m_depth;
    wxString m_text;
};

using BitmapLayerArray = std::vector<wxBitmapLayer*>;
WX_DECLARE_HASH_MAP(int, wxBitmapLayer*, wxIntegerHash, wxIntegerEqual, wxBitmapLayerHash);

class LayerHandler
{
public:
    /// Depths outside this range are kept but never drawn.
    static constexpr int MinDrawnDepth = -125;
    static constexpr int MaxDrawnDepth = 126;

    LayerHandler() = default;
    virtual ~LayerHandler() = default;

    /// Stores the layer (not owned) under its depth, replacing the one there. Returns 1.
    int AddBitmap(wxBitmapLayer* layer);
    /// Stores each layer in order; returns how many replaced a layer already there.
    int AddBitmapArray(const BitmapLayerArray& layers);
    bool DelBitmapByDepth(signed char depth);
    /// Removes whatever layer has this layer's depth.
    bool DelBitmapByPtr(wxBitmapLayer* layer);
    wxBitmapLayer* GetBitmapPtrByDepth(signed char depth) const;
    void RefreshBitmapArray();
    /// Draws the layers bottom to top at (0, 0) with their masks.
    bool DrawBitmaps(wxDC& dc);

    const std::vector<wxBitmapLayer*>& drawList() const { return m_drawList; }

private:
    std::map<int, wxBitmapLayer*> m_layers;
    std::vector<wxBitmapLayer*> m_drawList;
};
