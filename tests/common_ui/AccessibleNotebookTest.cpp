// A notebook's pages as a screen reader holds them on the accessibility bus: read after their window has
// gone (it was closed while the bus read it), they ask the toolkit nothing about pages that have left.
#include "common/ui/AccessibleText.h"
#include "tests/support/EventLoop.h"
#include "tests/support/GtkLogTrap.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/weakref.h>

#include <dlfcn.h>

#include <string>
#include <vector>

namespace {

template <typename F> F toolkit(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
}

// What a screen reader's side of the bus does when a window's notebook tells that a page left it: it reads
// the page that went (its name and states), while the window is still being destroyed. The page has left
// the notebook then; the toolkit's object of it must not ask the notebook for that page's tab.
TEST(AccessibleNotebook, APageReadAsItLeavesItsClosingWindowAsksTheToolkitNothingItNoLongerHolds)
{
    const auto accessibleOf = toolkit<void* (*)(void*)>("gtk_widget_get_accessible");
    const auto childCount = toolkit<int (*)(void*)>("atk_object_get_n_accessible_children");
    const auto refChild = toolkit<void* (*)(void*, int)>("atk_object_ref_accessible_child");
    const auto nameOf = toolkit<const char* (*)(void*)>("atk_object_get_name");
    const auto states = toolkit<void* (*)(void*)>("atk_object_ref_state_set");
    const auto ref = toolkit<void* (*)(void*)>("g_object_ref");
    const auto unref = toolkit<void (*)(void*)>("g_object_unref");
    using Handler = void (*)(void*, unsigned, void*, void*);
    const auto connect =
        toolkit<unsigned long (*)(void*, const char*, Handler, void*, void*, int)>("g_signal_connect_data");
    ASSERT_TRUE(accessibleOf && childCount && refChild && nameOf && states && ref && unref && connect);
    // As the program does at its start.
    AccessibleText::GuardNotebookEnds(*wxTheApp);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "pages", wxDefaultPosition, wxSize(400, 300));
    auto* notebook = new wxNotebook(frame, wxID_ANY);
    const std::vector<std::string> titles = {"General", "Network", "Devices"};
    for (const std::string& title : titles)
        notebook->AddPage(new wxPanel(notebook), title);
    frame->Show();
    wxWeakRef<wxFrame> still(frame);
    ASSERT_TRUE(runEventLoopUntil([&] { return frame->IsShownOnScreen(); }, 20000));

    // The reader has listed the pages while the window showed.
    void* pages = ref(accessibleOf(notebook->GetHandle()));
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(childCount(pages), int(titles.size()));
    for (int i = 0; i < int(titles.size()); ++i)
    {
        void* page = refChild(pages, i);
        ASSERT_NE(page, nullptr);
        const char* name = nameOf(page);
        EXPECT_EQ(std::string(name ? name : ""), titles[size_t(i)]);
        unref(page);
    }
    struct Reader
    {
        decltype(nameOf) readName;
        decltype(states) readStates;
        decltype(unref) release;
        int read = 0;
    } reader{nameOf, states, unref};
    connect(
        pages, "children-changed::remove",
        [](void*, unsigned, void* page, void* data) {
            auto* r = static_cast<Reader*>(data);
            r->readName(page);
            if (void* set = r->readStates(page))
                r->release(set);
            ++r->read;
        },
        &reader, nullptr, 0);

    const size_t before = quor_test::GtkComplaints().size();
    frame->Destroy();
    ASSERT_TRUE(runEventLoopUntil([&] { return !still; }, 20000));
    EXPECT_EQ(reader.read, int(titles.size())) << "the notebook told of the pages that left";
    EXPECT_EQ(quor_test::GtkComplaintsSince(before), std::vector<std::string>{});
    unref(pages);
}

} // namespace
