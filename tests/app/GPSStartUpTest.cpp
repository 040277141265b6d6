// The GPS windows are reached from the program's start-up: the compass is the creator of gauge type 11,
// the shipped preferences show the GPS receiver's page, made by the maker the start-up installs, and the
// map-cache download opens by its window name; a stored route gauge (type 12) builds with the servers of
// "maps.xml".
#include "app/ProgramModules.h"
#include "app/WindowRegistry.h"
#include "common/DirHelper.h"
#include "common/QuorContext.h"
#include "config/ConfigHelper2.h"
#include "config/DialogFactory.h"
#include "firstwindows/QDPreferencesDialog.h"
#include "gps/ui/GPSConfigPanel.h"
#include "gps/ui/GPSRouteGauge.h"
#include "gps/ui/MapDesc.h"
#include "tests/app/RefusedMapsXml.h"
#include "tests/gauges/GaugesTestSupport.h"
#include "tests/support/TempDir.h"
#include "widgets/GaugeType.h"
#include "widgets/WidgetFactory.h"

#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/stattext.h>

TEST(GPSStartUp, TheCompassThePreferencesPageAndTheMapCacheAreInstalled)
{
    InstallProgramModules();
    EXPECT_TRUE(QuorWidgetBaseFactory::Creators().count(GaugeType::Compass));
    EXPECT_TRUE(WindowRegistry::IsRegistered("MapCacheDialog"));

    TempDir dir;
    DirHelper::Scope dirs;
    ConfigHelper2::Scope configs;
    wxFileName::Mkdir(dir.file("config"));
    DirHelper::SetPath(DH_CONFIG, dir.file("config"));
    DirHelper::SetPath(DH_ICONS, dir.file("config"));
    ASSERT_TRUE(
        wxCopyFile(QUOR_SOURCE_DIR "/resources/config/preferences.xml", dir.file("config/preferences.xml")));
    ConfigHelper2::init();

    QuorContextHelper::Scope scope;
    wxObject controller;
    scope.context().setObject("QuorDeskController", &controller);
    CommsDialogFactory communications(&scope.context());
    DialogFactoryManager factories;
    factories.SetFactory("Communications", &communications, true);
    auto* dialog = new QDPreferencesDialog(nullptr);
    dialog->m_factoryManager = &factories;
    wxVariantHash at;
    at["panel"] = "Devices";
    ASSERT_TRUE(dialog->Build(at));
    ASSERT_EQ(dialog->GetCustomPanels().size(), 1u);
    auto* page = dynamic_cast<GPSConfigPanel*>(dialog->GetCustomPanels()[0]);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->statusText()->GetLabel(), "Click on Detect to search for GPS");
    dialog->Destroy();
}

using gaugestest::GaugesWorld;

TEST(GPSStartUp, AStoredRouteGaugeBuildsWithTheServersOfMapsXml)
{
    InstallProgramModules();
    ASSERT_TRUE(QuorWidgetBaseFactory::Creators().count(GaugeType::GpsRoute));
    GaugesWorld world;
    // A refused local port: nothing leaves the machine.
    world.temp.write("config/maps.xml", kRefusedMapsXml);
    ASSERT_EQ(MapDesc::GetServers(true).size(), 1u);
    auto* gauge = world.make<GPSRouteGauge>(GaugeType::GpsRoute, "latitudeDec", wxRect(0, 0, 320, 240));
    ASSERT_NE(gauge, nullptr);
    EXPECT_TRUE(gauge->IsInitialized());
    ASSERT_EQ(gauge->GetServerButtons().size(), 1u);
    EXPECT_EQ(gauge->GetMapServer()->m_title, "Local");
    MapDesc::SetSource(nullptr);
}
