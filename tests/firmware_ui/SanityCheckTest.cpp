#include "firmware/ui/ConfigValidatorHelper.h"

#include "common/QuorContext.h"
#include "data/STDataModel.h"
#include "data/symbols/Symbol.h"
#include "firmware/config/rules/ConfigValidatorMgr.h"
#include "firmware/config/rules/OutputChannelSQL.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/id/FirmwareInfo.h"
#include "firmware/ui/QuorMsgListCtrl.h"
#include "firmware/ui/ValidationLinks.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/firmware_ui/FirmwareUiTestSupport.h"

#include <wx/listctrl.h>
#include <wx/wxsqlite3.h>

#include <gtest/gtest.h>

namespace {

const char kTitle[] = "Config Sanity check";

// Two rules that fail when the header byte x is above 5.
const char kRules[] = R"(<ConfigCriteria><Validate>
  <Rule key="x_low" errorMsg="x too high"><Item type="error">x &gt; 5</Item></Rule>
  <Rule key="x_lower" errorMsg="x far too high"><Item type="error">x &gt; 5</Item></Rule>
</Validate></ConfigCriteria>)";

// The connected k7 ECU as the sanity check sees it: rules and output database in the configuration
// folder, the process-wide description with one header byte and one output symbol, and its image.
class CheckedEcu
{
public:
    CheckedEcu() : model(description.getSymbolTable(), nullptr)
    {
        OutputChannelSQL::closeDB();
        m_previous = MTConfigHelper::s_mtConfigData;
        MTConfigHelper::s_mtConfigData = &description;
        DirHelper::SetPath(DH_PROJECTS, folders.config(""));
        DirHelper::SetPath(DH_FW_DESC, folders.config(""));
        folders.write("ConfigCriteria.xml", kRules);
        description.getSymbolMgr().m_cfgTable["x"] = Symbol::createScalar("x", 1, 0, -1);
        description.addSymbol(Symbol::createScalar("A", 1, 10, -1));
        wxSQLite3Database db;
        db.Open(folders.config(OutputChannelSQL::s_dbFilename));
        db.ExecuteUpdate("CREATE TABLE symbols (name TEXT, fullname TEXT, dualsymbol TEXT, s_order INTEGER)");
        db.ExecuteUpdate("CREATE TABLE output_channels (type_id INTEGER)");
        db.ExecuteUpdate(
            "CREATE TABLE ignitionmap (h2x INTEGER, dual INTEGER, type_id INTEGER, channel_id INTEGER)");
        db.ExecuteUpdate("INSERT INTO symbols VALUES ('A', 'Fan', '', 1)");
        for (int type = 0; type < 7; ++type)
            db.ExecuteUpdate(wxString::Format("INSERT INTO output_channels VALUES (%d)", type));
        db.Close();
        info.setFirmwareVersion("1.2.3");
        info.setDevice(ECUInfo::DEVICE_K7);
        setX(0);
        setOutput(0x2F); // disabled
    }
    ~CheckedEcu()
    {
        MTConfigHelper::s_mtConfigData = m_previous;
        OutputChannelSQL::closeDB();
        if (wxWindow* left = findWindow())
            delete left;
    }

    void setX(int value) { model.setRawData((unsigned char)value, 1, 0, 1); }
    void setOutput(int value) { model.setRawData((unsigned char)value, 1, 10, 1); }
    int check(int mode) { return ConfigValidatorHelper::validate(&info, &model, &dialogs, mode); }

    static QuorMsgListCtrl* findWindow()
    {
        for (wxWindow* window : wxTopLevelWindows)
        {
            auto* list = dynamic_cast<QuorMsgListCtrl*>(window);
            if (list && list->GetTitle() == kTitle && !list->IsBeingDeleted())
                return list;
        }
        return nullptr;
    }
    static std::vector<wxString> names(const QuorMsgListCtrl& window)
    {
        std::vector<wxString> out;
        for (const QuorMessage& message : window.getMessages())
            out.push_back(message.m_name);
        return out;
    }

    UiFolders folders;
    ScriptedPrompter prompter;
    ValidationLinksWriter links;
    RecordingDialogs dialogs;
    MTConfigData description;
    STDataModelSerial model;
    FirmwareInfo info;

private:
    MTConfigData* m_previous = nullptr;
};

// The rules' summary, the collision check (the description has no ignition outputs to check) and the
// invalid channel, in the order the checks run.
const std::vector<wxString> kFindings = {"Validation summary", "Channel collisions not fully checked",
                                         "Invalid channels"};

} // namespace

