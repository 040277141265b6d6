// The tune kept whole from the main window online: "Save Config file" and "MSQ export" write every item
// their format holds (the header's settings, the fuel and ignition tables with their axes, the scalar and
// bit settings), read back item by item and compared with the simulated ECU's page; a save or an export
// that cannot be written says so in a box with its reason; "Config Download" is offered while the ECU is
// online, downloads the ECU's own dump, and "Compare Firmware Configs" compares that with the saved tune.

#include "app/DeviceEventServices.h"
#include "app/FileCommandServices.h"
#include "app/MainFrameIds.h"
#include "app/QuickUpgradeAdapters.h"
#include "canvas/bcStatusBar.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/LinkEvents.h"
#include "controls/InfoWindow.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "firmware/config/FirmwareConfigData.h"
#include "firmware/config/FirmwareConfigParser.h"
#include "loghistory/LogHistoryBase.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/support/SimK7Ecu.h"
#include "wizards/ConfigDownloadDirector.h"

#include <wx/dir.h>
#include <wx/menu.h>
#include <wx/tokenzr.h>
#include <wx/xml/xml.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace mainframetest;

namespace {

/// A k7 firmware whose configuration page (the firmware's page 5, its first structure) holds two header
/// settings, a bit setting, a two-byte scalar, and the fuel ("j") and ignition ("i") tables with their
/// rpm ("_r") and load ("_k") axes.
const char* const TuneDescription = R"([MegaTune]
signature = "QK7 1.1.90"

[Constants]
page = 5
reqFuel = scalar, U08, 0, "ms", 0.1, 0.0, 0.0, 25.5, 1
alphan = bits, U08, 1, [0:0], "off", "on"
crank = scalar, U16, 2, "ms", 1, 0, 0, 65535, 0
j = array, U08, 4, [4x4], "%", 1, 0, 0, 255, 0
j_r = array, U08, 20, [4], "rpm", 100, 0, 0, 25500, 0
j_k = array, U08, 24, [4], "kPa", 1, 0, 0, 255, 0
i = array, U08, 28, [4x4], "deg", 0.5, 0, 0, 127.5, 1
i_r = array, U08, 44, [4], "rpm", 100, 0, 0, 25500, 0
i_k = array, U08, 48, [4], "kPa", 1, 0, 0, 255, 0

[OutputChannels]
ochGetCommand = "A"
rpmVHR = scalar, U16, 0, "rpm", 1, 0, 0, 9000, 0
mapADC = scalar, U16, 2, "", 1, 0, 0, 1023, 0
rpm = {rpmVHR}, "rpm", ""
map = {mapADC / 4}, "kPa", ""

[VEZA]
burnCommand = "B"
veza_table = VEZA_TABLE_VE, 0, 64, "t0"
page = 5, "0xE0", "0xD0", VEZA_GET_TABLEDATA, VEZA_TABLE_VE
qd_2_ecu_id = 5, 0
)";

/// The firmware's header: its configuration structure names the first four bytes of page 5.
const char* const TuneHeader = "struct config_t {\n"
                               "    uint8_t req_fuel;\n"
                               "    uint8_t flags;\n"
                               "    uint16_t cranking;\n"
                               "};\n";

constexpr int TunePageSize = 64;

/// The ECU's page: every byte different, so an item read from the wrong place shows.
std::vector<unsigned char> tunePage()
{
    std::vector<unsigned char> page(TunePageSize);
    for (int offset = 0; offset < TunePageSize; ++offset)
        page[offset] = static_cast<unsigned char>((offset * 37 + 11) & 0xFF);
    page[1] = 0x01; // alphan on
    return page;
}

/// One item of the tune: where its bytes are on the page.
struct TuneItem
{
    const char* name; ///< the name in the configuration file (table rows: without the row)
    int offset;
    int cols;
    int rows;
};

/// Every item the configuration file holds for this firmware.
const std::vector<TuneItem>& configFileItems()
{
    static const std::vector<TuneItem> items = {
        {"req_fuel", 0, 1, 1}, {"flags", 1, 1, 1}, {"cranking[0]", 2, 1, 1}, {"cranking[1]", 3, 1, 1},
        {"j", 4, 4, 4},        {"j_r", 20, 4, 1},  {"j_k", 24, 4, 1},        {"i", 28, 4, 4},
        {"i_r", 44, 4, 1},     {"i_k", 48, 4, 1},
    };
    return items;
}

/// Every constant of the description, as the MSQ file names them.
const std::vector<const char*>& msqConstants()
{
    static const std::vector<const char*> names = {"reqFuel", "alphan", "crank", "j",  "j_r",
                                                   "j_k",     "i",      "i_r",   "i_k"};
    return names;
}

