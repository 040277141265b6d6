// Page 30 of firmware 1.2.23 (the shared page: the ECU's SRAM page 12 and its EEPROM from byte 192) through
// the started program online on the simulated ECU over a pty. The program reads and writes the page in the
// EEPROM and leaves the SRAM page alone, which an ECU need not keep in step: the page's bytes reach the
// configuration as the EEPROM holds them, are saved so, and a verify of a file one page-30 byte off fails, in
// each layout the ECU may give the EEPROM read's answer. A page-30 byte changed by an upload, an edit or an
// MSQ file is written once and then held, saved and verified as the EEPROM holds it, after a reconnect too,
// whether the SRAM page follows the EEPROM's writes or not; the shipped default configuration uploaded
// verifies.
#include "app/FileCommandServices.h"
#include "app/MainFrameIds.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/FirmwareBoxes.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/SampleEcu.h"

#include <unistd.h>

#include <wx/filename.h>
#include <wx/tokenzr.h>

using namespace mainframetest;

// A named namespace: the test programs are built in unity batches beside files with names of their own.
namespace sharedpage {

constexpr int SharedPage = 30;
/// ECU page 12 in the simulator's order, and where the EEPROM holds the same page.
constexpr size_t SharedEcuPage = K7SharedPage1223;
constexpr size_t EepromBase = K7SharedEepromBase1223;
constexpr size_t PageBytes = 64;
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

/// The program started on the simulated ECU of firmware 1.2.23, with the firmware windows' boxes kept and
/// the connected ECU's question about an opened file answered "Config upload".
class SharedPageStart : public OnlineStart
{
protected:
    SharedPageStart() : OnlineStart("sim_car"), m_previous(FirmwareUiPrompter::install(&boxes))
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
    ~SharedPageStart() override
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

    /// Page 30 as the ECU's EEPROM holds it now.
    std::vector<unsigned char> eepromPage() const
    {
        const std::vector<unsigned char> eeprom = ecu.eeprom();
        return std::vector<unsigned char>(eeprom.begin() + EepromBase,
                                          eeprom.begin() + EepromBase + PageBytes);
    }

    /// Page 30 as the program holds it from the ECU.
    std::vector<unsigned char> heldPage() const
    {
        std::vector<unsigned char> bytes;
        for (size_t i = 0; i < PageBytes; ++i)
            bytes.push_back(static_cast<unsigned char>(held(int(i))));
        return bytes;
    }

    /// File > Save Config file into `file`; its text, empty (with a failure) when none was written.
    std::string save(const wxString& file)
    {
        chosen = file;
        menu(MENU_ID_SAVE_QUORCFG);
        EXPECT_TRUE(wxFileName::FileExists(file)) << file;
        return wxFileName::FileExists(file) ? TempDir::read(file) : std::string();
    }

