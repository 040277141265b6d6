// The bootloader upgrade wizard under Xvfb: the welcome page by bootloader type, the device check's
// retry rule and result table, what each way out does to the device controller, and the title drawn on
// the side picture.
#include "firmware/ui/BootLoaderUpgradeWizard.h"

#include "canvas/BitmapCanvasSystemSettings.h"
#include "comm/device/ModeSelectors.h"
#include "comm/device/boot/PageLoaderCheck.h"
#include "common/DirHelper.h"
#include "common/QuorContext.h"
#include "common/QuorMessage.h"
#include "firmware/ui/CheckDevicePage.h"
#include "tests/support/BareDeviceController.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <wx/button.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Records what the wizard and its pages ask of the link.
class LinkRecorder : public BareDeviceController
{
public:
    explicit LinkRecorder(int bootType)
    {
        m_deviceInfo.m_deviceKind = ECUInfo::DEVICE_K7;
        m_deviceInfo.m_firmwareInfo.setBootType(bootType);
    }
    void start(int flags) override { calls.push_back("start " + std::to_string(flags)); }
    void stop(int flags) override { calls.push_back("stop " + std::to_string(flags)); }
    void resume(int flags) override { calls.push_back("resume " + std::to_string(flags)); }

    // All three kinds of call go into one list, with the flags in the text, so that a comparison
    // also checks their order and that nothing else was called.
    std::vector<std::string> calls;
};

// Holds a shown wizard with its frame and recorder. The link is declared first because the wizard
// is given its address: it must exist before the wizard and outlive it.
struct WizardFixture
{
    explicit WizardFixture(int bootType) : link(bootType), frame(new wxFrame(nullptr, wxID_ANY, "main"))
    {
        BitmapCanvasSystemSettings::Init(-1);
        wizard = new BootLoaderUpgradeWizard(frame, &link);
        wizard->Show();
    }
    // Destroy() on a top-level window only marks it for deletion. Running the event loop once lets
    // the deletion happen now, while the link member is still alive.
    ~WizardFixture()
    {
        wizard->Destroy();
        frame->Destroy();
        runEventLoopFor(0);
    }
    // Gives null when the wizard has no such window or it is not a button; the tests use the
    // result without a check, so an id must exist.
    wxButton* button(int id) const { return dynamic_cast<wxButton*>(wizard->FindWindow(id)); }
    bool show(unsigned page) { return wizard->ShowPage(wizard->GetPage(page)); }
    CheckDevicePage* checkPage() const { return dynamic_cast<CheckDevicePage*>(wizard->GetPage(1)); }
    // Sends the click to the button's handler without a mouse. A handler reached this way runs
    // even for a disabled button, so test IsEnabled() first where that matters.
    void clickCancel()
    {
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(button(wxID_CANCEL));
        button(wxID_CANCEL)->GetEventHandler()->ProcessEvent(click);
    }

    LinkRecorder link;
    wxFrame* frame;
    BootLoaderUpgradeWizard* wizard = nullptr;
};

/// The texts of the page's lines, one a line, for a failure's message.
std::string pageLines(wxWindow* page)
{
    std::string lines;
    for (wxWindow* child : page->GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child))
            lines += "[" + label->GetLabel().ToStdString() + "]\n";
    return lines;
}

// Compares the whole label, line breaks included, and looks only at direct children of the page.
bool pageShows(wxWindow* page, const wxString& text)
{
    for (wxWindow* child : page->GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child); label && label->GetLabel() == text)
            return true;
    return false;
}