/// The configuration-file lines the ECU's own dump carries for a page, one per item.
std::vector<std::string> dumpOf(const std::vector<unsigned char>& page)
{
    std::vector<std::string> lines;
    auto hex = [](unsigned char byte) {
        char text[4];
        std::snprintf(text, sizeof text, "%02X", byte);
        return std::string(text);
    };
    for (const TuneItem& item : configFileItems())
    {
        const std::string name = item.name;
        const bool axis = name.size() == 3 && name[1] == '_';
        for (int row = 0; row < item.rows; ++row)
        {
            std::string line = item.cols == 1 && item.rows == 1
                                   ? name + "="
                                   : (axis ? name.substr(0, 1) + "[" + name.substr(2) + "]="
                                           : name + "[" + std::to_string(row) + "]=");
            for (int col = 0; col < item.cols; ++col)
                line += (col ? " " : "") + hex(page[item.offset + row * item.cols + col]);
            lines.push_back(line);
        }
    }
    return lines;
}

/// The numbers of an MSQ constant's text, in file order.
std::vector<double> msqNumbers(const wxString& text)
{
    std::vector<double> numbers;
    wxStringTokenizer tokens(text, " \n\t", wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens())
    {
        double value = 0;
        EXPECT_TRUE(tokens.GetNextToken().ToCDouble(&value)) << text;
        numbers.push_back(value);
    }
    return numbers;
}

wxString joined(const std::vector<wxString>& texts)
{
    wxString all;
    for (const wxString& text : texts)
        all += text + " | ";
    return all;
}

class TuneFilesFrame : public MainFrameStart
{
protected:
    TuneFilesFrame() : m_services(makeServices())
    {
        ecu.addPage(0xE0, 0xD0, tunePage());
        ecu.setBurnCommand('B');
        ecu.setBaudRate(57600);
        ecu.setConfigDump(dumpOf(tunePage()), {});
        temp.write("config/quorDesk-k7-1.1.90.ini", TuneDescription);
        temp.write("quorprojects/firmware_1.1.90/global.h", TuneHeader);
        FileCommandServices files;
        files.chooseFile = [this](wxWindow*, const wxString&, const wxString&, const wxString&,
                                  const wxString&, bool, wxString& path) {
            path = chosenFile;
            return !path.empty();
        };
        files.saveConfigErrorPrompt = [this](wxWindow*, const wxString& version, bool online,
                                             const wxString& reason) {
            saveErrors.push_back(version + (online ? " online" : " offline"));
            saveErrorReasons.push_back(reason);
            return saveErrorAnswer;
        };
        m_files = std::make_unique<FileCommandServices::Scope>(files);
    }

    ~TuneFilesFrame() override
    {
        closeWindow();
        ecu.stop();
    }

    DeviceEventServices makeServices()
    {
        DeviceEventServices services;
        services.askText = [](wxWindow*, const wxString&, const wxString&, wxString& answer) {
            answer = "tune_car";
            return true;
        };
        services.chooseOne = [](wxWindow*, const wxString&, const wxString&, const wxArrayString&) {
            return -1;
        };
        services.differentConfig = [](wxWindow*, const ConfigChanges&) {
            return DifferentConfigAnswer::Closed;
        };
        services.notify = [](const wxString&, const wxString&, bool, int) {};
        return services;
    }

    MainFrame* startOnline()
    {
        if (!ecu.startPty())
        {
            ADD_FAILURE() << "no pseudo-terminal";
            return nullptr;
        }
        const wxString port = temp.file("ecu");
        ::unlink(port.c_str());
        if (::symlink(ecu.slavePath().c_str(), port.c_str()) != 0)
            return nullptr;
        // The ECU's dump ends by a silence of the answer time-out: on a busy machine a short one would cut
        // the dump before its first line.
        MainFrame* frame = startWith(wxString::Format("comm_enabled=1\nport=%s\ntimeout=1000\n"
                                                      "preferredBaudrate=57600\n"
                                                      "[communication/serial]\nbaudrate=57600\n",
                                                      port),
                                     {});
        if (!frame)
            return nullptr;
        controller = frame->GetController();
        const std::vector<unsigned char> page = tunePage();
        const bool up = runEventLoopUntil(
            [&] {
                STDataMgrFacade* st = controller->getSTDataMgr();
                // The state field is set once the window has rebuilt itself for the ECU and its link
                // runs steadily: a command of the user comes after that.
                return controller->isK7Online() &&
                       frame->GetQuorStatusBar()
                           ->GetStatusText(MainFrame::SB_FIELD_STATE)
                           .Contains("Online: tune_car") &&
                       st && st->m_model &&
                       st->m_model->getRawData(5, TunePageSize - 1) == page[TunePageSize - 1] &&
                       st->m_model->getRawData(5, 0) == page[0];
            },
            60000);
        if (!up)
        {
            ADD_FAILURE() << "the window did not come online with the ECU's page";
            return nullptr;
        }
        return frame;
    }

