// A tune taken home and brought back, through the started program online on the simulated ECU, for the
// two kinds of description: the sample's firmware 1.1.90 as a user places it (no firmware headers) and the
// first start's 1.2.23 with its headers. Each file format is written from the window and read back by
// the window; what the program then holds, and what reaches the ECU's RAM, is byte for byte what was
// saved. A format that cannot hold the tune for a firmware says so and offers the one that can.
#include "app/FileCommandServices.h"
#include "app/MainFrameIds.h"
#include "comm/packets/VEZADescriptor.h"
#include "data/STDataIOMSQ.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"
#include "firmware/config/FirmwareConfigData.h"
#include "firmware/config/FirmwareConfigParser.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/SampleEcu.h"
#include "widgets/table/StaticViewersController.h"
#include "widgets/table/TableEditor.h"

#include <wx/button.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/menu.h>

#include <set>
#include <utility>

using namespace mainframetest;

namespace {

/// A firmware the program meets online: its description's VE table lies on program page 2 from byte 0
/// (14 rows of 16 cells, then its axes) and on the ECU's page `veEcuPage`.
struct Firmware
{
    const char* version;
    /// Its firmware headers are installed (the first start's), or not (a description a user placed).
    bool headers;
    size_t veEcuPage;
    /// The byte the ECU holds in the VE table's first cell.
    int firstCell;
    /// An item on another page, whose first element is edited too.
    const char* otherItem;
};

const Firmware Sample{"1.1.90", false, 0, 40, "sparkTable"};
const Firmware FirstStart{"1.2.23", true, K7VePage1223, 35, "req_fuel"};

constexpr int VePage = 2;
constexpr int VePageSize = 254;

/// How a tune goes out and comes back.
enum class Road
{
    /// File > Save Config file, then File > Open Config file, "Go offline".
    ConfigFile,
    /// File > Save Config file, then File > Open Config file, "Config upload" online.
    ConfigUpload,
    /// The same, with an edit typed and not sent when the file is uploaded.
    ConfigUploadOverAnUnsentEdit,
    /// Tools > MSQ export, then File > Open Config file, "Config upload" online.
    MsqOpen,
    /// The MSQ export of the program offline (the firmware's description loaded as a log or the sample
    /// has it, with the session's parameters), then File > Open Config file, "Config upload" online.
    MsqExportedOfflineOpenedOnline,
    /// Tools > MSQ export, then the VE table window's Import and Send.
    MsqTableImport,
    /// Tools > MSQ export, then the upload manager's Config upload and Verify, each with its own chooser.
    MsqUpload,
};

struct Case
{
    const Firmware* firmware;
    Road road;
    const char* name;
};

/// Every byte the description's constants hold, by page and offset.
using Bytes = std::map<std::pair<int, int>, unsigned char>;

std::set<std::pair<int, int>> constantBytes()
{
    std::set<std::pair<int, int>> places;
    SymbolMgr& symbols = MTConfigHelper::getMTConfigData()->getSymbolMgr();
    for (auto& entry : symbols.getTheSymbolOrder())
    {
        if (!entry.second)
            continue;
        for (const Symbol* symbol : *entry.second)
        {
            if (!symbol || !symbol->isConst() || !symbol->m_expr.empty() || symbol->m_offset < 0)
                continue;
            const int count = static_cast<int>(symbol->pageBytes());
            for (int i = 0; i < count; ++i)
                places.insert({symbol->m_pageNo, symbol->m_offset + i});
        }
    }
    return places;
}

Bytes bytesOf(STDataModelBase* model)
{
    Bytes bytes;
    for (const auto& place : constantBytes())
        bytes[place] = model->getRawData(place.first, place.second);
    return bytes;
}

/// The places where `now` differs from `want`, for a failure message; empty when none.
std::string differences(const Bytes& want, const Bytes& now)
{
    std::string text;
    int shown = 0, count = 0;
    for (const auto& entry : want)
    {
        auto it = now.find(entry.first);
        if (it != now.end() && it->second == entry.second)
            continue;
        ++count;
        if (shown++ < 12)
            text += wxString::Format(" page %d byte %d: %d, not %d;", entry.first.first, entry.first.second,
                                     it == now.end() ? -1 : int(it->second), int(entry.second))
                        .ToStdString();
    }
    return count ? std::to_string(count) + " bytes differ:" + text : std::string();
}

/// Keeps what the configuration windows tell (the versions found without firmware header, the boxes of an
/// upload) and answers their questions Yes, instead of asking.
struct HeaderQuestions : FirmwareUiPrompter
{
    void headerNotFound(const wxString& version) override { versions.push_back(version); }
    void messageBox(const wxString& text, const wxString&, BoxStyle) override { texts.push_back(text); }
    bool askYesNo(const wxString& text, const wxString&) override
    {
        texts.push_back(text);
        return yes;
    }
    bool askOkCancel(const wxString& text, const wxString&) override
    {
        texts.push_back(text);
        return true;
    }
    bool askRetry(const wxString& text, const wxString&) override
    {
        texts.push_back(text);
        return false;
    }
    bool chooseFile(const wxString&, const wxString&, const wxString&, wxString& path) override
    {
        path = chosen;
        return !path.empty();
    }
    std::vector<wxString> versions, texts;
    bool yes = true;
    /// What the upload manager's own file chooser gives.
    wxString chosen;
};

class TuneRoundTrip : public OnlineStart, public ::testing::WithParamInterface<Case>
{
protected:
    TuneRoundTrip() : OnlineStart("sim_car"), m_previousPrompter(FirmwareUiPrompter::install(&headers))
    {
        FileCommandServices files;
        files.chooseFile = [this](wxWindow*, const wxString&, const wxString&, const wxString&,
                                  const wxString&, bool save, wxString& path) {
            ++(save ? saveChoices : openChoices);
            path = chosen;
            return !path.empty();
        };
        files.connectedConfigPrompt = [this](wxWindow*, int) { return promptAnswer; };
        files.saveConfigErrorPrompt = [this](wxWindow*, const wxString& version, bool online,
                                             const wxString& reason) {
            saveRefusals.push_back(version + (online ? " online: " : " offline: ") + reason);
            return SaveConfigAnswer::MsqExport;
        };
        m_files = std::make_unique<FileCommandServices::Scope>(files);
    }
    ~TuneRoundTrip() override
    {
        closeWindow();
        FirmwareUiPrompter::install(m_previousPrompter);
    }

