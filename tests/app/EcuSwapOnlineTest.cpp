// The first start's program online with an ECU of firmware 1.2.23 whose port, replugged, reaches an ECU of
// the older firmware 1.1.90 with the same serial number: that one tells its identity and then answers no
// page. The connection fails, and the description the program holds is still the one its windows show,
// the first ECU's.
#include "comm/device/QuorDeviceController.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/SampleEcu.h"

#include <unistd.h>

using namespace mainframetest;

namespace {

wxString loadedVersion()
{
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    return description ? description->m_iniVersion : wxString();
}

class EcuSwapOnline : public OnlineStart
{
protected:
    EcuSwapOnline() : OnlineStart("sim_car")
    {
        loadK7Pages1223(ecu);
        // The other ECU: its identity only, no pages behind it.
        other.setFirmwareVersion("1.1.90");
        other.setBaudRate(57600);
    }
    ~EcuSwapOnline() override
    {
        closeWindow();
        other.stop();
    }

    SimK7Ecu other;
};

} // namespace

TEST_F(EcuSwapOnline, AFailedConnectionToAnEcuOfOtherFirmwareLeavesTheDescriptionTheWindowsShow)
{
    ASSERT_FALSE(fillFirstRunRoot().empty());
    MainFrame* frame = startUntilOnline([](STDataMgrFacade& st) { return st.m_online; });
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    ASSERT_EQ(loadedVersion(), "1.2.23");
    const wxString title = frame->GetTitle();

    // The cable goes to the other ECU: the port's name now leads to its line.
    ASSERT_TRUE(other.startPty());
    const wxString port = temp.file("ecu");
    ASSERT_EQ(::unlink(port.c_str()), 0);
    ASSERT_EQ(::symlink(other.slavePath().c_str(), port.c_str()), 0);
    ecu.pullCable();
    ASSERT_TRUE(runEventLoopUntil([&] { return !controller->getSTDataMgr()->m_online; }, 60000));

    // The program reaches it, loads the description of its identity, asks its pages and gets none: after
    // its tries it gives up without going online with it.
    QuorDeviceController* device = controller->getDeviceController();
    bool sawOther = false;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            sawOther = sawOther || loadedVersion() == "1.1.90";
            return sawOther && !device->isWorking();
        },
        120000))
        << "the other ECU's description was " << (sawOther ? "" : "never ") << "loaded";
    EXPECT_FALSE(controller->getSTDataMgr()->m_online);
    EXPECT_EQ(loadedVersion(), "1.2.23") << "the description is the other ECU's, the windows the first one's";
    EXPECT_EQ(frame->GetTitle(), title);
}