    void command(MainFrame* frame, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        frame->ProcessWindowEvent(event);
    }

    /// The path of the last "MSQ file has been saved to: " box; empty when there was none.
    wxString exportedMsq() const
    {
        const wxString prefix = "MSQ file has been saved to: ";
        for (auto it = boxes.texts.rbegin(); it != boxes.texts.rend(); ++it)
            if (it->StartsWith(prefix))
                return it->Mid(prefix.length());
        return wxString();
    }

    SimK7Ecu ecu;
    QuorDeskController* controller = nullptr;
    wxString chosenFile;
    /// The firmware version and link state of every save-error prompt, and its answer.
    std::vector<wxString> saveErrors;
    /// The reason each save-error prompt gave.
    std::vector<wxString> saveErrorReasons;
    SaveConfigAnswer saveErrorAnswer = SaveConfigAnswer::Cancel;

private:
    DeviceEventServices::Scope m_services;
    std::unique_ptr<FileCommandServices::Scope> m_files;
};

} // namespace

TEST_F(TuneFilesFrame, SavedAndExportedTuneReadsBackItemByItemAsTheEcuHoldsIt)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    const std::vector<unsigned char> page = ecu.pageRam(0);
    ASSERT_EQ(page, tunePage());

    chosenFile = temp.file("kept.quorcfg");
    command(frame, MENU_ID_SAVE_QUORCFG);
    // The save is told in a notification window that goes by itself.
    InfoWindow* notice = InfoWindow::FindShown("Config Saved!");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->GetTitleText(), "Information");
    EXPECT_EQ(notice->GetFlags(), INFOWINDOW_INFO | INFOWINDOW_SLIDE | INFOWINDOW_FADE);
    command(frame, idMenuExportMSQ);
    EXPECT_TRUE(presenter.errors.empty()) << presenter.errors[0];

    // The configuration file, through the program's own reader.
    FirmwareConfigData saved(chosenFile);
    ASSERT_EQ(FirmwareConfigParser(&saved).parse(chosenFile, true), 0);
    for (const TuneItem& item : configFileItems())
    {
        SCOPED_TRACE(item.name);
        if (item.cols == 1 && item.rows == 1)
        {
            int value = -1;
            ASSERT_TRUE(saved.getScalar(item.name, value)) << "the setting is missing";
            EXPECT_EQ(value, page[item.offset]);
            continue;
        }
        QuorMatrix<unsigned char>* table = saved.getTable(item.name);
        ASSERT_NE(table, nullptr) << "the table is missing";
        ASSERT_EQ(table->getRowCount(), unsigned(item.rows));
        ASSERT_EQ(table->getColCount(), unsigned(item.cols));
        for (int row = 0; row < item.rows; ++row)
            for (int col = 0; col < item.cols; ++col)
                EXPECT_EQ(table->get(row, col), page[item.offset + row * item.cols + col])
                    << row << "," << col;
    }

    // The MSQ file: every constant, its values the physical values of the ECU's bytes.
    const wxString msq = exportedMsq();
    ASSERT_FALSE(msq.empty()) << "no MSQ file was reported";
    wxXmlDocument doc;
    ASSERT_TRUE(doc.Load(msq));
    std::map<wxString, wxString> constants;
    for (wxXmlNode* pageNode = doc.GetRoot()->GetChildren(); pageNode; pageNode = pageNode->GetNext())
        for (wxXmlNode* node = pageNode->GetChildren(); node; node = node->GetNext())
            if (node->GetName() == "constant")
                constants[node->GetAttribute("name")] = node->GetNodeContent();
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    ASSERT_NE(description, nullptr);
    for (const char* name : msqConstants())
    {
        SCOPED_TRACE(name);
        ASSERT_EQ(constants.count(name), 1u) << "the constant is missing";
        const Symbol* symbol = description->getSymbol(name);
        ASSERT_NE(symbol, nullptr);
        const std::vector<double> values = msqNumbers(constants[name]);
        const int count = symbol->m_shape[0] * symbol->m_shape[1];
        ASSERT_EQ(values.size(), size_t(count));
        const double tolerance = 0.5 * std::pow(10.0, -symbol->m_digits) + 1e-9;
        for (int element = 0; element < count; ++element)
        {
            double expected = 0;
            ASSERT_TRUE(symbol->readValue(page.data(), page.size(), expected, element));
            if (symbol->getType() == "BIT")
                expected = (page[symbol->m_offset] >> symbol->m_bitLo) & 1;
            EXPECT_NEAR(values[element], expected, tolerance) << "element " << element;
        }
    }
    EXPECT_EQ(constants.size(), msqConstants().size()) << "only the description's constants are written";
}

