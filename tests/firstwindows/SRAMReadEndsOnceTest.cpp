// The SRAM reader reading the simulated ECU over a pty when its link goes: the cable pulled for good,
// pulled and plugged again with the same unit or with another, before the first read was answered or
// part-way. Each time the reading stops within its bound, told once in one box that names the command and
// the reason, and the unit that came takes none of its reads.
#include "firstwindows/SRAMReadDialog.h"

#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/TriggerFrame.h"
#include "common/DirHelper.h"
#include "config/ErrorPresenter.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowDeletion.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace sram_read_ends {

// The serial text of the second unit. It is also written out in the message expected at the end of
// the test, so the two must change together.
constexpr const char* OtherUnit = "v1.1_u777001";

enum class Cut
{
    ForGood,
    SameUnitBack,
    AnotherUnit,
};

// One way of losing the link. The name becomes the test's suffix, so it has to be unique and free
// of blanks.
struct CutCase
{
    const char* name;
    Cut cut;
    // True cuts the link after some answers have been shown, false while the first read is still
    // unanswered.
    bool partWay;
};

// Keeps the text of each error box and discards log entries and messages, so the size of shown is
// the number of boxes the user would have seen.
class Boxes : public ErrorPresenterIF
{
public:
    void showError(const wxString&, const wxString& text) override { shown.push_back(text); }
    void userLog(int, const wxString&) override {}
    void userMessage(const wxString&, const std::map<wxString, wxString>&) override {}
    std::vector<wxString> shown;
};

// Holds the simulated ECU, the controller and the dialog for one case. The test body creates the
// controller and the dialog, so both may still be null when the destructor runs after an early
// failure.
class ReaderCut : public ::testing::TestWithParam<CutCase>
{
protected:
    ReaderCut() : m_presenting(m_boxes)
    {
        DirHelper::SetPath(DH_CONFIG, m_dir.path());
        addTestPages(m_ecu);
        m_ecu.setMode(SimK7Ecu::TRIGGER_FRAME);
        m_ecu.setBaudRate(57600);
        DeviceControllerHooks hooks = DeviceControllerHooks::defaults();
        // The hook keeps a bare pointer into m_descriptor, so the destructor restores the default
        // hooks before that member is released.
        VEZADescriptor* layout = m_descriptor.get();
        hooks.description = [layout](const FirmwareInfo&) { return layout; };
        QuorDeviceController::setHooks(hooks);
        m_config.mode = "SERIAL";
        // The port is a path in the temporary folder, which pointPortAt directs to the ECU. The
        // controller can thus keep one port name while the cable is pulled and plugged again.
        m_config.port = m_dir.file("ecu");
        m_config.serialBaudrate = 57600;
        m_config.preferredBaudrate = 57600;
        m_config.useFixedBaudrate = true;
        m_config.timeout = 1000;
        // Every event id is kept in order of arrival, so that connections and disconnections can
        // be counted afterwards.
        m_side.Bind(wxEVT_QUOR_DEVICE_CONTROLLER,
                    [this](QuorDeviceControllerEvent& e) { m_events.push_back(e.GetId()); });
        m_side.Bind(wxEVT_GENERAL, [this](GeneralEvent& e) {
            if (e.GetString() == QuorDeviceController::CommandNotRun)
                ++m_notRun;
        });
    }
    // The dialog goes first because it holds a pointer to the controller, then the controller, and
    // the ECU it talks to after that.
    ~ReaderCut() override
    {
        if (m_dialog)
            EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(m_dialog));
        if (m_controller)
            m_controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        m_controller.reset();
        m_ecu.stop();
        QuorDeviceController::setHooks(DeviceControllerHooks::defaults());
    }
    // Waits for a total since the start of the test, not for new events. First connections and
    // reconnections are added together, so 2 is reached whichever way the second one is reported.
    bool connectedTimes(long times)
    {
        return runEventLoopUntil(
            [&] {
                return std::count(m_events.begin(), m_events.end(), QDC_EVENT_DEVICE_CONNECTED) +
                           std::count(m_events.begin(), m_events.end(), QDC_EVENT_DEVICE_RECONNECTED) >=
                       times;
            },
            60000);
    }
    long readsTakenBy(const std::string& unit) const
    {
        // The link's own page reads go in SRAM read frames too: counts are compared, never taken alone.
        const std::vector<int> types = m_ecu.triggerFrameTypesOf(unit);
        return std::count(types.begin(), types.end(), int(TriggerFrameEx::SRAM_READ_REQUEST));
    }
    void press(int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        m_dialog->GetEventHandler()->ProcessEvent(click);
    }

    DirHelper::Scope m_scope;
    TempDir m_dir;
    Boxes m_boxes;
    // Declared after m_boxes, which it refers to: the boxes exist when it is constructed and are
    // still there when it is destroyed.
    ErrorPresenter::Scoped m_presenting;
    SimK7Ecu m_ecu;
    std::unique_ptr<VEZADescriptor> m_descriptor = makeTestDescriptor();
    CommunicationConfig m_config;
    wxEvtHandler m_side;
    std::vector<int> m_events;
    int m_notRun = 0;
    std::unique_ptr<QuorDeviceController> m_controller;
    SRAMReadDialog* m_dialog = nullptr;
};