TEST(SanityCheck, ModesDecideWhetherTheWindowStays)
{
    struct Case
    {
        int mode;
        int x;
        int output;
        int state;
        bool shown;  // the window is there and shown
        bool hidden; // the window is there but hidden
    };
    const std::vector<Case> cases = {
        {0, 0, 0x2F, ConfigValidatorMgr::BS_OK, true, false},
        {0, 9, 0x2F, ConfigValidatorMgr::BS_ERRORS, true, false},
        // Rule findings alone do not keep the window of mode 1.
        {1, 9, 0x2F, ConfigValidatorMgr::BS_ERRORS, false, false},
        {1, 0, 0x27, ConfigValidatorMgr::BS_ONE_ERROR, true, false},
        {2, 9, 0x27, ConfigValidatorMgr::BS_ERRORS, false, false},
        {7, 0, 0x2F, ConfigValidatorMgr::BS_OK, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " x " << c.x << " output " << c.output);
        CheckedEcu ecu;
        ecu.setX(c.x);
        ecu.setOutput(c.output);
        EXPECT_EQ(c.state, ecu.check(c.mode));
        QuorMsgListCtrl* window = CheckedEcu::findWindow();
        EXPECT_EQ(c.shown || c.hidden, window != nullptr);
        if (window)
        {
            EXPECT_EQ(c.shown, window->IsShown());
        }
        EXPECT_EQ(window ? 1 : 0, windowsTitled(kTitle));
        EXPECT_TRUE(ecu.prompter.boxes.empty());
    }
}

TEST(SanityCheck, TheWindowListsEveryCheckInOrderAndASecondRunReplacesIt)
{
    CheckedEcu ecu;
    ecu.setX(9);
    ecu.setOutput(0x27);
    ecu.check(0);
    ecu.setX(0);
    EXPECT_EQ(ConfigValidatorMgr::BS_ONE_ERROR, ecu.check(0));
    EXPECT_EQ(1, windowsTitled("Config Sanity check"));
    QuorMsgListCtrl* window = CheckedEcu::findWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(kFindings, CheckedEcu::names(*window));
    EXPECT_EQ(3, window->getList()->GetItemCount());
    // The invalid channel's link opens the output channels dialog marking its symbol.
    window->getDetails()->SetPage(window->getMessages()[2].m_html);
    const std::vector<wxHtmlLinkInfo> links = pageLinks(*window->getDetails());
    ASSERT_EQ(1u, links.size());
    window->getDetails()->OnLinkClicked(links[0]);
    ASSERT_EQ(1u, ecu.dialogs.opened.size());
    EXPECT_EQ("outputChannels", ecu.dialogs.opened[0].name);
    EXPECT_EQ("A", ecu.dialogs.opened[0].targets);
}

TEST(SanityCheck, ADeviceWithoutRulesRunsTheOtherChecks)
{
    CheckedEcu ecu;
    ecu.info.setDevice(4);
    ecu.setX(9);
    ecu.setOutput(0x27);
    EXPECT_EQ(ConfigValidatorMgr::BS_ONE_ERROR, ecu.check(0));
    QuorMsgListCtrl* window = CheckedEcu::findWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(kFindings, CheckedEcu::names(*window));
    EXPECT_NE(wxNOT_FOUND, window->getMessages()[0].m_html.Find("Number of error: </td><td>0<"));
}

TEST(SanityCheck, WithoutFirmwareOrHeaderTheUserIsToldAndNothingRuns)
{
    {
        CheckedEcu ecu;
        ecu.info.setFirmwareVersion("");
        MTConfigHelper::s_mtConfigData = nullptr; // never looked at
        EXPECT_EQ(0, ecu.check(0));
        ASSERT_EQ(1u, ecu.prompter.boxes.size());
        EXPECT_EQ(nullptr, CheckedEcu::findWindow());
        EXPECT_EQ(0, ConfigValidatorHelper::validate(nullptr, &ecu.model, &ecu.dialogs, 0));
    }
    {
        CheckedEcu ecu;
        ecu.description.getSymbolMgr().m_cfgTable.clear();
        EXPECT_EQ(0, ecu.check(0));
        EXPECT_EQ((std::vector<wxString>{"key:header_not_found firmware_version=1.2.3"}),
                  ecu.prompter.userLog);
        EXPECT_EQ((std::vector<wxString>{"1.2.3"}), ecu.prompter.headersNotFound);
        EXPECT_EQ(nullptr, CheckedEcu::findWindow());
    }
    {
        // A header that is there is read, and the rules see its bytes.
        CheckedEcu ecu;
        ecu.description.getSymbolMgr().m_cfgTable.clear();
        DirHelper::SetPath(DH_PROJECTS, wxString(QUOR_TEST_DATA_DIR).BeforeLast('/').BeforeLast('/') +
                                            "/firmware/data/projects");
        ecu.info.setFirmwareVersion("1.4.0");
        ecu.folders.write("ConfigCriteria.xml", R"(<ConfigCriteria><Validate>
          <Rule key="limit" errorMsg="limit"><Item type="error">rpm_limit &gt; 5</Item></Rule>
        </Validate></ConfigCriteria>)");
        EXPECT_EQ(ConfigValidatorMgr::BS_OK, ecu.check(0));
        const Symbol* limit = ecu.description.getCfgSymbol("rpm_limit");
        ASSERT_NE(nullptr, limit);
        ecu.model.setRawData(9, limit->m_pageNo, limit->getOffset(), 1);
        EXPECT_EQ(ConfigValidatorMgr::BS_ONE_ERROR, ecu.check(0));
        EXPECT_TRUE(ecu.prompter.headersNotFound.empty());
    }
}