// An export that leaves constants out of the file names every one in its box, however many: it named 15 and
// "... (every one is listed in the log tab)".
TEST_F(TuneFilesFrame, AnMsqExportNamesEveryConstantTheWrittenFileLeavesOut)
{
    // Twenty constants whose conversion gives no value: none of them can be written into the file.
    std::string unknown;
    for (int i = 1; i <= 20; ++i)
        unknown += wxString::Format("unknown_%02d = scalar, U08, %d, \"\", {x * undefinedFactor}, "
                                    "{x / undefinedFactor}, 0, 255, 0\n",
                                    i, 52 + i % 12)
                       .ToStdString();
    std::string description = TuneDescription;
    description.replace(description.find("\n[OutputChannels]"), 0, unknown);
    temp.write("config/quorDesk-k7-1.1.90.ini", description);
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    boxes.texts.clear();
    command(frame, idMenuExportMSQ);
    EXPECT_TRUE(presenter.errors.empty()) << presenter.errors[0];
    ASSERT_FALSE(exportedMsq().empty()) << "no MSQ file was reported";
    const wxString told = boxes.texts.back();
    EXPECT_TRUE(told.Contains("\n\n20 constant(s) are not in it")) << told;
    for (int i = 1; i <= 20; ++i)
        EXPECT_TRUE(told.Contains(wxString::Format("\n  unknown_%02d: its conversion ", i)))
            << "unknown_" << i << " not named in:\n"
            << told;
    EXPECT_FALSE(told.Contains("...")) << told;
    const std::string msq = TempDir::read(exportedMsq());
    EXPECT_EQ(msq.find("unknown_"), std::string::npos) << "a constant without a value was written";
}

TEST_F(TuneFilesFrame, ASaveOrExportThatCannotBeWrittenIsShownInABoxWithItsReason)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    const wxString folder = temp.file("locked");
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    const std::string before = "the tune of last week\n";
    chosenFile = temp.write("locked/kept.quorcfg", before);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    DirHelper::SetPath(DH_WORKDIR, folder);
    // Permissions do not stop the super-user: then the folder refuses the new file by the writer's hook.
    std::unique_ptr<AtomicFile::ScopedFault> fault;
    if (::geteuid() == 0)
        fault = std::make_unique<AtomicFile::ScopedFault>(
            [](AtomicFile::Stage stage) { return stage == AtomicFile::STAGE_CREATE; });

    command(frame, MENU_ID_SAVE_QUORCFG);
    command(frame, idMenuExportMSQ);
    ::chmod(folder.c_str(), 0755);

    ASSERT_EQ(presenter.errors.size(), 2u);
    EXPECT_TRUE(presenter.errors[0].StartsWith("Error|Can't save config!\n")) << presenter.errors[0];
    EXPECT_TRUE(presenter.errors[0].Contains(folder)) << "the reason names the file: " << presenter.errors[0];
    EXPECT_TRUE(presenter.errors[1].StartsWith("Error|Can't create MSQ file!\n")) << presenter.errors[1];
    EXPECT_TRUE(presenter.errors[1].Contains(folder)) << "the reason names the file: " << presenter.errors[1];
    EXPECT_EQ(TempDir::read(chosenFile), before);
    EXPECT_TRUE(exportedMsq().empty());
    for (const wxString& text : boxes.texts)
        EXPECT_FALSE(text.Contains("Saved")) << text;
}

