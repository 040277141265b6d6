// The tune in a configuration file against the ECU, through the started program online on the simulated ECU
// over a pty, for the three kinds of description the program meets: the first start's 1.2.23 with its
// firmware header, the shipped sample 1.1.90 as the first start installs it, and a description of 1.1.89 a
// user placed in the settings folder without any header (tests/support/UserPlacedEcu.h). A verify says
// success only when the ECU holds every byte the file gives; an upload writes every byte where the ECU
// differs, counts what it wrote and writes nowhere the description has no page; Save Config file says where
// the file went and whose values it holds; a file shown offline is named in the state field. An upload that
// is refused and writes nothing stores nothing, so an edit before it stays unburnt; an MSQ table one of whose
// values an alias refuses is left out whole, as its box counts it.
#include "app/FileCommandServices.h"
#include "app/MainFrameIds.h"
#include "app/QuorDeskController.h"
#include "app/WindowRegistry.h"
#include "canvas/bcMessageDialog.h"
#include "canvas/bcStatusBar.h"
#include "comm/device/QuorDeviceController.h"
#include "common/ui/AccessibleText.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "firmware/config/FirmwareConfigItem.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "firmware/ui/UploadSummaryDialog.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "projects/ui/EepromConfigCommands.h"
#include "tests/app/FirmwareBoxes.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/DisplayInputLock.h"
#include "tests/support/SampleEcu.h"
#include "tests/support/UserPlacedEcu.h"

#include <wx/filename.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/tokenzr.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

using namespace mainframetest;

// A named namespace: the test programs are built in unity batches beside files with names of their own.
namespace tuneverify {

enum class Kind
{
    FirstStart,
    Sample,
    UserPlaced
};

/// One firmware: where its VE table lies (program page and byte of its first cell, the ECU's page index
/// in the simulator's order) and which pages the ECU holds, by program page id.
struct Firmware
{
    const char* version;
    Kind kind;
    int vePage;
    int veOffset;
    size_t veEcuPage;
    const char* name;
    /// The VE table's columns x rows, as the description declares it.
    const char* veSize;
    /// The VE table's engine-speed and load bins, on its page.
    const char* speedBins;
    const char* loadBins;
};

/// Test names and failures show the firmware, not the struct's bytes.
void PrintTo(const Firmware& firmware, std::ostream* out)
{
    *out << firmware.name;
}

const Firmware Firmwares[] = {
    {"1.2.23", Kind::FirstStart, 2, 0, K7VePage1223, "FirstStart_1_2_23", "16x14", "rpmBinsVE", "mapBinsVE"},
    {"1.1.90", Kind::Sample, 2, 0, 0, "Sample_1_1_90", "16x14", "rpmBinsVE", "mapBinsVE"},
    {userplaced::Version, Kind::UserPlaced, userplaced::VePage, userplaced::VeOffset, 0, "UserPlaced_1_1_89",
     "16x12", "rpmBins", "kpaBins"},
};

/// The cell the tests change: row 4, column 6 of the VE table (16 cells a row on every firmware), which
/// the program names as its row 5, column 7.
constexpr int CellRow = 4;
constexpr int CellCol = 6;
constexpr int CellIndex = CellRow * 16 + CellCol;

/// `text` with byte `offset` of page `page` set to `value` in the page line that holds it; empty when no
/// page line holds that byte.
std::string withPageByte(const std::string& text, int page, int offset, int value)
{
    const wxString prefix = wxString::Format("page%d[", page);
    wxArrayString lines = wxSplit(wxString::FromUTF8(text), '\n', 0);
    bool found = false;
    for (wxString& line : lines)
    {
        if (!line.StartsWith(prefix) || found)
            continue;
        unsigned long start = 0;
        if (!line.Mid(prefix.size()).BeforeFirst(']').ToULong(&start, 16))
            continue;
        wxArrayString bytes = wxSplit(line.AfterFirst('=').Trim(), ' ', 0);
        if (offset < int(start) || offset >= int(start + bytes.size()))
            continue;
        bytes[size_t(offset) - start] = wxString::Format("%02X", value);
        line = line.BeforeFirst('=') + "=" + wxJoin(bytes, ' ', 0);
        found = true;
    }
    return found ? wxJoin(lines, '\n', 0).ToStdString() : std::string();
}

/// `text` with the first cell of the line named `key` ("primePulse", "h[2]", "page2[0]") set to `value`;
/// empty when no line has that name.
std::string withFirstCell(const std::string& text, const wxString& key, int value)
{
    wxArrayString lines = wxSplit(wxString::FromUTF8(text), '\n', 0);
    for (wxString& line : lines)
        if (line.BeforeFirst('=') == key)
        {
            wxArrayString cells = wxSplit(line.AfterFirst('=').Trim(), ' ', 0);
            cells[0] = wxString::Format("%02X", value);
            line = key + "=" + wxJoin(cells, ' ', 0);
            return wxJoin(lines, '\n', 0).ToStdString();
        }
    return std::string();
}

/// `text` with every bit of every cell of the line named `key` ("roadspeed_divider_speed1", "h[2]")
/// inverted; empty when no line has that name.
std::string withCellsInverted(const std::string& text, const wxString& key)
{
    wxArrayString lines = wxSplit(wxString::FromUTF8(text), '\n', 0);
    for (wxString& line : lines)
        if (line.BeforeFirst('=') == key)
        {
            wxArrayString cells = wxSplit(line.AfterFirst('=').Trim(), ' ', 0);
            for (wxString& cell : cells)
            {
                unsigned long value = 0;
                if (!cell.ToULong(&value, 16))
                    return std::string();
                cell = wxString::Format("%02X", static_cast<unsigned>(value ^ 0xFF));
            }
            line = key + "=" + wxJoin(cells, ' ', 0);
            return wxJoin(lines, '\n', 0).ToStdString();
        }
    return std::string();
}

/// The paragraph of `text` that starts at `from`: up to the next empty line.
wxString paragraphAt(const wxString& text, size_t from)
{
    const wxString rest = text.Mid(from);
    const int end = rest.Find("\n\n");
    return end < 0 ? rest : rest.Left(size_t(end));
}

/// A project of no items of its own: the project dialog's choice is the prompter's.
class NoItemsProject : public ProjectIF
{
public:
    bool CreateFirmwareConfigItems(FirmwareConfigItemArray&, wxArrayString&) override { return true; }
};

class TuneVerifyOnline : public OnlineStart, public ::testing::WithParamInterface<Firmware>
{
protected:
    TuneVerifyOnline() : OnlineStart("sim_car"), m_previousPrompter(FirmwareUiPrompter::install(&firmware))
    {
        FileCommandServices files;
        files.chooseFile = [this](wxWindow*, const wxString&, const wxString&, const wxString&,
                                  const wxString&, bool, wxString& path) {
            path = chosen;
            return !path.empty();
        };
        files.connectedConfigPrompt = [this](wxWindow*, int) { return promptAnswer; };
        files.chooseUploadTarget = [](wxWindow*, int) { return UploadTarget::BothTables; };
        m_files = std::make_unique<FileCommandServices::Scope>(files);
    }
    ~TuneVerifyOnline() override
    {
        closeWindow();
        FirmwareUiPrompter::install(m_previousPrompter);
    }

    const Firmware& fw() const { return GetParam(); }

    /// File > Open Config file of `file`, answered "Go offline": true once the file is the input and the link
    /// has stopped.
    bool openOffline(const wxString& file)
    {
        chosen = file;
        promptAnswer = ConnectedConfigAnswer::GoOffline;
        menu(MENU_ID_OPEN_QUORCFG);
        QuorDeviceController* device = controller->getDeviceController();
        return runEventLoopUntil(
            [&] {
                return controller->getInputKind() == QuorDeskController::INPUT_KIND_CONFIG &&
                       (!device || !device->isConnected());
            },
            60000);
    }
    wxString stateText() const { return frame->GetQuorStatusBar()->GetStatusText(MainFrame::SB_FIELD_STATE); }
    int cellOffset() const { return fw().veOffset + CellIndex; }
    int veRam() const { return ecu.pageRam(fw().veEcuPage)[size_t(cellOffset())]; }

    /// A root as the first start fills it, the ECU running the firmware; the program online with the ECU's
    /// VE table. False with a failure otherwise.
    bool startOnTheEcu()
    {
        switch (fw().kind)
        {
        case Kind::FirstStart:
            loadK7Pages1223(ecu, pageEdit);
            break;
        case Kind::Sample:
            loadSamplePages(ecu);
            break;
        case Kind::UserPlaced:
            userplaced::loadPages(ecu);
            break;
        }
        if (fillFirstRunRoot().empty())
            return false;
        if (fw().kind == Kind::UserPlaced)
            temp.write(userplaced::DescriptionFile, userplaced::description());
        frame = startOnline();
        if (!frame || !untilOnlineWith(frame, fw().vePage, cellOffset(), veRam()))
        {
            ADD_FAILURE() << "not online with the ECU's VE table";
            return false;
        }
        controller = frame->GetController();
        st = controller->getSTDataMgr();
        EXPECT_EQ(MTConfigHelper::getMTConfigData()->m_iniVersion, fw().version);
        ve = MTConfigHelper::getMTConfigData()->getSymbol("veTable");
        EXPECT_TRUE(ve && ve->m_pageNo == fw().vePage && ve->m_offset == fw().veOffset);
        return ve != nullptr;
    }

    /// The program online on the ECU and its configuration saved as the program saves it: the file's path,
    /// empty with a failure.
    wxString startAndSave()
    {
        const wxString saved = temp.file("work/tune.quorcfg");
        return startOnTheEcu() && !saveConfig(saved).empty() ? saved : wxString();
    }

    void menu(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        frame->ProcessWindowEvent(command);
    }

    /// File > Save Config file into `path`; what the status line then tells of the save, empty with a
    /// failure when it tells none.
    wxString saveConfig(const wxString& path)
    {
        chosen = path;
        frame->GetQuorStatusBar()->SetStatusText(wxString(), 0);
        menu(MENU_ID_SAVE_QUORCFG);
        EXPECT_TRUE(wxFileName::FileExists(path)) << "Save Config file wrote nothing";
        const wxString said = frame->GetQuorStatusBar()->GetStatusText(0);
        if (said.StartsWith(wxFileName(path).GetFullName() + " saved: "))
            return said;
        ADD_FAILURE() << "Save Config file said nothing of the save: \"" << said << "\"";
        return wxString();
    }

    /// Sends `value` into the cell and waits until the ECU holds it and the program knows it written.
    bool sendCell(int value)
    {
        st->setModelData(*ve, CellRow, CellCol, value);
        st->requestWrite(*ve, CellRow, CellCol);
        return runEventLoopUntil(
                   [&] { return veRam() == value && st->wasDataWritten(*ve, CellRow, CellCol); }, 30000) &&
               runEventLoopUntil([&] { return st->getUnconfirmedWrites().empty(); }, 30000);
    }

    /// Runs the menu command inside the program's event loop (the progress dialog lives in it) and waits
    /// for the verify's box; its text, empty with a failure when none came.
    wxString verifyBoxAfter(int command)
    {
        const size_t before = firmware.texts.size();
        frame->CallAfter([this, command] { menu(command); });
        wxString verify;
        EXPECT_TRUE(runEventLoopUntil(
            [&] {
                verify = firmware.box("Verify config", before);
                return !verify.empty();
            },
            120000))
            << (firmware.texts.size() > before ? firmware.texts.back() : wxString("no box"));
        return verify;
    }

    /// Config Verify of `file`.
    wxString verify(const wxString& file)
    {
        firmware.chosen = file;
        return verifyBoxAfter(idMenuConfigVerify);
    }

    /// The name the program gives the cell in its messages, with the load and engine speed of its row and
    /// column as the ECU's bins hold them, and what it says of the cell's two values.
    wxString cellName() const
    {
        MTConfigData* description = MTConfigHelper::getMTConfigData();
        const auto bin = [&](const char* name, int index, const char* unit) {
            const Symbol* bins = description->getSymbol(name);
            EXPECT_TRUE(bins && bins->m_pageNo == fw().vePage) << name;
            if (!bins)
                return wxString();
            const int raw = ecu.pageRam(fw().veEcuPage)[size_t(bins->m_offset + index)];
            return wxString::Format("%g %s", (raw + bins->m_trans) * bins->m_scale, unit);
        };
        return wxString::Format("veTable[%d] (row %d, column %d) at ", CellIndex, 5, 7) +
               bin(fw().loadBins, CellRow, "kPa") + wxString::FromUTF8(" \u00D7 ") +
               bin(fw().speedBins, CellCol, "rpm");
    }
    /// The question the exit asks about bytes not burnt (Cancel keeps the window), empty when it asks none.
    wxString unburntAtExit()
    {
        std::vector<wxString> asked;
        const MyApp::MessageBoxFn previous = MyApp::SetMessageBox(
            [&asked](const wxString& text, const wxString&, long style, const MsgDlgExtraButtonsObjArray&) {
                asked.push_back(text);
                return static_cast<int>((style & wxYES) ? wxYES : wxCANCEL);
            });
        frame->CallAfter([this] { menu(MainFrame::ID_MENU_EXIT); });
        wxString unburnt;
        runEventLoopUntil(
            [&] {
                for (const wxString& text : asked)
                    if (text.Contains("not burnt"))
                        unburnt = text;
                return !unburnt.empty();
            },
            30000);
        MyApp::SetMessageBox(previous);
        EXPECT_TRUE(wxTopLevelWindows.Find(frame)) << "the window went though the question was cancelled";
        return unburnt;
    }
    /// What the shown modal box said, which of its buttons the bus named focused, and how it was answered;
    /// empty while none was shown.
    struct Answered
    {
        wxString caption, text, focused, pressed;
        std::vector<wxString> buttons;
        /// Every object of the box the bus states focused.
        std::vector<wxString> focusedAll;
        /// Set by the test once it no longer waits for a box: the look stops.
        bool done = false;
        /// The summary a look saw shown: the next look comes after the box's own call that gives OK the
        /// keyboard as it shows (calls run in order), whether or not its window holds the display's keyboard.
        wxWindow* summaryShown = nullptr;
    };
    /// Answers the next modal message box that comes on the screen from inside its loop, with `answer`: a
    /// button's label pressed over the bus, "Escape" or "Return" typed, or "close" (the title bar's close
    /// box); looks until one came, the test set `done`, or two minutes went by.
    std::shared_ptr<Answered> answerNextBox(const wxString& answer)
    {
        auto seen = std::make_shared<Answered>();
        look(answer, seen, wxStopWatch());
        return seen;
    }