    const Firmware& firmware() const { return *GetParam().firmware; }

    /// Starts on a root the first start fills, the ECU running the case's firmware; false with a failure
    /// when the program did not come online with the ECU's VE table.
    bool startOnTheEcu()
    {
        if (firmware().headers)
            loadK7Pages1223(ecu);
        else
            loadSamplePages(ecu);
        if (fillFirstRunRoot().empty())
            return false;
        if (!firmware().headers)
            wxFileName::Rmdir(temp.file("config/fw_desc/firmware_" + wxString(firmware().version)),
                              wxPATH_RMDIR_RECURSIVE);
        // The session's parameters as the first start leaves them: temperatures in degrees Celsius.
        frame = startOnline("[sessions/params]\nCELSIUS=1\n");
        if (!frame || !untilOnlineWith(frame, VePage, 0, firmware().firstCell))
        {
            ADD_FAILURE() << "not online with the ECU's VE table";
            return false;
        }
        st = frame->GetController()->getSTDataMgr();
        MTConfigData* description = MTConfigHelper::getMTConfigData();
        EXPECT_EQ(description->m_iniVersion, firmware().version);
        ve = description->getSymbol("veTable");
        if (!ve)
            ADD_FAILURE() << "the description has no veTable";
        return ve != nullptr;
    }

