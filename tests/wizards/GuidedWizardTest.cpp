// The guided upgrade's first pages under Xvfb against the test server's firmware service: the list read into
// the wizard (never twice), a list without firmware leaving only "Finish", a failed request offering a saved
// list read whole and bounded, the selection written for the download, and the finish rules.
#include "wizards/guided/FirmwareUpgradeWizard.h"

#include "canvas/BitmapCanvasSystemSettings.h"
#include "common/DeviceEvents.h"
#include "tests/support/BareDeviceController.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ShownLabel.h"
#include "tests/support/WebTestServer.h"
#include "tests/support/WebTestSettings.h"
#include "wizards/guided/FUWDownloadFirmwareListPage.h"
#include "wizards/guided/FUWSelectFirmwarePage.h"
#include "wizards/guided/FirmwareAndPatchSelectorPanel.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include <memory>

namespace {
// Takes the place of the device link and only notes the calls, so a test can check how often the
// wizard stopped, resumed or started it and with which flags.
class GuidedLink : public BareDeviceController
{
public:
    GuidedLink() { m_deviceInfo.m_firmwareInfo.setBootType(ECUInfo::BOOT_UHEX); }
    void start(int flags) override { starts.push_back(flags); }
    void stop(int flags) override { stops.push_back(flags); }
    void resume(int) override { ++resumes; }
    std::vector<int> starts;
    std::vector<int> stops;
    int resumes = 0;
};

class GuidedMainWindow : public wxFrame
{
public:
    GuidedMainWindow() : wxFrame(nullptr, wxID_ANY, "main")
    {
        // Every id is kept rather than a flag, so that a notice sent twice would show up as a
        // second entry.
        Bind(wxEVT_FWUPLOADED, [this](FirmwareUploadedEvent& e) { uploadedIds.push_back(e.GetId()); });
    }
    std::vector<int> uploadedIds;
};

// The adjacent literals join into a single line of JSON. The older version stands first, so
// finding 1.2.31 preselected later shows that the selector sorted the list.
const char* const GUIDED_LIST =
    R"({"firmwares":[{"version":"1.2.9"},{"version":"1.2.31","my_make.16x14":false}],)"
    R"("matfactors":["airXfactor_2252_256_Celsius"],"coolants":["cltfactor_2252_256_Celsius"]})";

struct GuidedFixture
{
    /// `service` "" points the firmware service at the test server, anything else at that address.
    explicit GuidedFixture(const wxString& service = wxString()) : settings(server.caFile())
    {
        // The paths and the service address are in place before the wizard is built, so that
        // whatever it reads during construction or afterwards comes from the test's own folder.
        BitmapCanvasSystemSettings::Init(-1);
        DirHelper::SetPath(DH_WEBCACHE, settings.folder().BeforeLast('/'));
        // With no service given the line reads "firmware=", the server's base address and
        // "/fwsvc"; the tests that want an answer put it into the work file fwsvc-list.json.
        settings.writeConfigFile(
            "k7update.ini",
            "firmware=" +
                std::string((service.empty() ? server.secureBase() + "/fwsvc" : service).utf8_str()) + "\n");
        frame = new GuidedMainWindow();
        wizard = new FirmwareUpgradeWizard(frame, &link);
        wizard->Show();
        // The cast gives null if the page at that index is of another type. Only the first test
        // checks for this; the others use the pointers directly.
        listPage = dynamic_cast<FUWDownloadFirmwareListPage*>(wizard->GetPage(1));
        selectPage = dynamic_cast<FUWSelectFirmwarePage*>(wizard->GetPage(2));
    }
    ~GuidedFixture()
    {
        // The wizard goes before the frame it was built on, and the loop runs while the link, the
        // settings and the server, all members, are still there.
        wizard->Destroy();
        frame->Destroy();
        runEventLoopFor(0);
    }
    wxButton* button(int id) const { return dynamic_cast<wxButton*>(wizard->FindWindow(id)); }
    // Shows the list page and waits until its request has ended, one way or the other. True
    // therefore does not mean that the download succeeded: callers check the labels for that.
    // False means that the page was refused or that neither label came within the bound.
    bool showList()
    {
        if (!wizard->ShowPage(listPage))
            return false;
        return runEventLoopUntil(
            [&] {
                return showsLabel(listPage, "Downloading list of available firmwares succeeded.") ||
                       showsLabel(listPage, "Downloading list of available firmwares failed.");
            },
            30000);
    }
    void open(const wxString& path)
    {
        // The chooser is replaced, so no modal dialog blocks the test. The path is captured by
        // value because the page keeps the function after this call returns. An empty path is what
        // a cancelled dialog gives.
        listPage->setFileChooser([path](wxWindow*) { return path; });
        wxCommandEvent event(wxEVT_BUTTON, idBrowseButtonFLP);
        listPage->GetEventHandler()->ProcessEvent(event);
    }