    /// The ECU's pages in the simulator's order, of its RAM or of its flash.
    std::vector<std::vector<unsigned char>> ecuPages(bool flash) const
    {
        std::vector<std::vector<unsigned char>> all;
        for (size_t page = 0;; ++page)
        {
            std::vector<unsigned char> bytes = flash ? ecu.pageFlash(page) : ecu.pageRam(page);
            if (bytes.empty())
                return all;
            all.push_back(bytes);
        }
    }
    /// The simulator's index of the 1.2.23 program page `page`.
    static size_t ecuPageOf1223(int page)
    {
        for (size_t i = 0; i < std::size(K7Pages1223); ++i)
            if (K7Pages1223[i].page == page)
                return i;
        return std::size(K7Pages1223);
    }
    /// Runs `road` inside the program's event loop with the next box answered by `answer` (see
    /// answerNextBox); what the box showed once the road returned, with a failure when it never did.
    std::shared_ptr<Answered> answerRoad(const std::function<void()>& road, const wxString& answer)
    {
        const std::shared_ptr<Answered> box = answerNextBox(answer);
        auto returned = std::make_shared<bool>(false);
        frame->CallAfter([road, returned] {
            road();
            *returned = true;
        });
        EXPECT_TRUE(runEventLoopUntil([&] { return *returned; }, 120000)) << "the road never returned";
        box->done = true;
        return box;
    }
    /// Every road that writes a configuration into the ECU, each with a file that changes one byte of it: the
    /// VE cell of the program's own save (the config roads and the filter of veTable), primePulse (an MSQ
    /// file) and an EEPROM member (a QuorCfg2 file); each summary is the real box.
    struct UploadRoads
    {
        struct Road
        {
            const char* what;
            wxString file;
            std::function<void()> start;
            const char* caption;
        };
        wxString file, msq, cfg2;
        /// The ECU's VE cell and EEPROM member before the uploads, and where that member lies.
        int held = 0, adc1Held = 0;
        size_t adc1 = 0;
        std::function<void()> uploadCfg2;
        NoItemsProject project;
        std::vector<Road> roads;
    };
    /// The program online on the ECU with its configuration saved, and `upload` filled; false with a failure
    /// otherwise. `upload` stays where it is while its roads are used.
    bool makeUploadRoads(UploadRoads& upload)
    {
        const wxString saved = startAndSave();
        if (saved.empty())
            return false;
        upload.held = veRam();
        upload.file = temp.write("work/cell.quorcfg", withPageByte(TempDir::read(saved), fw().vePage,
                                                                   cellOffset(), (upload.held + 5) % 256));
        const int prime = ecu.pageRam(ecuPageOf1223(5))[0];
        upload.msq = temp.write(
            "work/prime.msq",
            wxString::Format(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<msq xmlns=\"http://www.msefi.com/:msq\">\n"
                "<versionInfo firmware=\"1.2.23\" signature=\"QK7 1.2.23\"/>\n<page number=\"5\">\n"
                "  <constant name=\"primePulse_raw\">%d</constant>\n</page>\n</msq>\n",
                (prime + 3) % 256)
                .ToStdString());
        // A member of the EEPROM stretch the 1.2.23 ECU keeps (eeprom_shared at EEPROM byte 0xC0), by the
        // firmware files the first start installs.
        upload.adc1 = 0xC1;
        upload.adc1Held = ecu.eeprom()[upload.adc1];
        upload.cfg2 = temp.write("work/adc.quorcfg2",
                                 wxString::Format("# ConfigVersion: 2.0\n\neeprom_shared@adc1_type=%02x\n",
                                                  (upload.adc1Held + 7) % 256)
                                     .ToStdString());
        const wxString cfg2 = upload.cfg2;
        upload.uploadCfg2 = [this, cfg2] {
            wxVariantHash args;
            args["file"] = cfg2;
            WindowRegistry::OpenWindow("QuorCfg2Upload", frame, args);
        };
        firmware.filter = temp.write("work/filter.txt", "veTable\n");
        firmware.projectFiles = wxArrayString(1, &upload.file);
        firmware.realOkCancel = true;
        NoItemsProject* project = &upload.project;
        const wxString& file = upload.file;
        upload.roads = {
            {"Config upload", file, [this] { menu(idMenuConfigUpload); }, "Upload config"},
            {"Config Upload Advanced", file, [this] { menu(MENU_ID_CONFIGSWITCH_UPLOAD); }, "Upload config"},
            {"Upload Config Files", file, [this, project] { frame->UploadConfigFromProject(project); },
             "Upload config"},
            {"File > Open Config file, Upload", file,
             [this] {
                 promptAnswer = ConnectedConfigAnswer::Upload;
                 menu(MENU_ID_OPEN_QUORCFG);
             },
             "Upload config"},
            {"File > Open Config file, Upload Advanced", file,
             [this] {
                 promptAnswer = ConnectedConfigAnswer::UploadAdvanced;
                 menu(MENU_ID_OPEN_QUORCFG);
             },
             "Upload config"},
            {"Filtered config upload", file, [this] { menu(idMenuFilteredConfigUpload); },
             "Filtered Upload Config"},
            {"MSQ upload", upload.msq,
             [this] {
                 promptAnswer = ConnectedConfigAnswer::Upload;
                 menu(MENU_ID_OPEN_QUORCFG);
             },
             "Upload config"},
            {"Upload QuorCfg2", upload.cfg2, upload.uploadCfg2, "Upload QuorCfg2"},
        };
        return true;
    }
    /// What the status bar's first field reads on the accessibility bus.
    wxString statusOnTheBus() const { return AccessibleText::GetDescription(frame->GetStatusBar()); }
    /// How the summary took keys typed through the display (see typeRoad).
    struct Typed
    {
        /// The texts the prompter had kept before the road.
        size_t texts = 0;
        /// The box took Return, and was still asking after it; it took Escape after that.
        bool returned = false, stayed = false, escaped = false;
        /// Every object of the box the bus stated focused as Return was typed.
        std::vector<wxString> focusedAtReturn;
        /// The keys are typed; the road returned.
        bool typedKeys = false, done = false;
        wxWindow* shown = nullptr;
    };
    /// Runs `road` with its summary answered through the display's pointer and keyboard: a click in the list
    /// ("list") or the keyboard moved to Cancel ("Cancel"), or left on OK ("OK"), then Return; where the box
    /// still asks after Return, Escape. What the box took, once the road returned.
    std::shared_ptr<Typed> typeRoad(const std::function<void()>& road, const wxString& focus)
    {
        auto typed = std::make_shared<Typed>();
        typed->texts = firmware.texts.size();
        wxUIActionSimulator sim;
        // The box is looked at on a timer, not by calls queued one after another: those would keep the loop
        // from the display's events, the typed keys among them.
        wxTimer look;
        const wxStopWatch clock;
        // The first click goes at once.
        wxStopWatch clicked;
        clicked.Start(2000);
        look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { typeStep(focus, typed, sim, clock, clicked); });
        look.Start(20);
        auto returned = std::make_shared<bool>(false);
        frame->CallAfter([road, returned] {
            road();
            *returned = true;
        });
        EXPECT_TRUE(runEventLoopUntil([&] { return *returned; }, 120000)) << "the road never returned";
        look.Stop();
        typed->done = true;
        return typed;
    }
    void typeStep(const wxString& focus, const std::shared_ptr<Typed>& typed, wxUIActionSimulator& sim,
                  const wxStopWatch& clock, wxStopWatch& clicked)
    {
        if (typed->done)
            return;
        UploadSummaryDialog* box = nullptr;
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* summary = dynamic_cast<UploadSummaryDialog*>(top);
                summary && summary->IsModal() && summary->IsShownOnScreen())
                box = summary;
        // A box that never took the keys, or still asks long after them, is declined so that the test goes
        // on.
        if (clock.Time() > 90000)
        {
            if (box)
            {
                ADD_FAILURE() << "the summary still asks: keys typed " << typed->typedKeys;
                box->EndModal(wxID_CANCEL);
            }
            return;
        }
        // The box's own call that gives OK the keyboard as it shows comes before the next look.
        if (typed->typedKeys || !box || typed->shown != box)
        {
            typed->shown = box;
            return;
        }
        wxWindow* target = focus == "list"     ? static_cast<wxWindow*>(box->GetList())
                           : focus == "Cancel" ? static_cast<wxWindow*>(box->GetCancel())
                                               : static_cast<wxWindow*>(box->GetOk());
        // Keys go where the display's keyboard is: the box holds it once the bus states a control of it
        // focused.
        if (wxWindow::FindFocus() != target || AccessibleText::FocusedObjects(box).empty())
        {
            // The list takes the keyboard as a user gives it, by a click; a click on Cancel would press it,
            // so the keyboard is moved there. A click lost on its way is given again.
            if (focus == "list" && clicked.Time() > 1000)
            {
                const wxRect list = box->GetList()->GetScreenRect();
                sim.MouseMove(list.GetPosition() + wxSize(list.width / 2, list.height / 2));
                sim.MouseClick();
                clicked.Start();
            }
            else if (focus != "list")
                target->SetFocus();
            return;
        }
        typed->typedKeys = true;
        typed->focusedAtReturn = AccessibleText::FocusedObjects(box);
        wxWeakRef<wxWindow> held(box);
        // Recorded where the key comes first, the focused control, before it goes up to the box's own
        // handler; whether the box still asks is seen after that.
        target->Bind(wxEVT_CHAR_HOOK, [this, typed, held](wxKeyEvent& event) {
            event.Skip();
            if (event.GetKeyCode() == WXK_ESCAPE)
            {
                typed->escaped = true;
                return;
            }
            if (event.GetKeyCode() != WXK_RETURN)
                return;
            typed->returned = true;
            frame->CallAfter([typed, held] {
                auto* dialog = dynamic_cast<wxDialog*>(held.get());
                typed->stayed = dialog && dialog->IsModal();
                if (typed->stayed)
                    wxUIActionSimulator().Char(WXK_ESCAPE);
            });
        });
        sim.Char(WXK_RETURN);
    }
    /// The byte `raw` of the description's value `name` as the windows show it (its scale, translation and
    /// digits).
    static wxString shown(const char* name, int raw)
    {
        const Symbol* symbol = MTConfigHelper::getMTConfigData()->getSymbol(name);
        EXPECT_TRUE(symbol) << name;
        return symbol ? wxString::FromCDouble(symbol->rawToValue(raw), symbol->m_digits) : wxString();
    }
    /// The test runs on a display of its own (own_display.sh), where no other test's window takes the
    /// keyboard.
    static bool ownDisplay() { return wxGetEnv("QUOR_SCREEN", nullptr); }
    static wxString values(int file, int ecu)
    {
        return wxString::Format("the file %d, the ECU %d", file, ecu);
    }

    MainFrame* frame = nullptr;
    QuorDeskController* controller = nullptr;
    STDataMgrFacade* st = nullptr;
    const Symbol* ve = nullptr;
    FirmwareBoxes firmware;
    /// Changes the 1.2.23 ECU's pages before the program meets it (by program page id).
    std::function<void(int page, std::vector<unsigned char>& bytes)> pageEdit;
    wxString chosen;
    ConnectedConfigAnswer promptAnswer = ConnectedConfigAnswer::Upload;

    /// Every SharesOfChangedLines-th of the changed-line shapes from `share` on, on every road a file takes
    /// (Config Verify, Config upload, File > Open Config file offline): each judged alike, nothing written
    /// that is refused.
    void everyRoadJudgesChangedLines(size_t share);
    static constexpr size_t SharesOfChangedLines = 6;
    /// The rows of filters naming bit fields, every other one from `share` on.
    void filteredBitFieldsWriteOnlyTheirBits(size_t share);

private:
    void look(const wxString& answer, const std::shared_ptr<Answered>& seen, const wxStopWatch& clock)
    {
        frame->CallAfter([this, answer, seen, clock] {
            if (seen->done || clock.Time() > 120000)
                return;
            for (wxWindow* top : wxTopLevelWindows)
            {
                // The program's message boxes, and an upload's summary once it has given OK the keyboard.
                auto* summary = dynamic_cast<UploadSummaryDialog*>(top);
                wxDialog* box =
                    summary ? static_cast<wxDialog*>(summary) : dynamic_cast<bcMessageDialog*>(top);
                if (!box || !box->IsModal() || !box->IsShownOnScreen())
                    continue;
                if (summary && seen->summaryShown != summary)
                {
                    seen->summaryShown = summary;
                    continue;
                }
                seen->caption = AccessibleText::GetName(box);
                seen->text = AccessibleText::GetDescription(box);
                seen->buttons = AccessibleText::PushButtonNames(box);
                seen->focused = AccessibleText::FocusedPushButton(box);
                seen->focusedAll = AccessibleText::FocusedObjects(box);
                seen->done = true;
                if (answer == "close")
                {
                    seen->pressed = answer;
                    box->Close();
                }
                else if (answer == "Escape" || answer == "Return")
                {
                    wxKeyEvent key(wxEVT_CHAR_HOOK);
                    key.m_keyCode = answer == "Escape" ? WXK_ESCAPE : WXK_RETURN;
                    key.SetEventObject(box);
                    seen->pressed = answer;
                    box->GetEventHandler()->ProcessEvent(key);
                }
                else if (!AccessibleText::PressPushButton(box, answer).empty())
                    seen->pressed = answer;
                else
                    box->EndModal(wxID_NONE);
                return;
            }
            look(answer, seen, clock);
        });
    }
    FirmwareUiPrompter* m_previousPrompter;
    std::unique_ptr<FileCommandServices::Scope> m_files;
};

// The cable pulled while Config Verify reads the ECU: the read the link's end gave up holds the pages as they
// were before, so comparing it would judge the file against no read at all. The verify says the link went
// and names no result of a comparison.
TEST_P(TuneVerifyOnline, AVerifyWhoseReadTheLinkEndsSaysSoAndComparesNothing)
{
    ASSERT_TRUE(startOnTheEcu());
    const wxString file = temp.file("work/tune.quorcfg");
    ASSERT_FALSE(saveConfig(file).empty());
    // Pulled by the ECU's own thread as it answers the verify's first page read: a pull from here could
    // come after the read's end on a loaded machine.
    const unsigned line = ecu.connection();
    ecu.faults().pullAtPageReads = ecu.pageReads() + 1;
    const wxString said = verify(file);
    ASSERT_EQ(line + 1, ecu.connection()) << "the verify read no page";
    EXPECT_FALSE(said.StartsWith("Verify config was successful!")) << said;
    EXPECT_TRUE(
        said.StartsWith("Tools > Firmware > Config verify was not finished: the link to the ECU was lost"))
        << said;
    EXPECT_TRUE(said.Contains("Nothing of the file was compared")) << said;
    // No list of a comparison: what the file does not give, or holds otherwise, was never looked at.
    EXPECT_FALSE(said.Contains("Not compared: the file gives")) << said;
    EXPECT_FALSE(said.Contains("The file gives no values for")) << said;
    EXPECT_FALSE(said.Contains("other than the file gives")) << said;
}

TEST_P(TuneVerifyOnline, AVerifySaysSuccessOnlyWhenTheEcuHoldsEveryByteOfTheFile)
{
    ASSERT_TRUE(startOnTheEcu());
    const int held = veRam();
    const wxString file = temp.file("work/tune.quorcfg");
    ASSERT_FALSE(saveConfig(file).empty());
    const wxString same = verify(file);
    EXPECT_TRUE(same.StartsWith("Verify config was successful!")) << same;

    // The file one byte off: the byte of the cell in its page line.
    const std::string off = withPageByte(TempDir::read(file), fw().vePage, cellOffset(), held + 5);
    ASSERT_FALSE(off.empty()) << "no page line holds the VE table's cell";
    const wxString offFile = temp.write("work/off.quorcfg", off);
    const wxString fileOff = verify(offFile);
    EXPECT_TRUE(fileOff.StartsWith("Verify config failed!")) << fileOff;
    EXPECT_TRUE(fileOff.Contains(cellName() + ": " + values(held + 5, held))) << fileOff;

    // A value the file names one byte off (the first named one; a description without a header names
    // none): the verify names it once, however many ways it compares it.
    const std::string saved = TempDir::read(file);
    for (const wxString& line : wxSplit(wxString::FromUTF8(saved), '\n', 0))
    {
        unsigned long value = 0;
        if (line.StartsWith("#") || line.Contains("[") || !line.Contains("=") ||
            !line.AfterFirst('=').Trim().ToULong(&value, 16) || value > 0xFE)
            continue;
        const wxString name = line.BeforeFirst('=');
        std::string changed = saved;
        const std::string was = (line + "\n").ToStdString();
        changed.replace(changed.find(was), was.size(),
                        (name + wxString::Format("=%02X\n", static_cast<int>(value + 1))).ToStdString());
        const wxString scalarOff = verify(temp.write("work/scalar.quorcfg", changed));
        EXPECT_TRUE(scalarOff.StartsWith("Verify config failed!")) << scalarOff;
        size_t times = 0;
        for (size_t at = scalarOff.find(" " + name + ":"); at != wxString::npos;
             at = scalarOff.find(" " + name + ":", at + 1))
            ++times;
        EXPECT_EQ(1u, times) << name << " named " << times << " times:\n" << scalarOff;
        break;
    }

    // A byte of bit fields that the firmware's header names by its first field, its line changed in one
    // field's bits: the verify names that field with its own two values, and neither the other field nor
    // the byte's whole value under the line's name ("roadspeed_divider_speed1 / roadspeed_divider_speed2:
    // the file 88, the ECU 87", or "kpa_config_resolution: ..." where only kpafac_unit differs).
    struct FieldRow
    {
        const char* line;
        unsigned char flip;
        const char* field;
        const char* untold;
    };
    const FieldRow fieldRows[] = {
        {"roadspeed_divider_speed1", 0x01, "roadspeed_divider_speed1", "roadspeed_divider_speed2"},
        {"roadspeed_divider_speed1", 0x30, "roadspeed_divider_speed2", "roadspeed_divider_speed1"},
        {"kpa_config_resolution", 0x10, "kpafac_unit", "kpa_config_resolution"},
    };
    for (const FieldRow& row : fieldRows)
    {
        if (fw().kind != Kind::FirstStart)
            break;
        SCOPED_TRACE(row.field);
        const Symbol* field = MTConfigHelper::getMTConfigData()->getSymbol(row.field);
        ASSERT_TRUE(field && field->m_bitLo >= 0) << row.field;
        const int byte = st->m_deviceModel->getRawData(field->m_pageNo, field->m_offset);
        const std::string changed = withFirstCell(saved, row.line, byte ^ row.flip);
        ASSERT_FALSE(changed.empty()) << "no line " << row.line;
        const wxString said = verify(temp.write("work/field.quorcfg", changed));
        const auto bits = [field](int value) {
            return (value >> field->m_bitLo) & ((1 << (field->m_bitHi - field->m_bitLo + 1)) - 1);
        };
        const wxString words =
            "\n  " + wxString(row.field) + ": " + values(bits(byte ^ row.flip), bits(byte)) + "\n";
        EXPECT_TRUE(said.StartsWith("Verify config failed!\nThe ECU holds 1 value(s) other than the file "
                                    "gives:" +
                                    words))
            << words << "\nnot at the start of:\n"
            << said;
        EXPECT_FALSE(said.Contains(row.untold)) << said;
    }

    // Each row tells the value that differs by its own bits, and the count counts values. A byte whose
    // fields the file gives as the ECU holds them, only the bits no value holds otherwise: no field is told
    // (nor the byte's whole value under their names, "mapProportion / tpsdot_kpadot_conf: the file 199, the
    // ECU 57"), those bits are, apart. A value of 16 bits whose two bytes both differ: one row with its two
    // values, not two rows of its bytes under its name counted as two values.
    struct ValueRow
    {
        /// The lines changed: the bits inverted in each one's first cell.
        std::vector<std::pair<const char*, unsigned char>> flips;
        wxString told;
        const char* untold;
    };
    if (fw().kind == Kind::FirstStart)
    {
        MTConfigData* description = MTConfigHelper::getMTConfigData();
        const Symbol* field = description->getSymbol("mapProportion");
        const Symbol* wide = description->getSymbol("inj_size");
        ASSERT_TRUE(field && field->m_pageNo == 5 && field->m_offset == 43 && field->m_bitLo == 0);
        ASSERT_TRUE(wide && wide->m_pageNo == 9 && wide->m_offset == 136 && wide->m_sizeOf == 2);
        const auto held = [this](int page, int offset) {
            return st->m_deviceModel->getRawData(page, offset);
        };
        const int fields = held(5, 43), high = held(9, 136), low = held(9, 137);
        const ValueRow valueRows[] = {
            {{{"mapProportion", 0xC0}},
             wxString::Format("page 5, offset 43, the bits no value holds (FE): the file %02X, the ECU %02X",
                              (fields ^ 0xC0) & 0xFE, fields & 0xFE),
             "mapProportion"},
            {{{"inj_size[0]", 0x01}, {"inj_size[1]", 0x80}},
             "inj_size: " + values((high ^ 0x01) * 256 + (low ^ 0x80), high * 256 + low),
             "inj_size["},
        };
        for (const ValueRow& row : valueRows)
        {
            SCOPED_TRACE(row.told.ToStdString());
            std::string changed = saved;
            for (const auto& flip : row.flips)
            {
                const wxString line = flip.first;
                wxString cell;
                for (const wxString& each : wxSplit(wxString::FromUTF8(changed), '\n', 0))
                    if (each.BeforeFirst('=') == line)
                        cell = each.AfterFirst('=').Trim().BeforeFirst(' ');
                unsigned long value = 0;
                ASSERT_TRUE(cell.ToULong(&value, 16)) << "no line " << line;
                changed = withFirstCell(changed, line, static_cast<int>(value) ^ flip.second);
            }
            const wxString said = verify(temp.write("work/value.quorcfg", changed));
            EXPECT_TRUE(said.StartsWith("Verify config failed!\nThe ECU holds 1 value(s) other than the file "
                                        "gives:\n  " +
                                        row.told + "\n"))
                << row.told << "\nnot at the start of:\n"
                << said;
            EXPECT_FALSE(said.Contains(row.untold)) << said;
        }
    }

    // The ECU's cell changed after the save: the saved file no longer holds what the ECU does.
    ASSERT_TRUE(sendCell(held + 7));
    const wxString ecuOff = verify(file);
    EXPECT_TRUE(ecuOff.StartsWith("Verify config failed!")) << ecuOff;
    EXPECT_TRUE(ecuOff.Contains(cellName() + ": " + values(held, held + 7))) << ecuOff;
    EXPECT_EQ(held + 7, veRam()) << "a verify wrote to the ECU";

    // The one byte sent and not burnt is asked about on exit in plain words; Cancel keeps the window.
    std::vector<wxString> asked;
    const MyApp::MessageBoxFn previous = MyApp::SetMessageBox(
        [&asked](const wxString& text, const wxString&, long style, const MsgDlgExtraButtonsObjArray&) {
            asked.push_back(text);
            return static_cast<int>((style & wxYES) ? wxYES : wxCANCEL);
        });
    frame->CallAfter([this] { menu(MainFrame::ID_MENU_EXIT); });
    const auto unburnt = [&asked] {
        for (const wxString& text : asked)
            if (text.Contains("not burnt"))
                return text;
        return wxString();
    };
    EXPECT_TRUE(runEventLoopUntil([&] { return !unburnt().empty(); }, 30000)) << "no question at exit";
    MyApp::SetMessageBox(previous);
    EXPECT_TRUE(unburnt().StartsWith("The ECU holds 1 changed byte in its RAM that is not burnt into its "
                                     "flash.\nIt is lost when the ECU is switched off."))
        << unburnt();
    EXPECT_TRUE(wxTopLevelWindows.Find(frame)) << "the window went though the question was cancelled";
}