    /// Types `value` into a VE cell; `send` writes it to the ECU's RAM and waits until it is there.
    void edit(int row, int col, int value, bool send)
    {
        st->setModelData(*ve, row, col, value);
        if (!send)
            return;
        st->requestWrite(*ve, row, col);
        const size_t at = size_t(row * 16 + col);
        ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(firmware().veEcuPage)[at] == value; }, 30000))
            << "the edit did not reach the ECU";
        ASSERT_TRUE(runEventLoopUntil([&] { return st->wasDataWritten(*ve, row, col); }, 30000));
    }

    void menu(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        frame->ProcessWindowEvent(command);
    }

    /// Sends `raw` as the first element of the firmware's other item and waits until the program's copy of
    /// the ECU holds it.
    void editOther(int raw)
    {
        const Symbol* other = MTConfigHelper::getMTConfigData()->getSymbol(firmware().otherItem);
        ASSERT_TRUE(other);
        ASSERT_TRUE(st->setRawModelData(*other, 0, 0, raw));
        st->requestWrite(*other, 0, 0);
        ASSERT_TRUE(runEventLoopUntil([&] { return st->wasDataWritten(*other, 0, 0); }, 30000))
            << "the edit of " << firmware().otherItem << " did not reach the ECU";
    }

    /// Whether the ECU's RAM holds the VE page as `tune` has it, waiting 60 s at most.
    bool ecuVePageBecomes(const Bytes& tune)
    {
        return runEventLoopUntil(
            [&] {
                const std::vector<unsigned char> ram = ecu.pageRam(firmware().veEcuPage);
                for (int offset = 0; offset < VePageSize; ++offset)
                    if (size_t(offset) >= ram.size() || ram[size_t(offset)] != tune.at({VePage, offset}))
                        return false;
                return true;
            },
            60000);
    }

    /// Runs the menu command inside the program's event loop (the upload's progress dialog lives in it)
    /// and waits for the verify's box; its text, empty with a failure when none came.
    wxString verifyBoxAfter(int command)
    {
        const size_t before = headers.texts.size();
        frame->CallAfter([this, command] { menu(command); });
        wxString verify;
        EXPECT_TRUE(runEventLoopUntil(
            [&] {
                for (size_t i = before; i < headers.texts.size() && verify.empty(); ++i)
                    if (headers.texts[i].StartsWith("Verify config"))
                        verify = headers.texts[i];
                return !verify.empty();
            },
            120000))
            << (headers.texts.size() > before ? headers.texts.back() : wxString("no box"));
        return verify;
    }

    /// Tools > MSQ export; the written file's path from the box that says where, empty with a failure.
    wxString exportMsq()
    {
        const size_t before = boxes.texts.size();
        menu(idMenuExportMSQ);
        for (size_t i = before; i < boxes.texts.size(); ++i)
            if (boxes.texts[i].StartsWith("MSQ file has been saved to: "))
                return boxes.texts[i].AfterFirst(':').Trim(false);
        ADD_FAILURE() << "no MSQ file was written";
        return wxString();
    }

    /// The tune written as the program's MSQ export writes it offline: over the ECU firmware's description
    /// loaded with the session's parameters into a configuration of its own; the file's path, empty with
    /// a failure.
    wxString exportMsqOffline(const Bytes& tune)
    {
        MTConfigData offline;
        if (!MTConfigHelper::parseMTConfigData(*frame->GetController()->getFirmwareInfo(), &offline, false,
                                               MTConfigLoadOptions::Session()))
        {
            ADD_FAILURE() << "no offline description of the ECU's firmware";
            return wxString();
        }
        STDataModelSerial model(offline.getSymbolMgr().m_allSymbols, &offline.getVEZADescriptor());
        for (const auto& entry : tune)
            model.setRawData(entry.second, entry.first.first, entry.first.second, USER);
        const wxString path = temp.file("work/offline.msq");
        STDataIOMSQ writer(&offline.getSymbolMgr(), &offline.getVEZADescriptor(), wxArrayString(1, &path));
        writer.setModel(&model);
        if (!writer.writeAllData())
        {
            ADD_FAILURE() << "the offline export failed: " << writer.getError();
            return wxString();
        }
        return path;
    }

    /// The temperatures (the constants the CELSIUS parameter changes) that the program's description shows
    /// otherwise than the ECU firmware's description loaded with the session's parameters; empty when none.
    std::string temperaturesApartFromTheSession()
    {
        const FirmwareInfo& info = *frame->GetController()->getFirmwareInfo();
        MTConfigLoadOptions options = MTConfigLoadOptions::Session();
        MTConfigData session, other;
        const bool celsius = options.sessionParams["CELSIUS"];
        if (!MTConfigHelper::parseMTConfigData(info, &session, false, options))
            return "no description of the ECU's firmware";
        options.sessionParams["CELSIUS"] = !celsius;
        if (!MTConfigHelper::parseMTConfigData(info, &other, false, options))
            return "no description of the ECU's firmware without the session's CELSIUS";
        const auto sameUnits = [](const Symbol* a, const Symbol* b) {
            return a && b && a->m_scale == b->m_scale && a->m_trans == b->m_trans;
        };
        std::string apart;
        SymbolMgr& shown = MTConfigHelper::getMTConfigData()->getSymbolMgr();
        for (const auto& page : session.getSymbolMgr().getTheSymbolOrder())
        {
            if (!page.second)
                continue;
            for (const Symbol* symbol : *page.second)
            {
                if (!symbol || !symbol->isConst() || !symbol->m_expr.empty() || symbol->m_offset < 0 ||
                    sameUnits(symbol, other.getSymbolMgr().getSymbol(symbol->getName())))
                    continue;
                if (!sameUnits(symbol, shown.getSymbol(symbol->getName())))
                    apart += symbol->getName().ToStdString() + " ";
            }
        }
        return apart;
    }

    MainFrame* frame = nullptr;
    STDataMgrFacade* st = nullptr;
    const Symbol* ve = nullptr;
    wxString chosen;
    ConnectedConfigAnswer promptAnswer = ConnectedConfigAnswer::Cancel;
    int saveChoices = 0, openChoices = 0;
    std::vector<wxString> saveRefusals;
    HeaderQuestions headers;

