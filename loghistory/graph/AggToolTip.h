// AggToolTip: a small anti-aliased tooltip box with a pointer on its lower side, drawn into a bitmap
// that its owner composes over its own picture. Its look and text are numbered properties.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/variant.h>

#include <map>

class AggToolTip
{
public:
    enum Property
    {
        PROP_TEXT = 0,
        PROP_TEXT_COLOUR = 2,
        PROP_TEXT_HEIGHT = 3,
        PROP_FILL_COLOUR = 7,
        PROP_BORDER_WIDTH = 8,
        PROP_BORDER_COLOUR = 9,
        PROP_ARROW_POS = 13, // where the pointer sits along the box, a fraction of its width
        PROP_CORNER_RADIUS = 14,
        PROP_ANCHOR_X = 4200 // the owner's x the pointer shows; not read by the box itself
    };
    static constexpr int kArrowHeight = 6;
    static constexpr int kPadding = 4;

    AggToolTip();
    // A colour as a property value.
    static wxVariant ColourValue(const wxColour& colour);

    void SetProperty(int id, const wxVariant& value) { m_props[id] = value; }
    void SetProperties(const std::map<int, wxVariant>& table)
    {
        for (const auto& [id, value] : table)
            m_props[id] = value;
    }
    wxVariant GetProperty(int id, const wxVariant& fallback) const;
    void RemoveProperty(int id) { m_props.erase(id); }

    // The box for the current text, without the pointer.
    wxSize CalcBoxSize() const;
    int CalcSize() const { return CalcBoxSize().x; }
    // A new bitmap with alpha: the box with the text and the pointer under it.
    wxBitmap DrawBox() const;
    // The pointer's tip inside the bitmap of DrawBox.
    wxPoint GetArrowPoint() const;

private:
    std::map<int, wxVariant> m_props;
};