TEST_P(TuneVerifyOnline, AnUploadWritesTheByteTheEcuChangedCountsItAndWritesNothingElse)
{
    ASSERT_TRUE(startOnTheEcu());
    const int held = veRam();
    const wxString file = temp.file("work/tune.quorcfg");
    ASSERT_FALSE(saveConfig(file).empty());
    std::vector<std::vector<unsigned char>> saved;
    for (size_t page = 0;; ++page)
    {
        const std::vector<unsigned char> bytes = ecu.pageRam(page);
        if (bytes.empty())
            break;
        saved.push_back(bytes);
    }
    ASSERT_TRUE(sendCell(held + 5));
    const size_t warnings = firmware.versions.size();
    const int writes = ecu.writesApplied();
    const size_t before = firmware.texts.size();

    chosen = file;
    const wxString verified = verifyBoxAfter(MENU_ID_OPEN_QUORCFG);
    EXPECT_TRUE(verified.StartsWith("Verify config was successful!")) << verified;
    EXPECT_TRUE(verified.Contains("\n1 value byte(s) written.")) << verified;
    EXPECT_EQ(held, veRam()) << "the file's byte did not land";

    // The summary before the upload says only what is true of the program's own file: it gives every
    // value, by name or by place, so it is a whole configuration, and its VE table is the ECU's size.
    const wxString summary = firmware.box("Upload config", before);
    EXPECT_FALSE(summary.empty()) << "no summary before the upload";
    EXPECT_FALSE(summary.Contains("missing")) << summary;
    EXPECT_TRUE(summary.Contains("\nConfig type:  FULL")) << summary;
    EXPECT_TRUE(summary.Contains(wxString("\nECU table size:") + fw().veSize + "\n")) << summary;
    EXPECT_TRUE(summary.Contains(wxString("\nConfig table size:") + fw().veSize)) << summary;

    // The upload settles: one byte written in all, the ECU holds the file's pages, and the firmware's
    // missing header is not told again.
    ASSERT_TRUE(runEventLoopUntil([&] { return st->getUnconfirmedWrites().empty(); }, 60000));
    runEventLoopFor(500);
    EXPECT_EQ(writes + 1, ecu.writesApplied());
    for (size_t page = 0; page < saved.size(); ++page)
        EXPECT_EQ(saved[page], ecu.pageRam(page)) << "the ECU's page " << page << " is not the file's";
    EXPECT_EQ(warnings, firmware.versions.size()) << "the missing header was told again after the upload";
}

TEST_P(TuneVerifyOnline, SaveConfigFileSaysWhereTheFileWentAndWhoseValuesItHolds)
{
    ASSERT_TRUE(startOnTheEcu());
    const int held = veRam();
    const wxString first = temp.file("work/first.quorcfg");
    EXPECT_EQ("first.quorcfg saved: the ECU's values", saveConfig(first));

    // A change typed and not sent: the file holds the program's values, and says so.
    st->setModelData(*ve, CellRow, CellCol, held + 3);
    EXPECT_EQ("typed.quorcfg saved: the program's values, with changes not sent to the ECU",
              saveConfig(temp.file("work/typed.quorcfg")));
    st->setModelData(*ve, CellRow, CellCol, held);

    // The ECU falls silent: the save still goes, and says it holds the program's last copy.
    ecu.faults().silent = true;
    ASSERT_TRUE(runEventLoopUntil([&] { return !controller->isECUOnline(); }, 90000))
        << "the program did not notice the silent ECU";
    EXPECT_EQ("silent.quorcfg saved: the program's last copy, the ECU is not answering",
              saveConfig(temp.file("work/silent.quorcfg")));
    ecu.faults().silent = false;
}

// The shipped sample configuration of another firmware, uploaded: the ECU sees no write, and the boxes say
// why instead of that the ECU held the file's values.
TEST_P(TuneVerifyOnline, AnotherFirmwaresFileIsNotWrittenAndTheBoxesSayWhy)
{
    ASSERT_TRUE(startOnTheEcu());
    const wxString other = fw().kind == Kind::FirstStart ? "1.1.90" : "1.2.23";
    // The build's samples beside the program, copied where the user's files are.
    const wxString shipped =
        wxFileName(QUORDESK_PROGRAM).GetPath() + "/defaultfirmwareconfigs/config_" + other + ".quorcfg";
    ASSERT_TRUE(wxFileName::FileExists(shipped)) << shipped;
    chosen = temp.write("work/config_" + other + ".quorcfg", TempDir::read(shipped));
    ASSERT_TRUE(wxFileName::FileExists(chosen)) << chosen;
    const int writes = ecu.writesApplied();
    const size_t before = firmware.texts.size();
    frame->CallAfter([this] { menu(MENU_ID_OPEN_QUORCFG); });
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            for (size_t i = before; i < firmware.texts.size(); ++i)
                if (firmware.captions[i].StartsWith("Verify config") ||
                    firmware.texts[i].StartsWith("The configuration was not uploaded"))
                    return true;
            return false;
        },
        120000));
    runEventLoopFor(500);
    EXPECT_EQ(writes, ecu.writesApplied()) << "the ECU saw writes";
    wxString boxes;
    for (size_t i = before; i < firmware.texts.size(); ++i)
        boxes += firmware.captions[i] + ": " + firmware.texts[i] + "\n";
    for (const char* untrue : {"already held", "value byte(s) written", "What was written"})
        EXPECT_FALSE(boxes.Contains(untrue)) << boxes;
    if (fw().kind == Kind::UserPlaced)
    {
        // Without the firmware's header the file's named values have no place: refused before the upload.
        EXPECT_TRUE(boxes.Contains("The configuration was not uploaded:")) << boxes;
        EXPECT_TRUE(boxes.Contains("no firmware header for version " + wxString(fw().version))) << boxes;
        return;
    }
    const wxString summary = firmware.box("Upload config", before);
    EXPECT_TRUE(summary.Contains("\nConfig type:  PARTIAL (the file gives 0 of the ")) << summary;
    const wxString verified = firmware.box("Verify config", before);
    EXPECT_TRUE(verified.StartsWith("Verify config failed!\nNothing was written: ")) << verified;
    EXPECT_TRUE(verified.Contains("The file was written for firmware " + other + "; the ECU runs " +
                                  fw().version + "."))
        << verified;
}

// The program's own file with one table line a cell longer than its table, uploaded: the ECU sees no write,
// and the file is refused in one box that names the line before anything else is shown (the summary before
// the upload said its calibration data would be written, above the refusal).
TEST_P(TuneVerifyOnline, AFileWithATableLineLongerThanItsTableWritesNothingAndItsBoxesSaySo)
{
    // Only 1.2.23, with its firmware header, is saved with its tables by name; the other two firmwares'
    // files give their pages by place.
    if (fw().kind != Kind::FirstStart)
        return;
    ASSERT_TRUE(startOnTheEcu());
    const wxString saved = temp.file("work/tune.quorcfg");
    ASSERT_FALSE(saveConfig(saved).empty());
    wxArrayString lines = wxSplit(wxString(TempDir::read(saved)), '\n', 0);
    wxString key;
    for (wxString& line : lines)
    {
        // A table's row of cells ("h[1]=01 02 ..."), not a page's bytes by place ("page2[00]=...") nor one
        // byte of a wider value ("inj_size[0]=00").
        if (!line.StartsWith("page") && line.BeforeFirst('=').EndsWith("]") &&
            line.AfterFirst('=').Trim().Contains(" "))
        {
            key = line.BeforeFirst('=');
            line.Trim();
            line += " AA";
            break;
        }
    }
    ASSERT_FALSE(key.empty()) << "the saved file has no table line";
    chosen = temp.write("work/long.quorcfg", wxJoin(lines, '\n', 0).ToStdString());
    const int writes = ecu.writesApplied();
    const size_t before = firmware.texts.size();
    frame->CallAfter([this] { menu(MENU_ID_OPEN_QUORCFG); });
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            for (size_t i = before; i < firmware.texts.size(); ++i)
                if (firmware.captions[i].StartsWith("Verify config") ||
                    firmware.texts[i].StartsWith("The configuration was not uploaded"))
                    return true;
            return false;
        },
        120000));
    EXPECT_EQ(writes, ecu.writesApplied()) << "the ECU saw writes";
    ASSERT_EQ(before + 1, firmware.texts.size()) << firmware.texts.back();
    const wxString refused = firmware.texts.back();
    EXPECT_EQ("Upload config", firmware.captions.back());
    EXPECT_FALSE(refused.Contains("will be written")) << refused;
    EXPECT_TRUE(refused.StartsWith("The configuration was not uploaded:\n" + chosen + ":")) << refused;
    EXPECT_TRUE(refused.Contains("of table line \"" + key + "\" is past the ")) << refused;
}

