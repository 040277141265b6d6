// The Wi-Fi module list: reports of the discovery job (as it posts them) fill it once per module, and the
// buttons hand the chosen module, or nothing, back to the owner.
#include "firstwindows/WiflyDetectDialog.h"

#include "common/GeneralEvent.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Stands in for the window that opened the dialog. Each event is copied, since the original does
// not outlive its handling.
struct Owner : wxEvtHandler
{
    Owner()
    {
        Bind(wxEVT_GENERAL, [this](GeneralEvent& e) { results.push_back(e); });
    }
    std::vector<GeneralEvent> results;
};

// One report of the job: result 1 names a found module, and 0 is a failure whose other fields are
// not listed.
struct Report
{
    int result;
    const char* address;
    const char* packet;
};

// Fills the event with the keys the dialog reads and delivers it at once, so the list is up to
// date when this returns.
void post(WiflyDetectDialog* dialog, const Report& r)
{
    wxVariantHash values;
    values["ip_and_port"] = wxString(r.address);
    values["packet"] = wxString(r.packet);
    GeneralEvent report(0);
    report.SetInt(r.result);
    report.SetValues(values);
    dialog->GetEventHandler()->ProcessEvent(report);
}

std::vector<wxString> entries(wxListBox* list)
{
    std::vector<wxString> out;
    for (unsigned int i = 0; i < list->GetCount(); ++i)
        out.push_back(list->GetString(i));
    return out;
}

// The event starts at the real button and travels up to the dialog, as a click does.
void click(WiflyDetectDialog* dialog, int id)
{
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(dialog->FindWindow(id));
    dialog->FindWindow(id)->GetEventHandler()->ProcessEvent(event);
}

} // namespace

