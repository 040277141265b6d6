// The background settings of a dashboard page: image file, whether it shows, how it is placed and
// aligned, and the page colour behind it.
#pragma once

#include "controls/wxRadioBoxEx.h"
#include "widgets/BackgroundImage.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;
class wxColourPickerCtrl;
class wxFilePickerCtrl;

class BackgroundImageDialog : public wxDialog
{
public:
    /// Edits a copy of `settings`; after OK, `m_settings` holds the edited settings.
    BackgroundImageDialog(wxWindow* parent, const BackgroundImageSettings& settings);

    /// Copies the controls into `m_settings`; OK runs it before the dialog ends.
    bool TransferDataFromWindow() override;

    wxFilePickerCtrl* m_file = nullptr;
    wxCheckBox* m_enabled = nullptr;
    /// The resize method, one picture per method.
    wxBitmapComboBoxEx* m_position = nullptr;
    /// Left, centre, right.
    wxChoice* m_horizontal = nullptr;
    /// Top, centre, bottom.
    wxChoice* m_vertical = nullptr;
    wxCheckBox* m_useColour = nullptr;
    wxColourPickerCtrl* m_colour = nullptr;
    BackgroundImageSettings m_settings;
};