    MainFrame* frame = nullptr;
    STDataMgrFacade* st = nullptr;
    FirmwareBoxes boxes;
    wxString chosen;

private:
    FirmwareUiPrompter* m_previous;
    std::unique_ptr<FileCommandServices::Scope> m_files;
};

class SharedPageOnline : public SharedPageStart, public ::testing::WithParamInterface<Layout>
{
};

TEST_P(SharedPageOnline, ThePagesOwnBytesAreShownSavedComparedAndReadBackAfterAWrite)
{
    // The ECU's two copies of the page differ in one byte: the EEPROM, where a write goes, is what the
    // program reads with all pages and after a write; the SRAM page 12 is not read.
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
    const std::vector<unsigned char> page = eepromPage();
    ASSERT_FALSE(fillFirstRunRoot().empty());
    frame = startOnline();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(untilOnlineWith(frame, SharedPage, 1, page[1])) << "page 30 did not reach the program";
    st = frame->GetController()->getSTDataMgr();
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(held(i), page[size_t(i)]) << "page 30 byte " << i;
    const Symbol* item = MTConfigHelper::getMTConfigData()->getSymbol("custom_curve5");
    ASSERT_TRUE(item && item->m_pageNo == SharedPage && item->m_offset == Offset);
    EXPECT_EQ(st->getRawModelData(*item, 0, 0), page[Offset]) << "the program does not show the ECU's byte";

    // Saved: the file holds the page's bytes; a verify of it succeeds, one of the file one byte off fails.
    const wxString file = temp.file("work/shared.quorcfg");
    chosen = file;
    menu(MENU_ID_SAVE_QUORCFG);
    ASSERT_TRUE(wxFileName::FileExists(file));
    const std::string saved = TempDir::read(file);
    EXPECT_NE(saved.find(pageLine(page)), std::string::npos) << "the file does not hold the page's bytes";
    EXPECT_TRUE(verify(file).StartsWith("Verify config was successful!"));
    const std::string off = withPageByte(saved, Offset, page[Offset] + 1);
    ASSERT_FALSE(off.empty()) << "no line of the file holds page 30";
    const wxString offVerify = verify(temp.write("work/off.quorcfg", off));
    EXPECT_TRUE(offVerify.StartsWith("Verify config failed!")) << offVerify;
    // The byte is custom_curve5's, told as the windows show the value.
    const auto shown = [item](int raw) {
        return wxString::FromCDouble(item->rawToValue(raw), item->m_digits);
    };
    EXPECT_TRUE(
        offVerify.Contains("the file " + shown(page[Offset] + 1) + ", the ECU " + shown(page[Offset])))
        << offVerify;

    // The row is 64 bytes, wider than a table matrix holds: a byte past the 32nd is compared too.
    const std::string farOff = withPageByte(saved, DifferentOffset, page[DifferentOffset] ^ 0x5A);
    ASSERT_FALSE(farOff.empty());
    const wxString farVerify = verify(temp.write("work/far-off.quorcfg", farOff));
    EXPECT_TRUE(farVerify.StartsWith("Verify config failed!")) << farVerify;
    EXPECT_TRUE(farVerify.Contains(
        wxString::Format("the file %d, the ECU %d", page[DifferentOffset] ^ 0x5A, page[DifferentOffset])))
        << farVerify;

    // Uploaded, the file's byte lands in the EEPROM, and the read of all pages that checks the upload
    // finds it there.
    const wxString offFile = temp.write("work/off-upload.quorcfg", off);
    const wxString uploaded = verify(offFile, true);
    EXPECT_EQ(ecu.eeprom()[EepromBase + Offset], page[Offset] + 1) << "the upload's byte did not land";
    EXPECT_TRUE(uploaded.StartsWith("Verify config was successful!\n1 value byte(s) written.\n")) << uploaded;
    // The byte written went to the EEPROM, which keeps it without a burn: the box claims no RAM and no
    // flash.
    EXPECT_TRUE(uploaded.Contains("what was written went to the ECU's EEPROM (page 30), which keeps it."))
        << uploaded;
    EXPECT_FALSE(uploaded.Contains("in the ECU's RAM, not burnt")) << uploaded;
    EXPECT_FALSE(uploaded.Contains("Burnt into the ECU's flash")) << uploaded;
    EXPECT_TRUE(runEventLoopUntil([&] { return st->getUnconfirmedWrites().empty(); }, 30000));

    // A page-30 item written lands in the EEPROM, and the page read back from there is what the program
    // then shows, the byte where the EEPROM differs from the SRAM page too.
    const int value = page[Offset] + 7;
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

/// How the page-30 byte is changed.
enum class Change
{
    /// File > Open Config file, "Config upload", of the saved file with the byte changed.
    Upload,
    /// The item typed and written, as its editor does.
    Edit,
    /// File > Open Config file, "Config upload", of an MSQ file that gives the item alone.
    Msq
};

struct HeldCase
{
    Change change;
    /// The ECU copies its EEPROM writes into its SRAM page 12 (true), or leaves that page as it is.
    bool sramFollows;
    const char* name;
};

void PrintTo(const HeldCase& c, std::ostream* out)
{
    *out << c.name;
}

const HeldCase HeldCases[] = {
    {Change::Upload, false, "Upload_SramPageStays"}, {Change::Upload, true, "Upload_SramPageFollows"},
    {Change::Edit, false, "Edit_SramPageStays"},     {Change::Edit, true, "Edit_SramPageFollows"},
    {Change::Msq, false, "Msq_SramPageStays"},       {Change::Msq, true, "Msq_SramPageFollows"},
};

class SharedPageHeld : public SharedPageStart, public ::testing::WithParamInterface<HeldCase>
{
protected:
    /// The cable pulled and plugged back into the same ECU; waits until the program is online again and
    /// has read every page anew.
    void reconnect()
    {
        QuorDeskController* controller = frame->GetController();
        ecu.pullCable();
        ASSERT_TRUE(runEventLoopUntil([&] { return !controller->isK7Online(); }, 60000))
            << "the program did not notice the pulled cable";
        ASSERT_TRUE(ecu.plugCable());
        const wxString port = temp.file("ecu");
        ::unlink(port.c_str());
        ASSERT_EQ(::symlink(ecu.slavePath().c_str(), port.c_str()), 0);
        // Page 30 comes before page 31 among the pages, and 31 is read at its SRAM page.
        const int reads = ecu.pageReads();
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                return controller->isK7Online() && ecu.pageReads() >= reads + int(std::size(K7Pages1223)) - 1;
            },
            90000))
            << "the program did not read the pages again";
    }
};

