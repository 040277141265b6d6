// How the firmware transfers and the project wizard ask the user for a release: the firmware selection
// dialog built, filled and read the way each caller needs it. The modal step goes through a replaceable
// shower, so that tests answer the real dialog instead of blocking on it.
#pragma once

#include "firmware/ui/SimpleFwPanel.h"

#include <functional>

class QuorDeviceControllerBase;

class FirmwareChoice
{
public:
    /// What the chosen release is for; the values are the dialog's modes.
    enum Transfer
    {
        VERIFY = 0,
        UPLOAD = 1,
        PATCH_UPLOAD = 3
    };

    /// Runs the dialog modally and returns how it ended (wxID_OK, wxID_CANCEL).
    using Shower = std::function<int(SimpleFwDlg& dialog)>;
    /// Installs the shower every choice uses (empty: the dialog's own modal loop); returns the one before.
    static Shower setShower(Shower shower);
    /// Runs a dialog through the installed shower (or its own modal loop).
    static int show(SimpleFwDlg& dialog);

    /// The choice before a firmware transfer, made over the connected device: the dialog in the
    /// transfer's mode, preselected from the project when there is one (never for a patch upload, which
    /// keeps the device's own release) and else from the device. True with the items, owned by `owner`,
    /// when the user confirms a release; otherwise the link goes back to detecting the device.
    static bool chooseForTransfer(wxWindow* parent, QuorDeviceControllerBase& controller, Transfer transfer,
                                  ProjectIF* project, FirmwareConfigItemArray& items,
                                  FirmwareConfigItemOwner& owner);

    /// The release a new project is made for.
    struct ProjectRelease
    {
        wxString version;
        bool use16x14 = false;
        FirmwareConfigItemArray items; ///< owned by `owner`
        FirmwareConfigItemOwner owner;
    };
    /// The project wizard's choice: the dialog under the wizard's own title over the project (may be
    /// null); true with the release when the user confirms one.
    static bool chooseForProject(wxWindow* parent, const wxString& title, const FirmwareInfo& info,
                                 ProjectIF* project, ProjectRelease& release);
};
