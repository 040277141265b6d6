#include "app/ToolBarTools.h"

#include "canvas/bcToolBar.h"

#include <map>

QuorToolBarToolBase::~QuorToolBarToolBase()
{
    delete m_bitmap1;
    delete m_bitmap2;
}

void QuorToolBarToolBase::InitHelpStrings()
{
    if (!m_toolBar)
        return;
    m_toolBar->SetToolShortHelp(m_winId, m_shortHelp);
    m_toolBar->SetToolLongHelp(m_winId, m_longHelp);
}

namespace {
std::map<wxString, ToolBarToolFactory::Creator>& toolCreators()
{
    static std::map<wxString, ToolBarToolFactory::Creator> creators;
    return creators;
}

std::map<wxString, ToolBarControlFactory::Creator>& controlCreators()
{
    static std::map<wxString, ToolBarControlFactory::Creator> creators;
    return creators;
}

template <class Map, class Creator> Creator replace(Map& map, const wxString& name, Creator creator)
{
    Creator previous;
    const auto found = map.find(name);
    if (found != map.end())
    {
        previous = found->second;
        map.erase(found);
    }
    if (creator)
        map[name] = std::move(creator);
    return previous;
}
} // namespace

const std::vector<wxString>& ToolBarToolFactory::TypeNames()
{
    static const std::vector<wxString> names = {
        "ECUState",   "isLogging",      "isAdvLogging",  "InputSource", "SerialMode", "Play",
        "Stop",       "Pause",          "PlaySpeed",     "Repeat",      "GPS",        "Devices",
        "GaugeGroup", "ConfigValidate", "StaticControl", "EditMode"};
    return names;
}

ToolBarToolFactory::Creator ToolBarToolFactory::SetCreator(const wxString& type, Creator creator)
{
    const auto& names = TypeNames();
    if (std::find(names.begin(), names.end(), type) == names.end())
        return Creator();
    return replace(toolCreators(), type, std::move(creator));
}

QuorToolBarToolBase* ToolBarToolFactory::Create(const wxString& type, int winId, const ToolBarToolArgs& args)
{
    const auto found = toolCreators().find(type);
    return found == toolCreators().end() ? nullptr : found->second(winId, args);
}

int ToolBarToolFactory::LeadingNumber(const wxString& param)
{
    int value = 0;
    for (wxUniChar c : param)
    {
        if (c < '0' || c > '9' || value > 100000000)
            break;
        value = value * 10 + static_cast<int>(c.GetValue() - '0');
    }
    return value;
}

ToolBarControlFactory::Creator ToolBarControlFactory::SetCreator(const wxString& name, Creator creator)
{
    if (name != "FilePosSlider")
        return Creator();
    return replace(controlCreators(), name, std::move(creator));
}

BitmapCanvasWidgetBase* ToolBarControlFactory::Create(const wxString& name, bcToolBar* toolBar, int id,
                                                      const wxSize& size)
{
    const auto found = controlCreators().find(name);
    return found == controlCreators().end() ? nullptr : found->second(toolBar, id, size);
}