TEST(BootLoaderUpgradeWizard, TheWelcomePageTellsTheBootloaderKindAndSetsTheButtons)
{
    struct Case
    {
        int bootType;
        const char* text;
        bool nextEnabled;
        const char* cancelLabel;
    };
    const Case cases[] = {
        {ECUInfo::BOOT_UHEX, "You have universal bootloader.\nYou don't need bootloader upgrade.", false,
         "Finish"},
        {ECUInfo::BOOT_HEX, "You have old bootloader.\nYou need bootloader upgrade.", true, "Cancel"},
        {ECUInfo::BOOT_SHEX, "You have net bootloader.\nYou could upgrade bootloader.", true, "Cancel"},
    };
    // The catalogue's welcome message, html as the shipped catalogue holds it: the page shows it as text.
    const std::string document =
        "<ErrorMessages><Message name=\"bluw_welcome_page\" type=\"info\" message=\"Upgrades the "
        "bootloader.\">"
        "<![CDATA[<h3>Bootloader upgrade</h3>This wizard upgrades the bootloader.<br>\n    Keep the ECU "
        "powered.]]></Message></ErrorMessages>";
    QuorMessageHashClass catalogue;
    wxString error;
    ASSERT_TRUE(QuorMessageHashHelper::ParseData(catalogue, document.data(), document.size(), error))
        << error;
    // The context receives the address of the catalogue, not the catalogue itself. It is
    // registered before the first wizard is built, since the page takes its text from there, and
    // removed at the end of the test before the catalogue goes out of scope.
    QuorContextHelper::Scope services;
    services.context().setObject("QuorMessageHashClass", &catalogue);
    for (const Case& c : cases)
    {
        WizardFixture f(c.bootType);
        EXPECT_EQ(std::vector<std::string>{"stop 1"}, f.link.calls) << "the wizard takes the link when built";
        ASSERT_TRUE(f.show(0));
        // The tags turn into line breaks: the end of the heading gives one, and the break tag
        // together with the newline and blanks after it gives just one more.
        EXPECT_TRUE(
            pageShows(f.wizard->GetPage(0),
                      "Bootloader upgrade\nThis wizard upgrades the bootloader.\nKeep the ECU powered."))
            << "the welcome message is not shown as its text:\n"
            << pageLines(f.wizard->GetPage(0));
        EXPECT_TRUE(pageShows(f.wizard->GetPage(0), c.text)) << c.bootType;
        // Comparing the two truth values checks both directions: the line is present for the
        // universal bootloader and absent for the others.
        EXPECT_EQ(c.bootType == ECUInfo::BOOT_UHEX, pageShows(f.wizard->GetPage(0), "Click Finish to exit"));
        EXPECT_FALSE(f.button(wxID_BACKWARD)->IsEnabled()) << c.bootType;
        EXPECT_EQ(c.nextEnabled, f.button(wxID_FORWARD)->IsEnabled()) << c.bootType;
        EXPECT_EQ(c.cancelLabel, f.button(wxID_CANCEL)->GetLabelText()) << c.bootType;
        // An index without a page of its own does not always give null: 7 gives the welcome page,
        // while 4 gives null.
        EXPECT_EQ(f.wizard->GetPage(0), f.wizard->GetPage(7));
        EXPECT_EQ(nullptr, f.wizard->GetPage(4));
        EXPECT_EQ(f.wizard->GetPage(1), f.wizard->GetPage(0)->GetNext());
    }
    services.context().removeObject("QuorMessageHashClass");
}

TEST(BootLoaderUpgradeWizard, LeavingResumesTheLinkAndOnlyAFinishAfterAnUploadRestartsIt)
{
    {
        // Cancel (labelled "Finish" for a universal bootloader) on the welcome page: detection again.
        WizardFixture f(ECUInfo::BOOT_UHEX);
        ASSERT_TRUE(f.show(0));
        // Leaving by the button closes the wizard and resumes the link with flags 0, whatever the
        // button's label says.
        f.clickCancel();
        EXPECT_EQ((std::vector<std::string>{"stop 1", "resume 0"}), f.link.calls);
        EXPECT_FALSE(f.wizard->IsShown());
    }
    for (bool restart : {false, true})
    {
        WizardFixture f(ECUInfo::BOOT_HEX);
        f.wizard->setRestartAfterFinish(restart);
        // The finish is simulated by sending the wizard's own event, so no page has to be walked
        // through. The link is then restarted with flags 6 if an upload asked for it; otherwise
        // nothing is called, not even resume.
        wxWizardEvent finished(wxEVT_WIZARD_FINISHED, f.wizard->GetId(), false, nullptr);
        finished.SetEventObject(f.wizard);
        f.wizard->GetEventHandler()->ProcessEvent(finished);
        std::vector<std::string> expected{"stop 1"};
        if (restart)
            expected.push_back("start 6");
        EXPECT_EQ(expected, f.link.calls) << restart;
    }
}

