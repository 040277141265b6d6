// Page 30 of firmware 1.2.23 (the shared page: the ECU's SRAM page 12 and its EEPROM from byte 192) through
// the started program online on the simulated ECU over a pty: the page's own bytes reach the configuration,
// are saved, and a verify of a file one page-30 byte off fails; a page-30 item written goes to the EEPROM and
// the page is read back from there, in each layout the ECU may give that read's answer.
#include "app/FileCommandServices.h"
#include "app/MainFrameIds.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/FirmwareBoxes.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/SampleEcu.h"

#include <wx/filename.h>
#include <wx/tokenzr.h>

using namespace mainframetest;

// A named namespace: the test programs are built in unity batches beside files with names of their own.
namespace sharedpage {

constexpr int SharedPage = 30;
/// ECU page 12 in the simulator's order, and where the EEPROM holds the same page.
constexpr size_t SharedEcuPage = 12;
constexpr size_t EepromBase = 192;
/// The page-30 byte the file changes and the program writes (custom_curve5), and one where the ECU's
/// EEPROM differs from its SRAM page.
constexpr int Offset = 12;
constexpr int DifferentOffset = 40;

struct Layout
{
    SimEepromAnswer answer;
    const char* name;
};

void PrintTo(const Layout& layout, std::ostream* out)
{
    *out << layout.name;
}

const Layout Layouts[] = {
    {SimEepromAnswer::LONG_BYTE_ADDRESS, "Bytes240_ByteAddress"},
    {SimEepromAnswer::BLOCK, "Bytes64_Block"},
    {SimEepromAnswer::PAGE_ADDRESS, "Bytes64_PageAddress"},
};

/// The page's bytes as the file names them: one row of the array that spans the page.
constexpr const char* PageLine = "eeprom_area[0]=";

/// `text` with byte `offset` of that row set to `value`; empty when the file has no such row.
std::string withPageByte(const std::string& text, int offset, int value)
{
    wxArrayString lines = wxSplit(wxString::FromUTF8(text), '\n', 0);
    bool found = false;
    for (wxString& line : lines)
    {
        if (found || !line.StartsWith(PageLine))
            continue;
        wxArrayString bytes = wxSplit(line.AfterFirst('=').Trim(), ' ', 0);
        if (offset >= int(bytes.size()))
            continue;
        bytes[size_t(offset)] = wxString::Format("%02X", value);
        line = PageLine + wxJoin(bytes, ' ', 0);
        found = true;
    }
    return found ? wxJoin(lines, '\n', 0).ToStdString() : std::string();
}

/// The row of the page's bytes as the file holds them for `bytes`.
std::string pageLine(const std::vector<unsigned char>& bytes)
{
    std::string line = PageLine;
    for (size_t i = 0; i < bytes.size(); ++i)
        line += wxString::Format(i ? " %02X" : "%02X", bytes[i]).ToStdString();
    return line;
}

class SharedPageOnline : public OnlineStart, public ::testing::WithParamInterface<Layout>
{
protected:
    SharedPageOnline() : OnlineStart("sim_car"), m_previous(FirmwareUiPrompter::install(&boxes))
    {
        FileCommandServices files;
        files.chooseFile = [this](wxWindow*, const wxString&, const wxString&, const wxString&,
                                  const wxString&, bool, wxString& path) {
            path = chosen;
            return !path.empty();
        };
        files.connectedConfigPrompt = [](wxWindow*, int) { return ConnectedConfigAnswer::Upload; };
        m_files = std::make_unique<FileCommandServices::Scope>(files);
    }
    ~SharedPageOnline() override
    {
        closeWindow();
        FirmwareUiPrompter::install(m_previous);
    }

    void menu(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        frame->ProcessWindowEvent(command);
    }

    /// Config Verify of `file` (or, with `upload`, File > Open Config file > Config upload); the box.
    wxString verify(const wxString& file, bool upload = false)
    {
        boxes.chosen = file;
        chosen = file;
        const size_t before = boxes.texts.size();
        const int command = upload ? MENU_ID_OPEN_QUORCFG : idMenuConfigVerify;
        frame->CallAfter([this, command] { menu(command); });
        wxString said;
        EXPECT_TRUE(runEventLoopUntil(
            [&] {
                said = boxes.box("Verify config", before);
                return !said.empty();
            },
            120000));
        return said;
    }

    int held(int offset) const { return st->m_deviceModel->getRawData(SharedPage, offset); }

