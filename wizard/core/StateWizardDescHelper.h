// The default looks of the wizard step states (icon, colour, caption font) and the "no result" value.
#pragma once

#include "common/StateWizardStepResult.h"
#include "wizard/core/StateListViewBase.h"

/// The step states of the default table.
enum StateWizardStates
{
    SWS_TASK = 1,
    SWS_PROGRESSING = 2,
    SWS_SUCCESSFUL = 3,
    SWS_WARNING = 4,
    SWS_SKIPPED = 5,
    SWS_FAILED = 6,
    SWS_WAITING = 7,
    /// 100 .. 110: frames of the progress animation, in tens of per cent.
    SWS_PROGRESS_FRAME_FIRST = 100,
    SWS_PROGRESS_FRAME_LAST = 110
};

/// "No result" (state -1): what a plain "Next" hands to the wizard and what the first step gets as the
/// previous result.
extern const StateWizardStepResult DefaultStateWizardStepResult;

class StateWizardDescHelper
{
public:
    /// Built on first use on the GUI thread (it loads icons); a copy goes into each step list.
    static const Int2StateListViewItemTypeDesc& GetDefaultStates();
    /// The caption of a state of the table ("Failed" for 6), empty for an unknown state.
    static wxString GetStateCaption(const Int2StateListViewItemTypeDesc& table, long state);

private:
    static Int2StateListViewItemTypeDesc m_defaultStates;
};