private:
    FirmwareUiPrompter* m_previousPrompter;
    std::unique_ptr<FileCommandServices::Scope> m_files;
};

const Case Cases[] = {
    {&FirstStart, Road::ConfigFile, "ConfigFile_1_2_23"},
    {&Sample, Road::ConfigUpload, "ConfigFileWithoutHeader_1_1_90"},
    {&Sample, Road::ConfigFile, "ConfigFileOpenedOfflineWithoutHeader_1_1_90"},
    {&FirstStart, Road::ConfigUpload, "ConfigUpload_1_2_23"},
    {&FirstStart, Road::ConfigUploadOverAnUnsentEdit, "ConfigUploadOverAnUnsentEdit_1_2_23"},
    {&FirstStart, Road::MsqOpen, "MsqOpen_1_2_23"},
    {&Sample, Road::MsqOpen, "MsqOpen_1_1_90"},
    {&FirstStart, Road::MsqExportedOfflineOpenedOnline, "MsqExportedOfflineOpenedOnline_1_2_23"},
    {&Sample, Road::MsqExportedOfflineOpenedOnline, "MsqExportedOfflineOpenedOnline_1_1_90"},
    {&FirstStart, Road::MsqTableImport, "MsqTableImport_1_2_23"},
    {&Sample, Road::MsqTableImport, "MsqTableImport_1_1_90"},
    {&FirstStart, Road::MsqUpload, "MsqUpload_1_2_23"},
};

} // namespace