TEST_F(TuneFilesFrame, ConfigDownloadIsOfferedOnlineAndCompareFirmwareConfigsCompares)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_TRUE(bar && bar->FindItem(idMenuConfigDownload));
    EXPECT_TRUE(bar->IsEnabled(idMenuConfigDownload));
    EXPECT_TRUE(bar->IsEnabled(idMenuConfigDownloadTo));

    // The state field is cleared before each command: the link has come back when its resume writes
    // "Online" there again, and the next command comes after that, as a user's would.
    auto stateField = [&] { return frame->GetQuorStatusBar()->GetStatusText(MainFrame::SB_FIELD_STATE); };
    auto clearState = [&] {
        frame->GetQuorStatusBar()->SetStatusText(wxString(), MainFrame::SB_FIELD_STATE);
    };
    auto linkBack = [&] {
        return runEventLoopUntil([&] { return controller->isK7Online() && stateField().Contains("Online"); },
                                 30000);
    };
    clearState();
    command(frame, idMenuConfigDownload);
    ASSERT_TRUE(runEventLoopUntil([&] { return !frame->GetDownloadedConfigFileName().empty(); }, 60000))
        << "the download never ended";
    const std::string downloaded = TempDir::read(frame->GetDownloadedConfigFileName());
    for (const std::string& line : dumpOf(tunePage()))
        EXPECT_NE(downloaded.find(line + "\n"), std::string::npos) << line;
    EXPECT_TRUE(linkBack()) << "the link came back";

    struct Case
    {
        const char* what;
        int changedOffset; ///< the byte of the ECU's dump that differs from its page (-1: none)
        wxString box;
    };
    const Case cases[] = {
        {"the same tune", -1, "Config files are identical."},
        {"one ignition cell differs", 33, "Config files aren't identical.\nSee log tab for details."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> dumped = tunePage();
        if (c.changedOffset >= 0)
            dumped[c.changedOffset] ^= 0x10;
        ecu.setConfigDump(dumpOf(dumped), {});
        boxes.texts.clear();
        const wxString before = frame->GetDownloadedConfigFileName();
        clearState();
        command(frame, idCompareFirmwareConfigs);
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                return std::find(boxes.texts.begin(), boxes.texts.end(), c.box) != boxes.texts.end() ||
                       boxes.texts.size() > 2;
            },
            60000))
            << "no comparison was shown";
        EXPECT_NE(frame->GetDownloadedConfigFileName(), before);
        EXPECT_NE(std::find(boxes.texts.begin(), boxes.texts.end(), c.box), boxes.texts.end());
        // The program's own copy was saved first, and said so in a notification window.
        InfoWindow* saved = InfoWindow::FindShown("Config file has been saved");
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->GetTitleText(), "Information");
        EXPECT_FALSE(frame->GetSavedConfigFileName().empty());
        saved->Destroy();
        EXPECT_TRUE(linkBack());
    }
}

// Without the firmware's header nothing says where a named value sits; with the firmware's description
// loaded the file is still whole: no named value, every byte of the page by place, the tables by name.
TEST_F(TuneFilesFrame, WithoutTheFirmwareHeaderTheSaveWritesEveryByteByPlaceAndNoNamedValue)
{
    ASSERT_TRUE(wxRemoveFile(temp.file("quorprojects/firmware_1.1.90/global.h")));
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    const std::vector<unsigned char> page = ecu.pageRam(0);
    ASSERT_EQ(page, tunePage());
    chosenFile = temp.file("byplace.quorcfg");
    command(frame, MENU_ID_SAVE_QUORCFG);
    EXPECT_TRUE(saveErrors.empty()) << saveErrorReasons[0];
    ASSERT_TRUE(wxFileName::FileExists(chosenFile)) << "Save Config file wrote nothing";

    FirmwareConfigData saved(chosenFile);
    ASSERT_EQ(FirmwareConfigParser(&saved).parse(chosenFile, true), 0);
    EXPECT_TRUE(saved.getScalarNames().empty()) << saved.getScalarNames()[0];
    for (const TuneItem& item : configFileItems())
    {
        SCOPED_TRACE(item.name);
        if (item.cols != 1 || item.rows != 1)
        {
            QuorMatrix<unsigned char>* table = saved.getTable(item.name);
            ASSERT_NE(table, nullptr) << "the table is missing";
            for (int row = 0; row < item.rows; ++row)
                for (int col = 0; col < item.cols; ++col)
                    EXPECT_EQ(table->get(row, col), page[item.offset + row * item.cols + col]);
            continue;
        }
        // The setting's byte is in a page line at its place.
        int found = -1;
        for (const auto& bytes : saved.getPageBytes())
        {
            auto at = bytes.second.find(item.offset);
            if (at != bytes.second.end())
                found = at->second;
        }
        EXPECT_EQ(found, page[item.offset]);
    }
}

