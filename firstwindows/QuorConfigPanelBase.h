// Base of the connection settings panels that dialog factories make for the preferences dialog.
#pragma once

#include <wx/panel.h>

class QuorConfigPanelBase : public wxPanel
{
public:
    using wxPanel::wxPanel;
    ~QuorConfigPanelBase() override = default;

    /// Applies and stores the panel's settings when the user changed them; whether it did.
    virtual bool Save() = 0;
    /// Ends whatever the panel runs in the background (its host's cancelling button, its destruction).
    virtual void Stop() = 0;
};
