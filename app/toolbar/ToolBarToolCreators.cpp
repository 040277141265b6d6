/*
 * Fills the toolbar factories with functions that build a tool or control when its type string is
 * looked up. Tools that need just the window id go through one template, while the others take
 * extra values from ToolBarToolArgs. Nothing is built during registration.
 */
#include "app/toolbar/ToolBarToolCreators.h"

#include "app/toolbar/ConfigToolBarTools.h"
#include "app/toolbar/FilePosSlider.h"
#include "app/toolbar/GroupToolBarTools.h"
#include "app/toolbar/LinkToolBarTools.h"
#include "app/toolbar/LogToolBarTools.h"
#include "app/toolbar/ReplayToolBarTools.h"
#include "canvas/bcToolBar.h"

namespace {
// The lambda captures nothing: Tool is fixed at compile time, so each instantiation yields its own
// maker. The arguments are ignored, so a tool needing them must register its own lambda.
template <class Tool> void Plain(const wxString& type)
{
    ToolBarToolFactory::SetCreator(
        type, [](int winId, const ToolBarToolArgs&) -> QuorToolBarToolBase* { return new Tool(winId); });
}
} // namespace

void RegisterToolBarTools()
{
    // The strings are lookup keys for stored layouts; renaming one cuts existing layouts off from
    // their tool.
    Plain<TbTbECUState>("ECUState");
    Plain<TbTbIsLogging>("isLogging");
    Plain<TbTbIsAdvLogging>("isAdvLogging");
    Plain<TbTbInputSource>("InputSource");
    Plain<TbTbSerialMode>("SerialMode");
    Plain<TbTbPlay>("Play");
    Plain<TbTbStop>("Stop");
    Plain<TbTbPause>("Pause");
    Plain<TbTbLogPlaySpeed>("PlaySpeed");
    Plain<TbTbLogRepeat>("Repeat");
    Plain<TbTbGPS>("GPS");
    Plain<TbTbDevices>("Devices");
    Plain<TbTbConfigValidate>("ConfigValidate");
    Plain<TbTbEditMode>("EditMode");
    ToolBarToolFactory::SetCreator("GaugeGroup",
                                   [](int winId, const ToolBarToolArgs& args) -> QuorToolBarToolBase* {
                                       auto* tool = new TbTbGaugeGroup(winId, args.handler);
                                       // The group comes from the arguments, not the constructor,
                                       // so it is set before the tool is handed out.
                                       tool->SetGroupId(args.gaugeGroup);
                                       return tool;
                                   });
    ToolBarToolFactory::SetCreator("StaticControl",
                                   [](int winId, const ToolBarToolArgs& args) -> QuorToolBarToolBase* {
                                       return new TbTbStaticControl(winId, args.param);
                                   });
    ToolBarControlFactory::SetCreator(
        "FilePosSlider", [](bcToolBar* toolBar, int id, const wxSize& size) -> BitmapCanvasWidgetBase* {
            return new FilePosSlider(toolBar, id, 0, 0, 100, wxDefaultPosition, size);
        });
}