TEST_F(TuneFilesFrame, ACommandGivenWhileTheLastDownloadsResumeRunsWaitsForItAndRuns)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    // Each command comes the moment the download before it has ended, while the link still resumes:
    // it must run once the link is back, never be dropped or meet a half-rebuilt window.
    struct Case
    {
        const char* what;
        int id;
        wxString box; ///< the box that shows the command ran
    };
    const Case cases[] = {
        {"Config Download", idMenuConfigDownload, "Config download completed successfully!\n"},
        {"Compare Firmware Configs", idCompareFirmwareConfigs, "Config files are identical."},
        {"Config Download again", idMenuConfigDownload, "Config download completed successfully!\n"},
    };
    command(frame, idMenuConfigDownload);
    ASSERT_TRUE(runEventLoopUntil([&] { return !frame->GetDownloadedConfigFileName().empty(); }, 60000));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxString before = frame->GetDownloadedConfigFileName();
        boxes.texts.clear();
        command(frame, c.id);
        const auto shown = [&] {
            for (const wxString& text : boxes.texts)
                if (text.StartsWith(c.box))
                    return true;
            return false;
        };
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return shown() && frame->GetDownloadedConfigFileName() != before; }, 60000))
            << "the command never ran; boxes: " << joined(boxes.texts);
        EXPECT_TRUE(presenter.errors.empty()) << presenter.errors[0];
    }
    EXPECT_TRUE(runEventLoopUntil([&] { return controller->isK7Online(); }, 30000));
}

TEST_F(TuneFilesFrame, ACablePulledDuringTheDownloadIsToldAsTheLostLink)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    // The menu's dump hangs after its first line, so that the cable is surely pulled while it runs.
    ecu.faults().dumpStallAfter = 1;
    boxes.texts.clear();
    command(frame, idMenuConfigDownload);
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.mode() == SimK7Ecu::MAN; }, 60000))
        << "the ECU never went into its menu";
    ecu.pullCable();
    auto failedBox = [&] {
        for (const wxString& text : boxes.texts)
            if (text.StartsWith("Tools > Firmware > Config Download was not finished: "))
                return text;
        return wxString();
    };
    ASSERT_TRUE(runEventLoopUntil([&] { return !failedBox().empty(); }, 60000))
        << "no box told the failure; boxes: " << joined(boxes.texts);
    EXPECT_TRUE(failedBox().Contains("the link to the ECU was lost")) << failedBox();
    EXPECT_FALSE(failedBox().Contains("sent 0 lines")) << failedBox();
    EXPECT_TRUE(frame->GetDownloadedConfigFileName().empty());
}

TEST_F(TuneFilesFrame, AFailedDownloadSaysWhyReadsTheEcusPagesAgainAndWritesNothing)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    STDataMgrFacade* st = controller->getSTDataMgr();
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    ASSERT_TRUE(st && description);
    const Symbol* fuel = description->getSymbol("j");
    ASSERT_NE(fuel, nullptr);
    const std::vector<unsigned char> page = tunePage();
    constexpr int Page = 5;

    // A cell written and confirmed: the pages the connection read are older than the ECU's RAM now.
    const int written = page[4] + 1;
    st->setModelData(*fuel, 0, 0, written);
    st->requestWrite(*fuel, 0, 0);
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(0)[4] == written; }, 30000));
    ASSERT_TRUE(runEventLoopUntil([&] { return st->getUnconfirmedWrites().empty(); }, 30000))
        << "the write was never confirmed";
    // A cell typed and not sent.
    const int unsent = page[9] + 3;
    st->setModelData(*fuel, 1, 1, unsent);
    ASSERT_FALSE(st->m_writingQueue.empty());

    // The ECU changes another cell behind the program's back (its other table switched in); only a read
    // of its page shows that.
    std::vector<unsigned char> other = ecu.pageRam(0);
    other[6] = static_cast<unsigned char>(other[6] + 5);
    ecu.setStoredTable(SimK7Ecu::TABLE_B, 0, other);
    ecu.setConfigSwitch(SimK7Ecu::TABLE_B);
    const int writesBefore = ecu.writesApplied();
    const int burnsBefore = ecu.burns();

    ecu.faults().refuseDump = true;
    boxes.texts.clear();
    command(frame, idMenuConfigDownload);
    auto failedBox = [&] {
        for (const wxString& text : boxes.texts)
            if (text.StartsWith("Tools > Firmware > Config Download was not finished: "))
                return text;
        return wxString();
    };
    ASSERT_TRUE(runEventLoopUntil([&] { return !failedBox().empty(); }, 60000))
        << "no box told the failure; boxes: " << joined(boxes.texts);
    EXPECT_EQ(failedBox(),
              "Tools > Firmware > Config Download was not finished: the ECU sent 0 lines; nothing was saved");
    EXPECT_TRUE(frame->GetDownloadedConfigFileName().empty());

    // The resumed link reads the ECU's page: both copies show its RAM, the unsent cell stays unsent.
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return controller->isK7Online() && st->m_deviceModel->getRawData(Page, 6) == other[6] &&
                   st->m_model->getRawData(Page, 6) == other[6];
        },
        60000))
        << "the ECU's page was not read after the failed download: the program shows "
        << int(st->m_model->getRawData(Page, 6)) << ", the ECU holds " << int(other[6]);
    EXPECT_EQ(st->m_model->getRawData(Page, 4), written) << "a stale page shows as the ECU's";
    EXPECT_EQ(st->m_deviceModel->getRawData(Page, 4), written);
    EXPECT_EQ(st->m_model->getRawData(Page, 9), unsent) << "the unsent edit was replaced";
    EXPECT_EQ(st->m_deviceModel->getRawData(Page, 9), page[9]);
    EXPECT_FALSE(st->m_writingQueue.empty()) << "the unsent edit no longer waits for Send";
    runEventLoopFor(500);
    EXPECT_EQ(ecu.writesApplied(), writesBefore) << "something was written that the user did not send";
    EXPECT_EQ(ecu.burns(), burnsBefore);
    EXPECT_EQ(ecu.pageRam(0), other);
}