// The program's own file with one line given other cells than what it names, on every road a file takes:
// Config Verify and Config upload against the ECU, then File > Open Config file offline. Each is refused in
// one box with the file, the line and the first cell missing or past the end; the ECU sees no write, store or
// burn and its pages stay as they were; no box says a write happens or succeeded; offline, what was shown
// stays shown. Each of these lines used to be taken: a row one cell short was dropped whole under
// "successful", a page line one byte short was written in part and the table said to keep its own, one a byte
// long lost its last byte to the next line, a one-byte value given two cells kept the first, and another
// firmware's or a headerless file's row of other cells was left out without a word. So are a line given
// twice (of each kind; the later one was written and burnt under "successful"), a page line over a byte a
// named value gives, and a page line on a page the ECU has not or past its page's bytes. A table letter the
// firmware has no table of is told on the roads that take the file (its bytes reached nothing without a
// word), and tabs between cells read as the spaces they stand for (they refused table lines only). Blanks
// around "=" read alike: a line written "primePulse= 40", "name = value" or "name=<TAB>value" was passed
// over and its value burnt from the default configuration; now the ECU holds the file's bytes or its own,
// and a whole file so reads whole.
void TuneVerifyOnline::everyRoadJudgesChangedLines(size_t share)
{
    ASSERT_TRUE(startOnTheEcu());
    const wxString saved = temp.file("work/tune.quorcfg");
    ASSERT_FALSE(saveConfig(saved).empty());
    const wxArrayString lines = wxSplit(wxString(TempDir::read(saved)), '\n', 0);
    const auto find = [&lines](const wxString& key) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].BeforeFirst('=') == key)
                return i;
        return lines.size();
    };
    // The page line that holds the VE table's cell, and the last page line of its page.
    const wxString pagePrefix = wxString::Format("page%d[", fw().vePage);
    size_t cellLine = lines.size(), lastLine = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
    {
        unsigned long start = 0;
        if (!lines[i].StartsWith(pagePrefix) ||
            !lines[i].Mid(pagePrefix.size()).BeforeFirst(']').ToULong(&start, 16))
            continue;
        lastLine = i;
        const size_t cells = wxSplit(wxString(lines[i].AfterFirst('=')).Trim(), ' ', 0).size();
        if (int(start) <= cellOffset() && cellOffset() < int(start + cells))
            cellLine = i;
    }
    ASSERT_LT(cellLine, lines.size()) << "no page line holds the VE table's cell";
    enum Change
    {
        Short,
        Long,
        /// The line kept, `extra` given right after it.
        Twice,
        /// `extra` given after the file's last line.
        Append,
        /// Every blank between cells of the file a tab, and one after the last cell.
        Tabs,
        /// `extra` in place of the line's "=", and each of its cells' bytes other (the bits of `flip`
        /// turned).
        Spaced,
        /// `extra` in place of the "=" of every line of the file.
        SpacedAll,
        /// `extra` in place of the line's cells.
        Value
    };
    /// What every road does with the file.
    enum Outcome
    {
        /// Refused, nothing taken.
        Refused,
        /// Taken, and the line that lands on nothing is told: offline in the box of what reached no value,
        /// on Config Verify as what was not compared.
        Told,
        /// Taken whole, as the file it was made from.
        Taken,
        /// Taken whole, its changed line's bytes written into the ECU and burnt; every other byte of the
        /// ECU stays its own.
        Written
    };
    enum File
    {
        Own,
        OtherFirmware,
        NoFirmwareLine
    };
    struct Shape
    {
        wxString what;
        size_t at; ///< the line changed
        Change change;
        File file;
        wxString told;               ///< what the refusal says of the line, after its file and line number
        wxString extra = wxString(); ///< the line Twice or Append gives, what Spaced puts for "="
        Outcome outcome = Refused;
        int flip = 1;
    };
    // A byte two lines give is refused as given twice, a value written in more digits than a byte's as a
    // malformed number, any other line as out of range.
    const auto refusalKind = [](const Shape& shape) {
        const bool twice = shape.what.Contains("given twice") || shape.what.Contains("over a named value");
        if (shape.what.Contains("leading zero"))
            return wxString(": malformed number: ");
        if (shape.what.Contains("without its header"))
            return wxString(": missing part: ");
        return wxString(twice ? ": given twice: " : ": out of range: ");
    };
    const auto key = [&lines](size_t at) { return lines[at].BeforeFirst('='); };
    std::vector<Shape> shapes = {
        {"the page line of a VE cell one byte short", cellLine, Short, Own,
         "of page line \"" + key(cellLine) + "\" is missing: the line ends inside veTable"},
        {"the page line of a VE cell one byte long", cellLine, Long, Own,
         "cell 17 \"AA\" of page line \"" + key(cellLine) + "\" is past the bytes it gives"},
        {"the VE page's last page line one byte long", lastLine, Long, Own,
         "of page line \"" + key(lastLine) + "\""},
        // A blank right after "=" marked a line passed over: its bytes were left as the ECU had them, or
        // filled from the default configuration and burnt; a whole file so read as giving nothing.
        {"every line written name= value", lines.size(), SpacedAll, Own, "", "= ", Taken},
        {"every line written name = value", lines.size(), SpacedAll, Own, "", " = ", Taken},
        {"every line written name=<TAB>value", lines.size(), SpacedAll, Own, "", "=\t", Taken},
    };
    if (fw().kind == Kind::FirstStart)
    {
        const size_t h2 = find("h[2]"), eeprom = find("eeprom_area[0]"), stim = find("stimperiod_min[0]"),
                     inj = find("inj_size[1]");
        ASSERT_TRUE(h2 < lines.size() && eeprom < lines.size() && stim < lines.size() && inj < lines.size());
        const std::vector<Shape> named = {
            {"an h row one cell short", h2, Short, Own,
             "cell 8 of table line \"h[2]\" is missing: the line gives 7 of the 8 cells of a row of table "
             "h2"},
            {"an h row one cell long", h2, Long, Own,
             "cell 9 \"AA\" of table line \"h[2]\" is past the 8 cells of a row of table h2"},
            {"the EEPROM area one byte short", eeprom, Short, Own,
             "cell 64 of table line \"eeprom_area[0]\" is missing: the file gives 63 of the 64 bytes of the "
             "EEPROM "
             "area"},
            {"the EEPROM area one byte long", eeprom, Long, Own,
             "cell 65 \"AA\" of table line \"eeprom_area[0]\" is past the 64 bytes of the EEPROM area"},
            {"a byte of a two-byte value given two cells", stim, Long, Own,
             "cell 2 \"AA\" of value line \"stimperiod_min[0]\" is past its value: stimperiod_min[0] is one "
             "byte"},
            {"the other byte of a two-byte value given two cells", inj, Long, Own,
             "cell 2 \"AA\" of value line \"inj_size[1]\" is past its value"},
            {"an h row one cell short in a file naming firmware 1.1.90", h2, Short, OtherFirmware,
             "cell 8 of table line \"h[2]\" is missing"},
            {"an h row one cell long in a file without firmware lines", h2, Long, NoFirmwareLine,
             "cell 9 \"AA\" of table line \"h[2]\" is past the 8 cells of a row of table h2"},
        };
        shapes.insert(shapes.end(), named.begin(), named.end());
        const size_t prime = find("primePulse");
        ASSERT_LT(prime, lines.size());
        const wxString eepromLine = wxString(lines[eeprom]).Trim();
        // A line given twice, of each kind, and a page line over a named value: the later line's bytes were
        // written and burnt under "successful".
        const std::vector<Shape> again = {
            {"a value given twice", prime, Twice, Own,
             "cell 1 \"28\" of value line \"primePulse\" gives page 5 byte 0 again: value line "
             "\"primePulse\" "
             "(line ",
             "primePulse=28"},
            {"a byte of a two-byte value given twice", stim, Twice, Own,
             "of value line \"stimperiod_min[0]\" gives page ", "stimperiod_min[0]=01"},
            {"an h row given twice", h2, Twice, Own, "cell 1 \"01\" of table line \"h[2]\" gives page ",
             "h[2]=01 02 03 04 05 06 07 08"},
            {"the EEPROM area given twice", eeprom, Twice, Own,
             "of table line \"eeprom_area[0]\" gives page ", eepromLine},
            {"a page line over a named value", lines.size(), Append, Own,
             "cell 1 \"40\" of page line \"page5[0]\" gives page 5 byte 0, which value line \"primePulse\" "
             "(line ",
             "page5[0]=40"},
            // Lines that land on no byte of the description were dropped without a word.
            {"a page the firmware lacks", lines.size(), Append, Own,
             "cell 1 \"80\" of page line \"page40[0]\" gives page 40 byte 0, and firmware 1.2.23 has no page "
             "40",
             "page40[0]=80 81 82 83 84 85 86 87 88 89 8A 8B 8C 8D 8E 8F"},
            {"a page line past its page's last value", lines.size(), Append, Own,
             "cell 16 \"8F\" of page line \"page9[F0]\" gives page 9 byte FF, past the 255 bytes of page 9",
             "page9[F0]=80 81 82 83 84 85 86 87 88 89 8A 8B 8C 8D 8E 8F"},
            {"a table letter the firmware has no table of", lines.size(), Append, Own, "q[0] (line ",
             "q[0]=01 02 03 04", Told},
            // A tab was refused on table lines only.
            {"tabs between and after the cells of every line", lines.size(), Tabs, Own, "", "", Taken},
        };
        shapes.insert(shapes.end(), again.begin(), again.end());
        // One judge on every road: Config Verify refuses what the upload and File > Open refuse (a value
        // past its byte it compared as a different value, and it read "040" where a page line's "02C" is
        // refused), and each road tells a line of no value by its file and line, its key as written (a
        // control byte or a NUL shown, a key of a megabyte cut with an ellipsis). Verify told such a line
        // by its name alone, a control byte unseen, a NUL ending the words, a megabyte key filling the box.
        const std::string megabyte(1 << 20, 'k');
        const std::vector<Shape> judged = {
            {"a value past its byte", prime, Value, Own,
             "cell 1 \"140\" of value line \"primePulse\" is past its byte: primePulse = 320 does not fit a "
             "byte",
             "140"},
            {"a value written with a leading zero", prime, Value, Own,
             "cell 1 \"040\" of value line \"primePulse\" is no byte as a file writes one", "040"},
            {"a line of a name the firmware has not", lines.size(), Append, Own, "page+2[10] (line ",
             "page+2[10]=01", Told},
            {"a name with a control byte", lines.size(), Append, Own, "prime\\x01Pulse (line ",
             "prime\x01Pulse=28", Told},
            {"a name with a NUL", lines.size(), Append, Own, "prime\\x00Pulse (line ",
             wxString("prime\0Pulse=28", 14), Told},
            {"a name of a megabyte", lines.size(), Append, Own,
             wxString(megabyte.substr(0, 60)) + wxString::FromUTF8("\u2026") + " (line ", megabyte + "=01",
             Told},
        };
        shapes.insert(shapes.end(), judged.begin(), judged.end());
        unsigned long own = 0;
        ASSERT_TRUE(wxString(lines[prime].AfterFirst('=')).Trim().ToULong(&own, 16)) << lines[prime];
        const auto primeTold = [own](int flip) {
            return "primePulse: the file " + shown("primePulse", int(own) ^ flip) + ", the ECU ";
        };
        const std::vector<Shape> spaced = {
            {"a value written primePulse= 40", prime, Spaced, Own, primeTold(1), "= ", Written, 1},
            {"a value written primePulse = 40", prime, Spaced, Own, primeTold(2), " = ", Written, 2},
            {"a value written primePulse=<TAB>40", prime, Spaced, Own, primeTold(4), "=\t", Written, 4},
            {"an h row written h[2]= 3B 3E", h2, Spaced, Own, "", "= ", Written},
        };
        shapes.insert(shapes.end(), spaced.begin(), spaced.end());
    }
    // Without the firmware's header a named line is refused by its file and line: the refusal named no
    // line, and a line meant as a page line that the reader takes for a named one could not be found.
    if (fw().kind == Kind::UserPlaced)
        shapes.push_back({"a named line of a firmware without its header", lines.size(), Append,
                          NoFirmwareLine,
                          "no firmware header for version " + wxString(fw().version) +
                              ": the file's 1 named values are placed by it, the first of them by value line "
                              "\"page+2[0]\"",
                          "page+2[0]=01"});
    // Last, as they change the ECU's bytes.
    shapes.push_back(
        {"the page line of a VE cell written page[..]= 3B 3E", cellLine, Spaced, Own, "", "= ", Written});
    // This start takes every sixth shape from `share` on, in their order. Each road of each shape is a
    // verify or an upload over the link, a few hundred requests and answers, and on a busy machine every
    // answer waits for the processor: a third of the first start's list over every road took 113 s of its
    // entry's 120 in a loaded `make test` (20 s beside busy loops alone), so six starts share it.
    std::vector<Shape> taken;
    for (size_t n = share; n < shapes.size(); n += SharesOfChangedLines)
        taken.push_back(shapes[n]);
    shapes = taken;
    struct Variant
    {
        const Shape* shape;
        wxString path;
        int line; ///< of the changed file, 1-based
        /// The bytes a Spaced line gives, in increasing order.
        std::vector<int> cells;
    };
    std::vector<Variant> variants;
    for (size_t n = 0; n < shapes.size(); ++n)
    {
        const Shape& shape = shapes[n];
        std::string text;
        int line = 0, written = 0;
        std::vector<int> cells;
        for (size_t i = 0; i < lines.size(); ++i)
        {
            wxString out = lines[i];
            if (shape.file == NoFirmwareLine && out.StartsWith("#"))
                continue;
            if (shape.file == OtherFirmware && out.StartsWith("# Version:"))
                out.Replace(fw().version, "1.1.90");
            if (shape.change == Tabs && out.Contains("="))
            {
                out.Trim();
                out.Replace(" ", "\t");
                out += "\t";
            }
            if (i == shape.at && (shape.change == Short || shape.change == Long))
            {
                out.Trim();
                if (shape.change == Long)
                    out += " AA";
                else
                    out = out.BeforeLast(' ');
                line = written + 1;
            }
            if (shape.change == SpacedAll && out.Contains("=") && !out.StartsWith("#"))
                out = out.BeforeFirst('=') + shape.extra + out.AfterFirst('=');
            if (i == shape.at && shape.change == Spaced)
            {
                wxArrayString given = wxSplit(wxString(out.AfterFirst('=')).Trim(), ' ', 0);
                for (wxString& cell : given)
                {
                    unsigned long byte = 0;
                    EXPECT_TRUE(cell.ToULong(&byte, 16)) << out;
                    cells.push_back(int(byte) ^ shape.flip);
                    cell = wxString::Format("%02X", cells.back());
                }
                out = out.BeforeFirst('=') + shape.extra + wxJoin(given, ' ', 0);
                line = written + 1;
            }
            if (i == shape.at && shape.change == Value)
            {
                out = out.BeforeFirst('=') + "=" + shape.extra;
                line = written + 1;
            }
            if (i == shape.at && shape.change == Twice)
            {
                out += "\n" + shape.extra;
                line = ++written + 1;
            }
            text += out.ToStdString() + (i + 1 < lines.size() || shape.change == Append ? "\n" : "");
            ++written;
        }
        if (shape.change == Append)
        {
            text += shape.extra.ToStdString() + "\n";
            line = ++written;
        }
        std::sort(cells.begin(), cells.end());
        variants.push_back(
            {&shape, temp.write(wxString::Format("work/shape%zu.quorcfg", n), text), line, cells});
    }

    // The ECU as it is before: its pages, and every write, store and burn it carried out.
    const auto pages = [this](bool flash) { return ecuPages(flash); };
    const auto ram = pages(false), flash = pages(true);
    size_t operations = ecu.memoryOps().size();
    // The values of the bytes `now` holds other than `was`, in increasing order; -1 for a page of another
    // size.
    const auto changed = [](const std::vector<std::vector<unsigned char>>& was,
                            const std::vector<std::vector<unsigned char>>& now) {
        std::vector<int> values;
        for (size_t page = 0; page < std::max(was.size(), now.size()); ++page)
        {
            if (page >= was.size() || page >= now.size() || was[page].size() != now[page].size())
            {
                values.push_back(-1);
                continue;
            }
            for (size_t i = 0; i < was[page].size(); ++i)
                if (was[page][i] != now[page][i])
                    values.push_back(now[page][i]);
        }
        std::sort(values.begin(), values.end());
        return values;
    };
    const auto noBoxSaysAWrite = [this](size_t from) {
        for (size_t i = from; i < firmware.texts.size(); ++i)
            for (const char* untrue : {"successful", "will be written", "written."})
                EXPECT_FALSE(firmware.texts[i].Contains(untrue))
                    << firmware.captions[i] << ": " << firmware.texts[i];
    };
    for (const Variant& v : variants)
    {
        SCOPED_TRACE(v.shape->what);
        const wxString told = v.path + wxString::Format(":%d", v.line) + refusalKind(*v.shape);
        // Config Verify.
        size_t before = firmware.texts.size();
        const wxString verified = verify(v.path);
        if (v.shape->outcome != Refused)
        {
            // The ECU holds every byte the file gives; what lands on nothing is no byte it compared.
            if (v.shape->outcome == Taken)
            {
                EXPECT_TRUE(verified.StartsWith("Verify config was successful!")) << verified;
                EXPECT_FALSE(verified.Contains(" part ")) << verified;
            }
            else if (v.shape->outcome == Written)
            {
                EXPECT_TRUE(verified.StartsWith("Verify config failed!")) << verified;
                EXPECT_TRUE(verified.Contains(v.shape->told)) << verified;
            }
            else
            {
                // A name the firmware has no value or table of gives no byte: the ECU holds every byte the
                // file gives, as the verify of an upload that wrote says, and the line is named apart.
                EXPECT_TRUE(verified.StartsWith("Verify config was successful!\n1 item(s) of the file cannot "
                                                "be compared:\n  "))
                    << verified;
                EXPECT_TRUE(verified.Contains(v.shape->told + wxString::Format("%d)", v.line))) << verified;
                EXPECT_LT(verified.length(), 8000u) << "the box holds the whole of a key";
            }
            EXPECT_EQ(operations, ecu.memoryOps().size()) << "the ECU carried out a write, store or burn";
            if (v.shape->outcome == Told)
            {
                // Config upload names it among what it does not upload, and writes none of the ECU's bytes
                // other than they were.
                before = firmware.texts.size();
                chosen = v.path;
                promptAnswer = ConnectedConfigAnswer::Upload;
                const wxString uploaded = verifyBoxAfter(MENU_ID_OPEN_QUORCFG);
                EXPECT_FALSE(uploaded.Contains("successful")) << uploaded;
                const wxString summary = firmware.box("Upload config", before);
                EXPECT_TRUE(summary.Contains("Not uploaded:\n    " + v.shape->told +
                                             wxString::Format("%d): ", v.line)))
                    << summary;
                EXPECT_TRUE(runEventLoopUntil([&] { return st->getUnconfirmedWrites().empty(); }, 60000));
                EXPECT_TRUE(pages(false) == ram) << "the ECU's RAM changed";
                EXPECT_TRUE(pages(true) == flash) << "the ECU's flash changed";
                operations = ecu.memoryOps().size();
            }
            if (v.shape->outcome == Written || v.shape->outcome == Taken)
            {
                // Config upload writes the changed line's bytes and burns them; every other byte is the
                // ECU's own, none the default configuration's.
                chosen = v.path;
                promptAnswer = ConnectedConfigAnswer::Upload;
                const wxString uploaded = verifyBoxAfter(MENU_ID_OPEN_QUORCFG);
                EXPECT_TRUE(uploaded.StartsWith("Verify config was successful!")) << uploaded;
                EXPECT_FALSE(uploaded.Contains(" part ")) << uploaded;
                EXPECT_TRUE(runEventLoopUntil([&] { return st->getUnconfirmedWrites().empty(); }, 60000));
                // The upload ends with the ECU's RAM burnt into its flash.
                const auto since = [&](SimK7Ecu::MemoryOp::Kind kind) {
                    const auto all = ecu.memoryOps();
                    return std::any_of(all.begin() + long(operations), all.end(),
                                       [kind](const SimK7Ecu::MemoryOp& op) { return op.kind == kind; });
                };
                EXPECT_TRUE(runEventLoopUntil([&] { return since(SimK7Ecu::MemoryOp::BURN); }, 30000))
                    << "the upload burnt nothing";
                EXPECT_TRUE(changed(ram, pages(false)) == v.cells)
                    << "the ECU's RAM holds bytes neither the file's nor its own";
                EXPECT_TRUE(changed(flash, pages(true)) == v.cells)
                    << "the ECU's flash holds bytes neither the file's nor its own";
                operations = ecu.memoryOps().size();
            }
            continue;
        }
        EXPECT_TRUE(verified.StartsWith("The configuration was not verified:\n" + told)) << verified;
        EXPECT_TRUE(verified.Contains(v.shape->told)) << verified;
        noBoxSaysAWrite(before);
        // Config upload: File > Open Config file online, answered Upload.
        before = firmware.texts.size();
        chosen = v.path;
        promptAnswer = ConnectedConfigAnswer::Upload;
        frame->CallAfter([this] { menu(MENU_ID_OPEN_QUORCFG); });
        wxString refused;
        EXPECT_TRUE(runEventLoopUntil(
            [&] {
                for (size_t i = before; i < firmware.texts.size(); ++i)
                    if (firmware.captions[i].StartsWith("Verify config") ||
                        firmware.texts[i].StartsWith("The configuration was not uploaded"))
                    {
                        refused = firmware.texts[i];
                        return true;
                    }
                return false;
            },
            120000));
        EXPECT_TRUE(refused.StartsWith("The configuration was not uploaded:\n" + told)) << refused;
        EXPECT_TRUE(refused.Contains(v.shape->told)) << refused;
        EXPECT_TRUE(firmware.box("Upload config", before) == refused) << "a summary came before the refusal";
        noBoxSaysAWrite(before);
        EXPECT_EQ(operations, ecu.memoryOps().size()) << "the ECU carried out a write, store or burn";
        EXPECT_TRUE(pages(false) == ram) << "the ECU's RAM changed";
        EXPECT_TRUE(pages(true) == flash) << "the ECU's flash changed";
    }

    // File > Open Config file offline: the saved file shown, then each changed file refused over it.
    ASSERT_TRUE(openOffline(saved)) << "the saved file is not shown offline";
    const auto state = [this] { return stateText(); };
    const auto shown = [this] {
        STDataModelBase* model = controller->getSTDataMgr()->m_model;
        std::vector<std::vector<unsigned char>> image(size_t(model->getPageCount()));
        for (int page = 0; page < model->getPageCount(); ++page)
            for (int offset = 0; offset < model->getPageSize(page); ++offset)
                image[size_t(page)].push_back(model->getRawData(page, offset));
        return image;
    };
    const wxString shownState = state();
    const auto shownImage = shown();
    for (const Variant& v : variants)
    {
        // Offline a file is shown with the firmware it names: another firmware's rows are that one's, and a
        // file that names none is not opened without the ECU.
        if (v.shape->file != Own)
            continue;
        SCOPED_TRACE(v.shape->what);
        Boxes boxes(wxOK);
        chosen = v.path;
        menu(MENU_ID_OPEN_QUORCFG);
        if (v.shape->outcome == Written)
        {
            EXPECT_TRUE(boxes.texts.empty()) << boxes.texts[0];
            EXPECT_TRUE(changed(shownImage, shown()) == v.cells)
                << "what is shown differs from the file it was made from in other bytes than the line's";
            ASSERT_TRUE(openOffline(saved));
            continue;
        }
        if (v.shape->outcome == Taken)
        {
            EXPECT_TRUE(boxes.texts.empty()) << boxes.texts[0];
            EXPECT_TRUE(shown() == shownImage)
                << "what the file gives differs from the file it was made from";
            ASSERT_TRUE(openOffline(saved));
            continue;
        }
        if (v.shape->outcome == Told)
        {
            ASSERT_EQ(1u, boxes.texts.size());
            EXPECT_TRUE(boxes.texts[0].Contains("reached no value:\n" + v.shape->told +
                                                wxString::Format("%d): ", v.line)))
                << boxes.texts[0];
            ASSERT_TRUE(openOffline(saved));
            continue;
        }
        ASSERT_EQ(1u, boxes.texts.size());
        EXPECT_TRUE(boxes.texts[0].StartsWith("The configuration file \"" + wxFileName(v.path).GetFullName() +
                                              "\" cannot be opened:\n" + v.path +
                                              wxString::Format(":%d", v.line) + refusalKind(*v.shape)))
            << boxes.texts[0];
        EXPECT_TRUE(boxes.texts[0].Contains(v.shape->told)) << boxes.texts[0];
        EXPECT_TRUE(boxes.texts[0].EndsWith("\nNothing of it was taken; what was shown before stays."))
            << boxes.texts[0];
        EXPECT_EQ(shownState, state());
        EXPECT_TRUE(shown() == shownImage) << "what was shown changed";
    }
    EXPECT_EQ(operations, ecu.memoryOps().size()) << "the ECU carried out a write, store or burn";
}