TEST_P(SharedPageHeld, AByteChangedIsWrittenOnceThenHeldSavedAndVerifiedAsTheEepromHoldsIt)
{
    // The ECU's two copies of the page differ at a byte the change leaves alone, as after an earlier
    // write its SRAM page did not take: whatever that page holds, the program's page 30 is the EEPROM's.
    loadK7Pages1223(ecu);
    if (GetParam().sramFollows)
        ecu.setPageFollowsEeprom(SharedEcuPage, EepromBase);
    std::vector<unsigned char> eeprom = ecu.eeprom();
    eeprom[EepromBase + DifferentOffset] = 0x11;
    ecu.setEeprom(eeprom);
    const std::vector<unsigned char> before = eepromPage();
    ASSERT_NE(ecu.pageRam(SharedEcuPage)[DifferentOffset], before[DifferentOffset]);
    ASSERT_FALSE(fillFirstRunRoot().empty());
    frame = startOnline();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(untilOnlineWith(frame, SharedPage, 1, before[1])) << "page 30 did not reach the program";
    st = frame->GetController()->getSTDataMgr();
    EXPECT_EQ(heldPage(), before) << "page 30 is not held as the EEPROM holds it";
    const std::string original = save(temp.file("work/before.quorcfg"));
    EXPECT_NE(original.find(pageLine(before)), std::string::npos) << "saved otherwise than the EEPROM holds";
    const wxString originalFile = temp.file("work/before.quorcfg");

    Symbol* item = MTConfigHelper::getMTConfigData()->getSymbol("custom_curve5");
    ASSERT_TRUE(item && item->m_pageNo == SharedPage && item->m_offset == Offset);
    const int was = before[Offset];
    const int value = was + 5;
    ASSERT_EQ(ecu.eepromWrites(), 0);
    switch (GetParam().change)
    {
    case Change::Upload: {
        const wxString box =
            verify(temp.write("work/changed.quorcfg", withPageByte(original, Offset, value)), true);
        EXPECT_TRUE(box.StartsWith("Verify config was successful!\n1 value byte(s) written.\n")) << box;
        break;
    }
    case Change::Edit:
        ASSERT_TRUE(st->setRawModelData(*item, 0, 0, value));
        st->requestWrite(*item, 0, 0);
        EXPECT_TRUE(runEventLoopUntil([&] { return st->wasDataWritten(*item, 0, 0); }, 30000));
        break;
    case Change::Msq: {
        const wxString text = "<?xml version=\"1.0\"?><msq><page><constant name=\"custom_curve5\">" +
                              wxString::FromCDouble(item->rawToValue(value)) + "</constant></page></msq>\n";
        const wxString box = verify(temp.write("work/changed.msq", text.ToStdString()), true);
        // A file of one constant: what it gives is verified, and the rest is said not compared.
        EXPECT_TRUE(
            box.StartsWith("Verify config was successful for the part the file gives!\n1 value byte(s) "
                           "written.\n"))
            << box;
        EXPECT_TRUE(box.Contains("\nNot compared: the file gives 1 of the ")) << box;
        break;
    }
    }
    EXPECT_TRUE(runEventLoopUntil([&] { return st->getUnconfirmedWrites().empty(); }, 30000));
    std::vector<unsigned char> after = before;
    after[Offset] = static_cast<unsigned char>(value);
    ASSERT_EQ(eepromPage(), after) << "the byte did not land in the EEPROM";
    EXPECT_EQ(ecu.eepromWrites(), 1) << "the byte was written more than once";
    EXPECT_EQ(heldPage(), after) << "page 30 is not held as the EEPROM holds it";
    EXPECT_EQ(st->getRawModelData(*item, 0, 0), value) << "the program does not show the EEPROM's byte";

    // Saved, the file holds the page as the EEPROM does; a verify of it succeeds, one of the file saved
    // before the change names the byte, and an upload of it writes nothing again.
    const wxString savedFile = temp.file("work/after.quorcfg");
    const std::string saved = save(savedFile);
    EXPECT_NE(saved.find(pageLine(after)), std::string::npos) << "saved otherwise than the EEPROM holds";
    const wxString same = verify(savedFile);
    EXPECT_TRUE(same.StartsWith("Verify config was successful!")) << same;
    const wxString stale = verify(originalFile);
    EXPECT_TRUE(stale.StartsWith("Verify config failed!")) << stale;
    const auto shown = [item](int raw) {
        return wxString::FromCDouble(item->rawToValue(raw), item->m_digits);
    };
    EXPECT_TRUE(stale.Contains("custom_curve5: the file " + shown(was) + ", the ECU " + shown(value)))
        << stale;
    const wxString again = verify(savedFile, true);
    EXPECT_TRUE(again.StartsWith("Verify config was successful!\nThe ECU already held the file's values"))
        << again;
    EXPECT_EQ(ecu.eepromWrites(), 1) << "a byte that landed was written again";
    EXPECT_EQ(heldPage(), after);

    // After a reconnect the program reads the page from the EEPROM again, whatever the SRAM page holds.
    reconnect();
    EXPECT_TRUE(runEventLoopUntil([&] { return heldPage() == after; }, 30000))
        << "after a reconnect page 30 is not held as the EEPROM holds it";
    EXPECT_EQ(st->getRawModelData(*item, 0, 0), value);
    const wxString reconnected = verify(originalFile);
    EXPECT_TRUE(reconnected.StartsWith("Verify config failed!")) << reconnected;
    EXPECT_EQ(ecu.eepromWrites(), 1);
}

