// The configuration sanity check: every check of the rule engine over the configuration the program holds
// for the connected device, listed in the window "Config Sanity check", with the toolbar button's state.
#pragma once

class FirmwareInfo;
class STDataModelBase;
class UserDialogBase;

class ConfigValidatorHelper
{
public:
    ConfigValidatorHelper() = delete;

    enum Mode
    {
        MODE_SHOW = 0,          ///< the window is shown
        MODE_SHOW_CHANNELS = 1, ///< shown only for invalid or colliding output channels
        MODE_STATE_ONLY = 2     ///< destroyed; only the state is wanted
    };

    /// The button state (ConfigValidatorMgr::ButtonState), or 0 when the check could not run. Any mode
    /// other than the three leaves the window hidden; `shown`, when given, tells whether it was shown.
    static int validate(FirmwareInfo* info, STDataModelBase* model, UserDialogBase* dialogs, int mode,
                        bool* shown = nullptr);
};