TEST_P(TuneVerifyOnline, ALineWithOtherCellsThanWhatItNamesIsRefusedOnEveryRoadAndNothingIsWritten)
{
    everyRoadJudgesChangedLines(0);
}

TEST_P(TuneVerifyOnline, ALineWithOtherCellsThanWhatItNamesIsRefusedOnEveryRoadAndNothingIsWrittenSecondShare)
{
    everyRoadJudgesChangedLines(1);
}

TEST_P(TuneVerifyOnline, ALineWithOtherCellsThanWhatItNamesIsRefusedOnEveryRoadAndNothingIsWrittenThirdShare)
{
    everyRoadJudgesChangedLines(2);
}

TEST_P(TuneVerifyOnline, ALineWithOtherCellsThanWhatItNamesIsRefusedOnEveryRoadAndNothingIsWrittenFourthShare)
{
    everyRoadJudgesChangedLines(3);
}

TEST_P(TuneVerifyOnline, ALineWithOtherCellsThanWhatItNamesIsRefusedOnEveryRoadAndNothingIsWrittenFifthShare)
{
    everyRoadJudgesChangedLines(4);
}

TEST_P(TuneVerifyOnline, ALineWithOtherCellsThanWhatItNamesIsRefusedOnEveryRoadAndNothingIsWrittenSixthShare)
{
    everyRoadJudgesChangedLines(5);
}

// The program's own file with a whole page line of the VE table left out, and one of the VE table's cells
// changed, uploaded: the byte is written, and the result box does not name the VE table among the tables the
// file gives no values for (it said the ECU kept its own VE table, of which the file had just written bytes).
TEST_P(TuneVerifyOnline, AnUploadNamesAsKeptOnlyTablesOfWhichTheFileGivesNoByte)
{
    ASSERT_TRUE(startOnTheEcu());
    const int held = veRam();
    const wxString saved = temp.file("work/tune.quorcfg");
    ASSERT_FALSE(saveConfig(saved).empty());
    const std::string changed = withPageByte(TempDir::read(saved), fw().vePage, cellOffset(), held + 5);
    ASSERT_FALSE(changed.empty());
    // The page line that holds the VE table's first byte is left out.
    wxArrayString lines = wxSplit(wxString::FromUTF8(changed), '\n', 0);
    const wxString first = wxString::Format("page%d[%X]=", fw().vePage, fw().veOffset);
    const size_t before = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].StartsWith(first))
        {
            lines.RemoveAt(i);
            break;
        }
    ASSERT_EQ(before - 1, lines.size()) << "no page line begins at the VE table";
    chosen = temp.write("work/part.quorcfg", wxJoin(lines, '\n', 0).ToStdString());
    const wxString verified = verifyBoxAfter(MENU_ID_OPEN_QUORCFG);
    EXPECT_TRUE(verified.Contains("\n1 value byte(s) written.")) << verified;
    EXPECT_EQ(held + 5, veRam()) << "the file's byte did not land";
    const wxString kept =
        verified.AfterFirst('\n').Mid(verified.AfterFirst('\n').Find("which keeps its own:"));
    EXPECT_FALSE(verified.Contains("which keeps its own:") && kept.Contains("  veTable\n")) << verified;
}

// The program's own file with one VE cell changed and lines of names the ECU's firmware has no value or table
// of, uploaded, and an MSQ file of one changed constant beside constants the firmware's description has not:
// every byte it writes reads back equal, so the box says the verify succeeded and, apart, names each of those
// lines or constants as not uploaded in the load's words; the upload is burnt as a verified one is, and a
// Config Verify of the same file then says what the upload said, naming them apart as not compared. The text
// file's upload said "Verify config failed!" and "Upload failed: see its box.", later its verify "failed"
// after the upload said "successful"; the MSQ file's upload said "Verify config failed!" though its byte
// read back equal in RAM and flash and was burnt.
TEST_P(TuneVerifyOnline, AnUploadWhoseWrittenBytesVerifySaysSoAndNamesApartWhatTheFirmwareHasNoNameFor)
{
    // Without a firmware header a file's named values have no place: such a file is refused before the
    // upload, as the test of another firmware's file shows.
    if (fw().kind == Kind::UserPlaced)
        GTEST_SKIP() << "a file's named values are refused without a firmware header";
    ASSERT_TRUE(startOnTheEcu());
    const wxString saved = temp.file("work/tune.quorcfg");
    ASSERT_FALSE(saveConfig(saved).empty());
    struct Row
    {
        const char* what;
        /// The text file's lines after the program's own, or an MSQ file's constants after the changed one.
        std::string lines;
        bool msq;
        /// What the box names as not uploaded, one line each.
        std::vector<const char*> named;
    };
    // A table is named by one letter: the first the ECU's description has no value of.
    wxString letter;
    for (char c = 'a'; c <= 'z' && letter.empty(); ++c)
        if (!MTConfigHelper::getMTConfigData()->getSymbol(wxString(c)))
            letter = wxString(c);
    ASSERT_FALSE(letter.empty());
    const std::string table = (letter + "[0]=01 02 03 04\n").ToStdString();
    const std::string tableNamed = (letter + "[0]").ToStdString();
    const Row rows[] = {
        {"a value name", "noSuchValue=0C\n", false, {"noSuchValue (line "}},
        {"a table name", table, false, {tableNamed.c_str()}},
        {"a value and a table name",
         "noSuchValue=0C\n" + table,
         false,
         {"noSuchValue (line ", tableNamed.c_str()}},
        {"an MSQ constant",
         "  <constant name=\"zzNoSuchConst\">3</constant>\n",
         true,
         {"zzNoSuchConst: not a constant of this firmware's description"}},
        {"two MSQ constants, one of them a table",
         "  <constant name=\"zzNoSuchConst\">3</constant>\n"
         "  <constant name=\"zzNoSuchTable\" rows=\"1\" cols=\"2\">1 2</constant>\n",
         true,
         {"zzNoSuchConst: not a constant of this firmware's description",
          "zzNoSuchTable: not a constant of this firmware's description"}},
    };
    // The MSQ file's one changed constant, of 1.2.23: primePulse's byte, by the name of its raw value.
    const Symbol* prime = MTConfigHelper::getMTConfigData()->getSymbol("primePulse_raw");
    const bool firstStart = fw().kind == Kind::FirstStart;
    ASSERT_TRUE(!firstStart || (prime && prime->m_offset >= 0)) << "no primePulse_raw in the description";
    const size_t primePage = firstStart ? ecuPageOf1223(prime->m_pageNo) : 0;
    const auto primeRam = [&] { return int(ecu.pageRam(primePage)[size_t(prime->m_offset)]); };
    // Lines of `text` after the one at `from` that are a list's ("  ..."), up to the first that is not.
    const auto listAt = [](const wxString& text, int from) {
        wxString list;
        for (const wxString& line : wxSplit(text.Mid(size_t(from) + 1).AfterFirst('\n'), '\n', 0))
        {
            if (!line.StartsWith("  "))
                break;
            list += "\n" + line;
        }
        return list;
    };
    for (const Row& row : rows)
    {
        if (row.msq && !firstStart)
            continue;
        SCOPED_TRACE(row.what);
        int value = 0;
        if (row.msq)
        {
            value = (primeRam() + 3) % 256;
            chosen = temp.write(
                "work/names.msq",
                wxString::Format("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<msq xmlns=\"http://www.msefi.com/:msq\">\n"
                                 "<versionInfo firmware=\"1.2.23\" signature=\"QK7 1.2.23\"/>\n"
                                 "<page number=\"%d\">\n  <constant name=\"primePulse_raw\">%d</constant>\n",
                                 prime->m_pageNo, value)
                        .ToStdString() +
                    row.lines + "</page>\n</msq>\n");
        }
        else
        {
            value = (veRam() + 5) % 256;
            std::string file = withPageByte(TempDir::read(saved), fw().vePage, cellOffset(), value);
            ASSERT_FALSE(file.empty());
            if (file.back() != '\n')
                file += "\n";
            chosen = temp.write("work/names.quorcfg", file + row.lines);
        }
        promptAnswer = ConnectedConfigAnswer::Upload;
        const wxString said = verifyBoxAfter(MENU_ID_OPEN_QUORCFG);
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(value, row.msq ? primeRam() : veRam()) << "the file's byte did not land";
        const int listed =
            said.Find(wxString::Format("\n%zu item(s) of the file were not uploaded:\n", row.named.size()));
        ASSERT_NE(wxNOT_FOUND, listed) << said;
        const wxString list = listAt(said, listed);
        for (const char* named : row.named)
            EXPECT_TRUE(list.Contains("\n  " + wxString(named))) << said;
        // The MSQ file gives one value of the ECU's: the rest is told as not compared.
        EXPECT_TRUE(said.StartsWith(row.msq ? "Verify config was successful for the part the file gives!\n1 "
                                              "value byte(s) written.\n"
                                            : "Verify config was successful!\n1 value byte(s) written.\n"))
            << said;
        EXPECT_FALSE(said.Contains("failed")) << said;
        for (const wxString& line : wxSplit(list, '\n', 0))
            if (line.StartsWith("  "))
                EXPECT_TRUE(line.EndsWith("has no value of that name") ||
                            line.EndsWith("has no table of that name") ||
                            line.EndsWith(": not a constant of this firmware's description"))
                    << line;
        const size_t ecuPage = row.msq ? primePage : fw().veEcuPage;
        const size_t offset = size_t(row.msq ? prime->m_offset : cellOffset());
        ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageFlash(ecuPage)[offset] == value; }, 30000))
            << "the verified upload was not burnt";
        EXPECT_EQ("Uploaded, verified and burnt.", frame->GetStatusBar()->GetStatusText(0));
        runEventLoopUntil([&] { return st->getUnconfirmedWrites().empty(); }, 30000);

        // The ECU holds every value the file gives: its verify says so too, and names the same apart.
        const wxString verified = verify(chosen);
        EXPECT_TRUE(verified.StartsWith(row.msq
                                            ? "Verify config was successful for the part the file gives!\n"
                                            : "Verify config was successful!\n"))
            << verified;
        EXPECT_FALSE(verified.Contains("failed")) << verified;
        const wxString heading =
            wxString::Format(row.msq ? "\n%zu constant(s) of the file cannot be compared:\n"
                                     : "\n%zu item(s) of the file cannot be compared:\n",
                             row.named.size());
        const int apart = verified.Find(heading);
        ASSERT_NE(wxNOT_FOUND, apart) << verified;
        const wxString notCompared = listAt(verified, apart);
        EXPECT_EQ(row.named.size(), wxSplit(notCompared, '\n', 0).size() - 1) << verified;
        for (const char* named : row.named)
            EXPECT_TRUE(notCompared.Contains("\n  " + wxString(named))) << verified;
        // Both count the ECU's tables of which the file gives no cell alike (the upload counted every
        // constant the file lacks as a table).
        if (row.msq)
        {
            const auto tables = [](const wxString& text) {
                const wxString from = "\nThe file gives no values for ";
                const int at = text.Find(from);
                return at < 0 ? wxString() : text.Mid(size_t(at) + from.size()).BeforeFirst(' ');
            };
            EXPECT_FALSE(tables(verified).empty()) << verified;
            EXPECT_EQ(tables(verified), tables(said)) << said << "\n" << verified;
        }
    }
}

// The program's own file, whole, then with one page line of 16 VE cells left out, then a file of the ECU's
// firmware of as many lines as a whole one that gives no byte of the ECU's values: on Config Verify and on
// Config upload each road says how much of the ECU's values it gives. The whole file is FULL and verifies
// successful; the one short of 16 cells names the VE table with the cells it gives, never a missing table
// or "successful" of the whole (it used to: "Verify config was successful!" with 16 cells not compared,
// "Config table size:none ... Found 1 missing tables(s)!", or "Config type: FULL" and "Default config
// loaded: YES" with nothing of the defaults written); the file that gives nothing is PARTIAL (it was FULL).
TEST_P(TuneVerifyOnline, AFileGivingPartOfTheEcusValuesIsToldAsPartialOnVerifyAndUpload)
{
    ASSERT_TRUE(startOnTheEcu());
    const int held = veRam();
    const wxString saved = temp.file("work/tune.quorcfg");
    ASSERT_FALSE(saveConfig(saved).empty());
    const long cells = long(ve->m_shape[0]) * ve->m_shape[1];
    const wxString partCells = wxString::Format("veTable: %ld of %ld cells", cells - 16, cells);

    // The whole file: successful, with nothing said not compared.
    const wxString whole = verify(saved);
    EXPECT_TRUE(whole.StartsWith("Verify config was successful!\n")) << whole;
    for (const char* part : {"in part", "Not compared"})
        EXPECT_FALSE(whole.Contains(part)) << whole;

    // The page line of VE cells 80 to 95 left out.
    wxArrayString lines = wxSplit(wxString::FromUTF8(TempDir::read(saved)), '\n', 0);
    const wxString leftOut = wxString::Format("page%d[%X]=", fw().vePage, fw().veOffset + 0x50);
    const size_t count = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].StartsWith(leftOut))
        {
            lines.RemoveAt(i);
            break;
        }
    ASSERT_EQ(count - 1, lines.size()) << "no page line " << leftOut;
    const wxString part = temp.write("work/part.quorcfg", wxJoin(lines, '\n', 0).ToStdString());
    struct Road
    {
        const char* what;
        bool upload;
    };
    for (const Road road : {Road{"Config Verify", false}, Road{"Config upload", true}})
    {
        SCOPED_TRACE(road.what);
        size_t before = firmware.texts.size();
        wxString said;
        if (road.upload)
        {
            // A VE cell the file gives changed in the ECU, so that the upload writes a byte.
            ASSERT_TRUE(sendCell(held + 5));
            chosen = part;
            promptAnswer = ConnectedConfigAnswer::Upload;
            said = verifyBoxAfter(MENU_ID_OPEN_QUORCFG);
            EXPECT_TRUE(said.Contains("\n1 value byte(s) written.")) << said;
            EXPECT_EQ(held, veRam()) << "the file's byte did not land";
            const wxString summary = firmware.box("Upload config", before);
            EXPECT_TRUE(summary.Contains("\nConfig type:  PARTIAL (the file gives ")) << summary;
            EXPECT_TRUE(summary.Contains("\n    " + partCells + "\n")) << summary;
            EXPECT_TRUE(summary.Contains(wxString("\nConfig table size:") + fw().veSize + " given in part: " +
                                         wxString::Format("%ld of its %ld cells\n", cells - 16, cells)))
                << summary;
            EXPECT_TRUE(summary.Contains("\nDefault config loaded: NO\n")) << summary;
            for (const char* untrue : {"missing", "none (the file has no VE table)", "FULL"})
                EXPECT_FALSE(summary.Contains(untrue)) << summary;
        }
        else
            said = verify(part);
        EXPECT_FALSE(said.StartsWith("Verify config was successful!")) << said;
        EXPECT_TRUE(said.StartsWith("Verify config was successful for the part the file gives!\n")) << said;
        EXPECT_TRUE(said.Contains("\nNot compared: the file gives ")) << said;
        EXPECT_TRUE(said.Contains("  " + partCells + "\n")) << said;
    }

    // As many named lines as a whole file has, of names the firmware has no value of: no byte given. The
    // description without a firmware header refuses named lines before any summary.
    if (fw().kind == Kind::UserPlaced)
        return;
    std::string nothing;
    for (const wxString& line : wxSplit(wxString::FromUTF8(TempDir::read(saved)), '\n', 0))
        if (line.StartsWith("#"))
            nothing += line.ToStdString() + "\n";
    for (int i = 0; i < 240; ++i)
        nothing += wxString::Format("no_such_value_%d=01\n", i).ToStdString();
    const size_t before = firmware.texts.size();
    chosen = temp.write("work/nothing.quorcfg", nothing);
    const wxString said = verifyBoxAfter(MENU_ID_OPEN_QUORCFG);
    const wxString summary = firmware.box("Upload config", before);
    EXPECT_TRUE(summary.Contains("\nConfig type:  PARTIAL (the file gives 0 of the ")) << summary;
    EXPECT_FALSE(said.Contains("successful")) << said;
}

/// An MSQ file of firmware 1.2.23 that gives `constants` (its "constant" elements).
std::string msqOf(const wxString& constants)
{
    return ("<?xml version=\"1.0\"?>\n<msq><versionInfo firmware=\"1.2.23\"/><page>" + constants +
            "</page></msq>\n")
        .ToStdString();
}