    // The server has to be declared before the settings: members are initialised in this order,
    // and the settings are built from the server's CA file.
    WebTestServer server;
    WebTestSettings settings;
    GuidedLink link;
    GuidedMainWindow* frame = nullptr;
    FirmwareUpgradeWizard* wizard = nullptr;
    FUWDownloadFirmwareListPage* listPage = nullptr;
    FUWSelectFirmwarePage* selectPage = nullptr;
};
} // namespace

TEST(GuidedWizard, BuiltItStopsTheLinkAndHasItsPages)
{
    GuidedFixture f;
    // Comparing the whole vector checks both that there was a single stop and that its flag was 1.
    EXPECT_EQ(std::vector<int>{1}, f.link.stops);
    EXPECT_EQ(f.wizard->GetPage(0), f.wizard->GetPage(5));
    EXPECT_NE(nullptr, f.listPage);
    EXPECT_NE(nullptr, f.selectPage);
}

TEST(GuidedWizard, TheListedChoiceReachesTheSelectedParameters)
{
    GuidedFixture f;
    ASSERT_TRUE(f.server.ok());
    // The answer has to be there before the page is shown, since showing it is what sends the
    // request.
    f.server.writeWorkFile("fwsvc-list.json", GUIDED_LIST);
    ASSERT_TRUE(f.showList());
    EXPECT_TRUE(showsLabel(f.listPage, "Checking firmware list succeeded."));
    EXPECT_TRUE(showsLabel(f.listPage, "Click Next to continue"));
    EXPECT_TRUE(f.button(wxID_FORWARD)->IsEnabled());
    EXPECT_FALSE(f.button(wxID_BACKWARD)->IsEnabled());
    EXPECT_EQ(2u, f.wizard->fwDescs().m_firmwares.size());

    // A second answer replaces the list: each entry is still there once.
    GeneralEvent again(idDownloadFirmwareListFLP);
    // The second answer is handed to the page as an event, so no request is involved. If its
    // entries were added to the old ones, the counts below would be 4 and 2 instead of 2 and 1.
    again.SetInt(0);
    again.SetString(GUIDED_LIST);
    f.listPage->GetEventHandler()->ProcessEvent(again);
    EXPECT_EQ(2u, f.wizard->fwDescs().m_firmwares.size());
    EXPECT_EQ(1u, f.wizard->fwDescs().m_matfactors.size());

    ASSERT_TRUE(f.wizard->ShowPage(f.selectPage));
    ASSERT_NE(nullptr, f.selectPage->selector());
    EXPECT_FALSE(f.button(wxID_BACKWARD)->IsEnabled());
    FirmwareAndPatchSelectorPanel* selector = f.selectPage->selector();
    EXPECT_EQ("1.2.31", selector->versionCombo()->GetValue());
    for (PatchManager* kind : {selector->airPatchMgr(), selector->cltPatchMgr()})
    {
        kind->patchButton()->SetValue(true);
        wxCommandEvent click(wxEVT_RADIOBUTTON, kind->patchButton()->GetId());
        kind->patchButton()->GetEventHandler()->ProcessEvent(click);
    }
    // The selection is stored when the page is about to change. Sending that event by hand runs
    // the handler without the page change a press on Next would bring, so the following page and
    // its work stay out of this test.
    wxWizardEvent changing(wxEVT_WIZARD_PAGE_CHANGING, f.wizard->GetId(), true, f.selectPage);
    f.selectPage->GetEventHandler()->ProcessEvent(changing);
    const wxVariantHash& params = f.wizard->selectedParams();
    // The four are the version, the table variant and one patch of each kind. "is16" is true
    // through the preselected variant, even though this list gives false for my_make.16x14.
    ASSERT_EQ(4u, params.size());
    EXPECT_EQ("1.2.31", params.find("version")->second.GetString());
    EXPECT_TRUE(params.find("is16")->second.GetBool());
    EXPECT_EQ("airXfactor_2252_256_Celsius", params.find("matfactors")->second.GetString());
    EXPECT_EQ("cltfactor_2252_256_Celsius", params.find("coolants")->second.GetString());
}

TEST(GuidedWizard, AListWithoutFirmwareLeavesOnlyFinish)
{
    GuidedFixture f;
    // An empty object is a valid answer, so this is not a failed request: only the check of its
    // content finds nothing to offer.
    f.server.writeWorkFile("fwsvc-list.json", "{}");
    ASSERT_TRUE(f.showList());
    EXPECT_TRUE(showsLabel(f.listPage, "No firmware is available."));
    EXPECT_TRUE(showsLabel(f.listPage, "Click Finish"));
    EXPECT_FALSE(f.button(wxID_FORWARD)->IsEnabled());
    // "Finish" is the Cancel button under another label, so leaving from here goes through the
    // cancel event, which is why that event is sent below.
    EXPECT_EQ("Finish", f.button(wxID_CANCEL)->GetLabelText());
    EXPECT_TRUE(f.button(wxID_CANCEL)->IsEnabled());

    wxWizardEvent cancel(wxEVT_WIZARD_CANCEL, f.wizard->GetId(), true, f.listPage);
    f.listPage->GetEventHandler()->ProcessEvent(cancel);
    // Leaving gives the link back exactly once, the counterpart of the stop made when the wizard
    // was built, and the event is not vetoed, so the wizard may close.
    EXPECT_EQ(1, f.link.resumes);
    EXPECT_TRUE(cancel.IsAllowed());
}