// The device check with its clients recorded instead of run: the listener calls are made by hand.
struct CheckFixture : WizardFixture
{
    CheckFixture() : WizardFixture(ECUInfo::BOOT_HEX)
    {
        // The starter must be installed before page 1 is shown, because showing it hands over the
        // first client. Each client passed in is owned by the list from then on.
        checkPage()->setClientStarter(
            [this](CommunicationControllerClient* client) { clients.emplace_back(client); });
    }
    // Counts the attempts to reach the menu mode; the cast separates them from a page loader
    // check, which lands in the same list.
    size_t selectors() const
    {
        size_t n = 0;
        for (const auto& c : clients)
            n += dynamic_cast<DeviceModeSelector*>(c.get()) != nullptr;
        return n;
    }
    // Looks only at the newest client, as the check is started after the mode selectors.
    bool checkStarted() const
    {
        return !clients.empty() && dynamic_cast<PageLoaderCheck*>(clients.back().get()) != nullptr;
    }
    // Delivers a result the way a running check would, as a queued event. QueueEvent takes
    // ownership of the event, so it is not deleted here, and the event loop has to run once before
    // the page has reacted.
    void answer(const char* result)
    {
        auto* event = new GeneralEvent(idCheckDeviceStatus);
        event->SetString(result);
        static_cast<wxEvtHandler*>(checkPage())->QueueEvent(event);
        runEventLoopFor(0);
    }
    std::vector<std::unique_ptr<CommunicationControllerClient>> clients;
};

TEST(BootLoaderUpgradeWizard, TheDeviceCheckTriesTheMenuModeFourTimesInAllThenOnlyCancelIsLeft)
{
    {
        CheckFixture f;
        ASSERT_TRUE(f.show(1));
        EXPECT_EQ(1u, f.selectors());
        // While the device is being checked there is no way back, on or out.
        for (int id : {wxID_BACKWARD, wxID_FORWARD, wxID_CANCEL})
            EXPECT_FALSE(f.button(id)->IsEnabled()) << id;
        // Showing the page started the first selector, and each of the three time-outs starts
        // another, which makes four.
        for (int i = 0; i < 3; ++i)
            f.checkPage()->OnTimeout();
        EXPECT_EQ(4u, f.selectors());
        f.checkPage()->OnDeviceModeSelected(ECUInfo::MODE_MAN);
        EXPECT_TRUE(f.checkStarted()) << "three time-outs and then the menu mode still start the check";
    }
    {
        CheckFixture f;
        ASSERT_TRUE(f.show(1));
        // A time-out and a wrong mode count alike. Failures one to three each start a new
        // selector, which with the first makes four; the fourth failure, the BOOT answer, ends the
        // attempts.
        f.checkPage()->OnTimeout();
        f.checkPage()->OnDeviceModeSelected(ECUInfo::MODE_MEGATUNE);
        f.checkPage()->OnTimeout();
        f.checkPage()->OnDeviceModeSelected(ECUInfo::MODE_BOOT);
        EXPECT_EQ(4u, f.selectors()) << "the fourth failure starts nothing more";
        EXPECT_FALSE(f.checkStarted());
        // Cancel is enabled through the event loop and not within the call above, so the test has
        // to wait for it. Its label stays "Cancel"; "Finish" belongs to a check that ran and was
        // answered with NO.
        ASSERT_TRUE(runEventLoopUntil([&] { return f.button(wxID_CANCEL)->IsEnabled(); }, 10000));
        EXPECT_EQ("Cancel", f.button(wxID_CANCEL)->GetLabelText());
        EXPECT_FALSE(f.button(wxID_FORWARD)->IsEnabled());
    }
}