// A VE cell sent and not burnt, then Config upload of an MSQ file that is refused and writes nothing: once
// for two aliases of one byte that give it other values, once for a value its constant cannot hold. No
// store or burn goes to the ECU, so the cell stays unburnt in its RAM: the box says so, the program counts
// it, the Burn button waits for it and the exit asks about it.
TEST_P(TuneVerifyOnline, ARefusedUploadThatWritesNothingSendsNoStoreAndTheEditBeforeStaysUnburnt)
{
    if (fw().kind != Kind::FirstStart)
        GTEST_SKIP() << "the constants are named by 1.2.23's description";
    ASSERT_TRUE(startOnTheEcu());
    ASSERT_TRUE(sendCell(veRam() ^ 4));
    ASSERT_EQ(1u, ecu.unburntBytes()) << "the cell is not in the ECU's RAM alone";
    // iac_ref_pos, ten values, gives its tenth for the byte of the alias iac_ref_pos9: the ECU's own nine
    // first values, then two others for that byte.
    const Symbol* table = MTConfigHelper::getMTConfigData()->getSymbol("iac_ref_pos");
    ASSERT_TRUE(table && table->m_order != 0);
    wxString cells;
    for (int i = 0; i < 9; ++i)
        cells += wxString::Format("%d ", st->m_deviceModel->getRawData(table->m_pageNo, table->m_offset + i));
    const int tenth = st->m_deviceModel->getRawData(table->m_pageNo, table->m_offset + 9);
    struct Case
    {
        const char* name;
        std::string text;
        const char* leftOut;
    };
    const Case cases[] = {
        {"aliases that disagree",
         msqOf(wxString::Format("<constant name=\"iac_ref_pos\" rows=\"10\">%s%d</constant>"
                                "<constant name=\"iac_ref_pos9\">%d</constant>",
                                cells, tenth ^ 1, tenth ^ 2)),
         "iac_ref_pos9: "},
        {"a value refused", msqOf("<constant name=\"primePulse\">100</constant>"), "primePulse: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        chosen = temp.write("work/refused.msq", c.text);
        promptAnswer = ConnectedConfigAnswer::Upload;
        const size_t opsBefore = ecu.memoryOps().size();
        const int writes = ecu.writesApplied();
        const wxString box = verifyBoxAfter(MENU_ID_OPEN_QUORCFG);
        EXPECT_TRUE(box.StartsWith("Verify config failed!\nNothing was written")) << box;
        EXPECT_TRUE(box.Contains(c.leftOut)) << box;
        EXPECT_TRUE(
            box.Contains("The ECU holds 1 byte(s) changed before the upload in its RAM, not burnt into "
                         "its flash: the upload sent no store or burn"))
            << box;
        EXPECT_FALSE(box.Contains("burnt with it")) << box;
        // The box came after the read-back, which goes out behind any store on the ordered line.
        const std::vector<SimK7Ecu::MemoryOp> ops = ecu.memoryOps();
        const long stores = std::count_if(ops.begin() + long(opsBefore), ops.end(), [](const auto& op) {
            return op.kind == SimK7Ecu::MemoryOp::STORE || op.kind == SimK7Ecu::MemoryOp::BURN;
        });
        EXPECT_EQ(0, stores) << "the refused upload sent a store or a burn (05 ef, 06 ef, 04 ef)";
        EXPECT_EQ(writes, ecu.writesApplied()) << "the refused upload wrote";
        EXPECT_EQ(1u, ecu.unburntBytes()) << "the cell sent before the upload was burnt";
        EXPECT_EQ(ecu.unburntBytes(), frame->UnburntByteCount())
            << "the program's unburnt bytes are not the ECU's after the upload";
        EXPECT_FALSE(st->m_burningQueue.empty()) << "the Burn button does not wait for the cell";
    }
    const wxString asked = unburntAtExit();
    EXPECT_TRUE(asked.StartsWith("The ECU holds 1 changed byte in its RAM that is not burnt into its flash."))
        << asked;
}

// The shipped MSQ file whose table iac_ref_pos gives its tenth value another than the alias iac_ref_pos9
// gives that byte, opened with "Go offline": the table is left out whole, as the box tells it, and a Save
// then holds the bytes the box counts as applied, no other.
TEST_P(TuneVerifyOnline, AnMsqTableWithAValueAnAliasRefusesIsLeftWholeAndTheBoxCountsWhatASaveHolds)
{
    if (fw().kind != Kind::FirstStart)
        GTEST_SKIP() << "the shipped file is of 1.2.23";
    ASSERT_TRUE(startOnTheEcu());
    const wxString before = temp.file("work/before.quorcfg");
    ASSERT_FALSE(saveConfig(before).empty());
    std::vector<wxString> shown;
    const MyApp::MessageBoxFn previous = MyApp::SetMessageBox(
        [&shown](const wxString& text, const wxString&, long, const MsgDlgExtraButtonsObjArray&) {
            shown.push_back(text);
            return static_cast<int>(wxOK);
        });
    chosen = temp.write("work/shipped-aliases.msq",
                        TempDir::read(QUOR_SOURCE_DIR "/fuzz/corpus/msq_apply/shipped-aliases.msq"));
    ASSERT_FALSE(TempDir::read(chosen).empty()) << "the shipped MSQ file is missing";
    promptAnswer = ConnectedConfigAnswer::GoOffline;
    menu(MENU_ID_OPEN_QUORCFG);
    const wxString said = " constants of shipped-aliases.msq were applied to firmware 1.2.23";
    wxString box;
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            for (const wxString& text : shown)
                if (text.Contains(said))
                    box = text;
            return !box.empty();
        },
        60000))
        << (shown.empty() ? wxString("no box") : shown.back());
    MyApp::SetMessageBox(previous);
    ASSERT_FALSE(box.empty());
    unsigned long applied = 0;
    ASSERT_TRUE(box.BeforeFirst(' ').ToULong(&applied)) << box;
    EXPECT_TRUE(box.Contains("(offline: shown, not written to an ECU)")) << box;
    EXPECT_TRUE(box.Contains("\n  iac_ref_pos: iac_ref_pos[9] 10 not taken: ")) << box;
    EXPECT_TRUE(
        box.Contains("none of the 10 values of iac_ref_pos is taken, so the table keeps what it held"))
        << box;

    chosen = temp.file("work/after.quorcfg");
    menu(MENU_ID_SAVE_QUORCFG);
    ASSERT_TRUE(wxFileName::FileExists(chosen)) << "Save Config file wrote nothing";
    const auto lines = [](const wxString& path) {
        std::map<wxString, wxString> values;
        for (const wxString& line : wxSplit(wxString::FromUTF8(TempDir::read(path)), '\n', 0))
            if (!line.StartsWith("#") && line.Contains("="))
                values[line.BeforeFirst('=')] = line.AfterFirst('=').Trim();
        return values;
    };
    const std::map<wxString, wxString> was = lines(before), now = lines(chosen);
    ASSERT_FALSE(was.empty());
    std::vector<wxString> changed;
    for (const auto& line : now)
        if (was.count(line.first) == 0 || was.at(line.first) != line.second)
            changed.push_back(line.first + "=" + line.second);
    for (int i = 0; i < 10; ++i)
    {
        const wxString key = wxString::Format("iac_ref_pos%d", i);
        EXPECT_EQ((was.count(key) ? was.at(key) : wxString()).ToStdString(),
                  (now.count(key) ? now.at(key) : wxString()).ToStdString())
            << key << ": a value of the table left out changed";
    }
    // What the box counts is what the save holds: nothing applied, nothing changed.
    if (applied == 0)
        EXPECT_TRUE(changed.empty()) << "0 applied, yet the save holds " << changed.size()
                                     << " changed line(s), the first " << changed.front().ToStdString();
    else
        EXPECT_FALSE(changed.empty()) << box;
}

// A configuration the program saved from the 1.2.23 ECU gives the description's pages as page lines (the VE
// table's on page 2) and the firmware header's values and tables by name. Tools > Firmware > Filtered config
// upload writes and burns of it only the bytes of what the filter names: a value by name, a table by name, a
// value the page lines give by place, a page line by its name; its summary asks first and names what the
// filter left out. The page lines went through the filter whole: every page byte of the file that differed
// from the ECU was written and burnt (a VE cell under a filter of primePulse and h2), with no box before the
// write.
TEST_P(TuneVerifyOnline, AFilteredUploadWritesAndBurnsOnlyTheBytesOfWhatTheFilterNames)
{
    if (fw().kind != Kind::FirstStart)
        GTEST_SKIP() << "the header's names and the page lines of a save are 1.2.23's";
    const wxString saved = startAndSave();
    ASSERT_FALSE(saved.empty());
    const Symbol* h2 = MTConfigHelper::getMTConfigData()->getSymbol("h2");
    ASSERT_TRUE(h2 && h2->m_offset >= 0) << "no h2 in the description";
    using Byte = std::pair<int, int>;
    const Byte prime{5, 0}, row{h2->m_pageNo, h2->m_offset}, cell{2, 0};
    struct Row
    {
        const char* filter;
        std::vector<Byte> written;
        /// What the question names as written, by the filter's names, under its heading ("P" stands for
        /// primePulse's line with its two values).
        std::vector<wxString> writes;
    };
    const Row rows[] = {
        {"primePulse\nh2\n", {prime, row}, {"\n    h2: 1 of its 8 cells\n        ", "P"}},
        {"primePulse\n", {prime}, {"P"}},
        {"veTable\n",
         {cell},
         {"\n    veTable: 1 of its 224 cells\n        veTable[0] (row 1, column 1) at "}},
        // A page line named as the file writes it, as a configuration that serves as its own filter names it.
        {"page2[0]\n", {cell}, {"\n    veTable[0] (row 1, column 1) at "}},
    };
    for (size_t r = 0; r < std::size(rows); ++r)
    {
        SCOPED_TRACE(rows[r].filter);
        const auto ram = ecuPages(false), flash = ecuPages(true);
        const auto held = [&](const Byte& at) {
            return int(ram[ecuPageOf1223(at.first)][size_t(at.second)]);
        };
        // The file differs from the ECU at all three bytes: the value, the table's first cell, the VE cell.
        std::string text = TempDir::read(saved);
        text = withFirstCell(text, "primePulse", (held(prime) + 1) % 256);
        text = withFirstCell(text, "h[2]", (held(row) + 1) % 256);
        text = withFirstCell(text, "page2[0]", (held(cell) + 1) % 256);
        ASSERT_FALSE(text.empty()) << "the save has no primePulse, h[2] or page2[0] line";
        const wxString name = wxString::Format("tune%zu.quorcfg", r);
        firmware.chosen = temp.write("work/" + name, text);
        firmware.filter = temp.write(wxString::Format("work/filter%zu.txt", r), rows[r].filter);
        const size_t before = firmware.texts.size();
        const wxString result = verifyBoxAfter(idMenuFilteredConfigUpload);
        EXPECT_TRUE(result.StartsWith("Verify config was successful")) << result;
        EXPECT_TRUE(
            result.Contains(wxString::Format("\n%zu value byte(s) written.\n", rows[r].written.size())))
            << result;
        EXPECT_TRUE(result.Contains("Burnt into the ECU's flash.")) << result;
        const wxString summary = firmware.box("Filtered Upload Config", before);
        // The file gives every value of the ECU: what was not compared the filter left out, not the file.
        for (const wxString& told : {result, summary})
            for (const char* untrue :
                 {"the file has no VE table", "Not compared: the file gives", "The file gives no values for",
                  "The file gives none of", "for the part the file gives"})
                EXPECT_FALSE(told.Contains(untrue)) << told;
        EXPECT_TRUE(result.Contains("Not compared: what the filter filter" + std::to_string(r) +
                                    ".txt keeps of " + name + " gives "))
            << result;
        EXPECT_TRUE(summary.Contains("Cancel: send nothing to the ECU.")) << summary;
        EXPECT_TRUE(summary.Contains("The filter leaves out (the ECU keeps its own values there):\n"))
            << summary;
        EXPECT_TRUE(summary.Contains("\n    page lines of page 2 (")) << summary;
        EXPECT_TRUE(summary.Contains(" of " + name + "): ")) << summary;
        EXPECT_TRUE(summary.Contains(" table(s): h0, h1, ")) << summary;
        // It names what it writes too, each with the file's value and the ECU's.
        const wxString heading = "The filter writes of " + name + " (the file's values, the ECU's now):\n";
        EXPECT_TRUE(summary.Contains(heading)) << summary;
        // The heading's paragraph, its last line ended.
        const int from = summary.Find(heading);
        const wxString section = from < 0 ? wxString() : "\n" + paragraphAt(summary, size_t(from)) + "\n";
        for (wxString words : rows[r].writes)
        {
            if (words == "P")
                words = "\n    primePulse: the file " + shown("primePulse", (held(prime) + 1) % 256) +
                        ", the ECU " + shown("primePulse", held(prime)) + "\n";
            EXPECT_TRUE(section.Contains(words)) << words << "\nnot in:\n" << summary;
        }
        auto expected = ram;
        for (const Byte& at : rows[r].written)
            expected[ecuPageOf1223(at.first)][size_t(at.second)] =
                static_cast<unsigned char>((held(at) + 1) % 256);
        const auto now = ecuPages(false), burnt = ecuPages(true);
        EXPECT_TRUE(now == expected) << "the ECU's RAM changed elsewhere than at the filter's bytes";
        EXPECT_TRUE(burnt == expected) << "the ECU's flash holds other than the filter's bytes";
        for (size_t page = 0; page < now.size() && page < ram.size(); ++page)
            for (size_t offset = 0; offset < now[page].size() && offset < ram[page].size(); ++offset)
                if (now[page][offset] != expected[page][offset])
                    ADD_FAILURE() << "the ECU's page " << page << " byte " << offset << " holds "
                                  << int(now[page][offset]) << ", expected " << int(expected[page][offset]);
        EXPECT_TRUE(flash.size() == burnt.size());
    }
}

// A filter that names a bit field chooses that field's bits, not the byte it shares with other fields and
// values, whatever line of the file gives the byte: a page line, the named line of a value or of a field
// (the save gives pages 5 and 9 by the firmware header's names, one name a byte), a table's row. The byte is
// written as the ECU holds it with the field's bits replaced, and the summary names the byte written in
// part, not the tables that lie over it. A filter of etc_freq (page 8 byte 0, bits 5-7, beside etc_conf,
// etc_iac_threshold and etc_revlimit) wrote the file's whole byte, and the summary told "boostAltTable: 1
// of 144 cells", a table the filter did not name; a filter of roadspeed_divider_speed1 wrote the whole byte
// of its line, roadspeed_divider_speed2's bits too, and one of roadspeed_divider_speed2 was told as naming
// nothing the file gives and wrote nothing. The question tells each field by its own value, and the end box
// counts each field a value of its own, given once its bits are written: a field named like its byte's line
// was told with the whole byte ("roadspeed_divider_speed1: the file 88, the ECU 87" for a field of 8 and 7,
// "mapProportion: the file 57, the ECU 56" for a field of one bit), its alias as a value whose bits the ECU
// kept, and the field written counted among the single values given none.
// Two starts share the rows, every other one each: each row is a filtered upload and its burn over the
// link, and the whole list took 101 s of its entry's 120 in a loaded `make test`.
TEST_P(TuneVerifyOnline, AFilterNamingABitFieldWritesOnlyThatFieldsBits)
{
    filteredBitFieldsWriteOnlyTheirBits(0);
}

TEST_P(TuneVerifyOnline, AFilterNamingABitFieldWritesOnlyThatFieldsBitsSecondShare)
{
    filteredBitFieldsWriteOnlyTheirBits(1);
}

