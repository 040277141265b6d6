// The dialog column of the calibration frame: a data-defined dialog's fields over a Send, Burn,
// Start Cal., Stop Cal. row, whose calibration buttons reach the frame's calibration hook.
#pragma once

#include "widgets/groups/GaugeCarrierAdvFrame.h"
#include "widgets/table/StaticViewersController.h"

#include <wx/string.h>

class CalibrationBase;
class ConfigValidatorBase;

/// The maker to install with GaugeCarrierAdvFrame::SetDialogMaker for a calibration frame: the dialog
/// template on the given data manager, given `hook` (not owned, outliving the frame; may be null: the
/// calibration buttons are then shown disabled with `noHookTip` as their tip) and validated by
/// `validator` (may be null); its Send and Burn go through `hold` (may be empty) while the link reads the
/// ECU.
GaugeCarrierAdvFrame::DialogMaker calibrationDialogMaker(CalibrationBase* hook,
                                                         ConfigValidatorBase* validator = nullptr,
                                                         const wxString& noHookTip = wxString(),
                                                         StaticViewersController::Hold hold = {});