TEST(BootLoaderUpgradeWizard, TheDeviceCheckAnswerDecidesTheWayOn)
{
    struct Case
    {
        const char* result;
        const char* status;
        bool next;
        const char* cancelLabel;
        bool advice;
    };
    // An unknown result changes nothing: the waiting text stays, and neither the next page nor the
    // advice is offered.
    const Case cases[] = {
        {"RESULT_OK", "Firmware is capable for bootloader upgrade: OK", true, "Cancel", false},
        {"RESULT_TIMEOUT", "Firmware is capable for bootloader upgrade: NO", false, "Finish", true},
        // A loader from another boot state is no page loader: the page says so instead of freezing.
        {"RESULT_ERROR", "Firmware is capable for bootloader upgrade: NO", false, "Finish", true},
        {"SOMETHING_ELSE", "Checking Firmware Version...", false, "Cancel", false},
    };
    for (const Case& c : cases)
    {
        CheckFixture f;
        ASSERT_TRUE(f.show(1));
        f.answer(c.result);
        auto* status = dynamic_cast<wxStaticText*>(f.checkPage()->FindWindow(idMessageStaticText));
        ASSERT_NE(nullptr, status);
        EXPECT_EQ(c.status, status->GetLabel()) << c.result;
        EXPECT_EQ(c.next, f.button(wxID_FORWARD)->IsEnabled()) << c.result;
        EXPECT_EQ(c.cancelLabel, f.button(wxID_CANCEL)->GetLabelText()) << c.result;
        EXPECT_EQ(c.advice, pageShows(f.checkPage(),
                                      "You have to download newer firmware via web tool\nand go back again."))
            << c.result;
        // After an unknown result the page may still be waiting with Cancel disabled, so the way
        // out is tried only where the user could take it.
        if (f.button(wxID_CANCEL)->IsEnabled())
        {
            f.clickCancel();
            EXPECT_EQ((std::vector<std::string>{"stop 1", "resume 0"}), f.link.calls) << c.result;
        }
    }
}

// Pixels of one kind on the side picture and the box around them.
struct PixelBox
{
    // The limits start beyond any picture, so the first pixel added sets all four of them. With no
    // pixel added they stay inverted, and count tells that case apart.
    int count = 0;
    int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1;
    void add(int x, int y)
    {
        ++count;
        minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x),
        maxY = std::max(maxY, y);
    }
};

// Compares channel by channel with the limit included: for 190, 0, 0 and a tolerance of 40, red
// may lie between 150 and 230 while green and blue may reach 40. The point must lie inside the
// image.
bool near(const wxImage& image, int x, int y, int r, int g, int b, int tolerance)
{
    return std::abs(image.GetRed(x, y) - r) <= tolerance && std::abs(image.GetGreen(x, y) - g) <= tolerance &&
           std::abs(image.GetBlue(x, y) - b) <= tolerance;
}