void TuneVerifyOnline::filteredBitFieldsWriteOnlyTheirBits(size_t share)
{
    if (fw().kind != Kind::FirstStart)
        GTEST_SKIP() << "the bit fields and the page lines of a save are 1.2.23's";
    // Fields named like the line of their byte, beside fields the ECU holds other than nought.
    pageEdit = [](int page, std::vector<unsigned char>& bytes) {
        if (page != 5)
            return;
        bytes[96] = 0x57;
        bytes[179] = 0x50;
        bytes[43] = 0x38;
    };
    const wxString saved = startAndSave();
    ASSERT_FALSE(saved.empty());
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    struct Row
    {
        const char* filter;
        /// The named line whose first cell gives the byte, every bit of its cells inverted in the file; none:
        /// the page line that holds the byte, that byte alone inverted.
        const char* line;
        int page, offset;
        /// The bits the upload may change; 0xFF when the filter names the whole byte.
        unsigned char bits;
        const char* told;
        /// The fields the question names as written, each by its own value in the file and in the ECU.
        std::vector<const char*> fields;
        /// What else the question names as written, with the file's value and the ECU's.
        std::vector<const char*> writes = {};
        /// The bytes from the byte on the upload carries whole (a page line named by its key).
        int span = 1;
    };
    const Row rows[] = {
        {"etc_freq\n",
         nullptr,
         8,
         0,
         0xE0,
         "page 8 byte 0 (etc_freq): only its bits E0 are written, the ECU keeps its other bits "
         "(boostAltTable, etc_conf, etc_iac_threshold, etc_revlimit)\n",
         {"etc_freq"}},
        {"etc_revlimit\netc_freq\n",
         nullptr,
         8,
         0,
         0xE4,
         "page 8 byte 0 (etc_freq, etc_revlimit): only its bits E4 are written",
         {"etc_freq", "etc_revlimit"}},
        {"pps2_input\n",
         nullptr,
         8,
         25,
         0x38,
         "page 8 byte 25 (pps2_input): only its bits 38 are written",
         {"pps2_input"}},
        // Bits no value holds share the byte too: they are the ECU's as much.
        {"tps2_input\n",
         nullptr,
         8,
         26,
         0x07,
         "page 8 byte 26 (tps2_input): only its bits 07 are written",
         {"tps2_input"}},
        // The page line named by its key chooses its whole bytes, the field's among them.
        {"etc_freq\npage8[0]\n", nullptr, 8, 0, 0xFF, nullptr, {"etc_freq"}, {" / etc_conf / "}, 16},
        // A value of a whole byte chooses the byte, its fields' bits with it.
        {"etc_conf\n", nullptr, 8, 0, 0xFF, nullptr, {}, {"\n    etc_conf: the file "}},
        // The field named like the line that gives its byte.
        {"roadspeed_divider_speed1\n",
         "roadspeed_divider_speed1",
         5,
         96,
         0x0F,
         "page 5 byte 96 (roadspeed_divider_speed1): only its bits 0F are written, the ECU keeps its other "
         "bits (roadspeed_divider_speed2)\n",
         {"roadspeed_divider_speed1"}},
        // A field the line of another name gives.
        {"roadspeed_divider_speed2\n",
         "roadspeed_divider_speed1",
         5,
         96,
         0xF0,
         "page 5 byte 96 (roadspeed_divider_speed2): only its bits F0 are written, the ECU keeps its other "
         "bits (roadspeed_divider_speed1)\n",
         {"roadspeed_divider_speed2"}},
        // Both fields of the byte named like one of them are the whole byte, each told by its own value.
        {"roadspeed_divider_speed1\nroadspeed_divider_speed2\n",
         "roadspeed_divider_speed1",
         5,
         96,
         0xFF,
         nullptr,
         {"roadspeed_divider_speed1", "roadspeed_divider_speed2"}},
        {"kpafac_unit\n",
         "kpa_config_resolution",
         5,
         179,
         0xF0,
         "page 5 byte 179 (kpafac_unit): only its bits F0 are written",
         {"kpafac_unit"}},
        {"kpa_config_resolution\n",
         "kpa_config_resolution",
         5,
         179,
         0x0F,
         "page 5 byte 179 (kpa_config_resolution): only its bits 0F are written, the ECU keeps its other "
         "bits "
         "(kpafac_unit)\n",
         {"kpa_config_resolution"}},
        // Both fields of one named byte are the whole byte.
        {"kpa_config_resolution\nkpafac_unit\n",
         "kpa_config_resolution",
         5,
         179,
         0xFF,
         nullptr,
         {"kpa_config_resolution", "kpafac_unit"}},
        // A field of one bit named like its line, beside a field over the same bit (its alias), which the
        // write gives as much: the ECU keeps only bits no value holds.
        {"mapProportion\n",
         "mapProportion",
         5,
         43,
         0x01,
         "page 5 byte 43 (mapProportion, tpsdot_kpadot_conf): only its bits 01 are written, the ECU keeps "
         "its "
         "other bits\n",
         {"mapProportion"}},
        // A field beside the value whose name the line bears.
        {"shiftcut_igncut\n",
         "shiftcut_ret_raw",
         5,
         10,
         0x0F,
         "page 5 byte 10 (shiftcut_igncut): only its bits 0F are written, the ECU keeps its other bits "
         "(shiftcut_ret_raw, shiftcut_retard)\n",
         {"shiftcut_igncut"}},
        {"shiftcut_ret_raw\n",
         "shiftcut_ret_raw",
         5,
         10,
         0xFF,
         nullptr,
         {},
         {"\n    shiftcut_ret_raw: the file "}},
        // A field in a table's row: of the row only the field's bits are written.
        {"h20_dummy\n",
         "h[2]",
         1,
         16,
         0x07,
         "page 1 byte 16 (h20_dummy): only its bits 07 are written",
         {"h20_dummy"}},
    };
    // The bits each single value of the ECU's description takes in the ECU's pages; aliases over the same
    // bits are one value.
    using Bits = std::map<std::pair<int, int>, unsigned>;
    std::set<Bits> singles;
    {
        const auto all = ecuPages(false);
        for (const auto& entry : description->getSymbolTable())
        {
            const Symbol* symbol = entry.second;
            if (!symbol || !symbol->isConst() || !symbol->m_expr.empty() || symbol->m_offset < 0 ||
                symbol->m_order != 0 || ecuPageOf1223(symbol->m_pageNo) >= all.size())
                continue;
            const size_t size = all[ecuPageOf1223(symbol->m_pageNo)].size();
            Bits bits;
            if (symbol->m_bitLo >= 0)
            {
                EXPECT_EQ(1, symbol->m_sizeOf) << entry.first << ": a field of more than a byte";
                bits[{symbol->m_pageNo, symbol->m_offset}] =
                    ((1u << (symbol->m_bitHi - symbol->m_bitLo + 1)) - 1) << symbol->m_bitLo;
            }
            else
                for (int i = 0; i < std::max(1, symbol->m_sizeOf); ++i)
                    bits[{symbol->m_pageNo, symbol->m_offset + i}] = 0xFF;
            for (auto it = bits.begin(); it != bits.end();)
                it = size_t(it->first.second) < size ? std::next(it) : bits.erase(it);
            if (!bits.empty())
                singles.insert(bits);
        }
    }
    for (size_t r = share; r < std::size(rows); r += 2)
    {
        const Row& row = rows[r];
        SCOPED_TRACE(row.filter);
        const auto ram = ecuPages(false), flash = ecuPages(true);
        const size_t page = ecuPageOf1223(row.page);
        ASSERT_LT(page, ram.size());
        const int held = ram[page][size_t(row.offset)];
        // Every bit of the byte differs in the file: those the filter does not name as much as its own, and
        // every other cell of a named line as much.
        const std::string text =
            row.line ? withFirstCell(withCellsInverted(TempDir::read(saved), row.line), row.line, held ^ 0xFF)
                     : withPageByte(TempDir::read(saved), row.page, row.offset, held ^ 0xFF);
        ASSERT_FALSE(text.empty()) << "no line of the save holds the byte";
        const wxString name = wxString::Format("bits%zu.quorcfg", r);
        firmware.chosen = temp.write("work/" + name, text);
        firmware.filter = temp.write(wxString::Format("work/bits%zu.txt", r), row.filter);
        const size_t before = firmware.texts.size();
        const wxString result = verifyBoxAfter(idMenuFilteredConfigUpload);
        EXPECT_TRUE(result.StartsWith("Verify config was successful")) << result;
        EXPECT_TRUE(result.Contains("\n1 value byte(s) written.\n")) << result;
        // The single values of which the upload gives no bit: each but those over the bits it writes.
        size_t none = 0;
        for (const Bits& bits : singles)
            none += std::none_of(bits.begin(), bits.end(), [&row](const auto& byte) {
                const int from = byte.first.second - row.offset;
                const unsigned given = from == 0 ? row.bits : 0xFF;
                return byte.first.first == row.page && from >= 0 && from < row.span && (byte.second & given);
            });
        const wxString count = wxString::Format("\nWhat the filter bits%zu.txt keeps of %s gives none of %zu "
                                                "single value(s) of the ECU.\n",
                                                r, name, none);
        EXPECT_TRUE(result.Contains(count)) << count << "\nnot in:\n" << result;
        const wxString summary = firmware.box("Filtered Upload Config", before);
        EXPECT_TRUE(summary.Contains("The filter leaves out (the ECU keeps its own values there):\n"))
            << summary;
        if (row.told)
            EXPECT_TRUE(summary.Contains(wxString("\n    ") + row.told)) << summary;
        else
            EXPECT_FALSE(summary.Contains(" are written, the ECU keeps its other bits")) << summary;
        // A name the file gives, by whatever line, names something.
        EXPECT_FALSE(summary.Contains(" that name nothing ")) << summary;
        // It names what it writes too, with the file's value and the ECU's: a field by its own bits.
        const wxString heading = "The filter writes of " + name + " (the file's values, the ECU's now):\n";
        const int from = summary.Find(heading);
        EXPECT_GE(from, 0) << summary;
        const wxString section = from < 0 ? wxString() : "\n" + paragraphAt(summary, size_t(from)) + "\n";
        const int written = held ^ row.bits;
        for (const char* field : row.fields)
        {
            const Symbol* symbol = description->getSymbol(field);
            ASSERT_TRUE(symbol && symbol->m_bitLo >= 0 && symbol->m_units.empty()) << field;
            const auto bits = [symbol](int byte) {
                return (byte >> symbol->m_bitLo) & ((1 << (symbol->m_bitHi - symbol->m_bitLo + 1)) - 1);
            };
            const wxString words =
                "\n    " + wxString(field) + ": " + values(bits(written), bits(held)) + "\n";
            EXPECT_TRUE(section.Contains(words)) << words << "\nnot in:\n" << summary;
        }
        for (const char* words : row.writes)
            EXPECT_TRUE(section.Contains(words)) << words << "\nnot in:\n" << summary;
        // Of what lies over the byte only what the filter names is told as given.
        EXPECT_FALSE(summary.Contains("Tables given in part")) << summary;
        auto expected = ram;
        expected[page][size_t(row.offset)] = static_cast<unsigned char>(written);
        const auto now = ecuPages(false), burnt = ecuPages(true);
        EXPECT_TRUE(now == expected) << "the ECU's RAM changed elsewhere than at the filter's bits";
        EXPECT_TRUE(burnt == expected) << "the ECU's flash holds other than the filter's bits";
        EXPECT_EQ(int(expected[page][size_t(row.offset)]), int(now[page][size_t(row.offset)]))
            << "the ECU held " << held;
        EXPECT_EQ(flash.size(), burnt.size());
    }
}

// The filter file's own lines, through Tools > Firmware > Filtered config upload of a file that differs from
// the ECU: every line that names nothing the file gives (a name the file lacks, junk, a control byte, a line
// of no name, a comment) is named by its number, escaped, in the question before the write or in the box of
// a filter that keeps nothing; and a filter that keeps nothing says so, sending nothing. An empty filter
// said "Configs are identical!", the lines reached the log alone and "All filter keys missing!" named none.
TEST_P(TuneVerifyOnline, AFiltersLinesThatNameNothingAreToldByLineAndAnEmptyFilterKeepsNothing)
{
    if (fw().kind != Kind::FirstStart)
        GTEST_SKIP() << "the header's names of a save are 1.2.23's";
    const wxString saved = startAndSave();
    ASSERT_FALSE(saved.empty());
    const int prime = ecu.pageRam(ecuPageOf1223(5))[0];
    const std::string text = withFirstCell(TempDir::read(saved), "primePulse", (prime + 1) % 256);
    ASSERT_FALSE(text.empty()) << "the save has no primePulse line";
    firmware.chosen = temp.write("work/tune.quorcfg", text);
    const std::string junk("noSuchValueXyz\n!!junk line!!\nh\0"
                           "2\n=\n# comment\n",
                           45);
    const std::vector<wxString> junkTold = {
        "\n    line 1: \"noSuchValueXyz\"\n",
        "\n    line 2: \"!!junk line!!\"\n",
        "\n    line 3: \"h\\x002\"\n",
        "\n    line 4: \"=\" (no name before its \"=\")\n",
        "\n    line 5: \"# comment\" (a comment)\n",
    };
    struct Row
    {
        const char* what;
        std::string filter;
        /// The value the filter keeps is written: the question asks first.
        bool writes;
        std::vector<wxString> told;
    };
    const Row rows[] = {
        {"an empty filter",
         "",
         false,
         {"The filter empty.txt names no value, table or page line: it keeps nothing of tune.quorcfg.\n"
          "Nothing was sent to the ECU.\n"}},
        {"names and junk alone",
         junk,
         false,
         {"All filter keys missing! The filter names.txt keeps nothing of tune.quorcfg.\n",
          "Lines of the filter names.txt that name nothing tune.quorcfg gives:\n"}},
        {"a value among them",
         "primePulse\n" + junk,
         true,
         {"Lines of the filter value.txt that name nothing tune.quorcfg gives:\n",
          "\n    line 2: \"noSuchValueXyz\"\n", "\n    line 6: \"# comment\" (a comment)\n",
          "\nOK: upload the file. Cancel: send nothing to the ECU."}},
        // The bits of etc_freq are the ECU's already, while primePulse differs: no configuration is
        // identical to the ECU's, what the filter keeps is.
        {"a field the ECU holds",
         "etc_freq\n" + junk,
         false,
         {"The ECU already holds what the filter held.txt keeps of tune.quorcfg.\nNothing was sent to the "
          "ECU.\n",
          "\n    line 2: \"noSuchValueXyz\"\n"}},
    };
    const char* names[] = {"empty.txt", "names.txt", "value.txt", "held.txt"};
    for (size_t r = 0; r < std::size(rows); ++r)
    {
        const Row& row = rows[r];
        SCOPED_TRACE(row.what);
        const auto ram = ecuPages(false), flash = ecuPages(true);
        firmware.filter = temp.write(wxString("work/") + names[r], row.filter);
        const size_t before = firmware.texts.size();
        wxString result;
        if (row.writes)
            result = verifyBoxAfter(idMenuFilteredConfigUpload);
        else
            menu(idMenuFilteredConfigUpload);
        const wxString box = firmware.box("Filtered Upload Config", before);
        ASSERT_FALSE(box.empty()) << "no box of the filtered upload";
        for (const wxString& words : row.told)
            EXPECT_TRUE(box.Contains(words)) << words << "\nnot in:\n" << box;
        if (r == 1)
            for (const wxString& words : junkTold)
                EXPECT_TRUE(box.Contains(words)) << words << "\nnot in:\n" << box;
        for (size_t i = before; i < firmware.texts.size(); ++i)
            EXPECT_FALSE(firmware.texts[i].Contains("Configs are identical")) << firmware.texts[i];
        auto expected = ram;
        if (row.writes)
        {
            EXPECT_TRUE(result.StartsWith("Verify config was successful")) << result;
            expected[ecuPageOf1223(5)][0] = static_cast<unsigned char>((prime + 1) % 256);
        }
        EXPECT_TRUE(ecuPages(false) == expected) << "the ECU's RAM changed elsewhere than at primePulse";
        EXPECT_TRUE(ecuPages(true) == (row.writes ? expected : flash)) << "the ECU's flash changed";
    }
}

// Every road that writes a configuration into the ECU shows its summary as a question: OK uploads, while
// Cancel, Escape and the title bar's close send nothing (no write, store or burn reaches the ECU; its RAM,
// flash and EEPROM stay as they were), and the status bar tells so. The box starts on OK, the one object the
// bus states focused, and Return presses it. Where
// nothing was taken from elsewhere the summary offered only OK, and Escape or the close uploaded and burnt as
// OK did; Dev > Upload QuorCfg2 asked nothing of a file with no refused line and wrote the ECU's EEPROM.
TEST_P(TuneVerifyOnline, EveryUploadsSummaryAsksAndCancelEscapeOrTheCloseSendNothing)
{
    if (fw().kind != Kind::FirstStart)
        GTEST_SKIP() << "the MSQ file and the filter name 1.2.23's values";
    UploadRoads upload;
    ASSERT_TRUE(makeUploadRoads(upload));
    const std::vector<UploadRoads::Road>& roads = upload.roads;
    const wxString& file = upload.file;
    const int held = upload.held;
    const size_t adc1 = upload.adc1;
    const int adc1Held = upload.adc1Held;
    const auto& uploadCfg2 = upload.uploadCfg2;
    using Road = UploadRoads::Road;
    const auto ram = ecuPages(false), flash = ecuPages(true);
    const std::vector<unsigned char> eeprom = ecu.eeprom();
    for (const Road& road : roads)
        for (const char* answer : {"Cancel", "Escape", "close"})
        {
            SCOPED_TRACE(wxString(road.what) + ", answered " + answer);
            firmware.chosen = chosen = road.file;
            const size_t operations = ecu.memoryOps().size();
            const int dropped = ecu.writesDropped();
            const std::shared_ptr<Answered> box = answerRoad(road.start, answer);
            EXPECT_EQ(road.caption, box->caption);
            EXPECT_EQ((std::vector<wxString>{"OK", "Cancel"}), box->buttons);
            // The box's keyboard is on OK (the look waits for it). The bus states a native button focused
            // only while its window holds the display's keyboard, which another test's window on a shared
            // display may take: there it names no other object focused, and on a display of its own
            // (app_upload_summaries_1280x1024) OK alone.
            EXPECT_TRUE(box->focused == "OK" || (box->focused.empty() && !ownDisplay()))
                << "the bus names another button than Return presses: " << box->focused;
            if (ownDisplay())
                EXPECT_EQ((std::vector<wxString>{"push button \"OK\""}), box->focusedAll);
            for (const wxString& focused : box->focusedAll)
                EXPECT_EQ("push button \"OK\"", focused) << "focused beside OK";
            EXPECT_EQ(answer, box->pressed);
            EXPECT_TRUE(box->text.Contains("Cancel: send nothing to the ECU.")) << box->text;
            EXPECT_EQ("Cancelled: nothing was sent to the ECU.", frame->GetStatusBar()->GetStatusText(0))
                << "the status bar does not tell that nothing was sent";
            EXPECT_EQ("Cancelled: nothing was sent to the ECU.", statusOnTheBus())
                << "the bus does not read the status bar's words";
            EXPECT_EQ(operations, ecu.memoryOps().size()) << "the ECU carried out a write, store or burn";
            EXPECT_EQ(dropped, ecu.writesDropped()) << "a write reached the ECU";
            EXPECT_TRUE(ecuPages(false) == ram) << "the ECU's RAM changed";
            EXPECT_TRUE(ecuPages(true) == flash) << "the ECU's flash changed";
            EXPECT_TRUE(ecu.eeprom() == eeprom) << "the ECU's EEPROM changed";
            EXPECT_FALSE(EepromConfigCommands::Busy()) << "an EEPROM upload started";
        }

    // Return presses the focused OK: the file's cell is written and burnt.
    const std::shared_ptr<Answered> box = answerNextBox("Return");
    firmware.chosen = file;
    const wxString result = verifyBoxAfter(idMenuConfigUpload);
    box->done = true;
    EXPECT_EQ("Return", box->pressed);
    EXPECT_TRUE(result.StartsWith("Verify config was successful")) << result;
    EXPECT_EQ((held + 5) % 256, veRam()) << "the file's VE byte did not land";
    EXPECT_EQ((held + 5) % 256, int(ecu.pageFlash(fw().veEcuPage)[size_t(cellOffset())])) << "not burnt";
    // The upload's end replaces the decline before it, in the status bar and on the bus.
    EXPECT_EQ("Uploaded, verified and burnt.", frame->GetStatusBar()->GetStatusText(0));
    EXPECT_EQ("Uploaded, verified and burnt.", statusOnTheBus());

    // OK on Upload QuorCfg2's summary writes the file's member into the EEPROM, and only it, and tells so
    // at the end. The road is opened past the menu, which holds it while the link reads the pages again
    // after the burn: it starts once the ECU is connected.
    QuorDeviceController* device = controller->getDeviceController();
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return device && device->isConnected() && !device->isReadingTheEcu(); }, 120000));
    const std::vector<unsigned char> before = ecu.eeprom();
    const std::shared_ptr<Answered> cfg2Box = answerRoad(uploadCfg2, "OK");
    EXPECT_EQ("OK", cfg2Box->pressed);
    EXPECT_TRUE(cfg2Box->text.Contains("\n    eeprom_shared@adc1_type\n")) << cfg2Box->text;
    // Its end is told in a box with what it wrote; the log alone told it.
    const auto endTold = [this] {
        for (const wxString& info : presenter.infos)
            if (info.StartsWith("QuorCfg2 upload|QuorCfg2 has been uploaded: "))
                return info;
        return wxString();
    };
    EXPECT_TRUE(
        runEventLoopUntil([&] { return !EepromConfigCommands::Busy() && !endTold().empty(); }, 120000))
        << "never ended, or told its end in no box";
    EXPECT_TRUE(
        endTold().StartsWith("QuorCfg2 upload|QuorCfg2 has been uploaded: 1 value(s) of adc.quorcfg2 were "
                             "written into the ECU's EEPROM:\n    eeprom_shared@adc1_type\n"))
        << endTold();
    std::vector<unsigned char> expected = before;
    expected[adc1] = static_cast<unsigned char>((adc1Held + 7) % 256);
    EXPECT_TRUE(ecu.eeprom() == expected) << "EEPROM byte 0xC1 holds " << int(ecu.eeprom()[adc1]);
    EXPECT_EQ("QuorCfg2 uploaded into the ECU's EEPROM.", frame->GetStatusBar()->GetStatusText(0));
    EXPECT_EQ("QuorCfg2 uploaded into the ECU's EEPROM.", statusOnTheBus());
}