TEST(GuidedWizard, AFailedRequestOffersASavedListReadWholeAndBounded)
{
    // No server listens there: the request fails without an answer.
    GuidedFixture f("https://127.0.0.1:1/none");
    ASSERT_TRUE(f.showList());
    EXPECT_TRUE(showsLabel(f.listPage, "Downloading list of available firmwares failed."));
    EXPECT_TRUE(showsLabel(f.listPage,
                           "No response from the server. Maybe you are not connected to the internet "
                           "or the server is not available."));
    EXPECT_TRUE(showsLabel(f.listPage, "https://127.0.0.1:1/none/k7update/fwupdate.php?cmd=list&file"));
    EXPECT_FALSE(f.button(wxID_FORWARD)->IsEnabled());

    struct Case
    {
        const char* what;
        std::string bytes;
        const char* checkLine; ///< null: the file is refused and nothing changes
        size_t firmwares;
    };
    // This is well-formed JSON with a usable firmware, and the padding alone has the full
    // permitted length, so the text around it takes the file over the bound. Nothing but its size
    // can be the reason for refusing it.
    const std::string tooLong = std::string(R"({"firmwares":[{"version":"1.2.31"}],"pad":")") +
                                std::string(FUWDownloadFirmwareListPage::MAX_SAVED_LIST_BYTES, 'x') + "\"}";
    // The cases share one wizard and their order counts: both refused ones run while the list is
    // still empty, and the last one reads two firmwares over the two already there, so a list that
    // grew would show 4.
    const Case cases[] = {
        {"declined", "", nullptr, 0},
        {"too long", tooLong, nullptr, 0},
        {"no firmware", "{}", "No firmware is available.", 0},
        {"over several lines",
         "{\n  \"firmwares\": [\n    {\"version\": \"1.2.31\"},\n    {\"version\": \"1.2.9\"}\n  ]\n}\n",
         "Opening and Checking firmware list succeeded.", 2},
        {"one line again", GUIDED_LIST, "Opening and Checking firmware list succeeded.", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const size_t before = f.wizard->fwDescs().m_firmwares.size();
        wxString path;
        // The name is wrapped in std::string because comparing two char pointers would compare
        // addresses. For "declined" the path stays empty and no file is written.
        if (std::string(c.what) != "declined")
            path = f.settings.temp().write("saved.json", c.bytes);
        f.open(path);
        if (!c.checkLine)
        {
            EXPECT_EQ(before, f.wizard->fwDescs().m_firmwares.size());
            EXPECT_TRUE(f.listPage->manualPanel()->IsShown());
            continue;
        }
        EXPECT_TRUE(showsLabel(f.listPage, c.checkLine));
        EXPECT_EQ(c.firmwares, f.wizard->fwDescs().m_firmwares.size());
        // Three things hang on the one count: with firmware, Next is enabled, the other button
        // reads "Cancel" and the manual panel is hidden; with none, each is the other way round.
        EXPECT_EQ(c.firmwares > 0, f.button(wxID_FORWARD)->IsEnabled());
        EXPECT_EQ(c.firmwares > 0 ? "Cancel" : "Finish", f.button(wxID_CANCEL)->GetLabelText());
        EXPECT_EQ(c.firmwares == 0, f.listPage->manualPanel()->IsShown());
        EXPECT_TRUE(showsLabel(f.listPage, "Downloading list of available firmwares failed."));
    }
}

TEST(GuidedWizard, FinishTellsTheMainWindowOnlyAfterAVerifiedUpload)
{
    for (const bool uploaded : {false, true})
    {
        SCOPED_TRACE(uploaded ? "verified" : "not uploaded");
        GuidedFixture f;
        // Only the flag is set and no upload runs, so the two passes differ in nothing else.
        f.wizard->setFirmwareUploaded(uploaded);
        wxWizardEvent finished(wxEVT_WIZARD_FINISHED, f.wizard->GetId(), true, f.wizard->GetPage(0));
        f.wizard->GetEventHandler()->ProcessEvent(finished);
        if (uploaded)
        {
            // The notice may arrive only once the event loop runs, so this pass waits for it. The
            // other pass has nothing to wait for.
            ASSERT_TRUE(runEventLoopUntil([&] { return !f.frame->uploadedIds.empty(); }, 10000));
        }
        // One more turn of the loop lets a second or an unwanted notice arrive before the exact
        // comparison.
        runEventLoopFor(0);
        EXPECT_EQ(uploaded ? std::vector<int>{0} : std::vector<int>{}, f.frame->uploadedIds);
        EXPECT_EQ(uploaded ? std::vector<int>{6} : std::vector<int>{}, f.link.starts);
    }
}
