/*
 * Connects the GPS gauges, the map file source, the configuration panel and the map-cache dialog
 * to the places that create them on demand. The panel reaches the GPS link through an adapter
 * around the application controller, made anew on each request. The dialog is built from named
 * arguments when its window is opened.
 */
#include "app/GPSWindows.h"

#include "app/QuorDeskController.h"
#include "app/WindowRegistry.h"
#include "gps/GPSCommunicationControllerIF.h"
#include "gps/ui/GPSCompassGauge.h"
#include "gps/ui/GPSConfigPanel.h"
#include "gps/ui/GPSLinkHost.h"
#include "gps/ui/GPSRouteGauge.h"
#include "gps/ui/MapCacheDialog.h"
#include "gps/ui/MapDesc.h"

namespace {
class ControllerGPSLinkHost : public GPSLinkHost
{
public:
    // The controller is not owned and may be null, as when the maker's cast fails; GPS then reads
    // as off and switching does nothing.
    explicit ControllerGPSLinkHost(QuorDeskController* controller) : m_controller(controller) {}
    bool isGPSRunning() override { return m_controller && m_controller->isGPSOnline(); }
    void setGPSOnline(bool on) override
    {
        if (m_controller)
            m_controller->setGPSOnline(on, on);
    }

private:
    QuorDeskController* m_controller;
};

// A missing key counts as 0.0, so opening without arguments gives an empty area at 0, 0.
double number(const wxVariantHash& args, const char* key)
{
    auto found = args.find(key);
    return found == args.end() ? 0.0 : found->second.GetDouble();
}
} // namespace

void RegisterGPSWindows()
{
    RegisterGPSGauges();
    RegisterGPSRouteGauge();
    MapDesc::InstallFileSource();
    GPSConfigPanel::InstallMaker([](wxObject* controller) -> std::shared_ptr<GPSLinkHost> {
        return std::make_shared<ControllerGPSLinkHost>(dynamic_cast<QuorDeskController*>(controller));
    });
    WindowRegistry::RegisterWindow("MapCacheDialog", [](wxWindow* parent, const wxVariantHash& args) {
        const wxRealRect area(number(args, "x"), number(args, "y"), number(args, "width"),
                              number(args, "height"));
        MapCacheDialog dialog(area, parent);
        auto server = args.find("server");
        if (server != args.end())
            dialog.SetServer(static_cast<int>(server->second.GetLong()));
        // Blocks until the dialog is closed; the window counts as opened however the user left it.
        dialog.ShowModal();
        return true;
    });
}