// Return answers the summary's focused control, whichever road asked: a click in its list (to read it or
// scroll it) gives the list the keyboard, which the bus states with the list's name, and Return there
// answers nothing, so the box stays and nothing reaches the ECU until Escape sends nothing; Return on
// Cancel sends nothing; Return on OK, where the box puts the keyboard, uploads and burns. Keys and clicks go
// through the display as a user's do. Return in the list was taken as OK: the file was uploaded and burnt.
TEST_P(TuneVerifyOnline, PointerReturnInAnUploadsSummaryAnswersOnlyTheFocusedButton)
{
    if (fw().kind != Kind::FirstStart)
        GTEST_SKIP() << "the MSQ file and the filter name 1.2.23's values";
    UploadRoads upload;
    ASSERT_TRUE(makeUploadRoads(upload));
    DisplayInputLock turn;
    const auto ram = ecuPages(false), flash = ecuPages(true);
    const std::vector<unsigned char> eeprom = ecu.eeprom();
    for (const UploadRoads::Road& road : upload.roads)
        for (const char* focus : {"list", "Cancel"})
        {
            SCOPED_TRACE(wxString(road.what) + ", Return on " + focus);
            firmware.chosen = chosen = road.file;
            const size_t operations = ecu.memoryOps().size();
            const int dropped = ecu.writesDropped();
            frame->SetStatusText(wxString(), 0);
            const std::shared_ptr<Typed> typed = typeRoad(road.start, focus);
            EXPECT_TRUE(typed->returned) << "Return never reached the box";
            if (wxString(focus) == "list")
            {
                EXPECT_EQ((std::vector<wxString>{"text \"Summary\""}), typed->focusedAtReturn)
                    << "the bus does not state the list focused by its name";
                EXPECT_TRUE(typed->stayed) << "Return in the list answered the box";
                EXPECT_TRUE(typed->escaped) << "Escape did not reach the box after Return";
            }
            else
                EXPECT_FALSE(typed->stayed) << "Return on Cancel did not answer the box";
            EXPECT_EQ("Cancelled: nothing was sent to the ECU.", frame->GetStatusBar()->GetStatusText(0));
            // What an upload the box let through would send is waited for, so that it is seen.
            if (frame->GetStatusBar()->GetStatusText(0).empty())
                runEventLoopUntil([&] { return !firmware.box("Verify config", typed->texts).empty(); },
                                  120000);
            EXPECT_EQ(operations, ecu.memoryOps().size()) << "the ECU carried out a write, store or burn";
            EXPECT_EQ(dropped, ecu.writesDropped()) << "a write reached the ECU";
            EXPECT_TRUE(ecuPages(false) == ram) << "the ECU's RAM changed";
            EXPECT_TRUE(ecuPages(true) == flash) << "the ECU's flash changed";
            EXPECT_TRUE(ecu.eeprom() == eeprom) << "the ECU's EEPROM changed";
        }

    // Return on OK, as the box shows, uploads the file's cell and burns it.
    firmware.chosen = upload.file;
    const size_t before = firmware.texts.size();
    const std::shared_ptr<Typed> typed = typeRoad([this] { menu(idMenuConfigUpload); }, "OK");
    EXPECT_FALSE(typed->stayed);
    wxString result;
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            result = firmware.box("Verify config", before);
            return !result.empty();
        },
        120000));
    EXPECT_TRUE(result.StartsWith("Verify config was successful")) << result;
    EXPECT_EQ((upload.held + 5) % 256, veRam()) << "the file's VE byte did not land";
    EXPECT_EQ((upload.held + 5) % 256, int(ecu.pageFlash(fw().veEcuPage)[size_t(cellOffset())]))
        << "not burnt";
}

// A configuration file opened online with "Go offline" is shown as the input: the state field names it, also
// once the link's stop has come after the file was opened.
TEST_P(TuneVerifyOnline, AConfigFileShownOfflineIsNamedInTheStateField)
{
    ASSERT_TRUE(startOnTheEcu());
    const wxString file = temp.file("work/shown.quorcfg");
    ASSERT_FALSE(saveConfig(file).empty());
    ASSERT_TRUE(openOffline(file)) << "the file is not the input offline";
    const auto state = [this] { return stateText(); };
    EXPECT_TRUE(runEventLoopUntil([&] { return state().Contains("shown"); }, 30000)) << state();
    // What the link's stop hands on afterwards does not take the name away.
    runEventLoopFor(1000);
    EXPECT_TRUE(state().Contains("shown")) << state();
}

INSTANTIATE_TEST_SUITE_P(Firmwares, TuneVerifyOnline, ::testing::ValuesIn(Firmwares),
                         [](const ::testing::TestParamInfo<Firmware>& info) { return info.param.name; });

/// The tests of the values an upload writes that the file does not give, on the firmware whose description
/// has a header and a default configuration.
class TuneVerifyNotGiven : public TuneVerifyOnline
{
};

// A saved 1.2.23 configuration with an h row and a value line left out. Completing the upload from the
// firmware's default configuration stays, but it is the user's choice: on Config upload, Config Upload
// Advanced and the project's "Upload Config Files" the summary asks (OK, Cancel) and names the values the
// default configuration gives, as the windows show them (primePulse 4.0, not its byte 40); it counts the
// values the file lacks as its list does (h3's cells and primePulse's second name were counted apart, "Found
// 10 missing scalar(s)!") and calls the file PARTIAL (it read FULL above the two values it does not give).
// Cancel sends nothing: the ECU's RAM and flash and what it carried out stay as they were; OK writes and
// burns the named values. Config Verify calls those values the default config's, not the file's, and shows
// them, the ECU's and a file's own as the windows do (primePulse 4.0 against the ECU's 5.5, where it said 40
// and 55), and the program's own whole file asks nothing new. The summary offered only OK and then wrote,
// pointing to a "debug tab" the window does not have.
TEST_P(TuneVerifyNotGiven, AnUploadOfValuesTheFileDoesNotGiveAsksAndCancelSendsNothing)
{
    // The default configuration the build ships for the firmware, where the program looks for it.
    const wxString shipped = wxFileName(QUORDESK_PROGRAM).GetPath() + "/defaultfirmwareconfigs/config_" +
                             fw().version + ".quorcfg";
    ASSERT_TRUE(wxFileName::FileExists(shipped)) << shipped;
    temp.write(wxString("defaultfirmwareconfigs/config_") + fw().version + ".quorcfg",
               TempDir::read(shipped));
    // The ECU's own h3 row (page 1 from byte 24) and primePulse (page 5 byte 0), which the defaults do not
    // hold.
    pageEdit = [](int page, std::vector<unsigned char>& bytes) {
        if (page == 1)
            for (int i = 0; i < 8; ++i)
                bytes[size_t(24 + i)] = static_cast<unsigned char>(0x53 + 3 * i);
        if (page == 5)
            bytes[0] = 55;
    };
    ASSERT_TRUE(startOnTheEcu());
    const wxString saved = temp.file("work/tune.quorcfg");
    ASSERT_FALSE(saveConfig(saved).empty());
    wxArrayString lines = wxSplit(wxString::FromUTF8(TempDir::read(saved)), '\n', 0);
    const size_t count = lines.size();
    for (const char* left : {"h[3]=", "primePulse="})
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].StartsWith(left))
            {
                lines.RemoveAt(i);
                break;
            }
    ASSERT_EQ(count - 2, lines.size()) << "the saved file has no h[3] or primePulse line";
    const wxString part = temp.write("work/part.quorcfg", wxJoin(lines, '\n', 0).ToStdString());

    const auto pages = [this](bool flash) { return ecuPages(flash); };
    const auto ram = pages(false), flash = pages(true);

    // Config Verify names the two values as the default config's.
    const wxString verified = verify(part);
    EXPECT_FALSE(verified.Contains("successful")) << verified;
    EXPECT_TRUE(verified.Contains("h3[0] / h30: the default config's 0, the ECU 21")) << verified;
    EXPECT_TRUE(verified.Contains("primePulse: the default config's 4.0, the ECU 5.5")) << verified;
    EXPECT_FALSE(verified.Contains("the file 0,")) << verified;
    EXPECT_FALSE(verified.Contains("debug tab")) << verified;
    // The file's own value is shown so too: its byte 42 is primePulse's 4.2.
    const wxString own =
        verify(temp.write("work/prime.quorcfg", withFirstCell(TempDir::read(saved), "primePulse", 42)));
    EXPECT_TRUE(own.Contains("\n  primePulse: the file 4.2, the ECU 5.5\n")) << own;

    struct Road
    {
        const char* what;
        std::function<void()> start;
    };
    NoItemsProject project;
    const Road roads[] = {
        {"Config upload", [this] { menu(idMenuConfigUpload); }},
        {"Config Upload Advanced", [this] { menu(MENU_ID_CONFIGSWITCH_UPLOAD); }},
        {"Upload Config Files", [this, &project] { frame->UploadConfigFromProject(&project); }},
    };
    firmware.realOkCancel = true;
    firmware.chosen = part;
    firmware.projectFiles = wxArrayString(1, &part);
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.what);
        const size_t operations = ecu.memoryOps().size();
        const int dropped = ecu.writesDropped();
        const std::shared_ptr<Answered> box = answerRoad(road.start, "Cancel");
        const Answered& seen = *box;
        EXPECT_EQ("Upload config", seen.caption);
        EXPECT_EQ((std::vector<wxString>{"OK", "Cancel"}), seen.buttons);
        EXPECT_EQ("Cancel", seen.pressed);
        EXPECT_TRUE(seen.text.Contains("Calibration data will be written.")) << seen.text;
        EXPECT_TRUE(seen.text.Contains("The upload writes 2 value(s) the file does not give:\n"))
            << seen.text;
        EXPECT_TRUE(seen.text.Contains("\n    h3: the default config's 0 0 0 0 0 0 0 0\n")) << seen.text;
        EXPECT_TRUE(seen.text.Contains("\n    primePulse: the default config's 4.0\n")) << seen.text;
        EXPECT_TRUE(seen.text.Contains("Cancel: send nothing to the ECU.")) << seen.text;
        EXPECT_FALSE(seen.text.Contains("debug tab")) << seen.text;
        // Its counts and its type agree with its list: the file gives neither value, the default config
        // gives their 9 bytes.
        EXPECT_TRUE(seen.text.Contains("\nThe file does not give 2 of the ECU's values: h3, primePulse.\n"))
            << seen.text;
        EXPECT_FALSE(seen.text.Contains("missing scalar(s)")) << seen.text;
        EXPECT_TRUE(seen.text.Contains("Config type:  PARTIAL (the file gives ")) << seen.text;
        EXPECT_TRUE(seen.text.Contains(" bytes of the ECU's values, the default config 9 more)\n"))
            << seen.text;
        EXPECT_EQ(operations, ecu.memoryOps().size()) << "the ECU carried out a write, store or burn";
        EXPECT_EQ(dropped, ecu.writesDropped()) << "a write reached the ECU";
        EXPECT_TRUE(pages(false) == ram) << "the ECU's RAM changed";
        EXPECT_TRUE(pages(true) == flash) << "the ECU's flash changed";
    }

    // OK on the last road writes the two values as the box named them, in the RAM and the flash, and
    // nothing else.
    const std::shared_ptr<Answered> box = answerNextBox("OK");
    const size_t before = firmware.texts.size();
    frame->CallAfter([&] { roads[0].start(); });
    wxString result;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            result = firmware.box("Verify config", before);
            return !result.empty();
        },
        120000));
    box->done = true;
    EXPECT_EQ("OK", box->pressed);
    EXPECT_TRUE(result.StartsWith("Verify config was successful")) << result;
    EXPECT_TRUE(result.Contains("\n9 value byte(s) written.\n")) << result;
    // h3 as the description lays it, primePulse at page 5 byte 0 as the firmware's header does; the ECU
    // numbers its pages in the description's order.
    const Symbol* h3 = MTConfigHelper::getMTConfigData()->getSymbol("h3");
    ASSERT_TRUE(h3) << "no h3 in the description";
    const auto ecuPageOf = ecuPageOf1223;
    auto expected = ram;
    ASSERT_LT(ecuPageOf(h3->m_pageNo), expected.size());
    ASSERT_LT(ecuPageOf(5), expected.size());
    for (int i = 0; i < 8; ++i)
        expected[ecuPageOf(h3->m_pageNo)][size_t(h3->m_offset + i)] = 0;
    expected[ecuPageOf(5)][0] = 40;
    EXPECT_TRUE(pages(false) == expected) << "the ECU's RAM holds other than the file and the named values";
    EXPECT_TRUE(pages(true) == expected) << "the ECU's flash holds other than the file and the named values";

    // The program's own whole file gives every value: its summary names no value the file does not give.
    const size_t asked = firmware.texts.size();
    firmware.realOkCancel = false;
    firmware.chosen = saved;
    frame->CallAfter([&] { roads[0].start(); });
    ASSERT_TRUE(runEventLoopUntil([&] { return !firmware.box("Verify config", asked).empty(); }, 120000));
    const wxString summary = firmware.box("Upload config", asked);
    EXPECT_FALSE(summary.empty()) << "no summary";
    EXPECT_FALSE(summary.Contains("does not give")) << summary;
    EXPECT_TRUE(pages(false) == ram) << "the whole file did not bring the ECU's own values back";
}

INSTANTIATE_TEST_SUITE_P(Firmwares, TuneVerifyNotGiven, ::testing::Values(Firmwares[0]),
                         [](const ::testing::TestParamInfo<Firmware>& info) { return info.param.name; });

/// The tests of page lines over bytes no value of the description holds, on the shipped sample 1.1.90.
class TuneVerifyUnheld : public TuneVerifyOnline
{
};

// The program's own 1.1.90 file with a page line "page6[B8]" of 16 bytes no value of the description holds
// added, and one VE cell changed: the upload writes all 17, and its summary and result
// count the 16 apart as page bytes no value holds. They were counted among "17 value byte(s)" under "FULL
// (582 of 582)".
TEST_P(TuneVerifyUnheld, PageBytesNoValueHoldsAreCountedApartFromTheValues)
{
    ASSERT_TRUE(startOnTheEcu());
    const int held = veRam();
    const wxString saved = temp.file("work/tune.quorcfg");
    ASSERT_FALSE(saveConfig(saved).empty());
    wxArrayString lines = wxSplit(
        wxString::FromUTF8(withPageByte(TempDir::read(saved), fw().vePage, cellOffset(), held + 5)), '\n', 0);
    // The 16 bytes after the last value of page 6, which no value of the description holds.
    lines.Add("page6[B8]=A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF");
    chosen = temp.write("work/unheld.quorcfg", wxJoin(lines, '\n', 0).ToStdString());
    const size_t before = firmware.texts.size();
    promptAnswer = ConnectedConfigAnswer::Upload;
    const wxString result = verifyBoxAfter(MENU_ID_OPEN_QUORCFG);
    EXPECT_TRUE(result.StartsWith("Verify config was successful!\n")) << result;
    EXPECT_TRUE(result.Contains("\n1 value byte(s) and 16 page byte(s) no value holds written.\n")) << result;
    EXPECT_FALSE(result.Contains("17 value byte(s)")) << result;
    const wxString summary = firmware.box("Upload config", before);
    EXPECT_TRUE(summary.Contains("page byte(s) no value of the ECU holds (")) << summary;
    EXPECT_TRUE(summary.Contains("page6[B8]: 16 byte(s)")) << summary;
    EXPECT_EQ(held + 5, veRam()) << "the file's VE byte did not land";
}

INSTANTIATE_TEST_SUITE_P(Firmwares, TuneVerifyUnheld, ::testing::Values(Firmwares[1]),
                         [](const ::testing::TestParamInfo<Firmware>& info) { return info.param.name; });

} // namespace tuneverify
