#include "wizard/core/StateWizardDescHelper.h"

#include "common/DirHelper.h"

const StateWizardStepResult DefaultStateWizardStepResult(-1);

Int2StateListViewItemTypeDesc StateWizardDescHelper::m_defaultStates;

namespace {

struct StateLook
{
    int state;
    const char* icon;
    unsigned char red, green, blue;
    const char* name;
    const char* fontFile;
    int styleFlags;
};

const StateLook kStateLooks[] = {
    {SWS_TASK, "littlepoint16.png", 0, 0, 0, "Task", "arial.ttf", 0},
    {SWS_PROGRESSING, "right16.png", 0, 102, 153, "Progressing", "arial.ttf", 0},
    {SWS_SUCCESSFUL, "check16.png", 0, 150, 0, "Successful", "arial.ttf", 0},
    {SWS_WARNING, "warning16.png", 180, 123, 0, "Warning", "arialbd.ttf", 0},
    {SWS_SKIPPED, "skipped16.png", 150, 150, 150, "Skipped", "arial.ttf", 2},
    {SWS_FAILED, "red_x16.png", 190, 0, 0, "Failed", "arial.ttf", 0},
    {SWS_WAITING, "clock16b.png", 50, 50, 50, "Waiting", "arial.ttf", 0},
};

TextDesc stateText(const char* fontFile, int styleFlags)
{
    TextDesc text;
    text.m_fontFile = fontFile;
    text.m_height = 12.0;
    text.m_style = styleFlags;
    return text;
}

} // namespace

const Int2StateListViewItemTypeDesc& StateWizardDescHelper::GetDefaultStates()
{
    if (!m_defaultStates.empty())
        return m_defaultStates;
    const wxString icons = DirHelper::GetPath(DH_ICONS, true);
    for (const StateLook& look : kStateLooks)
        m_defaultStates.emplace(look.state, StateListViewItemTypeDesc(
                                                icons + look.icon, wxColour(look.red, look.green, look.blue),
                                                look.name, stateText(look.fontFile, look.styleFlags)));
    for (int frame = SWS_PROGRESS_FRAME_FIRST; frame <= SWS_PROGRESS_FRAME_LAST; ++frame)
    {
        const wxString icon = wxString::Format("pb16-%i.png", (frame - SWS_PROGRESS_FRAME_FIRST) * 10);
        m_defaultStates.emplace(frame, StateListViewItemTypeDesc(icons + icon, wxColour(0, 102, 153),
                                                                 wxString(), stateText("arial.ttf", 0)));
    }
    return m_defaultStates;
}

wxString StateWizardDescHelper::GetStateCaption(const Int2StateListViewItemTypeDesc& table, long state)
{
    const auto found = table.find(static_cast<int>(state));
    return found == table.end() ? wxString() : found->second.m_name;
}
