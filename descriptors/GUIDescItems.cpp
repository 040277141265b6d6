/*
 * Moves setting values between wxVariants and the editor controls that show them. SetValue and
 * GetValue each pick a branch by the control's runtime class, and GetValue further converts the
 * content of a text field by the item's type. The caller passes the stored value as the fallback,
 * which comes back where a text or colour field is null or unparsable, or the control is of an
 * unhandled kind. Null and changed states are asked of the control through
 * ControlColorContentValidator, not kept in the item.
 */
#include "descriptors/GUIDescItems.h"

#include "common/Logger.h"
#include "controls/ColorSetupPanel.h"
#include "controls/ControlNullEx.h"
#include "drawing/DrawHelper.h"

#include <wx/arrimpl.cpp>
#include <wx/colour.h>

#include <cmath>

// The macros need the complete item classes and arrimpl.cpp before them; with only a forward
// declaration the arrays would not run the element destructors.
WX_DEFINE_OBJARRAY(GUIDescStructItemArray);
WX_DEFINE_OBJARRAY(GUIDescGUIItemArray);

// An empty title falls back to the name: name "min" with title "" gets the title "min".
GUIDescStructItem::GUIDescStructItem(const wxString& name_, int type_, const wxString& title_,
                                     const wxString& help_, bool visible_, bool nullable_)
    : name(name_), type(type_), title(title_.empty() ? name_ : title_), help(help_), visible(visible_),
      nullable(nullable_)
{
}

GUIDescGUIItem::GUIDescGUIItem(const wxString& name_, int type_, wxWindow* control_, wxButton* button_)
    : control(control_), button(button_), type(type_), name(name_)
{
}

namespace {
ControlColorContentValidator* guiDescNullState(wxWindow* control)
{
    return dynamic_cast<ControlColorContentValidator*>(control);
}
} // namespace

wxVariant GUIDescGUIItem::GetValue(const wxVariant& fallback) const
{
    if (auto* text = wxDynamicCast(control, wxTextCtrlNullEx))
    {
        if (text->IsNull())
            return fallback;
        // The qualified call reads the plain text of the base class, not whatever wxTextCtrlNullEx
        // returns under the same name.
        const wxString shown = text->wxTextCtrl::GetValue();
        switch (type)
        {
        case GUIDESC_NUMBER: {
            // Locale-independent and whole-text only: "12,5x" is no number; NaN and infinities store
            // nothing either, a limit of NaN would silently break every comparison made with it.
            double number = 0;
            if (shown.ToCDouble(&number) && std::isfinite(number))
                return wxVariant(number);
            return fallback;
        }
        case GUIDESC_TEXT:
            return wxVariant(shown);
        case GUIDESC_COLOUR: {
            const wxColour colour = DrawHelper::ParseExtColorStr(shown);
            if (!colour.IsOk())
                return fallback;
            wxVariant value;
            value << colour;
            return value;
        }
        default:
            return fallback;
        }
    }
    // A combo box gives its text whatever the item's type, and an empty box gives an empty text
    // rather than the fallback.
    if (auto* combo = wxDynamicCast(control, wxComboBoxNullEx))
        return wxVariant(combo->wxComboBox::GetValue());
    // A colour field that is null or names no colour keeps the stored value, as a text field does.
    if (auto* colour = wxDynamicCast(control, ColorSetupPanel))
        return colour->IsNull() || !colour->GetColor().IsOk() ? fallback : colour->GetValue();
    if (auto* panel = wxDynamicCast(control, wxPanelWithCtrlExBase))
        return panel->GetValue();
    return fallback;
}

void GUIDescGUIItem::SetValue(const wxVariant& value)
{
    if (!control)
        return;
    // Text and combo fields are matched by exact class name, which is what makes the static_casts
    // below valid; the panels go through wxDynamicCast, which accepts derived classes too.
    const wxString className = control->GetClassInfo()->GetClassName();
    if (className == "wxTextCtrlNullEx")
    {
        wxString shown;
        if (value.GetType() == "wxColour")
        {
            wxColour colour;
            colour << value;
            shown = DrawHelper::GetColorAsString(colour, wxC2S_HTML_SYNTAX);
        }
        else if (!value.IsNull())
            shown = value.GetString();
        // The editor's fill is no user edit: no change notice, only the look of the new text.
        auto* text = static_cast<wxTextCtrlNullEx*>(control);
        text->ChangeValue(shown);
        text->SetStyleEx();
    }
    else if (className == "wxComboBoxNullEx")
    {
        const wxString shown = value.IsNull() ? wxString() : value.GetString();
        // The text is an argument to "%s", so a percent sign in it is not taken for a format.
        Logger::logf(0, "%s", "GUIDescGUIItem::SetValue=" + shown);
        auto* combo = static_cast<wxComboBoxNullEx*>(control);
        combo->ChangeValue(shown);
        combo->SetStyleEx();
    }
    else if (auto* colour = wxDynamicCast(control, ColorSetupPanel))
    {
        wxString shown;
        if (value.GetType() == "wxColour")
        {
            wxColour parsed;
            parsed << value;
            shown = DrawHelper::GetColorAsString(parsed, wxC2S_HTML_SYNTAX);
        }
        else if (!value.IsNull())
            shown = value.GetString();
        colour->ChangeValueEx(shown, false);
    }
    else if (auto* panel = wxDynamicCast(control, wxPanelWithCtrlExBase))
        panel->SetValue(value);
}

// False also for a control without that interface or for no control at all, so it does not prove
// that a value is present.
bool GUIDescGUIItem::IsNull() const
{
    auto* state = guiDescNullState(control);
    return state && state->IsNull();
}

bool GUIDescGUIItem::IsChanged() const
{
    auto* state = guiDescNullState(control);
    return state && state->IsContentModified();
}

void GUIDescGUIItem::ResetChange()
{
    if (auto* state = guiDescNullState(control))
        state->ResetChange(true);
}
