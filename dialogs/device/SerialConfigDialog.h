// "Serial Port Setup": the name of the ECU link's serial port, typed and stored in the main settings
// file (group "/", keys "port", "baudrate" and "enabled"). Shown at start-up when no port is stored.
#pragma once

#include <wx/dialog.h>
#include <wx/panel.h>

class wxTextCtrl;

class SerialConfigPanel : public wxPanel
{
public:
    static constexpr int ID_OK = 4;
    static constexpr int ID_CANCEL = 16;

    explicit SerialConfigPanel(wxWindow* parent);
    ~SerialConfigPanel() override;

    /// The port name shown at opening: the stored one, else the first port the system lists.
    static wxString initialPortName();
    wxTextCtrl* portField() const { return m_port; }

private:
    void buildGUI();
    void initData();
    /// Stores the typed name; false (and told) when the settings file could not be written.
    bool setData();
    void OnButton(wxCommandEvent& event);

    wxTextCtrl* m_port = nullptr;
};

class SerialConfigDialog : public wxDialog
{
public:
    explicit SerialConfigDialog(wxWindow* parent);
    ~SerialConfigDialog() override;

    SerialConfigPanel* panel() const { return m_panel; }

private:
    SerialConfigPanel* m_panel = nullptr;
};
