// Config verify and Config upload's read-back against the simulated ECU, the cable pulled as the ECU answers
// the first page of the read or part-way through it, then left out, plugged back to the same unit, or to
// another, or the ECU falling silent there: each ends within its own bound with its progress window gone and
// one box that names the command by its menus and says why, nothing of it reaches another unit, and the menu
// bar answers.
#include "app/MainFrameIds.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/TriggerFrame.h"
#include "data/ConfigFileSaver.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "tests/app/FirmwareBoxes.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/SampleEcu.h"
#include "tests/support/SimK7Extras1223.h"

#include <wx/menu.h>
#include <wx/progdlg.h>

#include <unistd.h>

#include <algorithm>

using namespace mainframetest;

namespace {

enum class ReadBackOf
{
    /// Tools > Firmware > Config verify of the file saved from the ECU.
    Verify,
    /// Tools > Firmware > Config upload of that file with one EEPROM byte changed: its read-back.
    Upload,
};

enum class AfterThePull
{
    GoneForGood,
    SameUnitBack,
    AnotherUnit,
    /// No pull: the ECU holds its answer to that page and stays on the line, silent, until the test ends.
    EcuStalls,
};

struct ReadBackCutCase
{
    const char* name;
    ReadBackOf operation;
    AfterThePull after;
    /// The page answer of the read as the cable goes: 1, the first; more, part-way.
    int atPage;
};

/// The unit that comes on the other unit's rows.
constexpr char OtherUnit[] = "v1.1_u777001";

class ReadBackCut : public OnlineStart, public ::testing::WithParamInterface<ReadBackCutCase>
{
protected:
    ReadBackCut() : OnlineStart("sim_car") { loadK7Pages1223(ecu); }
    ~ReadBackCut() override
    {
        closeWindow();
        ecu.stop();
    }

    /// The program on the first start's root, online with the ECU's pages read; null, with a failure, when
    /// not.
    MainFrame* startWithThePages()
    {
        if (fillFirstRunRoot().empty())
        {
            ADD_FAILURE() << "the first start's root was not filled";
            return nullptr;
        }
        serveK7Extras1223(ecu, extras, temp.file("config/fw_desc/firmware_1.2.23/global.h").ToStdString());
        MainFrame* frame = startOnline();
        const std::vector<unsigned char> vePage = k7Page1223(K7Pages1223[K7VePage1223]);
        constexpr size_t offset = 1 * 16 + 2;
        if (!frame || !untilOnlineWith(frame, 2, offset, vePage[offset]))
        {
            ADD_FAILURE() << "the ECU's pages were not read";
            return nullptr;
        }
        return frame;
    }

    /// Plugs the pulled cable back to the same unit, or to `unit`, under the port's name.
    bool plugBack(const char* unit)
    {
        if (!(unit ? ecu.plugCable(unit) : ecu.plugCable()))
            return false;
        const wxString port = temp.file("ecu");
        ::unlink(port.c_str());
        return ::symlink(ecu.slavePath().c_str(), port.c_str()) == 0;
    }

    SimK7Extras1223 extras;
};

/// The writes a unit takes: SRAM and EEPROM writes, and the EEPROM control (burns, stores, loads).
long writesTakenBy(const SimK7Ecu& ecu, const std::string& unit)
{
    const std::vector<int> types = ecu.triggerFrameTypesOf(unit);
    return std::count_if(types.begin(), types.end(), [](int type) {
        return type == TriggerFrameEx::SRAM_WRITE_REQUEST || type == TriggerFrameEx::EEPROM_WRITE_REQUEST ||
               type == TriggerFrameEx::EEPROM_CONTROL_REQUEST;
    });
}

/// `text` (a saved configuration) with byte `offset` of its EEPROM row raised by one; empty without one.
std::string withEepromByteRaised(const std::string& text, size_t offset)
{
    const std::string row = "eeprom_area[0]=";
    const size_t at = text.find(row);
    if (at == std::string::npos)
        return std::string();
    const size_t end = text.find('\n', at);
    wxArrayString bytes =
        wxSplit(wxString(text.substr(at + row.size(), end - at - row.size())).Trim(), ' ', 0);
    if (offset >= bytes.size())
        return std::string();
    unsigned long value = 0;
    bytes[offset].ToULong(&value, 16);
    bytes[offset] = wxString::Format("%02X", static_cast<unsigned>((value + 1) & 0xFF));
    return text.substr(0, at) + row + wxJoin(bytes, ' ', 0).ToStdString() +
           (end == std::string::npos ? std::string() : text.substr(end));
}

bool progressShown()
{
    return std::any_of(wxTopLevelWindows.begin(), wxTopLevelWindows.end(), [](wxWindow* window) {
        return dynamic_cast<wxGenericProgressDialog*>(window) && window->IsShown();
    });
}

} // namespace

