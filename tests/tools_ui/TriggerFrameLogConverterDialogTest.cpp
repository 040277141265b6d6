// The display-app log converter window: a recording converts on the window's worker into a block log
// beside it, named in the end message; a recording without ECU details, or a file that cannot be read,
// fails with its reason; the buttons and the close box while the worker runs.
#include "tools/ui/TriggerFrameLogConverterDialog.h"
#include "comm/packets/QuorLogReader.h"
#include "controls/ProgressBar.h"
#include "parsers/MTConfigData.h"
#include "tests/comm_device/TriggerFrameTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimTriggerFrameEcu.h"
#include "tests/support/TempDir.h"

#include <wx/button.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

namespace {
using Bytes = SimTriggerFrameEcu::Bytes;

std::string recording(const std::vector<Bytes>& bodies, int repeatRealtime = 0)
{
    std::string stream;
    auto add = [&](const Bytes& body) {
        const Bytes wire = SimTriggerFrameEcu::wire(body);
        stream.append(wire.begin(), wire.end());
    };
    for (const Bytes& body : bodies)
        add(body);
    for (int i = 0; i < repeatRealtime; ++i)
    {
        Bytes realtime;
        for (int k = 0; k < 20; ++k)
            realtime.push_back(static_cast<uint8_t>(i + k));
        realtime.push_back(0x20);
        add(realtime);
    }
    return stream;
}

const std::vector<Bytes> kDetails = {ecuDetailBody("v7.1_u012345", 3), ecuDetailBody("2011-11-24 15:15", 2),
                                     ecuDetailBody("QUOR v1.1.98", 5), ecuDetailBody("QuorK7, 1.2.23", 4)};

struct Message
{
    wxString text, caption;
    long style = 0;
};

class ConverterWindow : public ::testing::Test
{
protected:
    ConverterWindow()
    {
        m_previous = TriggerFrameLogConverterDialog::SetMessageShower(
            [this](const wxString& text, const wxString& caption, long style, wxWindow*) {
                messages.push_back({text, caption, style});
            });
        window = new TriggerFrameLogConverterDialog(nullptr, [](const FirmwareInfo&, MTConfigData& data) {
            describeEcu(data.getVEZADescriptor(), false);
        });
        window->Show();
    }
    ~ConverterWindow() override
    {
        if (window)
            window->Destroy();
        TriggerFrameLogConverterDialog::SetMessageShower(m_previous);
    }
    void press(wxButton* button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    /// Converts the file and waits for the end message.
    Message convert(const wxString& input)
    {
        window->chooseInput(input);
        EXPECT_TRUE(window->convertButton()->IsEnabled());
        const size_t before = messages.size();
        press(window->convertButton());
        EXPECT_TRUE(runEventLoopUntil([&] { return messages.size() > before; }, 20000));
        return messages.empty() ? Message() : messages.back();
    }

    TempDir dir;
    TriggerFrameLogConverterDialog* window = nullptr;
    std::vector<Message> messages;

private:
    TriggerFrameLogConverterDialog::MessageShower m_previous;
};
} // namespace

TEST_F(ConverterWindow, ARecordingConvertsIntoABlockLogBesideItNamedInTheMessage)
{
    EXPECT_EQ(window->GetTitle(), "Convert QuorDisplay(Android) log to QuorDesk log");
    EXPECT_FALSE(window->convertButton()->IsEnabled()) << "nothing to convert before a file is chosen";
    EXPECT_FALSE(window->inputField()->IsEnabled()) << "the path is chosen, never typed";

    std::vector<Bytes> bodies = kDetails;
    bodies.push_back({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0x78});
    bodies.push_back({1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 5, 0x74});
    bodies.push_back({9, 9, 9, 9, 9, 9, 9, 9, 0xFF, 6, 0x74});
    const wxString input = dir.write("drive.bin", recording(bodies, 2000));

    window->chooseInput(input);
    press(window->convertButton());
    EXPECT_FALSE(window->convertButton()->IsEnabled());
    EXPECT_FALSE(window->openButton()->IsEnabled());
    if (window->isConverting())
    {
        EXPECT_FALSE(window->Close(false)) << "the close box is refused while the log is written";
    }

    ASSERT_TRUE(runEventLoopUntil([&] { return !messages.empty(); }, 20000));
    const wxString written = wxFileName(input).GetPathWithSep() + "v7.1_u012345-drive.quorlog";
    EXPECT_EQ(messages[0].text, "The conversion is completed successfully.\n" + written);
    EXPECT_EQ(messages[0].caption, "Convert QuorDisplay(Android) log");
    EXPECT_TRUE(messages[0].style & wxICON_INFORMATION);
    EXPECT_EQ(window->result(), written);
    EXPECT_TRUE(window->convertButton()->IsEnabled() && window->openButton()->IsEnabled());
    EXPECT_EQ(window->inputField()->GetValue(), input) << "the same file may be converted again at once";
    EXPECT_DOUBLE_EQ(window->progressBar()->GetValue(), 100.0);

    QuorLogReader reader;
    reader.SetInputFile(written);
    ASSERT_EQ(reader.ParseHeader(), 0);
    VEZAPacket packet;
    int realtime = 0;
    while (reader.getNext(packet) == QuorLogReader::NEXT_OK)
        realtime += packet.getType() == 7 && packet.getSubType() == 1;
    EXPECT_EQ(realtime, 2000) << "every recorded realtime answer is in the log";

    window->Close(false);
    EXPECT_TRUE(wxPendingDelete.Member(window)) << "an idle window closes";
    window = nullptr;
}

TEST_F(ConverterWindow, FailuresSayWhyNothingWasWritten)
{
    const struct
    {
        const char* name;
        std::string bytes; // empty: the file is not there
        const char* reason;
    } cases[] = {
        {"no-details.bin", recording({kDetails[0], kDetails[1]}, 3), "no complete ECU details"},
        {"tiny.bin", std::string("\x01\x02\x03", 3), "no complete ECU details"},
        {"missing.bin", std::string(), "cannot be read"},
    };
    for (const auto& c : cases)
    {
        const wxString input = c.bytes.empty() ? dir.file(c.name) : dir.write(c.name, c.bytes);
        const Message message = convert(input);
        EXPECT_TRUE(message.text.StartsWith("The conversion is failed.\n")) << c.name << ": " << message.text;
        EXPECT_TRUE(message.text.Contains(c.reason)) << c.name << ": " << message.text;
        EXPECT_TRUE(message.style & wxICON_EXCLAMATION) << c.name;
        EXPECT_TRUE(window->result().empty()) << c.name;
        EXPECT_TRUE(window->convertButton()->IsEnabled()) << c.name;
    }
    EXPECT_DOUBLE_EQ(window->progressBar()->GetValue(), 100.0) << "a file under 75 bytes still ends at 100";
    wxArrayString logs;
    wxDir::GetAllFiles(dir.path(), &logs, "*.quorlog");
    EXPECT_TRUE(logs.IsEmpty());
}
