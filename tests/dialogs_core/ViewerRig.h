// Field viewers on a real configuration-data manager: page 1 of an edited and a device copy, the
// writes recorded as the device controller gets them, a host panel that records its rows and checks,
// and a prompter that answers the boxes from a script.
#pragma once

#include "comm/packets/VEZADescriptor.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "dialogs/core/DialogPrompter.h"
#include "dialogs/core/ViewerHost.h"
#include "tests/data/ModelFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecordingSink.h"

#include <wx/frame.h>
#include <wx/panel.h>

#include <deque>
#include <vector>

namespace dlgtest {

// Replaces the current prompter for as long as it lives and puts the earlier one back on
// destruction, so nested instances have to end in reverse order.
class ScriptedBoxes : public DialogPrompter
{
public:
    ScriptedBoxes() : m_previous(install(this)) {}
    ~ScriptedBoxes() override { install(m_previous); }
    int ask(wxWindow*, const wxString& message, const wxString& caption, long style) override
    {
        asked.push_back({message, caption, style});
        // With no answer left the box counts as cancelled, so an unscripted box cannot stall a
        // test; it is still recorded in asked.
        if (answers.empty())
            return wxCANCEL;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    struct Box
    {
        wxString message;
        wxString caption;
        long style;
    };
    std::vector<Box> asked;
    std::deque<int> answers;

private:
    DialogPrompter* m_previous;
};

class HostPanel : public wxPanel, public ViewerHost
{
public:
    explicit HostPanel(wxWindow* parent) : wxPanel(parent) {}
    void ShowRow(bool show, wxWindow* control) override
    {
        // Only the flag is recorded, in call order, not which control it was for.
        control->Show(show);
        rowsShown.push_back(show);
    }
    void Revalidate() override { ++revalidations; }
    std::vector<bool> rowsShown;
    int revalidations = 0;
};

struct ViewerRig
{
    // The initialisers take addresses of other members, so symbols and layout must stay declared
    // before the two models, and sink before io.
    ViewerRig() : edited(symbols.table, &layout), device(symbols.table, &layout), io(&sink, nullptr)
    {
        layout.addPage(1, "r", "w", "VEZA_GET_CONFIG_1", 0);
        boost = &symbols.scalar("boost", 1, 0);
        boost->setFormat(1, 0, 0, 200, 0);
        fuel = &symbols.scalar("fuel", 1, 1);
        fuel->setFormat(0.01, 0, 0, 2.5, 2);
        idle = &symbols.scalar("idle", 1, 2, 2);
        idle->setFormat(1, 0, 10, 2000, 0);
        mode = &symbols.bits("mode", 1, 4, 0, 1);
        unsigned char* page = device.getRawBuffer(1);
        page[0] = 100;
        page[1] = 150;
        page[3] = 50;
        page[4] = 0xF0;
        // Both copies start with the same first 16 bytes, so a later difference between them comes
        // from what the test does.
        std::copy(page, page + 16, edited.getRawBuffer(1));
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        mgr.setInput(&io);

        frame = new wxFrame(nullptr, wxID_ANY, "fields", wxPoint(0, 0), wxSize(400, 300));
        host = new HostPanel(frame);
        frame->Show();
    }
    ~ViewerRig()
    {
        // The order matters: viewers leave the manager while their windows still exist. Destroy()
        // on a frame only marks it for deletion, and the idle pass then deletes it with its child
        // fields, before the manager and models go as members.
        mgr.UnregisterAll(false);
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    void settle() { deliverPendingEvents(); }
    // Looks up the manager's writing queue by symbol name, which tells a queued write from a value
    // that only reached the edited copy.
    bool queued(const wxString& name) { return mgr.m_writingQueue.count(name) != 0; }
    // Reads the edited copy, not the text of a field, so a test can see whether a field's value
    // has arrived there.
    double edit(const Symbol& s) { return mgr.getDataFromViewerModel(s, 0, 0); }

    VEZADescriptor layout;
    Symbols symbols;
    Symbol* boost;
    Symbol* fuel;
    Symbol* idle;
    Symbol* mode;
    STDataModelSerial edited;
    STDataModelSerial device;
    RecordingSink sink;
    STDataIOSIPR io;
    STDataMgrFacade mgr;
    wxFrame* frame;
    HostPanel* host;
};

} // namespace dlgtest
