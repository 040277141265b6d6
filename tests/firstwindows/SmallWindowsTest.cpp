// The small windows of the settings library: the generic settings frames over the main settings file, frame
// layouts restored onto real windows, the SQLite error box, the main window's file drop and the advice
// after unfinished operations.
#include "firstwindows/GeneralConfigFrame.h"
#include "firstwindows/WindowHalves.h"
#include "firstwindows/wxSQLite3ExceptionMessageBox.h"

#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "config/ConfigFile.h"
#include "config/ConfigHelper2.h"
#include "config/GuiSettings.h"
#include "config/OperationLogger.h"
#include "firmware/id/FirmwareInfo.h"
#include "tests/firstwindows/FirstWindowsTestSupport.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/wxsqlite3.h>

namespace {
/// The main settings file in a temp folder, through a fresh settings registry.
class MainSettings
{
public:
    // The folder, the path and the file text are all in place before init runs, so the registry
    // starts from exactly this text. Tests can then take the settings with
    // ConfigHelper2::getConfig(0) and compare them with the file on disk.
    explicit MainSettings(const std::string& text)
    {
        // The path set below names this folder and the settings file is written into it, so it is
        // made first.
        wxFileName::Mkdir(m_temp.file("config"));
        DirHelper::SetPath(DH_CONFIG, m_temp.file("config"));
        m_temp.write("config/v7azu.cfg", text);
        ConfigHelper2::init();
    }
    wxString file() const { return m_temp.file("config/v7azu.cfg"); }

private:
    // Members are destroyed in reverse order: first the registry scope, then the folder paths, and
    // the temp folder last, so the folder outlives both scopes.
    TempDir m_temp;
    DirHelper::Scope m_dirs;
    ConfigHelper2::Scope m_registry;
};

// Sends a button event straight to the window under the given id, without looking for a real
// button. ProcessEvent is synchronous, so the handler has finished when this returns.
void click(wxWindow* window, int id)
{
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

/// A click on the frame's "Save" button, as the button reports it.
void clickSave(wxWindow* frame)
{
    // A failed assertion here ends only this helper, not the calling test.
    wxWindow* button = wxWindow::FindWindowByLabel("Save", frame);
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    // The event starts at the button. Command events travel up through the parents until one
    // handles them, so a handler on the button or on the frame is reached alike.
    button->GetEventHandler()->ProcessEvent(event);
}

// Destroying a top-level window is deferred: the window is put on the wxPendingDelete list and
// deleted later. Asking for either state tells that a frame is on its way out while its pointer
// can still be used.
bool closing(wxWindow* frame)
{
    return frame->IsBeingDeleted() || wxPendingDelete.Member(frame);
}

/// The user picks an entry of a selector: its text changes, which the selector reports.
void choose(wxComboBox* selector, const wxString& entry)
{
    // The selection is changed from code, so the report is sent by hand. It is handled before this
    // function returns, and the rows can be looked up under their new keys at once.
    selector->SetStringSelection(entry);
    wxCommandEvent event(wxEVT_TEXT, selector->GetId());
    event.SetString(entry);
    event.SetEventObject(selector);
    selector->GetEventHandler()->ProcessEvent(event);
}

/// The user types into a field: the text changes as typing changes it.
void type(wxTextCtrl* field, const wxString& text)
{
    // With everything selected, WriteText replaces the old text instead of inserting into it. It
    // also raises text events, which ChangeValue, used in other tests, does not.
    field->SelectAll();
    field->WriteText(text);
}

/// Texts of the frame's labels in window order.
std::vector<wxString> labelsOf(wxWindow* frame)
{
    std::vector<wxString> labels;
    // The lambda calls itself through the captured variable, which needs a named type; with auto
    // it could not refer to itself. A window is visited before its children, which gives the
    // window order.
    std::function<void(wxWindow*)> walk = [&](wxWindow* w) {
        if (auto* label = wxDynamicCast(w, wxStaticText))
            labels.push_back(label->GetLabel());
        for (wxWindow* child : w->GetChildren())
            walk(child);
    };
    walk(frame);
    return labels;
}
} // namespace

TEST(ConfigFrameHelper, ParametersShowTheDefaultsUntilSavedIntoTheSession)
{
    // There is no sessions group in this file, so the values shown can come only from the
    // defaults.
    MainSettings settings("[defaultparams]\nHIGHBOOST=1\nKPAUNIT_4=0\n");
    FirmwareInfo info;
    BoolHash detected;
    // One flag is on and one is off, so both forms of a detected flag, "1" and "0", appear in the
    // frame.
    detected["12X12"] = true;
    detected["KPACONFRES_4"] = false;
    info.forceParams(detected);

    GeneralConfigFrame* frame = ConfigFrameHelper::EditConfigFrame(nullptr, &info);
    EXPECT_EQ(frame->GetTitle(), "Parameters Config");
    // Without a session selector the session part is empty: "/sessions/params/".
    wxTextCtrl* boost = frame->GetField("/sessions//params/HIGHBOOST");
    ASSERT_NE(boost, nullptr);
    EXPECT_EQ(boost->GetValue(), "1");
    ASSERT_NE(frame->GetField("/sessions//params/KPAUNIT_4"), nullptr);
    // The detected flags are shown read-only and are never saved.
    EXPECT_EQ(frame->GetField("/sessions//params/12X12"), nullptr);
    // The flag fields have no key to find them by, so they are counted by walking the windows.
    // HIGHBOOST also shows "1", but it is enabled and does not count; 12X12 and KPACONFRES_4 make
    // the 2.
    int disabledFlags = 0;
    std::function<void(wxWindow*)> walk = [&](wxWindow* w) {
        if (auto* text = wxDynamicCast(w, wxTextCtrl))
            if (!text->IsEnabled() && (text->GetValue() == "1" || text->GetValue() == "0"))
                ++disabledFlags;
        for (wxWindow* child : w->GetChildren())
            walk(child);
    };
    walk(frame);
    EXPECT_EQ(disabledFlags, 2);

    // ChangeValue raises no text event, so the saved "0" shows that saving takes what the field
    // holds at that moment.
    boost->ChangeValue("0");
    clickSave(frame);
    EXPECT_TRUE(closing(frame));
    // A second ConfigFile reads the file from disk, so the checks do not see values that exist
    // only in the registry's memory. The "?" is the fallback returned for a missing key.
    ConfigFile reread(settings.file());
    // The field was found under "/sessions//params/", but its value is stored under
    // "/sessions/params/": the empty session part leaves no level of its own in the file.
    EXPECT_EQ(reread.getValue("/sessions/params/", "HIGHBOOST", "?"), "0");
    // KPAUNIT_4 was not edited, yet its shown default 0 is written into the session group as well.
    // The defaults group itself keeps HIGHBOOST=1.
    EXPECT_EQ(reread.getValue("/sessions/params/", "KPAUNIT_4", "?"), "0");
    EXPECT_EQ(reread.getValue("/defaultparams/", "HIGHBOOST", "?"), "1");
    EXPECT_EQ(reread.getValue("/sessions/params/", "12X12", "?"), "?");
}

TEST(ConfigFrameHelper, TorqueGroupsFallBackToTheirDefaultsAndTheSelectorIsEmpty)
{
    // mass exists only in the defaults, so 1200 is shown. ratio1 exists in both places, and the
    // session's 3.2 wins over the default 3.5.
    MainSettings settings("[defaultTorqueConfig]\nmass=1200\n[defaultTorqueConfig/drivetrain]\nratio1=3.5\n"
                          "[sessions/torqueConfig/drivetrain]\nratio1=3.2\n");
    GeneralConfigFrame* frame = ConfigFrameHelper::TorqueConfigFrame(nullptr);
    EXPECT_EQ(frame->GetTitle(), "Torque Config");
    ASSERT_NE(frame->GetComboBox(), nullptr);
    // The torqueConfig group directly below "/sessions/" is not offered as a session.
    EXPECT_EQ(frame->GetComboBox()->GetCount(), 0u);
    EXPECT_EQ(frame->GetComboBox()->GetName(), "/sessions/");
    ASSERT_NE(frame->GetField("/sessions//torqueConfig/mass"), nullptr);
    EXPECT_EQ(frame->GetField("/sessions//torqueConfig/mass")->GetValue(), "1200");
    ASSERT_NE(frame->GetField("/sessions//torqueConfig/drivetrain/ratio1"), nullptr);
    EXPECT_EQ(frame->GetField("/sessions//torqueConfig/drivetrain/ratio1")->GetValue(), "3.2");
    // This frame is never saved or closed, so the test has to destroy it itself.
    frame->Destroy();
}

TEST(ConfigFrameHelper, AFailedSaveKeepsTheFrameOpenWithItsEditsAndSaysSo)
{
    MainSettings settings("[defaultTorqueConfig]\nmass=1200\n");
    // The whole file text is kept, so the comparison after the failed save also notices a partly
    // written file.
    const std::string before = TempDir::read(settings.file());
    firstwintest::RecordingPresenter presenter;
    // While this scope lives, errors land in the recording presenter, where the test can count and
    // read them.
    ErrorPresenter::Scoped shown(presenter);
    GeneralConfigFrame* frame = ConfigFrameHelper::TorqueConfigFrame(nullptr);
    wxTextCtrl* mass = frame->GetField("/sessions//torqueConfig/mass");
    ASSERT_NE(mass, nullptr);
    mass->ChangeValue("1275");
    {
        // The predicate is asked per stage and makes only the write stage fail. The inner block
        // ends the fault, so the second save below runs without it.
        AtomicFile::ScopedFault full(
            [](AtomicFile::Stage stage) { return stage == AtomicFile::STAGE_WRITE; });
        clickSave(frame);
    }
    EXPECT_FALSE(closing(frame));
    ASSERT_EQ(presenter.errors.size(), 1u);
    EXPECT_TRUE(presenter.errors[0].Contains("could not be saved")) << presenter.errors[0];
    // The failed write leaves the old file as it was, and the field keeps the typed 1275, so the
    // user can simply try again.
    EXPECT_EQ(TempDir::read(settings.file()), before);
    EXPECT_EQ(mass->GetValue(), "1275");

    // The second save uses the same frame and the same edit. It proves that a failed attempt
    // leaves the rows still bound to their keys.
    clickSave(frame);
    EXPECT_TRUE(closing(frame));
    ConfigFile reread(settings.file());
    EXPECT_EQ(reread.getValue("/sessions/torqueConfig/", "mass", "?"), "1275");
    EXPECT_EQ(reread.getValue("/defaultTorqueConfig/", "mass", "?"), "1200");
}

TEST(GeneralConfigFrame, TypedEditsReachTheKeysTheRowsFollowAfterTheSelectorMovesThem)
{
    // car1 lacks cw and car2 lacks mass and rpm, while rpm has no default at all. Together they
    // cover a value from the session, a value from the defaults and no value.
    MainSettings settings("[defaultTorqueConfig]\nmass=1200\ncw=0.3\n"
                          "[sessions/car1/torqueConfig]\nmass=980\nrpm=7000\n"
                          "[sessions/car2/torqueConfig]\ncw=0.28\n"
                          "[devices]\nprotocol=VEZA\n");
    auto* frame = new GeneralConfigFrame(nullptr, -1, "Rows", ConfigHelper2::getConfig(0));
    frame->addGroup("Projects");
    frame->addComboBox("/sessions/", "Car", "");
    frame->GetComboBox()->Append("car1");
    frame->GetComboBox()->Append("car2");
    frame->addGroup("Torque");
    // The group makes a row for mass and one for cw, the keys it finds in the defaults. rpm is not
    // among them and the chosen session part is still empty, so rpm gets its own row on the next
    // line.
    frame->addTextCtrlGroup("", "/defaultTorqueConfig/", "/sessions/", "torqueConfig/");
    frame->addTextCtrl("rpm", "/defaultTorqueConfig/", "/sessions/", "torqueConfig/");
    frame->addGroup("Link");
    wxArrayString protocols;
    protocols.Add("MEGATUNE");
    protocols.Add("VEZA");
    // The full path is given as the entry here, with the other parts empty, so this row does not
    // depend on the session selector.
    frame->addEntrySelectComboBox("/devices/protocol", protocols, "", "", "");
    frame->selectMainGroup();
    frame->addSaveButton(wxALIGN_RIGHT);
    frame->Show();

    // No session chosen: the group has no entries, the defaults are shown and saved into the group.
    const std::vector<wxString> labels = labelsOf(frame);
    for (const char* label : {"Car", "mass", "cw", "rpm", "protocol"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
    // The selector has no choice yet, so the session part between the two slashes is empty.
    EXPECT_EQ(frame->GetField("/sessions//torqueConfig/mass")->GetValue(), "1200");
    EXPECT_EQ(frame->GetField("/sessions//torqueConfig/cw")->GetValue(), "0.3");
    EXPECT_EQ(frame->GetField("/sessions//torqueConfig/rpm")->GetValue(), "") << "neither entry nor default";
    ASSERT_NE(frame->GetEntryComboBox("/devices/protocol"), nullptr);
    EXPECT_EQ(frame->GetEntryComboBox("/devices/protocol")->GetValue(), "VEZA");
    EXPECT_EQ(frame->GetMinSize(), frame->GetSize()) << "the frame cannot be made smaller than its rows";

    // Choosing a session re-points the same rows; what a session lacks comes from the defaults, else empty.
    struct Case
    {
        const char* session;
        const char* mass;
        const char* cw;
        const char* rpm;
    };
    // For car1, mass 980 and rpm 7000 come from the session and cw 0.3 from the defaults. For
    // car2, only cw 0.28 is its own: mass returns to 1200 and rpm becomes empty, so nothing of
    // car1 is left behind in the fields.
    for (const Case& c : {Case{"car1", "980", "0.3", "7000"}, Case{"car2", "1200", "0.28", ""}})
    {
        SCOPED_TRACE(c.session);
        choose(frame->GetComboBox(), c.session);
        const wxString group = wxString("/sessions/") + c.session + "/torqueConfig/";
        // The row must be reachable under its new key before its value is read; a null result
        // would otherwise be dereferenced on the next line.
        ASSERT_NE(frame->GetField(group + "mass"), nullptr);
        EXPECT_EQ(frame->GetField(group + "mass")->GetValue(), c.mass);
        EXPECT_EQ(frame->GetField(group + "cw")->GetValue(), c.cw);
        EXPECT_EQ(frame->GetField(group + "rpm")->GetValue(), c.rpm);
        EXPECT_EQ(frame->GetEntryComboBox("/devices/protocol")->GetValue(), "VEZA") << "not on the selector";
    }
    // The four are mass, cw, rpm and protocol. The session selector is not among the bound rows.
    EXPECT_EQ(frame->GetConfigCtrls().size(), 4u) << "rows are neither added nor removed";

    // car2 was chosen last, so the rows now carry its keys and these edits belong to car2.
    type(frame->GetField("/sessions/car2/torqueConfig/mass"), "1105");
    type(frame->GetField("/sessions/car2/torqueConfig/rpm"), "6800");
    wxComboBox* protocol = frame->GetEntryComboBox("/devices/protocol");
    protocol->SetValue("MY-OWN");
    clickSave(frame);
    EXPECT_TRUE(closing(frame));
    ConfigFile reread(settings.file());
    EXPECT_EQ(reread.getValue("/sessions/car2/torqueConfig/", "mass", "?"), "1105");
    EXPECT_EQ(reread.getValue("/sessions/car2/torqueConfig/", "rpm", "?"), "6800");
    EXPECT_EQ(reread.getValue("/sessions/car2/torqueConfig/", "cw", "?"), "0.28");
    EXPECT_EQ(reread.getValue("/devices/", "protocol", "?"), "MY-OWN") << "typed, not one of the choices";
    // car1 was shown earlier with the same rows. Its value stays 980 because saving writes to the
    // keys the rows have now, not to those they had before.
    EXPECT_EQ(reread.getValue("/sessions/car1/torqueConfig/", "mass", "?"), "980");
    EXPECT_EQ(reread.getValue("/defaultTorqueConfig/", "mass", "?"), "1200") << "the defaults stay";
    EXPECT_EQ(reread.getValue("/sessions/torqueConfig/", "mass", "?"), "?") << "the first session untouched";
    // Whatever the closed frame has queued runs here, while the settings it was built on still
    // exist.
    wxTheApp->ProcessPendingEvents();
}

TEST(GeneralConfigFrame, ClosingWithoutSaveChangesNeitherTheFileNorTheSettings)
{
    // HIGHBOOST exists only as a default and KPAUNIT_4 only in the session group, so the test can
    // tell a changed entry from a copied default.
    const std::string text = "[defaultparams]\nHIGHBOOST=1\n[sessions/params]\nKPAUNIT_4=0\n"
                             "[devices]\nprotocol=VEZA\n";
    MainSettings settings(text);
    // Read after the settings were set up, so the comparison covers only what the frame does.
    const std::string before = TempDir::read(settings.file());
    auto* frame = new GeneralConfigFrame(nullptr, -1, "Cancel", ConfigHelper2::getConfig(0));
    frame->addTextCtrlGroup("", "/defaultparams/", "/sessions/", "params/");
    wxArrayString protocols;
    protocols.Add("MEGATUNE");
    // Here the entry name and its group are given apart. The row is still found under the joined
    // key "/devices/protocol".
    frame->addEntrySelectComboBox("protocol", protocols, "", "/devices", "");
    frame->addSaveButton(wxALIGN_RIGHT);
    frame->Show();
    type(frame->GetField("/sessions//params/KPAUNIT_4"), "1");
    frame->GetEntryComboBox("/devices/protocol")->SetValue("MEGATUNE");
    frame->Close();
    EXPECT_TRUE(closing(frame));
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(TempDir::read(settings.file()), before);
    // An unchanged file is not enough: an edit could have reached the settings in memory and be
    // written by a later save. So the registry's own values are checked too.
    ConfigBase* config = ConfigHelper2::getConfig(0);
    EXPECT_EQ(config->read("/sessions/params/KPAUNIT_4", wxString("?")), "0");
    EXPECT_EQ(config->read("/devices/protocol", wxString("?")), "VEZA");
    EXPECT_FALSE(config->hasEntry("/sessions/params/HIGHBOOST")) << "the default is not copied";
}

TEST(GeneralConfigFrame, AFrameWithoutBoundRowsStillSavesTheFileAndCloses)
{
    MainSettings settings("[defaultparams]\n");
    auto* frame = new GeneralConfigFrame(nullptr, -1, "Empty", ConfigHelper2::getConfig(0));
    frame->addGroup("Nothing");
    // Neither "/nowhere/" nor "/defaultparams/" holds an entry, so this adds no row.
    frame->addTextCtrlGroup("/nowhere/", "/defaultparams/", "", "");
    // Detected flags are display only. They add a field to the frame but no entry to
    // GetConfigCtrls, and nothing of them reaches the file.
    BoolHash flags;
    flags["12X12"] = true;
    frame->addTextCtrlGroup(flags);
    frame->selectMainGroup();
    frame->addWarningText(gcfDEFAULT_WARNING_TEXT);
    frame->addSaveButton(wxALIGN_RIGHT);
    EXPECT_TRUE(frame->GetConfigCtrls().empty());
    EXPECT_EQ(frame->GetMinSize(), frame->GetSize());
    // The marker is written only to the settings in memory. Finding it on disk afterwards proves
    // that the button saves the whole file even when no row has anything to store.
    ConfigHelper2::getConfig(0)->write("/marker/written", wxString("yes"));
    clickSave(frame);
    EXPECT_TRUE(closing(frame));
    ConfigFile reread(settings.file());
    EXPECT_EQ(reread.getValue("/marker/", "written", "?"), "yes");
    EXPECT_EQ(reread.getValue("/", "12X12", "?"), "?");
    wxTheApp->ProcessPendingEvents();
}

TEST(FrameLayout, AWindowComesBackWhereItWasAndOffAreaPlacesAreMended)
{
    TempDir tmp;
    ConfigFile config(tmp.file("gui.cfg"));
    // The access to real windows is installed globally, and the test takes it away again at its
    // end.
    InstallFrameLayoutWindowAccess();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "layout");
    frame->Show();
    frame->SetSize(wxRect(120, 140, 400, 300));
    ConfigMgrFrameLayout layout(&config, "x");
    ASSERT_TRUE(layout.saveFrom(frame, "Editor"));
    // A new reader on the same path sees only what saveFrom has already put on disk.
    ConfigFile reread(tmp.file("gui.cfg"));
    EXPECT_EQ(reread.getValue("/autosavedlayout/Editor", "width", "?"), "400");
    EXPECT_EQ(reread.getValue("/autosavedlayout/Editor", "height", "?"), "300");
    EXPECT_EQ(reread.getValue("/autosavedlayout/Editor", "fullscreen", "?"), "0");

    struct Case
    {
        wxRect stored;
        wxRect area;
        wxRect expected;
    };
    // The first place fits and comes back unchanged. In the second, x 0 lies on the left edge and
    // y 1023 is the last row of an area 1024 high, so the position becomes 50, 50 and the size
    // stays. In the third, 2000 exceeds both 1280 and 1024, so only the size is replaced.
    const Case cases[] = {
        {{120, 140, 400, 300}, {0, 0, 1280, 1024}, {120, 140, 400, 300}},
        // On the edge or past it: 50; larger than the area: 500 × 400.
        {{0, 1023, 400, 300}, {0, 0, 1280, 1024}, {50, 50, 400, 300}},
        {{100, 100, 2000, 2000}, {0, 0, 1280, 1024}, {100, 100, 500, 400}},
    };
    for (const Case& c : cases)
    {
        // The layout reads from this same config object, so the stored values need not be saved to
        // disk first.
        config.setPath("/autosavedlayout/Stored");
        config.write("x", c.stored.x);
        config.write("y", c.stored.y);
        config.write("width", c.stored.width);
        config.write("height", c.stored.height);
        // The frame is moved away before each load; otherwise a load that did nothing could pass
        // with the place left from before.
        frame->SetSize(wxRect(10, 10, 50, 50));
        layout.loadTo(frame, "Stored", c.area);
        EXPECT_EQ(frame->GetRect(), c.expected);
    }
    // Without a name the class name of the window is used.
    layout.saveFrom(frame);
    EXPECT_EQ(layout.group(), "/autosavedlayout/wxFrame");
    ConfigMgrFrameLayout::SetWindowAccess(nullptr);
    frame->Destroy();
}

TEST(wxSQLite3ExceptionMessageBox, ShowsTheErrorCopiesItAndEndsWithAbortOrIgnore)
{
    const wxSQLite3Exception error(1, "no such table: gauges");
    // The message part is taken from the exception itself, because wxSQLite3 composes that text
    // from the code and the given message.
    const wxString expected = "Unhandled sqlite exception caught.\n\nError message: " + error.GetMessage() +
                              "\nDatabase: gauges.db\nQuery: SELECT * FROM gauges";
    struct Case
    {
        int button;
        int result;
    };
    // Button 0 ends the box with wxYES and button 1 with wxNO. Button 2 only copies.
    for (const Case c : {Case{0, wxYES}, Case{1, wxNO}})
    {
        wxSQLite3ExceptionMessageBox box(nullptr, error, "gauges.db", "SELECT * FROM gauges");
        EXPECT_EQ(box.GetMessageText(), expected);
        EXPECT_EQ(box.GetName(), "dialogBox");
        EXPECT_EQ(box.GetTitle(), "QuorDesk");
        // Copying leaves the box open; the next button ends it.
        box.CallAfter([&box, c] {
            // Both clicks are queued before ShowModal, because that call blocks. If copying closed
            // the box, the result would not come from the second click.
            click(&box, 2);
            click(&box, c.button);
        });
        // The modal loop started here runs the queued clicks. It returns only after the box has
        // ended, so the reference to box held by the queued call stays valid.
        EXPECT_EQ(box.ShowModal(), c.result);
    }
    // The clipboard may be held by another program; the copied text is then not checked. By now
    // both boxes are gone, so the text has to outlive them.
    if (wxTheClipboard->Open())
    {
        wxTextDataObject data;
        EXPECT_TRUE(wxTheClipboard->GetData(data));
        EXPECT_EQ(data.GetText(), expected);
        wxTheClipboard->Close();
    }
}

TEST(DnDFile, OneExistingConfigurationOrLogOpensThroughTheMainWindow)
{
    // Records each call with a prefix, so a file handed to the wrong one of the two methods shows
    // up in the comparison.
    struct Opener : MainFileOpenerIF
    {
        void OnOpenQuorCfg(const wxString& path) override { opened.push_back("cfg " + path); }
        void OnOpenQuorLog(const wxString& path) override { opened.push_back("log " + path); }
        std::vector<wxString> opened;
    };
    TempDir tmp;
    const wxString cfg = tmp.write("a.quorcfg", "x");
    // The upper-case ending checks that the file type is recognised whatever its letter case.
    const wxString log = tmp.write("b.QUORLOG", "x");
    const wxString other = tmp.write("c.txt", "x");
    struct Case
    {
        wxArrayString files;
        bool taken;
        wxString opened;
    };
    // Being taken and being opened are separate: the single existing c.txt is accepted but opens
    // nothing. A missing file is refused despite its known ending, and two files are refused
    // although each alone would open.
    const Case cases[] = {
        {wxArrayString(1, &cfg), true, "cfg " + cfg},
        {wxArrayString(1, &log), true, "log " + log},
        {wxArrayString(1, &other), true, ""},
        {wxArrayString(1, wxString("/no/such.quorlog")), false, ""},
        {[&] {
             wxArrayString two;
             two.Add(cfg);
             two.Add(log);
             return two;
         }(),
         false, ""},
    };
    for (const Case& c : cases)
    {
        Opener opener;
        // The target gets a pointer to the opener, which is declared first and therefore outlives
        // it.
        DnDFile target(&opener);
        EXPECT_EQ(target.OnDropFiles(0, 0, c.files), c.taken);
        EXPECT_EQ(opener.opened.empty() ? wxString() : opener.opened.front(), c.opened);
        EXPECT_LE(opener.opened.size(), 1u);
    }
}

TEST(OperationChecker, TheAdviceIsShownInTheDialog)
{
    MainSettings settings("");
    OperationChecker::Scope state;
    // A reported error code for the operation gives the checker something to advise on; the dialog
    // is then shown from this state.
    OperationChecker::handleError("scan_comport", 0);
    InstallOpCheckDialog();
    bool shown = false;
    // Queued before the dialog is shown, since showErrorDialog blocks while the dialog is modal.
    // The dialog is created inside that call, so it has to be looked up among the top-level
    // windows.
    wxTheApp->CallAfter([&shown] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = wxDynamicCast(window, OpCheckDialog))
            {
                shown = dialog->IsModal();
                // Ending the dialog lets showErrorDialog return; without it the test would wait
                // forever.
                dialog->EndModal(wxID_OK);
            }
    });
    OperationChecker::showErrorDialog();
    // The shower is global, so it is removed for the tests that follow.
    OperationChecker::SetErrorDialogShower(nullptr);
    EXPECT_TRUE(shown);
}
