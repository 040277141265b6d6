// SignalGenDialog: the modal dialog that describes a trigger signal to be saved as a WAV file (output
// folder, trigger type, rpm course, length, secondary position course, amplitude course and normal-tooth
// height). It checks and generates nothing: its caller hands getOutputDirectory() and getParameters() to
// SignalGenWx.
#pragma once

#include <wx/arrstr.h>
#include <wx/dialog.h>

class wxComboBox;
class wxDirPickerCtrl;
class wxSpinCtrl;
class wxTextCtrl;

class SignalGenDialog : public wxDialog
{
public:
    explicit SignalGenDialog(wxWindow* parent);
    ~SignalGenDialog() override = default;

    wxString getOutputDirectory() const;
    /// The seven argument texts: empty, type, rpm, length, secondary, amplitude, normal tooth, as typed.
    wxArrayString getParameters() const;
    void FillTypeArr();

    wxDirPickerCtrl* m_dirPicker = nullptr;
    wxComboBox* m_typeCombo = nullptr;
    wxTextCtrl* m_rpmCtrl = nullptr;
    wxTextCtrl* m_secTrigCtrl = nullptr;
    wxTextCtrl* m_amplitudeCtrl = nullptr;
    wxTextCtrl* m_normToothCtrl = nullptr;
    wxSpinCtrl* m_lengthSpin = nullptr;
    wxArrayString m_typeArr;
};