// The firmware wizard's download runs on a director of its own, whose end no window of the program acts
// on: the director takes the link up again itself once the file is written. A wizard left after that step
// (cancelled, or refused at the next one) leaves the program with live records, not a link stopped for good.
TEST_F(TuneFilesFrame, TheFirmwareWizardsDownloadGivesTheLinkBackWithoutAnyWindowResumingIt)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    QuorDeviceController* device = controller->getDeviceController();
    ASSERT_NE(device, nullptr);
    wxString file;
    {
        // As the wizard's command builds them over the window's link and notice fan-out.
        QuickUpgradeServices services(frame, device, controller->getSTDataMgr(), frame->GetEventDispatcher(),
                                      WIPDesc());
        ConfigDownloadDirector* director = services.configDownloadDirector();
        director->m_showMessages = false;
        bool ended = false;
        std::vector<wxString> failures;
        director->Bind(wxEVT_INPUT, [&](InputEvent& event) {
            event.Skip();
            ended = ended || event.GetPacket().getType() == VezaTypesHelper::VEZA_TABLES_END;
        });
        director->Bind(wxEVT_COMMUNICATION, [&](CommunicationEvent& event) {
            event.Skip();
            failures.push_back(event.getReason());
        });
        ASSERT_TRUE(director->saveDeviceConfig(false, false));
        ASSERT_TRUE(runEventLoopUntil([&] { return ended || !failures.empty(); }, 60000))
            << "the download never ended";
        ASSERT_TRUE(failures.empty()) << failures.front();
        file = director->m_fileName;
    }
    const std::string downloaded = TempDir::read(file);
    for (const std::string& line : dumpOf(tunePage()))
        EXPECT_NE(downloaded.find(line + "\n"), std::string::npos) << line;
    // The wizard is gone: live records come in again.
    const unsigned records = controller->getLogHistory()->getHistoryCount(1);
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            return controller->isK7Online() &&
                   controller->getLogHistory()->getHistoryCount(1) >= records + 10;
        },
        60000))
        << "online " << controller->isK7Online() << ", records " << records << " then "
        << controller->getLogHistory()->getHistoryCount(1);
}

