// The dialog in which the user types the exact position and size of a dashboard item.
#pragma once

#include <wx/dialog.h>

class wxTextCtrl;

class SizePosDialog : public wxDialog
{
public:
    explicit SizePosDialog(wxWindow* parent);
    ~SizePosDialog() override = default;

    void SetValues(int x, int y, int width, int height);
    /// Each field as a decimal number; an empty field or one that does not start with a number gives 0.
    wxPoint GetTargetPosition() const;
    wxSize GetTargetSize() const;
    /// Whether the width and height fields each hold one whole number: anything else would size the item
    /// to nothing or to a part of what was typed.
    bool HasValidSize() const;
    /// Moves `window` (the parent when null) to the typed position, then sizes it to the typed size; -1
    /// keeps that coordinate. A size whose fields are not whole numbers is not applied.
    void SetToWindow(wxWindow* window);
    /// Refuses OK while the width or height field is empty or not a number.
    bool Validate() override;

    wxTextCtrl* GetXField() const { return m_x; }
    wxTextCtrl* GetYField() const { return m_y; }
    wxTextCtrl* GetWidthField() const { return m_width; }
    wxTextCtrl* GetHeightField() const { return m_height; }

private:
    wxTextCtrl* m_x;
    wxTextCtrl* m_y;
    wxTextCtrl* m_width;
    wxTextCtrl* m_height;
};
