// A frame with a menu bar, a notebook, a scroll bar and a status bar, shown for the first time, is laid out
// at its own size: under a window manager (the entry common_ui_first_show_window_manager runs it under one),
// which holds the first show back until it has told the frame its border, the toolkit is handed no widget
// squeezed below its least size and complains of nothing.
#include "common/ui/FirstShowSize.h"
#include "tests/support/EventLoop.h"
#include "tests/support/GtkLogTrap.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <dlfcn.h>

namespace {
/// Whether the toolkit has put the window on the screen (the window library tells only what it asked).
bool mapped(wxWindow* window)
{
    using Mapped = int (*)(void*);
    static const auto get = reinterpret_cast<Mapped>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
    return get && window->GetHandle() && get(window->GetHandle());
}
} // namespace

TEST(FirstShowSize, AFrameShownTheFirstTimeIsLaidOutAtItsOwnSizeWithoutAComplaintOfTheToolkit)
{
    FirstShowSize::Install();
    const size_t complaints = quor_test::GtkComplaints().size();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "First show", wxDefaultPosition, wxSize(500, 320));
    auto* bar = new wxMenuBar;
    bar->Append(new wxMenu, "&File");
    frame->SetMenuBar(bar);
    auto* book = new wxNotebook(frame, wxID_ANY);
    auto* page = new wxPanel(book);
    auto* scroll = new wxScrollBar(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->AddStretchSpacer();
    sizer->Add(scroll, 0, wxEXPAND);
    page->SetSizer(sizer);
    book->AddPage(page, "Log", true);
    book->AddPage(new wxPanel(book), "Settings");
    frame->CreateStatusBar(1);
    wxWeakRef<wxFrame> alive(frame);
    frame->Show();

    ASSERT_TRUE(runEventLoopUntil([&] { return mapped(frame); }, 20000)) << "the frame never came on screen";
    // The manager's answers and the resize they bring come after the window is mapped.
    runEventLoopFor(500);
    const wxSize client = frame->GetClientSize();
    EXPECT_GT(client.x, 400);
    EXPECT_GT(client.y, 200);
    EXPECT_EQ(book->GetSize(), client);
    EXPECT_GT(scroll->GetSize().y, 100);
    for (const std::string& complaint : quor_test::GtkComplaintsSince(complaints))
        ADD_FAILURE() << "the toolkit says " << complaint;

    frame->Destroy();
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return !alive;
        },
        10000));
}