    MainFrame* frame = nullptr;
    STDataMgrFacade* st = nullptr;
    FirmwareBoxes boxes;
    wxString chosen;

private:
    FirmwareUiPrompter* m_previous;
    std::unique_ptr<FileCommandServices::Scope> m_files;
};

TEST_P(SharedPageOnline, ThePagesOwnBytesAreShownSavedComparedAndReadBackAfterAWrite)
{
    // The ECU's two copies of the page differ in one byte: its SRAM page 12 is read with all pages, its
    // EEPROM, where a write goes, is read back after the write.
    loadK7Pages1223(ecu);
    ecu.setEepromAnswer(GetParam().answer);
    std::vector<unsigned char> eeprom = ecu.eeprom();
    const std::vector<unsigned char> sram = ecu.pageRam(SharedEcuPage);
    ASSERT_EQ(sram.size(), 64u);
    ASSERT_EQ(sram[0], 0x4A);
    ASSERT_EQ(std::vector<unsigned char>(eeprom.begin() + EepromBase, eeprom.begin() + EepromBase + 64),
              sram);
    eeprom[EepromBase + DifferentOffset] = 0x11;
    ecu.setEeprom(eeprom);
    ASSERT_FALSE(fillFirstRunRoot().empty());
    frame = startOnline();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(untilOnlineWith(frame, SharedPage, 1, sram[1])) << "page 30 did not reach the program";
    st = frame->GetController()->getSTDataMgr();
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(held(i), sram[size_t(i)]) << "page 30 byte " << i;
    const Symbol* item = MTConfigHelper::getMTConfigData()->getSymbol("custom_curve5");
    ASSERT_TRUE(item && item->m_pageNo == SharedPage && item->m_offset == Offset);
    EXPECT_EQ(st->getRawModelData(*item, 0, 0), sram[Offset]) << "the program does not show the ECU's byte";

    // Saved: the file holds the page's bytes; a verify of it succeeds, one of the file one byte off fails.
    const wxString file = temp.file("work/shared.quorcfg");
    chosen = file;
    menu(MENU_ID_SAVE_QUORCFG);
    ASSERT_TRUE(wxFileName::FileExists(file));
    const std::string saved = TempDir::read(file);
    EXPECT_NE(saved.find(pageLine(sram)), std::string::npos) << "the file does not hold the page's bytes";
    EXPECT_TRUE(verify(file).StartsWith("Verify config was successful!"));
    const std::string off = withPageByte(saved, Offset, sram[Offset] + 1);
    ASSERT_FALSE(off.empty()) << "no line of the file holds page 30";
    const wxString offVerify = verify(temp.write("work/off.quorcfg", off));
    EXPECT_TRUE(offVerify.StartsWith("Verify config failed!")) << offVerify;
    EXPECT_TRUE(
        offVerify.Contains(wxString::Format("the file %d, the ECU %d", sram[Offset] + 1, sram[Offset])))
        << offVerify;

    // The row is 64 bytes, wider than a table matrix holds: a byte past the 32nd is compared too.
    const std::string farOff = withPageByte(saved, DifferentOffset, sram[DifferentOffset] ^ 0x5A);
    ASSERT_FALSE(farOff.empty());
    const wxString farVerify = verify(temp.write("work/far-off.quorcfg", farOff));
    EXPECT_TRUE(farVerify.StartsWith("Verify config failed!")) << farVerify;
    EXPECT_TRUE(farVerify.Contains(
        wxString::Format("the file %d, the ECU %d", sram[DifferentOffset] ^ 0x5A, sram[DifferentOffset])))
        << farVerify;

    // Uploaded, the file's byte lands in the EEPROM; the read of all pages that checks the upload finds
    // the SRAM page still holding its own byte, and the box says so.
    const wxString offFile = temp.write("work/off-upload.quorcfg", off);
    const wxString uploaded = verify(offFile, true);
    EXPECT_EQ(ecu.eeprom()[EepromBase + Offset], sram[Offset] + 1) << "the upload's byte did not land";
    EXPECT_TRUE(uploaded.StartsWith("Verify config failed!")) << uploaded;
    EXPECT_TRUE(
        uploaded.Contains(wxString::Format("the file %d, the ECU %d", sram[Offset] + 1, sram[Offset])))
        << uploaded;
    // The byte written went to the EEPROM, which keeps it without a burn: the box claims no RAM.
    EXPECT_TRUE(uploaded.Contains("went to the ECU's EEPROM (page 30), which keeps it without a burn"))
        << uploaded;
    EXPECT_FALSE(uploaded.Contains("in the ECU's RAM, not burnt")) << uploaded;
    EXPECT_TRUE(runEventLoopUntil([&] { return st->getUnconfirmedWrites().empty(); }, 30000));

    // A page-30 item written lands in the EEPROM, and the page read back from there is what the program
    // then shows, the byte where the EEPROM differs from the SRAM page too.
    const int value = sram[Offset] + 7;
    ASSERT_TRUE(st->setRawModelData(*item, 0, 0, value));
    st->requestWrite(*item, 0, 0);
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            return ecu.eeprom()[EepromBase + Offset] == value && held(Offset) == value &&
                   held(DifferentOffset) == 0x11;
        },
        30000))
        << "EEPROM " << int(ecu.eeprom()[EepromBase + Offset]) << ", shown " << held(Offset) << " and "
        << held(DifferentOffset);
    EXPECT_TRUE(runEventLoopUntil([&] { return st->wasDataWritten(*item, 0, 0); }, 30000));
    EXPECT_EQ(st->getRawModelData(*item, 0, 0), value);
}

INSTANTIATE_TEST_SUITE_P(EepromAnswers, SharedPageOnline, ::testing::ValuesIn(Layouts),
                         [](const ::testing::TestParamInfo<Layout>& info) { return info.param.name; });

} // namespace sharedpage