TEST(WiflyDetectDialog, ReportsListEachModuleOnce)
{
    struct Case
    {
        const char* what;
        std::vector<Report> reports;
        std::vector<wxString> listed;
        std::vector<wxString> packets;
        wxString shown;
        bool enabled;
    };
    // A failure leaves the dialog as it was, before as well as after the first module. In the last
    // case both addresses differ only in letter case, so the first spelling and the first packet
    // stay, and the second report adds nothing.
    const Case cases[] = {
        {"none yet", {}, {"- not detected -"}, {}, "", false},
        {"failure before any module", {{0, "x", "y"}}, {"- not detected -"}, {}, "", false},
        {"first module", {{1, "10.0.0.5:2000", "pkt A"}}, {"10.0.0.5:2000"}, {"pkt A"}, "pkt A", true},
        {"second module keeps the selection",
         {{1, "10.0.0.5:2000", "pkt A"}, {1, "10.0.0.9:2000", "pkt B"}},
         {"10.0.0.5:2000", "10.0.0.9:2000"},
         {"pkt A", "pkt B"},
         "pkt A",
         true},
        {"a repeat in other letter case changes nothing",
         {{1, "fe80::a:2000", "first"}, {1, "FE80::A:2000", "second"}, {0, "", ""}},
         {"fe80::a:2000"},
         {"first"},
         "first",
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Owner owner;
        auto* dialog = new WiflyDetectDialog(nullptr, &owner);
        for (const Report& r : c.reports)
            post(dialog, r);
        EXPECT_EQ(entries(dialog->GetDeviceList()), c.listed);
        // The packets run parallel to the list entries, index by index. The placeholder entry has
        // no packet.
        EXPECT_EQ(std::vector<wxString>(dialog->GetPackets().begin(), dialog->GetPackets().end()), c.packets);
        EXPECT_EQ(dialog->GetInfoText()->GetValue(), c.shown);
        EXPECT_EQ(dialog->GetDeviceList()->IsEnabled(), c.enabled);
        // The placeholder is a list entry too, but the list is disabled and nothing is selected.
        // The first module selects entry 0, and later ones leave that choice alone.
        EXPECT_EQ(dialog->GetDeviceList()->GetSelection(), c.enabled ? 0 : wxNOT_FOUND);
        // A failure does not count as the first report: the flag falls only when a module is
        // listed.
        EXPECT_EQ(dialog->IsFirstReport(), !c.enabled);
        EXPECT_EQ(dialog->GetStatusText()->GetLabel(),
                  c.enabled ? "WiFly module found on the\nfollowing IP and port" : "");
        if (c.enabled)
        {
            EXPECT_EQ(dialog->GetStatusText()->GetForegroundColour(), wxColour(148, 189, 21));
        }
        dialog->Destroy();
    }
}

TEST(WiflyDetectDialog, SelectingAnEntryShowsItsPacket)
{
    Owner owner;
    auto* dialog = new WiflyDetectDialog(nullptr, &owner);
    post(dialog, {1, "a:1", "packet of a"});
    post(dialog, {1, "b:2", "packet of b"});
    // SetSelection sends no event, so the selection event is built by hand, with the index 1 as
    // its integer. The first module's packet was on show until then.
    dialog->GetDeviceList()->SetSelection(1);
    wxCommandEvent selected(wxEVT_LISTBOX, dialog->GetDeviceList()->GetId());
    selected.SetInt(1);
    selected.SetEventObject(dialog->GetDeviceList());
    dialog->GetDeviceList()->GetEventHandler()->ProcessEvent(selected);
    EXPECT_EQ(dialog->GetInfoText()->GetValue(), "packet of b");
    dialog->Destroy();
}

TEST(WiflyDetectDialog, ButtonsPostOneResultAndHideTheDialog)
{
    struct Case
    {
        const char* what;
        std::vector<Report> reports;
        int button;
        int result;
        wxString text;
    };
    const Case cases[] = {
        {"use the first module", {{1, "10.0.0.5:2000", "p"}}, wxID_OK, 1, "10.0.0.5:2000"},
        {"use before any module", {}, wxID_OK, 1, ""},
        {"cancel", {{1, "10.0.0.5:2000", "p"}}, wxID_CANCEL, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Pins the numbers behind the two ids: 5100 for wxID_OK and 5101 for wxID_CANCEL.
        EXPECT_EQ(c.button == wxID_OK ? 5100 : 5101, c.button);
        Owner owner;
        auto* dialog = new WiflyDetectDialog(nullptr, &owner);
        // In a label a single ampersand marks a shortcut key; the doubled one is displayed as one.
        EXPECT_EQ(dialog->FindWindow(wxID_OK)->GetLabel(), "Use port && close");
        for (const Report& r : c.reports)
            post(dialog, r);
        // The dialog is shown first; otherwise the check that it is hidden afterwards would pass
        // without any effect of the button.
        dialog->Show();
        click(dialog, c.button);
        // The result may arrive through the event queue, so the loop runs until the owner has it
        // or the limit is reached.
        ASSERT_TRUE(runEventLoopUntil([&] { return !owner.results.empty(); }, 20000));
        EXPECT_FALSE(dialog->IsShown());
        ASSERT_EQ(owner.results.size(), 1u);
        EXPECT_EQ(owner.results[0].GetId(), 0);
        EXPECT_EQ(owner.results[0].GetInt(), c.result);
        EXPECT_EQ(owner.results[0].GetString(), c.text);
        // The event carries the dialog, which is hidden but not destroyed, so it can still be used
        // and the receiver can tell where the result came from.
        EXPECT_EQ(owner.results[0].GetClientObject(), dialog);
        dialog->Destroy();
    }
}

TEST(WiflyDetectDialog, TheCloseBoxEndsItAsCancel)
{
    Owner owner;
    auto* dialog = new WiflyDetectDialog(nullptr, &owner);
    dialog->Show();
    // Close goes through the close event instead of a button, yet the owner gets the same single
    // result 0 as from cancel.
    dialog->Close();
    ASSERT_TRUE(runEventLoopUntil([&] { return !owner.results.empty(); }, 20000));
    ASSERT_EQ(owner.results.size(), 1u);
    EXPECT_EQ(owner.results[0].GetInt(), 0);
    EXPECT_FALSE(dialog->IsShown());
    dialog->Destroy();
}
