// The bootloader wizard's download page against the local web test server, under Xvfb: a saved image
// hands its path on, an unreachable service leaves the address and "Open", a bad answer leaves only
// "Finish", a service over plain http (or a redirect to one) brings nothing, and a page destroyed
// mid-download takes its job with it.
#include "firmware/ui/SessionPage.h"

#include "canvas/BitmapCanvasSystemSettings.h"
#include "config/ErrorPresenter.h"
#include "firmware/ui/BootLoaderUpgradeWizard.h"
#include "tests/support/BareDeviceController.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ShownLabel.h"
#include "tests/support/WebTestServer.h"
#include "tests/support/WebTestSettings.h"
#include "web/HttpClient.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

class SessionLink : public BareDeviceController
{
public:
    SessionLink() { m_deviceInfo.m_firmwareInfo.setBootType(ECUInfo::BOOT_HEX); }
    void resume(int) override { ++resumes; }
    int resumes = 0;
};

/// Records the boxes the program shows.
struct SessionPresenter : public ErrorPresenterIF
{
    void showError(const wxString& caption, const wxString& text) override
    {
        boxes.push_back(caption + "|" + text);
    }
    void userLog(int, const wxString&) override {}
    void userMessage(const wxString&, const std::map<wxString, wxString>&) override {}
    std::vector<wxString> boxes;
};

struct SessionFixture
{
    /// The service address of "k7update.ini"; one that starts with "/" is that path on the fixture's own
    /// server over https.
    explicit SessionFixture(const std::string& service, long timeout = 15)
        : settings(server.caFile(), timeout),
          address(!service.empty() && service[0] == '/'
                      ? std::string(server.secureBase().utf8_str()) + service
                      : service)
    {
        BitmapCanvasSystemSettings::Init(-1);
        DirHelper::SetPath(DH_WEBCACHE, settings.folder().BeforeLast('/'));
        settings.writeConfigFile("k7update.ini", "bootloader=" + address + "\n");
        frame = new wxFrame(nullptr, wxID_ANY, "main");
        wizard = new BootLoaderUpgradeWizard(frame, &link);
        wizard->Show();
        page = dynamic_cast<SessionPage*>(wizard->GetPage(2));
    }
    ~SessionFixture()
    {
        wizard->Destroy();
        frame->Destroy();
        runEventLoopFor(0);
    }
    wxButton* button(int id) const { return dynamic_cast<wxButton*>(wizard->FindWindow(id)); }
    bool waitForOutcome()
    {
        return runEventLoopUntil(
            [&] {
                return showsLabel(page, "Downloading bootloader succeeded.") ||
                       showsLabel(page, "Downloading bootloader failed.");
            },
            30000);
    }

    /// What the server was asked so far.
    std::string serverLog() const
    {
        HttpClient reader;
        URLDesc desc;
        desc.m_host = server.base() + "/_log";
        return reader.get(desc).body;
    }

    WebTestServer server;
    WebTestSettings settings;
    const std::string address;
    SessionLink link;
    wxFrame* frame = nullptr;
    BootLoaderUpgradeWizard* wizard = nullptr;
    SessionPage* page = nullptr;
};

