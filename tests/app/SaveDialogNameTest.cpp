// The name a save takes from the toolkit's own file dialog, as File > Save Config file asks for it: the name
// is typed into the dialog on the screen and the dialog is accepted, and the path the program then writes
// carries the filter's extension once. A name typed with the extension, in any case, keeps it; one without
// gets it (it was saved as typed, a file the "*.quorcfg" filter of File > Open Config file does not show).
#include "app/FileCommandServices.h"
#include "tests/support/TempDir.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/stopwatch.h>

#include <memory>

namespace save_dialog_name {

namespace {

/// Types `name` into the save dialog once it is shown and accepts it, from inside the dialog's loop; looks
/// for at most a minute.
void typeWhenShown(const wxString& name, const std::shared_ptr<bool>& typed,
                   wxStopWatch clock = wxStopWatch())
{
    wxTheApp->CallAfter([name, typed, clock] {
        // The toolkit's file chooser is a window of GTK's own, not among the library's: asked of GTK by name,
        // as the user types the name and presses Save.
        using List = void* (*)();
        using Free = void (*)(void*);
        using Type = unsigned long (*)();
        using IsA = int (*)(void*, unsigned long);
        using Visible = int (*)(void*);
        using SetName = void (*)(void*, const char*);
        using Respond = void (*)(void*, int);
        static const auto list = reinterpret_cast<List>(::dlsym(RTLD_DEFAULT, "gtk_window_list_toplevels"));
        static const auto freeList = reinterpret_cast<Free>(::dlsym(RTLD_DEFAULT, "g_list_free"));
        static const auto chooserType =
            reinterpret_cast<Type>(::dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_type"));
        static const auto isA = reinterpret_cast<IsA>(::dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
        static const auto visible =
            reinterpret_cast<Visible>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_visible"));
        static const auto setName =
            reinterpret_cast<SetName>(::dlsym(RTLD_DEFAULT, "gtk_file_chooser_set_current_name"));
        static const auto respond = reinterpret_cast<Respond>(::dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
        if (!list || !freeList || !chooserType || !isA || !visible || !setName || !respond)
            return;
        struct Node
        {
            void* data;
            Node* next;
            Node* prev;
        };
        Node* windows = static_cast<Node*>(list());
        void* chooser = nullptr;
        for (Node* node = windows; node && !chooser; node = node->next)
            if (node->data && isA(node->data, chooserType()) && visible(node->data))
                chooser = node->data;
        freeList(windows);
        if (chooser)
        {
            setName(chooser, name.utf8_str());
            constexpr int Accept = -3; // GTK_RESPONSE_ACCEPT
            respond(chooser, Accept);
            *typed = true;
            return;
        }
        if (clock.Time() < 60000)
            typeWhenShown(name, typed, clock);
    });
}

} // namespace

TEST(SaveDialogName, ANameTypedWithTheExtensionKeepsItAndOneWithoutGetsIt)
{
    const struct
    {
        const char* typed;
        const char* saved;
    } cases[] = {
        {"k9save.quorcfg", "k9save.quorcfg"}, {"k9save.QUORCFG", "k9save.QUORCFG"},
        {"k9save.QuorCfg", "k9save.QuorCfg"}, {"k9save", "k9save.quorcfg"},
        {"k9save.txt", "k9save.txt.quorcfg"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // A folder of its own, so that no name typed is there already and no overwrite question comes.
        TempDir folder;
        auto typed = std::make_shared<bool>(false);
        typeWhenShown(c.typed, typed);
        wxString path;
        const bool chosen =
            FileCommandDefaults::chooseFile(nullptr, "Save config", folder.path(), "default.quorcfg",
                                            "Quor config file (*.quorcfg)|*.quorcfg", true, path);
        ASSERT_TRUE(*typed) << "the save dialog never came on the screen";
        ASSERT_TRUE(chosen);
        EXPECT_EQ(wxFileName(folder.path(), c.saved).GetFullPath().ToStdString(), path.ToStdString());
    }
}

// A filter of any name ("*.*") adds nothing; the filter chosen names the extension.
TEST(SaveDialogName, OnlyAFilterOfOneExtensionAddsIt)
{
    const wxString wildcard =
        "QuorCfg files (*.quorcfg)|*.quorcfg;|MSQ files (*.msq)|*.msq;|Any files (*.*)|*.*";
    EXPECT_EQ("/a/tune.quorcfg", FileCommandDefaults::withExtension("/a/tune", wildcard, 0));
    EXPECT_EQ("/a/tune.msq", FileCommandDefaults::withExtension("/a/tune", wildcard, 1));
    EXPECT_EQ("/a/tune.MSQ", FileCommandDefaults::withExtension("/a/tune.MSQ", wildcard, 1));
    EXPECT_EQ("/a/tune", FileCommandDefaults::withExtension("/a/tune", wildcard, 2));
    EXPECT_EQ("/a/tune", FileCommandDefaults::withExtension("/a/tune", wildcard, 7));
}

} // namespace save_dialog_name