INSTANTIATE_TEST_SUITE_P(Changes, SharedPageHeld, ::testing::ValuesIn(HeldCases),
                         [](const ::testing::TestParamInfo<HeldCase>& info) { return info.param.name; });

// The default configuration the build ships for firmware 1.2.23, uploaded to the simulated ECU as `make
// sim-ecu` runs it (its SRAM page 12 does not follow its EEPROM): every page-30 byte it writes is found in
// the EEPROM by the upload's check.
TEST_F(SharedPageStart, TheShippedDefaultConfigurationUploadedVerifies)
{
    loadK7Pages1223(ecu);
    const wxString shipped =
        wxFileName(QUORDESK_PROGRAM).GetPath() + "/defaultfirmwareconfigs/config_1.2.23.quorcfg";
    ASSERT_TRUE(wxFileName::FileExists(shipped)) << shipped;
    ASSERT_FALSE(fillFirstRunRoot().empty());
    frame = startOnline();
    ASSERT_NE(frame, nullptr);
    const std::vector<unsigned char> page = eepromPage();
    ASSERT_TRUE(untilOnlineWith(frame, SharedPage, 1, page[1])) << "page 30 did not reach the program";
    st = frame->GetController()->getSTDataMgr();
    const wxString box = verify(temp.write("work/config_1.2.23.quorcfg", TempDir::read(shipped)), true);
    EXPECT_TRUE(box.StartsWith("Verify config was successful!")) << box;
    EXPECT_FALSE(box.Contains("written again")) << box;
    EXPECT_GT(ecu.eepromWrites(), 0) << "the file changed no page-30 byte: the upload proves nothing of them";
    EXPECT_EQ(heldPage(), eepromPage());
}

} // namespace sharedpage
