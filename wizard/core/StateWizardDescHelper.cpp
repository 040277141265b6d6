#include "wizard/core/StateWizardDescHelper.h"

#include "common/DirHelper.h"

const StateWizardStepResult DefaultStateWizardStepResult(-1);

namespace {

struct StateLook
{
    int state;
    const char* icon;
    unsigned char red, green, blue;
    const char* name;
};

// One face for every state: the step list keeps the cell sizes of its first look, so a wider face for
// one state would be cut off; the colour and the icon tell the states apart.
const StateLook kStateLooks[] = {
    {SWS_TASK, "state_task.png", 0, 0, 0, "Task"},
    {SWS_PROGRESSING, "state_progressing.png", 0, 64, 128, "Progressing"},
    {SWS_SUCCESSFUL, "state_successful.png", 0, 128, 0, "Successful"},
    {SWS_WARNING, "state_warning.png", 192, 112, 0, "Warning"},
    {SWS_SKIPPED, "state_skipped.png", 128, 128, 128, "Skipped"},
    {SWS_FAILED, "state_failed.png", 192, 0, 0, "Failed"},
    {SWS_WAITING, "state_waiting.png", 96, 96, 96, "Waiting"},
};

TextDesc stateText()
{
    TextDesc text(DefaultTextDesc);
    text.m_fontFile = "arial.ttf";
    text.m_height = 12;
    return text;
}

Int2StateListViewItemTypeDesc buildDefaultStates()
{
    const wxString icons = DirHelper::GetPath(DH_ICONS, true);
    Int2StateListViewItemTypeDesc table;
    for (const StateLook& look : kStateLooks)
    {
        const wxColour colour(look.red, look.green, look.blue);
        table.emplace(look.state,
                      StateListViewItemTypeDesc(icons + look.icon, colour, look.name, stateText()));
    }
    const StateLook& running = kStateLooks[1];
    for (int frame = SWS_PROGRESS_FRAME_FIRST; frame <= SWS_PROGRESS_FRAME_LAST; ++frame)
    {
        const wxString icon =
            wxString::Format("state_progress_%d.png", (frame - SWS_PROGRESS_FRAME_FIRST) * 10);
        table.emplace(frame, StateListViewItemTypeDesc(icons + icon,
                                                       wxColour(running.red, running.green, running.blue),
                                                       running.name, stateText()));
    }
    return table;
}

} // namespace

const Int2StateListViewItemTypeDesc& StateWizardDescHelper::GetDefaultStates()
{
    static const Int2StateListViewItemTypeDesc table = buildDefaultStates();
    return table;
}

wxString StateWizardDescHelper::GetStateCaption(const Int2StateListViewItemTypeDesc& table, long state)
{
    const auto found = table.find(static_cast<int>(state));
    return found == table.end() ? wxString() : found->second.m_name;
}
