// The window halves of the settings library: a drop on a window reaches the registered targets, the
// single-instance registry forgets windows that are gone, the debug tab appends messages, the advice
// dialog lists one bullet per operation, and the device settings see the real display size.
#include "firstwindows/WindowHalves.h"

#include "config/DeviceConfigHelper.h"
#include "config/FileDrop.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
// A target with two fixed answers: whether it accepts a drop at all, and whether it has dealt with
// the files. Each delivery is recorded, even when the answer is that it was not handled.
struct RecordingTarget : FileDropTargetBase
{
    RecordingTarget(bool accept, bool handle) : accept(accept), handle(handle) {}
    bool AcceptDrop() override { return accept; }
    bool DropFiles(const wxArrayString& files) override
    {
        dropped.push_back(files);
        return handle;
    }
    bool accept;
    bool handle;
    std::vector<wxArrayString> dropped;
};

// Goes through the children depth first and collects only static texts, so button captions are
// left out.
void collectTexts(wxWindow* window, std::vector<wxString>& out)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (auto* text = wxDynamicCast(child, wxStaticText))
            out.push_back(text->GetLabel());
        collectTexts(child, out);
    }
}
} // namespace

TEST(FileDropTargetExt, ADropOnTheWindowGoesToTheFirstTargetThatTakesIt)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "drop");
    FileDropRegistrator registrator;
    FileDropManagerBase manager(&registrator);
    // closed is passed over without seeing the files. declines gets them but reports them as not
    // handled, so the search goes on. takes ends it, and after is never asked to handle them.
    RecordingTarget closed(false, true), declines(true, false), takes(true, true), after(true, true);
    // The order of registration is the order in which the targets are tried.
    for (RecordingTarget* t : {&closed, &declines, &takes, &after})
        manager.RegisterTarget(t);
    InstallFileDropTarget(frame, &manager);
    // The window holds the installed target. Calling it directly replaces a real drag with the
    // mouse.
    auto* target = dynamic_cast<wxFileDropTarget*>(frame->GetDropTarget());
    ASSERT_NE(target, nullptr);
    wxArrayString files;
    files.Add("/tmp/a.quorcfg");
    EXPECT_TRUE(target->OnDropFiles(10, 20, files));
    EXPECT_TRUE(closed.dropped.empty());
    EXPECT_EQ(declines.dropped.size(), 1u);
    ASSERT_EQ(takes.dropped.size(), 1u);
    EXPECT_EQ(takes.dropped[0], files);
    EXPECT_TRUE(after.dropped.empty());
    frame->Destroy();
}

TEST(DialogHelper, AWindowThatIsGoneIsForgotten)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "editor");
    DialogHelper::SetDialog("MultiValueGraphThemeEditor_Inner", frame);
    EXPECT_EQ(DialogHelper::GetDialog("MultiValueGraphThemeEditor_Inner"), frame);
    EXPECT_EQ(DialogHelper::GetDialog("unknown"), nullptr);
    // Deleted directly, because Destroy would defer the deletion and the window would still exist
    // at the next check. The registry must give null here, not the old pointer.
    delete frame;
    EXPECT_EQ(DialogHelper::GetDialog("MultiValueGraphThemeEditor_Inner"), nullptr);
    // A new window under the same name replaces the entry.
    auto* second = new wxFrame(nullptr, wxID_ANY, "editor");
    DialogHelper::SetDialog("MultiValueGraphThemeEditor_Inner", second);
    EXPECT_EQ(DialogHelper::GetDialog("MultiValueGraphThemeEditor_Inner"), second);
    second->Destroy();
}

TEST(DebugTabObserver, AppendsEveryNonEmptyMessageOnItsOwnLine)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "debug");
    auto* text = new wxTextCtrl(frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
    DebugTabObserver observer(text);
    EXPECT_EQ(text->GetFont().GetPointSize(), 8);
    observer.notify(wxString("first"));
    // The empty text and the number on the next line both add nothing, not even an empty line.
    observer.notify(wxString());
    observer.notify(7);
    observer.notify(wxString("second"));
    EXPECT_EQ(text->GetValue(), "first\nsecond\n");
    observer.clear();
    EXPECT_EQ(text->GetValue(), "");
    // An observer without a text control must ignore messages instead of using the null pointer.
    DebugTabObserver none(nullptr);
    none.notify(wxString("ignored"));
    frame->Destroy();
}

TEST(OpCheckDialog, OneBulletLinePerOperationInOrder)
{
    InsertionOrderHash<wxString, wxString> errors;
    // "scan" goes in before "burn", so a dialog sorted by name would list them the other way round
    // and fail.
    errors["scan"] = "Scanning the serial ports stopped the program.";
    errors["burn"] = "A burn did not finish.";
    auto* dialog = new OpCheckDialog(nullptr, errors);
    std::vector<wxString> texts;
    collectTexts(dialog, texts);
    // The three bytes are the UTF-8 form of the bullet U+2022. The comparison covers the whole
    // list, so an additional label would fail it too.
    const std::vector<wxString> expected = {
        "The following operation did not completed successfully",
        wxString::FromUTF8("\xE2\x80\xA2 Scanning the serial ports stopped the program."),
        wxString::FromUTF8("\xE2\x80\xA2 A burn did not finish.")};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(dialog->GetTitle(), "Error");
    EXPECT_NE(dialog->FindWindow(wxID_OK), nullptr);
    dialog->Destroy();
}

TEST(DisplaySizeProvider, TheDeviceSettingsSeeThePrimaryDisplay)
{
    InstallDisplaySizeProvider();
    // Display 0 is asked directly, so the expected size follows the machine the test runs on.
    EXPECT_EQ(DeviceConfigHelper::GetDisplaySize(), wxDisplay(0u).GetGeometry().GetSize());
    // The provider is global, so it is taken away again at the end.
    DeviceConfigHelper::SetDisplaySizeProvider(nullptr);
}