TEST(BootLoaderUpgradeWizard, TheSidePictureCarriesTheTitleInRedWithAWhiteEdgeBelowTheBannersEmblem)
{
    const wxString systemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    ASSERT_TRUE(wxFileName::FileExists(systemFont))
        << "the title needs a TrueType face to stand in for the program's";
    // Saving a PNG needs its handler. It is added only when missing, as the handler list is shared
    // by the whole process; wxImage owns it afterwards.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const int width = 164, height = 312;
    const unsigned char banner[3] = {20, 30, 60};

    for (bool withFont : {true, false})
    {
        SCOPED_TRACE(withFont);
        DirHelper::Scope dirs;
        TempDir folders;
        wxFileName::Mkdir(folders.file("icons"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        wxFileName::Mkdir(folders.file("fonts"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        // Both folders must be set, and the picture and font written, before the wizard is built,
        // because the side picture is read from it straight afterwards.
        DirHelper::SetPath(DH_ICONS, folders.file("icons"));
        DirHelper::SetPath(DH_FONTS, folders.file("fonts"));
        // The program's face, or a file of its name that is no face (no stand-in is looked for then).
        if (withFont)
        {
            ASSERT_TRUE(wxCopyFile(systemFont, folders.file("fonts/HFutura2.ttf")));
        }
        else
        {
            // The temporary file object closes the file at the end of the statement, so the
            // content is on disk before the wizard looks for the font.
            wxFFile(folders.file("fonts/HFutura2.ttf"), "wb").Write(wxString("not a face"));
        }
        // One flat colour everywhere means that each pixel that differs later was drawn by the
        // title.
        wxImage plain(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                plain.SetRGB(x, y, banner[0], banner[1], banner[2]);
        ASSERT_TRUE(plain.SaveFile(folders.file("icons/quordesk-banner-dlg.png"), wxBITMAP_TYPE_PNG));

        WizardFixture f(ECUInfo::BOOT_HEX);
        const wxImage side = f.wizard->GetBitmap().ConvertToImage();
        ASSERT_EQ(width, side.GetWidth());
        ASSERT_EQ(height, side.GetHeight());
        PixelBox red, white;
        int changed = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // The wide tolerance takes in softened letter edges. Pixels blended further
                // towards the banner's colour count as neither red nor white, but still as
                // changed.
                if (near(side, x, y, 190, 0, 0, 40))
                    red.add(x, y);
                else if (near(side, x, y, 255, 255, 255, 40))
                    white.add(x, y);
                if (!near(side, x, y, banner[0], banner[1], banner[2], 2))
                    ++changed;
            }
        if (!withFont)
        {
            EXPECT_EQ(0, changed) << "without its font the picture is shown as it is";
            continue;
        }
        // Two lines of 26-pixel letters across the picture's lower part, centred: the banner's emblem and
        // name above them are left as they are.
        EXPECT_GT(red.count, 500);
        EXPECT_GT(red.maxX - red.minX, red.maxY - red.minY) << "the title runs across";
        // TitleTop is a fraction of the picture's height, so the limit moves with the picture; two
        // rows of slack are allowed.
        EXPECT_GE(red.minY, int(height * BootLoaderUpgradeWizard::TitleTop) - 2);
        EXPECT_LT(red.maxY, height);
        // Compares the left margin with the right one. Red from column 20 to 143 in a width of 164
        // would leave 20 on both sides.
        EXPECT_NEAR(red.minX, width - 1 - red.maxX, 12) << "the title is not centred";
        int above = 0;
        // Stops two rows above the title's top, the same slack as above, and counts a change of
        // any colour, so the white edge may not reach up there either.
        for (int y = 0; y < int(height * BootLoaderUpgradeWizard::TitleTop) - 2; ++y)
            for (int x = 0; x < width; ++x)
                if (!near(side, x, y, banner[0], banner[1], banner[2], 2))
                    ++above;
        EXPECT_EQ(0, above) << "the title reaches into the banner's emblem and name";
        // The two lines stand apart: a row without red lies between them.
        bool gap = false;
        // The first and last rows of the box both contain red by definition, so a row without any
        // can only lie between the two lines.
        for (int y = red.minY; y <= red.maxY && !gap; ++y)
        {
            bool any = false;
            for (int x = 0; x < width && !any; ++x)
                any = near(side, x, y, 190, 0, 0, 40);
            gap = !any;
        }
        EXPECT_TRUE(gap) << "the title's lines overlap";
        // The white copy one pixel up and left shows as an edge along the red's top and left sides.
        EXPECT_GT(white.count, 20);
        // The white box should begin one pixel before the red one; one more pixel is allowed
        // either way, because softened edges may fall outside the colour tolerance.
        EXPECT_NEAR(red.minX - 1, white.minX, 1);
        EXPECT_NEAR(red.minY - 1, white.minY, 1);
        // Samples the right edge near the top and near the bottom, five pixels in, where the
        // title's letters do not reach.
        EXPECT_TRUE(near(side, width - 5, 5, banner[0], banner[1], banner[2], 2)) << "the rest is untouched";
        EXPECT_TRUE(near(side, width - 5, height - 5, banner[0], banner[1], banner[2], 2));
    }
}

} // namespace