TEST(SessionPage, TheDownloadOutcomeDecidesTheWayOn)
{
    struct Case
    {
        const char* scenario; ///< path on the test server; "" for a service nobody answers
        const char* line;
        bool next;
        const char* cancelLabel;
        const char* details; ///< shown under "Bad response from the server.", or null
    };
    const Case cases[] = {
        {"/hex", "Downloading bootloader succeeded.", true, "Cancel", nullptr},
        {"", "Downloading bootloader failed.", false, "Cancel", nullptr},
        {"/body404", "Downloading bootloader failed.", false, "Finish", "ask again later"},
        {"/empty404", "Downloading bootloader failed.", false, "Finish", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scenario);
        SessionFixture f(*c.scenario ? std::string(c.scenario) : std::string("https://127.0.0.1:1/none"));
        const std::string& service = f.address;
        ASSERT_TRUE(f.server.ok());
        ASSERT_NE(nullptr, f.page);
        ASSERT_TRUE(f.wizard->ShowPage(f.page));
        EXPECT_FALSE(f.button(wxID_BACKWARD)->IsEnabled());
        ASSERT_TRUE(f.waitForOutcome());
        EXPECT_TRUE(showsLabel(f.page, c.line));
        EXPECT_EQ(c.next, f.button(wxID_FORWARD)->IsEnabled());
        EXPECT_EQ(c.cancelLabel, f.button(wxID_CANCEL)->GetLabelText());
        if (c.next)
        {
            EXPECT_EQ(f.settings.folder() + "bl.hex", f.wizard->bootloaderPath());
            EXPECT_TRUE(wxFileName::FileExists(f.wizard->bootloaderPath()));
            EXPECT_TRUE(showsLabel(f.page, "Click Next to continue"));
        }
        if (c.details)
        {
            EXPECT_TRUE(showsLabel(f.page, "Bad response from the server."));
            if (*c.details)
            {
                EXPECT_TRUE(showsLabel(f.page, c.details));
            }
            EXPECT_TRUE(showsLabel(f.page, "Click Finish to exit"));
        }
        if (!*c.scenario)
        {
            // Unreachable: the bare service address is shown; "Open" with a declined dialog changes
            // nothing, a chosen file makes the page ready.
            EXPECT_TRUE(showsLabel(f.page, wxString(service)));
            wxCommandEvent copy(wxEVT_BUTTON, SessionPage::idCopyUrl);
            f.page->GetEventHandler()->ProcessEvent(copy);
            wxTextDataObject copied;
            ASSERT_TRUE(wxTheClipboard->Open());
            EXPECT_TRUE(wxTheClipboard->GetData(copied));
            wxTheClipboard->Close();
            EXPECT_EQ(wxString(service), copied.GetText()) << "the address to fetch the image by other means";
            wxString answer;
            f.page->setFileChooser([&](wxWindow*) { return answer; });
            wxCommandEvent open(wxEVT_BUTTON, SessionPage::idOpen);
            f.page->GetEventHandler()->ProcessEvent(open);
            EXPECT_FALSE(f.button(wxID_FORWARD)->IsEnabled());
            EXPECT_TRUE(f.wizard->bootloaderPath().empty());
            answer = "/tmp/own.hex";
            f.page->GetEventHandler()->ProcessEvent(open);
            EXPECT_TRUE(f.button(wxID_FORWARD)->IsEnabled());
            EXPECT_EQ("/tmp/own.hex", f.wizard->bootloaderPath());
            EXPECT_TRUE(showsLabel(f.page, "You have a valid bootloader."));
            EXPECT_TRUE(showsLabel(f.page, "Downloading bootloader failed.")) << "the failure stays told";
        }
    }
}

TEST(SessionPage, AServiceOverPlainHttpOrARedirectToItSavesNothingAndAPlainAddressIsNeverAsked)
{
    struct Case
    {
        const char* name;
        bool plain;          ///< the setting names the plain server; else the https one, which redirects
        const char* request; ///< what the plain server must never have been asked
        bool box;
    };
    const Case cases[] = {
        {"an http address", true, "GET /hex", true},
        {"an https address redirecting to http", false, "GET /hex", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SessionPresenter presenter;
        ErrorPresenter::Scoped installed(presenter);
        SessionFixture f(c.plain ? "/hex" : "/redirecthttp/hex");
        ASSERT_TRUE(f.server.ok());
        if (c.plain)
        {
            const std::string plain = std::string(f.server.base().utf8_str()) + "/hex";
            f.settings.writeConfigFile("k7update.ini", "bootloader=" + plain + "\n");
        }
        ASSERT_TRUE(f.wizard->ShowPage(f.page));
        ASSERT_TRUE(f.waitForOutcome());
        EXPECT_TRUE(showsLabel(f.page, "Downloading bootloader failed."));
        EXPECT_FALSE(f.button(wxID_FORWARD)->IsEnabled());
        EXPECT_TRUE(f.wizard->bootloaderPath().empty());
        EXPECT_FALSE(wxFileName::FileExists(f.settings.folder() + "bl.hex"));
        const std::string log = f.serverLog();
        EXPECT_EQ(std::string::npos, log.find(std::string(c.request) + " |")) << log;
        if (c.box)
        {
            ASSERT_EQ(1u, presenter.boxes.size());
            const wxString& box = presenter.boxes[0];
            for (const char* part : {"Bootloader service|", "https only", "\"bootloader\"", "k7update.ini"})
                EXPECT_TRUE(box.Contains(part)) << part << " in " << box;
            EXPECT_TRUE(box.Contains(f.server.base() + "/hex")) << box;
        }
        else
        {
            EXPECT_TRUE(presenter.boxes.empty());
            EXPECT_NE(std::string::npos, log.find("GET /redirecthttp/hex |")) << "the https server was asked";
        }
    }
}

TEST(SessionPage, AWizardClosedMidDownloadTakesTheJobWithIt)
{
    SessionFixture f("/silent", 60);
    ASSERT_TRUE(f.wizard->ShowPage(f.page));
    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    click.SetEventObject(f.button(wxID_CANCEL));
    f.button(wxID_CANCEL)->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(1, f.link.resumes);
    // Destroying the wizard cancels the request and waits for its worker; nothing arrives afterwards.
    f.wizard->Destroy();
    f.wizard = new BootLoaderUpgradeWizard(f.frame, &f.link);
    runEventLoopFor(200);
}

} // namespace
