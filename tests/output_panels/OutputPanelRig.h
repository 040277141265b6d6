// What every output panel test stands on: an output database built from SQL text in a fresh configuration
// folder, symbols on one configuration page, the edited and device copies behind a real configuration-data
// manager whose writes land in a recording sink, the manual-mode commands recorded, the panel's questions
// answered, and a frame to put the panel in.
#pragma once

#include "comm/packets/VEZADescriptor.h"
#include "common/DirHelper.h"
#include "common/QuorContext.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "dialogs/outputs/OutputPanelPrompt.h"
#include "dialogs/outputs/OutputTestGuard.h"
#include "firmware/config/rules/OutputChannelSQL.h"
#include "firmware/id/FirmwareInfo.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "tests/data/ModelFixtures.h"
#include "tests/output_panels/PanelEvents.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

/// Answers the panels' questions with `answer` and keeps what was asked.
class PanelAnswers
{
public:
    PanelAnswers()
        : m_previous(
              OutputPanelPrompt::install([this](wxWindow*, const wxString& message, const wxString&, long) {
                  asked.push_back(message);
                  return answer;
              }))
    {
    }
    ~PanelAnswers() { OutputPanelPrompt::install(m_previous); }
    PanelAnswers(const PanelAnswers&) = delete;
    PanelAnswers& operator=(const PanelAnswers&) = delete;

    std::vector<wxString> asked;
    int answer = wxYES;

private:
    OutputPanelPrompt::Asker m_previous;
};

struct OutputPanelRig
{
    /// The configuration page the rig's symbols live on.
    static constexpr int kPage = 5;
    using DefineSymbols = std::function<void(Symbols&)>;

    OutputPanelRig(const char* databaseSql, const DefineSymbols& define, const wxString& title)
        : edited((prepare(databaseSql, define), symbols.table), &layout), device(symbols.table, &layout),
          io(&sink, nullptr)
    {
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        mgr.setInput(&io);
        frame = new wxFrame(nullptr, wxID_ANY, title, wxPoint(0, 0), wxSize(900, 800));
    }
    virtual ~OutputPanelRig()
    {
        mgr.UnregisterAll(false);
        if (frame)
        {
            frame->Destroy();
            wxTheApp->ProcessIdle();
        }
        OutputChannelSQL::closeDB();
    }
    OutputPanelRig(const OutputPanelRig&) = delete;
    OutputPanelRig& operator=(const OutputPanelRig&) = delete;

    /// Lays the panel out over the whole frame and shows it.
    void show(wxWindow* panel)
    {
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        frame->GetSizer()->Add(panel, 1, wxEXPAND);
        frame->Show();
    }
    /// Puts bytes into the edited copy by offset on the rig's page.
    void poke(std::initializer_list<std::pair<int, int>> bytes)
    {
        unsigned char* page = edited.getRawBuffer(kPage);
        for (auto [offset, value] : bytes)
            page[offset] = static_cast<unsigned char>(value);
    }
    int value(const wxString& name, unsigned col = 0)
    {
        return static_cast<int>(mgr.getDataFromViewerModel(*symbols.table[name], 0, col));
    }
    bool queued(const wxString& name) { return mgr.m_writingQueue.count(name) != 0; }
    OutputTestGuard::EngineState engine()
    {
        return {[this] { return connected; }, [this] { return rpm; }};
    }
    static void fire(wxWindow* control, wxEventType type, int value = 1)
    {
        outputpanel::fire(control, type, value);
    }
    /// The manual-mode command texts sent so far.
    std::vector<wxString> sent() const
    {
        std::vector<wxString> out;
        for (const StringCommand* c : commands.all<StringCommand>())
            out.push_back(c->text);
        return out;
    }

    DirHelper::Scope scope;
    TempDir dir;
    VEZADescriptor layout;
    Symbols symbols;
    STDataModelSerial edited;
    STDataModelSerial device;
    RecordingSink sink;
    STDataIOSIPR io;
    STDataMgrFacade mgr;
    RecordingSink commands;
    PanelAnswers answers;
    bool connected = true;
    double rpm = 0;
    wxFrame* frame = nullptr;

    /// The link goes as the program reports it: the data manager hears it and tells its viewers.
    void loseLink()
    {
        connected = false;
        mgr.setLinkState(true, true);
        mgr.setLinkState(false, false);
    }

private:
    void prepare(const char* databaseSql, const DefineSymbols& define)
    {
        OutputChannelSQL::closeDB();
        DirHelper::SetPath(DH_CONFIG, dir.path());
        EXPECT_TRUE(OutputChannelSQL::buildFromSql(dir.file(OutputChannelSQL::s_dbFilename), databaseSql));
        layout.addPage(kPage, "r", "w", "VEZA_GET_CONFIG_1", 0);
        define(symbols);
    }
};

/// Keeps the versions whose firmware header was missing instead of telling the user.
struct HeaderWarnings : FirmwareUiPrompter
{
    HeaderWarnings() : previous(FirmwareUiPrompter::install(this)) {}
    ~HeaderWarnings() override { FirmwareUiPrompter::install(previous); }
    void headerNotFound(const wxString& version) override { versions.push_back(version); }
    std::vector<wxString> versions;
    FirmwareUiPrompter* previous;
};

/// The connected device for an import: a k7 (by its serial number) of firmware 1.4.0 in the registry, its
/// description beside the rig's output database and, unless `configBytes` is empty, its header laying out
/// those one-byte settings from offset 0 of the rig's page in the order given.
struct DeviceFirmware
{
    DeviceFirmware(OutputPanelRig& rig, const std::vector<wxString>& configBytes)
    {
        const wxString projects = rig.dir.path() + "/projects";
        wxFileName::Mkdir(projects + "/firmware_1.4.0", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        if (!configBytes.empty())
        {
            static_assert(OutputPanelRig::kPage == 5, "the header's config_t is page 5");
            wxString header = "struct config_t {\n";
            for (const wxString& name : configBytes)
                header += "    uint8_t " + name + ";\n";
            rig.dir.write("projects/firmware_1.4.0/global.h", (header + "};\n").ToStdString());
        }
        rig.dir.write("quorDesk-k7-1.4.0.ini",
                      "[MegaTune]\nsignature = \"QK7 1.4.0\"\n\n[Constants]\npage = 1\n"
                      "j = array, U08, 0, [4x4], \"%\", 1, 0, 0, 255, 0\n");
        DirHelper::SetPath(DH_PROJECTS, projects);
        DirHelper::SetPath(DH_FW_DESC, projects);
        firmware.setSerialNumber("v1_77");
        firmware.setFirmwareVersion("1.4.0");
        QuorContextHelper::setObject("FirmwareInfo", &firmware);
    }

    QuorContextHelper::Scope registry;
    FirmwareInfo firmware;
    HeaderWarnings warnings;
};

/// The page writes a Send handed to the link, by offset; every one must be on the rig's page.
inline std::map<unsigned, int> pageWrites(const RecordingSink& sink)
{
    std::map<unsigned, int> written;
    for (const WritePageCommand* w : sink.all<WritePageCommand>())
    {
        EXPECT_EQ(w->page, static_cast<unsigned>(OutputPanelRig::kPage));
        written[w->offset] = w->value;
    }
    return written;
}