// The car the window names is the ECU that answers. With a second unit ("other-777001") in the recent list,
// a replug to that unit and back rebuilds the File menu, and the ECU choices stay greyed under the ECU
// back on the line; the recent entry picked past the greying (a key, an event) changes neither the state
// field nor the folder, and every file written afterwards (the Config Download, the backup taken at each
// connection) goes into the connected ECU's folder, none into the other's.
TEST_F(TuneFilesFrame, TheConnectedEcuIsTheCarNamedAndWrittenForWhateverTheRecentListOffers)
{
    LogDirManager::SetDbPath(temp.file("config") + "/");
    ASSERT_TRUE(LogDirManager::insertSerialNumber("777001", "other", -1));
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    const wxString mine = "tune_car-" + std::string(SimK7Ecu::SerialDigits);
    const wxString myFolder = temp.file("work/" + mine) + "/";
    const wxString otherFolder = temp.file("work/other-777001");
    auto filesIn = [](const wxString& folder) {
        wxArrayString found;
        if (wxDir::Exists(folder))
            wxDir::GetAllFiles(folder, &found);
        std::vector<std::string> files;
        for (const wxString& file : found)
            files.push_back(file.ToStdString());
        std::sort(files.begin(), files.end());
        return files;
    };
    auto stateField = [&] { return frame->GetQuorStatusBar()->GetStatusText(MainFrame::SB_FIELD_STATE); };
    auto onlineAs = [&](const wxString& car) {
        return runEventLoopUntil(
            [&] {
                return controller->isK7Online() && controller->getSTDataMgr()->m_online &&
                       stateField().Contains("Online: " + car);
            },
            90000);
    };
    ASSERT_TRUE(onlineAs(mine)) << stateField();
    EXPECT_EQ(DirHelper::GetPath(DH_WORKDIR, true).ToStdString(), myFolder.ToStdString());

    // The cable goes to the other unit and comes back: each connection rebuilds the windows and menus.
    const wxString port = temp.file("ecu");
    for (const std::string& serial : {std::string("v1.1_u777001"), std::string(SimK7Ecu::SerialText)})
    {
        ecu.pullCable();
        ASSERT_TRUE(runEventLoopUntil([&] { return !controller->getSTDataMgr()->m_online; }, 60000));
        ASSERT_TRUE(ecu.plugCable(serial));
        ASSERT_TRUE(::unlink(port.c_str()) == 0 && ::symlink(ecu.slavePath().c_str(), port.c_str()) == 0);
        const wxString car = serial == SimK7Ecu::SerialText ? mine : wxString("other-777001");
        ASSERT_TRUE(onlineAs(car)) << serial << ": " << stateField();
    }
    runEventLoopFor(500);
    const std::vector<std::string> otherFiles = filesIn(otherFolder);
    EXPECT_EQ(DirHelper::GetPath(DH_WORKDIR, true).ToStdString(), myFolder.ToStdString());

    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    wxMenu* recent = frame->GetRecentECUsMenu();
    ASSERT_NE(recent, nullptr);
    int otherId = wxID_NONE;
    for (wxMenuItem* item : recent->GetMenuItems())
        if (item->GetItemLabelText().Contains("other-777001"))
            otherId = item->GetId();
    ASSERT_NE(otherId, wxID_NONE) << "the other unit is not in the recent list";
    auto expectChoicesGreyed = [&](const char* after) {
        SCOPED_TRACE(after);
        // Each File-menu build makes its submenu items anew.
        const int recentItem = bar->FindMenuItem("File", "Recent ECUs");
        ASSERT_NE(recentItem, wxNOT_FOUND);
        EXPECT_FALSE(bar->IsEnabled(recentItem));
        ASSERT_NE(bar->FindItem(otherId), nullptr);
        EXPECT_FALSE(bar->IsEnabled(otherId));
        EXPECT_FALSE(bar->IsEnabled(idMenuSelectECUFromDb));
        EXPECT_FALSE(bar->IsEnabled(idMenuAddECUDir));
    };
    expectChoicesGreyed("the replugs");
    frame->EnableSelectECUMenus(true);
    expectChoicesGreyed("a call that turns them on");

    // Picked all the same: the handler is reached, says why it does nothing, and the car stays the one that
    // answers.
    presenter.lines.clear();
    command(frame, otherId);
    runEventLoopFor(300);
    EXPECT_NE(std::find(presenter.lines.begin(), presenter.lines.end(),
                        "1|File > Recent ECUs is not taken while " + mine +
                            " is connected: its files stay in its own folder."),
              presenter.lines.end());
    EXPECT_TRUE(stateField().Contains("Online: " + mine)) << stateField();
    EXPECT_EQ(DirHelper::GetPath(DH_WORKDIR, true).ToStdString(), myFolder.ToStdString());
    EXPECT_EQ(LogDirManager::selectedECU().ToStdString(), mine.ToStdString());
    EXPECT_EQ(bar->GetLabel(MENU_ID_CURRENT_ECU).ToStdString(), ("Current ECU: " + mine).ToStdString());

    // A Config Download and its resume, which rebuilds the windows again.
    frame->GetQuorStatusBar()->SetStatusText(wxString(), MainFrame::SB_FIELD_STATE);
    command(frame, idMenuConfigDownload);
    ASSERT_TRUE(runEventLoopUntil([&] { return !frame->GetDownloadedConfigFileName().empty(); }, 60000))
        << "the download never ended";
    EXPECT_EQ(wxFileName(frame->GetDownloadedConfigFileName()).GetPath(wxPATH_GET_SEPARATOR).ToStdString(),
              myFolder.ToStdString());
    EXPECT_FALSE(TempDir::read(frame->GetDownloadedConfigFileName()).empty());
    ASSERT_TRUE(onlineAs(mine)) << stateField();
    expectChoicesGreyed("the download's resume");
    EXPECT_EQ(filesIn(otherFolder), otherFiles) << "a file went into the other car's folder";
}