TEST_P(ReadBackCut, EndsWithItsProgressGoneAndOneBoxThatNamesTheCommandAndWhy)
{
    const ReadBackCutCase& row = GetParam();
    const bool verify = row.operation == ReadBackOf::Verify;
    const int command = verify ? idMenuConfigVerify : idMenuConfigUpload;
    const wxString name = verify ? "Tools > Firmware > Config verify" : "Tools > Firmware > Config upload";
    MainFrame* frame = startWithThePages();
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    QuorDeviceController* device = controller->getDeviceController();

    const wxString saved = temp.file("work/saved.quorcfg");
    wxString error;
    ASSERT_TRUE(ConfigFileSaver::WriteTo(saved, *controller->getFirmwareInfo(),
                                         controller->getSTDataMgr()->m_model, &error))
        << error;
    FirmwareBoxes prompts;
    if (verify)
        prompts.chosen = saved;
    else
    {
        const std::string changed = withEepromByteRaised(TempDir::read(saved), 12);
        ASSERT_FALSE(changed.empty()) << "the saved configuration has no EEPROM row";
        prompts.chosen = temp.write("work/changed.quorcfg", changed);
    }
    FirmwareUiPrompter* const previous = FirmwareUiPrompter::install(&prompts);
    DeviceEventServices services = DeviceEventServices::get();
    services.askText = [](wxWindow*, const wxString&, const wxString&, wxString& answer) {
        answer = "othercar";
        return true;
    };
    const DeviceEventServices::Scope naming(services);

    // The cable goes as the ECU makes its answer to the chosen page of the operation's read, or the ECU
    // holds that answer.
    const bool stalls = row.after == AfterThePull::EcuStalls;
    (stalls ? ecu.faults().pauseAtPageReads : ecu.faults().pullAtPageReads) = ecu.pageReads() + row.atPage;
    wxMenu* menu = nullptr;
    ASSERT_NE(frame->GetMenuBar()->FindItem(command, &menu), nullptr) << name;
    menu->SendEvent(command);

    // Every box the operation or the link shows that speaks of the command or of a verify.
    const auto told = [&] {
        std::vector<wxString> all;
        for (size_t i = 0; i < prompts.texts.size(); ++i)
            if (prompts.captions[i] != "Upload config")
                all.push_back(prompts.captions[i] + ": " + prompts.texts[i]);
        for (const wxString& text : boxes.texts)
            all.push_back(text);
        for (const wxString& text : presenter.errors)
            all.push_back(text);
        std::vector<wxString> about;
        std::copy_if(all.begin(), all.end(), std::back_inserter(about), [&](const wxString& text) {
            return text.Contains(name) || text.Contains("Verify config") || text.Contains("not finished");
        });
        return about;
    };
    const auto notFinished = [&] {
        const std::vector<wxString> about = told();
        return std::count_if(about.begin(), about.end(), [&](const wxString& text) {
            return text.Contains(name + " was not finished: ");
        });
    };
    // Its own bound: the link notices the pull within its watch, the stage's time-out is 30 s.
    EXPECT_TRUE(runEventLoopUntil(
        [&] { return stalls ? ecu.faults().paused.load() : ecu.faults().pullAtPageReads < 0; }, 120000))
        << "the operation's read did not reach page " << row.atPage;
    // Its own bound: the link's watch of the line, the stage's 30 s time-out.
    const bool ended = runEventLoopUntil([&] { return !told().empty() && !progressShown(); }, 90000);
    const long toTheOtherBefore = writesTakenBy(ecu, OtherUnit);
    if (row.after == AfterThePull::SameUnitBack || row.after == AfterThePull::AnotherUnit)
    {
        ASSERT_TRUE(runEventLoopUntil([&] { return !controller->isK7Online(); }, 60000))
            << "the pulled cable was not noticed";
        ASSERT_TRUE(plugBack(row.after == AfterThePull::AnotherUnit ? OtherUnit : nullptr));
        const wxString coming = row.after == AfterThePull::AnotherUnit ? OtherUnit : SimK7Ecu::SerialText;
        EXPECT_TRUE(runEventLoopUntil(
            [&] { return controller->isK7Online() && device->unitOnTheLine() == coming; }, 120000))
            << "the link did not connect to " << coming;
    }
    // A second for anything the operation or the link would still tell.
    runEventLoopFor(1500);
    FirmwareUiPrompter::install(previous);

    EXPECT_TRUE(ended) << "the operation did not end within its bound";
    EXPECT_FALSE(progressShown()) << "its progress window is still up";
    const std::vector<wxString> about = told();
    wxString all;
    for (const wxString& text : about)
        all += text + "\n";
    ASSERT_EQ(about.size(), 1u) << all;
    EXPECT_EQ(notFinished(), 1) << about[0];
    // A silent ECU is given up by the link's own wait for an answer: the link is lost to it too.
    EXPECT_TRUE(about[0].Contains("the link to the ECU was lost")) << about[0];
    ecu.faults().paused = false;
    if (row.after == AfterThePull::AnotherUnit)
        EXPECT_EQ(writesTakenBy(ecu, OtherUnit), toTheOtherBefore) << "the unit that came took a write";
    // The menu bar answers: no modal window of the operation holds the main window.
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    ReadBack, ReadBackCut,
    ::testing::Values(
        ReadBackCutCase{"VerifyFirstPageGoneForGood", ReadBackOf::Verify, AfterThePull::GoneForGood, 1},
        ReadBackCutCase{"VerifyFirstPageSameUnitBack", ReadBackOf::Verify, AfterThePull::SameUnitBack, 1},
        ReadBackCutCase{"VerifyFirstPageAnotherUnit", ReadBackOf::Verify, AfterThePull::AnotherUnit, 1},
        ReadBackCutCase{"VerifyPartWayGoneForGood", ReadBackOf::Verify, AfterThePull::GoneForGood, 6},
        ReadBackCutCase{"VerifyPartWaySameUnitBack", ReadBackOf::Verify, AfterThePull::SameUnitBack, 6},
        ReadBackCutCase{"VerifyPartWayAnotherUnit", ReadBackOf::Verify, AfterThePull::AnotherUnit, 6},
        ReadBackCutCase{"UploadFirstPageGoneForGood", ReadBackOf::Upload, AfterThePull::GoneForGood, 1},
        ReadBackCutCase{"UploadFirstPageSameUnitBack", ReadBackOf::Upload, AfterThePull::SameUnitBack, 1},
        ReadBackCutCase{"UploadFirstPageAnotherUnit", ReadBackOf::Upload, AfterThePull::AnotherUnit, 1},
        ReadBackCutCase{"UploadPartWayGoneForGood", ReadBackOf::Upload, AfterThePull::GoneForGood, 6},
        ReadBackCutCase{"UploadPartWaySameUnitBack", ReadBackOf::Upload, AfterThePull::SameUnitBack, 6},
        ReadBackCutCase{"UploadPartWayAnotherUnit", ReadBackOf::Upload, AfterThePull::AnotherUnit, 6},
        ReadBackCutCase{"VerifyPartWayEcuStalls", ReadBackOf::Verify, AfterThePull::EcuStalls, 6}),
    [](const ::testing::TestParamInfo<ReadBackCutCase>& info) { return std::string(info.param.name); });
