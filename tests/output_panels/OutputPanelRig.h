// What every output panel test stands on: an output database built from SQL text in a fresh configuration
// folder, symbols on one configuration page, the edited and device copies behind a real configuration-data
// manager whose writes land in a recording sink, the manual-mode commands recorded, the panel's questions
// answered, and a frame to put the panel in.
#pragma once

#include "comm/packets/VEZADescriptor.h"
#include "common/DirHelper.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "dialogs/outputs/OutputPanelPrompt.h"
#include "dialogs/outputs/OutputTestGuard.h"
#include "firmware/config/rules/OutputChannelSQL.h"
#include "tests/data/ModelFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

/// Answers the panels' questions with `answer` and keeps what was asked.
class PanelAnswers
{
public:
    PanelAnswers()
        : m_previous(OutputPanelPrompt::install([this](wxWindow*, const wxString& message, const wxString&, long) {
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
        wxCommandEvent event(type, control->GetId());
        event.SetEventObject(control);
        event.SetInt(value);
        control->GetEventHandler()->ProcessEvent(event);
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
