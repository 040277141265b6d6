// A small tool window for the trigger-frame error handling: on the simulated trigger-frame ECU transport
// it sets how many realtime answers in a row the simulator spoils with a bad CRC, and how many it replaces
// by the ECU's CRC error frame. Any other transport gives an empty window.
#pragma once

#include "dialogs/device/TerminalPages.h"

#include <wx/frame.h>

#include <memory>

class CommunicationBase;
class TriggerFrameTestCommunicationBase;
class wxTextCtrl;

class TriggerFrameTester : public wxFrame
{
public:
    TriggerFrameTester(wxWindow* parent, CommunicationBase* transport);
    ~TriggerFrameTester() override;

    wxTextCtrl* crcErrorCountText() const { return m_crcErrorCountText; }
    wxTextCtrl* crcErrorTypeCountText() const { return m_crcErrorTypeCountText; }
    /// Applies both fields (what either "Set" does).
    void apply();

private:
    void buildGUI();
    void OnButton(wxCommandEvent&);

    TriggerFrameTestCommunicationBase* m_simulator = nullptr;
    std::unique_ptr<CommDestroyListener> m_listener;
    wxTextCtrl* m_crcErrorCountText = nullptr;
    wxTextCtrl* m_crcErrorTypeCountText = nullptr;
};