TEST_P(TuneRoundTrip, WhatIsSavedComesBackByteForByteOrTheBoxOffersTheFormatThatCan)
{
    ASSERT_TRUE(startOnTheEcu());
    // The tune as the tuner leaves it: one cell sent to the ECU, one typed but not sent.
    edit(0, 0, 77, true);
    edit(0, 1, 66, false);
    editOther(21);
    const Bytes tune = bytesOf(st->m_model);
    ASSERT_EQ(tune.at({VePage, 0}), 77);
    ASSERT_EQ(tune.at({VePage, 1}), 66);

    wxString file;
    switch (GetParam().road)
    {
    case Road::ConfigFile:
    case Road::ConfigUpload:
    case Road::ConfigUploadOverAnUnsentEdit:
        chosen = temp.file("work/tune.quorcfg");
        menu(MENU_ID_SAVE_QUORCFG);
        EXPECT_TRUE(saveRefusals.empty()) << saveRefusals.front();
        ASSERT_EQ(saveChoices, 1);
        ASSERT_TRUE(wxFileName::FileExists(chosen)) << "Save Config file wrote nothing";
        file = chosen;
        if (!firmware().headers)
        {
            // Without the firmware's header nothing says where a named value sits: the file holds none,
            // and its page lines carry every byte of the description's items by place.
            FirmwareConfigData saved(file);
            FirmwareConfigParser reader(&saved);
            EXPECT_EQ(reader.parse(file, true), 0) << reader.getErrors().toString();
            EXPECT_TRUE(saved.getScalarNames().empty()) << saved.getScalarNames()[0];
            // The VE table's cells as sent, and the one typed and not sent: what the program holds.
            const auto vePage = saved.getPageBytes().find(VePage);
            ASSERT_NE(vePage, saved.getPageBytes().end()) << "no page lines of the VE table's page";
            EXPECT_EQ(vePage->second.size(), size_t(VePageSize));
            EXPECT_EQ(vePage->second.count(0) ? vePage->second.at(0) : -1, 77);
            EXPECT_EQ(vePage->second.count(1) ? vePage->second.at(1) : -1, 66);
        }
        break;
    case Road::MsqOpen:
    case Road::MsqTableImport:
    case Road::MsqUpload:
        file = exportMsq();
        ASSERT_FALSE(file.empty());
        break;
    case Road::MsqExportedOfflineOpenedOnline:
        file = exportMsqOffline(tune);
        ASSERT_FALSE(file.empty());
        break;
    }

    // The ECU and the program move on: another value sent, the unsent edit dropped.
    edit(0, 0, 88, true);
    edit(0, 1, firmware().firstCell + 1, true);
    editOther(22);
    ASSERT_NE(bytesOf(st->m_model), tune);

    // Online the program shows the temperatures in the units the session chose.
    EXPECT_EQ(temperaturesApartFromTheSession(), "");

    switch (GetParam().road)
    {
    case Road::ConfigFile: {
        // Opened offline: the program shows the file's values, every byte of every item.
        chosen = file;
        promptAnswer = ConnectedConfigAnswer::GoOffline;
        menu(MENU_ID_OPEN_QUORCFG);
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return frame->GetController()->getInputKind() == QuorDeskController::INPUT_KIND_CONFIG; },
            30000));
        st = frame->GetController()->getSTDataMgr();
        EXPECT_EQ(differences(tune, bytesOf(st->m_model)), "");
        // The file's description shows it in the same units, so an export from here reads back online.
        EXPECT_EQ(temperaturesApartFromTheSession(), "");
        // Saved again from what was opened: the same file, line for line, but the time of the save.
        const std::string first = TempDir::read(file);
        chosen = temp.file("work/again.quorcfg");
        menu(MENU_ID_SAVE_QUORCFG);
        ASSERT_TRUE(wxFileName::FileExists(chosen)) << "Save Config file wrote nothing";
        const auto withoutTime = [](std::string text) {
            const size_t at = text.find("# CurrentTime: ");
            if (at != std::string::npos)
                text.erase(at, text.find('\n', at) - at);
            return text;
        };
        EXPECT_EQ(withoutTime(TempDir::read(chosen)), withoutTime(first));
        break;
    }
    case Road::ConfigUpload:
    case Road::ConfigUploadOverAnUnsentEdit: {
        // Uploaded online: the ECU's RAM takes the file, the verify says so truthfully, and nothing the
        // edit road wrote before, or holds unsent, is written over the file afterwards.
        const bool unsent = GetParam().road == Road::ConfigUploadOverAnUnsentEdit;
        chosen = file;
        promptAnswer = ConnectedConfigAnswer::Upload;
        if (unsent)
        {
            // Asked whether the edit may go, the user says no: nothing is uploaded, the edit stays unsent.
            const int typed = tune.at({VePage, 2}) + 5;
            edit(0, 2, typed, false);
            ASSERT_TRUE(runEventLoopUntil([&] { return st->getUnconfirmedWrites().empty(); }, 60000));
            const int writes = ecu.writesApplied();
            headers.yes = false;
            const size_t asked = headers.texts.size();
            menu(MENU_ID_OPEN_QUORCFG);
            headers.yes = true;
            ASSERT_GT(headers.texts.size(), asked);
            EXPECT_TRUE(headers.texts.back().Contains("not sent")) << headers.texts.back();
            runEventLoopFor(1000);
            EXPECT_EQ(writes, ecu.writesApplied()) << "uploaded though the user said no";
            EXPECT_EQ(typed, st->m_model->getRawData(VePage, 2));
            EXPECT_FALSE(st->wasDataWritten(*ve, 0, 2));
        }
        const size_t before = headers.texts.size();
        const wxString verify = verifyBoxAfter(MENU_ID_OPEN_QUORCFG);
        ASSERT_FALSE(verify.empty());
        if (unsent)
        {
            // The user was asked before anything was sent, and the table with the unsent edit was named.
            bool asked = false;
            for (size_t i = before; i < headers.texts.size(); ++i)
                asked =
                    asked || (headers.texts[i].Contains("not sent") && headers.texts[i].Contains("veTable"));
            EXPECT_TRUE(asked) << "the unsent edit was dropped without a word";
        }
        EXPECT_TRUE(verify.StartsWith("Verify config was successful!")) << verify;
        EXPECT_TRUE(ecuVePageBecomes(tune)) << "the ECU's RAM did not take the file's VE page";
        // The edit road settles: its writes confirmed, a whole read of the ECU after them; nothing is
        // written meanwhile, and the ECU, the program's copy of it and the edited copy all hold the file.
        const int writes = ecu.writesApplied();
        ASSERT_TRUE(runEventLoopUntil([&] { return st->getUnconfirmedWrites().empty(); }, 60000));
        const unsigned reads = st->getReadEnds();
        st->requestReadAllPage();
        ASSERT_TRUE(runEventLoopUntil([&] { return st->getReadEnds() > reads; }, 60000));
        EXPECT_EQ(writes, ecu.writesApplied()) << "an edit was written over the uploaded file";
        EXPECT_TRUE(ecuVePageBecomes(tune)) << "the ECU's RAM lost the file's VE page";
        EXPECT_EQ(differences(tune, bytesOf(st->m_deviceModel)), "");
        EXPECT_EQ(differences(tune, bytesOf(st->m_model)), "");
        // The upload stored the RAM into the flash: nothing is left unburnt to ask about on exit.
        EXPECT_TRUE(st->getFlashBytes().empty()) << st->getFlashBytes().size() << " bytes shown unburnt";
        if (!firmware().headers && !unsent)
        {
            // The same file said to be of another firmware: its page lines are bytes of that firmware's
            // layout, and without this firmware's header nothing else places them, so it is refused by name.
            std::string text = TempDir::read(file);
            const std::string version = std::string("# Version: ") + firmware().version;
            const size_t at = text.find(version);
            ASSERT_NE(at, std::string::npos);
            text.replace(at, version.size(), "# Version: 1.1.89");
            chosen = temp.write("work/other-firmware.quorcfg", text);
            const size_t asked = headers.texts.size();
            const int before = ecu.writesApplied();
            frame->CallAfter([this] { menu(MENU_ID_OPEN_QUORCFG); });
            wxString refused;
            EXPECT_TRUE(runEventLoopUntil(
                [&] {
                    for (size_t i = asked; i < headers.texts.size() && refused.empty(); ++i)
                        if (headers.texts[i].Contains("not uploaded") ||
                            headers.texts[i].StartsWith("Verify"))
                            refused = headers.texts[i];
                    return !refused.empty();
                },
                60000));
            EXPECT_TRUE(refused.Contains("written for firmware 1.1.89, not 1.1.90")) << refused;
            EXPECT_FALSE(refused.StartsWith("Verify config was successful!")) << refused;
            EXPECT_EQ(before, ecu.writesApplied()) << "a file of another firmware was written to the ECU";
            // Verify compares the bytes the file gives with the ECU's pages: true now, and a cell the ECU
            // then holds otherwise fails it by name.
            headers.chosen = file;
            const wxString verified = verifyBoxAfter(idMenuConfigVerify);
            EXPECT_TRUE(verified.StartsWith("Verify config was successful!")) << verified;
            ASSERT_TRUE(runEventLoopUntil([&] { return st->getUnconfirmedWrites().empty(); }, 60000));
            edit(0, 0, tune.at({VePage, 0}) + 1, true);
            const wxString changed = verifyBoxAfter(idMenuConfigVerify);
            EXPECT_TRUE(changed.StartsWith("Verify config failed!")) << changed;
            EXPECT_TRUE(changed.Contains("veTable")) << changed;
        }
        break;
    }
    case Road::MsqOpen:
    case Road::MsqExportedOfflineOpenedOnline: {
        // Opened online and uploaded: every constant goes by name to the ECU's RAM and the verify says so;
        // the temperatures of a file written offline are in the units the ECU's description shows online.
        chosen = file;
        promptAnswer = ConnectedConfigAnswer::Upload;
        const wxString said = verifyBoxAfter(MENU_ID_OPEN_QUORCFG);
        EXPECT_TRUE(said.StartsWith("Verify config was successful!")) << said;
        EXPECT_FALSE(said.Contains("not uploaded")) << "the program's own export lost items: " << said;
        EXPECT_TRUE(runEventLoopUntil([&] { return differences(tune, bytesOf(st->m_model)).empty(); }, 60000))
            << differences(tune, bytesOf(st->m_model));
        EXPECT_TRUE(ecuVePageBecomes(tune)) << "the ECU's RAM did not take the file's VE page";
        EXPECT_TRUE(
            runEventLoopUntil([&] { return differences(tune, bytesOf(st->m_deviceModel)).empty(); }, 60000))
            << differences(tune, bytesOf(st->m_deviceModel));
        break;
    }
    case Road::MsqUpload: {
        // The upload manager reads the MSQ file by name as File > Open Config file does: every constant
        // reaches the ECU's RAM, the verify says so, and the file's own verify agrees; a cell the ECU then
        // changes fails the verify by name.
        headers.chosen = file;
        const wxString uploaded = verifyBoxAfter(idMenuConfigUpload);
        EXPECT_TRUE(uploaded.StartsWith("Verify config was successful!")) << uploaded;
        EXPECT_FALSE(uploaded.Contains("cannot")) << uploaded;
        EXPECT_TRUE(ecuVePageBecomes(tune)) << "the ECU's RAM did not take the file's VE page";
        EXPECT_EQ(differences(tune, bytesOf(st->m_deviceModel)), "");
        const wxString verified = verifyBoxAfter(idMenuConfigVerify);
        EXPECT_TRUE(verified.StartsWith("Verify config was successful!")) << verified;
        ASSERT_TRUE(runEventLoopUntil([&] { return st->getUnconfirmedWrites().empty(); }, 60000));
        edit(0, 0, tune.at({VePage, 0}) + 1, true);
        const wxString changed = verifyBoxAfter(idMenuConfigVerify);
        EXPECT_TRUE(changed.StartsWith("Verify config failed!")) << changed;
        EXPECT_TRUE(changed.Contains("veTable")) << changed;
        // A constant the description has not gives no byte: the verify compares the others, and names it
        // apart as not compared, as the upload of such a file names it as not uploaded; the changed cell
        // still fails it by name.
        std::string text = TempDir::read(file);
        const size_t end = text.rfind("</page>");
        ASSERT_NE(end, std::string::npos);
        text.insert(end, "<constant name=\"otherFirmwaresTable\">1 2</constant>\n");
        headers.chosen = temp.write("work/other.msq", text);
        const wxString other = verifyBoxAfter(idMenuConfigVerify);
        EXPECT_TRUE(other.StartsWith("Verify config failed!")) << other;
        EXPECT_TRUE(other.Contains("veTable")) << other;
        EXPECT_TRUE(
            other.Contains("\n1 constant(s) of the file cannot be compared:\n  otherFirmwaresTable: not "
                           "a constant"))
            << other;
        edit(0, 0, tune.at({VePage, 0}), true);
        const wxString held = verifyBoxAfter(idMenuConfigVerify);
        EXPECT_TRUE(held.StartsWith("Verify config was successful!\n1 constant(s) of the file cannot be "
                                    "compared:\n  otherFirmwaresTable: not a constant"))
            << held;
        break;
    }
    case Road::MsqTableImport: {
        const int entry = frame->GetMenuBar()->FindMenuItem("Tables", "VE Table");
        ASSERT_NE(entry, wxNOT_FOUND) << "the description's menu has no VE Table";
        wxCommandEvent choose(wxEVT_MENU, entry);
        choose.SetEventObject(frame);
        frame->ProcessWindowEvent(choose);
        UserDialogFrameBase* dialog = nullptr;
        ASSERT_TRUE(
            runEventLoopUntil([&] { return (dialog = shownTableFrame("veTable")) != nullptr; }, 30000));
        StaticControlPanel* panel = dialog->getControlPanel();
        ASSERT_TRUE(panel);
        std::vector<wxString> reported;
        auto reporter = TableEditor::ImportErrorReporter();
        TableEditor::ImportErrorReporter() = [&](const wxString& text) { reported.push_back(text); };
        auto chooser = StaticControlPanel::s_chooseImportFile;
        StaticControlPanel::s_chooseImportFile = [&](wxWindow*, wxString& path) {
            path = file;
            return true;
        };
        auto press = [&](int button) {
            wxButton* pressed = panel->findButton(button);
            ASSERT_TRUE(pressed);
            wxCommandEvent click(wxEVT_BUTTON, pressed->GetId());
            click.SetEventObject(pressed);
            pressed->GetEventHandler()->ProcessEvent(click);
        };
        press(StaticControlPanel::IMPORT);
        StaticControlPanel::s_chooseImportFile = chooser;
        TableEditor::ImportErrorReporter() = reporter;
        ASSERT_TRUE(reported.empty()) << reported.front();
        press(StaticControlPanel::SEND);
        EXPECT_TRUE(ecuVePageBecomes(tune)) << "the imported table did not reach the ECU's RAM";
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(FormatsAndFirmwares, TuneRoundTrip, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Offline, playing a log of the sample's firmware: an MSQ file opened from the File menu is shown in the
// log's configuration by name; one of another firmware changes nothing it does not name and lists what was
// left out.
TEST_F(MainFrameStart, AnMsqFileOpenedOfflineIsShownByNameAndWhatItLeavesOutIsListed)
{
    HeaderQuestions headers;
    FirmwareUiPrompter* previous = FirmwareUiPrompter::install(&headers);
    const wxString log = writeSampleDrive();
    ASSERT_FALSE(log.empty());
    MainFrame* frame = startWith("comm_enabled=0\nport=" + temp.file("none") + "\n", {"-play", log});
    ASSERT_TRUE(frame);
    QuorDeskController* controller = frame->GetController();
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return controller->getInputKind() == QuorDeskController::INPUT_KIND_LOG &&
                   controller->getSTDataMgr();
        },
        30000));
    boxes.texts.clear();
    wxCommandEvent exportMsq(wxEVT_MENU, idMenuExportMSQ);
    frame->ProcessWindowEvent(exportMsq);
    ASSERT_FALSE(boxes.texts.empty());
    const wxString msq = boxes.texts.back().AfterFirst(':').Trim(false);
    ASSERT_TRUE(wxFileName::FileExists(msq)) << boxes.texts.back();

    STDataMgrFacade* st = controller->getSTDataMgr();
    const Symbol* ve = MTConfigHelper::getMTConfigData()->getSymbol("veTable");
    ASSERT_TRUE(ve);
    const int64_t exported = st->getRawModelData(*ve, 0, 0);
    ASSERT_TRUE(st->setRawModelData(*ve, 0, 0, exported == 0 ? 1 : exported - 1));

    struct
    {
        const char* name;
        std::string file;
        int64_t after;
        const char* told;
    } cases[] = {
        {"a file of another firmware",
         "<?xml version=\"1.0\"?><msq><page><constant name=\"otherFirmwaresTable\">1 "
         "2</constant></page></msq>",
         exported == 0 ? 1 : exported - 1,
         "otherFirmwaresTable: not a constant of this firmware's description"},
        {"the program's own export", TempDir::read(msq), exported, "(offline: shown, not written to an ECU)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        boxes.texts.clear();
        FileCommandServices files;
        const wxString path = temp.write("open.msq", c.file);
        files.chooseFile = [&](wxWindow*, const wxString&, const wxString&, const wxString&, const wxString&,
                               bool, wxString& chosen) {
            chosen = path;
            return true;
        };
        FileCommandServices::Scope scope(files);
        wxCommandEvent open(wxEVT_MENU, MENU_ID_OPEN_QUORCFG);
        frame->ProcessWindowEvent(open);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_TRUE(boxes.texts[0].Contains(c.told)) << boxes.texts[0];
        EXPECT_EQ(st->getRawModelData(*ve, 0, 0), c.after);
    }
    EXPECT_EQ(controller->getInputKind(), QuorDeskController::INPUT_KIND_LOG);
    closeWindow();
    FirmwareUiPrompter::install(previous);
}
