// Descriptor form fields: the description of one field of a stored record (name, type, label, help) and
// the binding of a field to its edit control, which moves values between the record and the control.
#pragma once

#include <wx/dynarray.h>
#include <wx/string.h>
#include <wx/variant.h>

class wxButton;
class wxWindow;

/// What a field holds; the same numbers are the type of a binding.
enum GUIDescFieldType
{
    GUIDESC_SYMBOL_NAME = 0,
    GUIDESC_SYMBOL_DESC = 1,
    GUIDESC_COLOUR = 2,
    GUIDESC_NUMBER = 3,
    GUIDESC_TEXT = 4,
};

/// One field of a record: its key in the property bag, its type and how the form shows it.
class GUIDescStructItem
{
public:
    /// An empty title shows the name.
    GUIDescStructItem(const wxString& name, int type, const wxString& title,
                      const wxString& help = wxString(), bool visible = true, bool nullable = false);

    wxString name;
    int type;
    wxString title;
    wxString help;
    bool visible;
    bool nullable;
};

WX_DECLARE_OBJARRAY(GUIDescStructItem, GUIDescStructItemArray);

/// A field joined to its edit control (and the colour-dialog button of a colour field). The controls belong
/// to the form window; the null and changed states live in them.
class GUIDescGUIItem
{
public:
    GUIDescGUIItem(const wxString& name, int type, wxWindow* control, wxButton* button = nullptr);
    virtual ~GUIDescGUIItem() = default;

    /// The control's value converted by the field type, or a copy of `fallback` when the control is unset
    /// or its text is no usable value (letters in a number, no colour).
    wxVariant GetValue(const wxVariant& fallback) const;
    /// Shows `value` in the control; a null value empties a text field. Value panels get it through their
    /// own SetValue.
    void SetValue(const wxVariant& value);
    /// The control shows its null text; false for a missing control or one that knows no null state.
    bool IsNull() const;
    /// The user changed the control since the last reset.
    bool IsChanged() const;
    /// Clears the changed state and restyles the control.
    void ResetChange();

    wxWindow* control;
    wxButton* button;
    int type;
    wxString name;
};

WX_DECLARE_OBJARRAY(GUIDescGUIItem, GUIDescGUIItemArray);