TEST_P(ReaderCut, StopsOnceInOneBoxThatNamesTheCommandAndWhy)
{
    const CutCase& row = GetParam();
    // The ECU's pty must be running before the port path can be directed to it, and both must be
    // done before the controller starts.
    ASSERT_TRUE(m_ecu.startPty());
    ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu));
    m_controller = std::make_unique<QuorDeviceController>(m_config);
    m_controller->setEventHandler(&m_side);
    m_controller->start(m_config, 0);
    ASSERT_TRUE(connectedTimes(1)) << "the ECU was not connected";

    m_dialog = new SRAMReadDialog(nullptr, m_controller.get(), " 2.0.1 ", m_dir.path());
    m_dialog->GetAddressCtrl()->ChangeValue("0120");
    // A frozen ECU leaves the first read without an answer, which holds the test at that moment
    // until the cable is pulled.
    if (!row.partWay)
        m_ecu.faults().frozen = true;
    press(SRAMReadDialog::ID_READ);
    if (row.partWay)
        ASSERT_TRUE(runEventLoopUntil([&] { return m_dialog->GetOutput()->GetNumberOfLines() > 3; }, 30000))
            << "nothing was read";
    else
        ASSERT_TRUE(runEventLoopUntil([&] { return readsTakenBy(SimK7Ecu::SerialText) > 0; }, 30000));
    m_ecu.pullCable();
    // Released only after the cable is out, so no late answer can slip through before the cut, and
    // the ECU can answer again once it is plugged in.
    m_ecu.faults().frozen = false;
    if (row.cut != Cut::ForGood)
    {
        // The plug waits until the loss has been noticed; a quicker one could pass without a
        // disconnection being reported.
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return std::count(m_events.begin(), m_events.end(), QDC_EVENT_DEVICE_DISCONNECTED) > 0; },
            60000))
            << "the pulled cable was not noticed";
        ASSERT_TRUE(row.cut == Cut::AnotherUnit ? m_ecu.plugCable(OtherUnit) : m_ecu.plugCable());
        ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu));
        ASSERT_TRUE(connectedTimes(2)) << "the ECU was not connected again";
    }
    ASSERT_TRUE(runEventLoopUntil([&] { return !m_boxes.shown.empty(); }, 30000)) << "the stop was not told";
    // The count is taken once the stop has been told and compared after the wait below. Reads the
    // link itself made of the new unit before this point are therefore not blamed on the dialog.
    const long othersBefore = readsTakenBy(OtherUnit);
    // Long enough for further ticks to read, or a second end to be told.
    runEventLoopFor(1500);

    EXPECT_FALSE(m_dialog->GetTimer().IsRunning()) << "the reader reads on";
    // An assertion, because front() on an empty list is undefined. Exactly one box also rules out
    // a second report during the wait.
    ASSERT_EQ(m_boxes.shown.size(), 1u) << "told " << m_boxes.shown.size() << " times";
    const wxString& told = m_boxes.shown.front();
    // The first text tells of a lost link. The second tells of a changed unit and names both
    // serial numbers, the new one before the old.
    EXPECT_TRUE(
        told.StartsWith("Dev > Read data from SRAM was not finished: the link to the ECU was lost ") ||
        told.StartsWith("Dev > Read data from SRAM was not finished: another ECU answers now (serial "
                        "number v1.1_u777001, where v1.1_u482913 was), "))
        << told;
    // Part-way the sentence ends with a count of reads that depends on timing, so only its last
    // word is compared.
    EXPECT_TRUE(told.EndsWith(row.partWay ? " reads" : "before the first read was answered")) << told;
    // The reads had been started, so their end must not be reported a second time as a command
    // that was not run.
    EXPECT_EQ(m_notRun, 0) << "told not run as well";
    EXPECT_EQ(readsTakenBy(OtherUnit), othersBefore) << "the unit that came took the reader's reads";
}

// The three cuts are each combined with both moments, which gives six cases.
INSTANTIATE_TEST_SUITE_P(
    Cuts, ReaderCut,
    ::testing::Values(CutCase{"ForGoodBeforeTheFirstAnswer", Cut::ForGood, false},
                      CutCase{"ForGoodPartWay", Cut::ForGood, true},
                      CutCase{"SameUnitBackBeforeTheFirstAnswer", Cut::SameUnitBack, false},
                      CutCase{"SameUnitBackPartWay", Cut::SameUnitBack, true},
                      CutCase{"AnotherUnitBeforeTheFirstAnswer", Cut::AnotherUnit, false},
                      CutCase{"AnotherUnitPartWay", Cut::AnotherUnit, true}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

} // namespace sram_read_ends
