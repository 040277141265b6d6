// The program online on a k7 whose description the user placed in the settings folder, with no firmware
// header for it (tests/support/UserPlacedEcu.h): it reads every page of that description from the ECU, and
// a cell sent from the VE table lands where the description places it.
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/UserPlacedEcu.h"

#include <wx/filename.h>

using namespace mainframetest;

namespace {

/// Keeps the firmware windows' notices (the missing header among them) instead of showing them.
struct Notices : FirmwareUiPrompter
{
    void headerNotFound(const wxString& version) override { versions.push_back(version); }
    /// The summary that asks before values the file does not give, kept as its box was, answered OK.
    bool askOkCancel(const wxString& text, const wxString& caption) override
    {
        messageBox(text, caption, BOX_PLAIN);
        return true;
    }
    void messageBox(const wxString& text, const wxString&, BoxStyle) override { texts.push_back(text); }
    std::vector<wxString> versions, texts;
};

class UserPlacedDescriptionOnline : public OnlineStart
{
protected:
    UserPlacedDescriptionOnline() : OnlineStart("sim_car"), m_previous(FirmwareUiPrompter::install(&notices))
    {
    }
    ~UserPlacedDescriptionOnline() override
    {
        closeWindow();
        FirmwareUiPrompter::install(m_previous);
    }

    Notices notices;

private:
    FirmwareUiPrompter* m_previous;
};

} // namespace

TEST_F(UserPlacedDescriptionOnline, EveryPageIsReadAndAnEditLandsWhereTheDescriptionPlacesIt)
{
    userplaced::loadPages(ecu);
    ASSERT_FALSE(fillFirstRunRoot().empty());
    temp.write(userplaced::DescriptionFile, userplaced::description());
    ASSERT_FALSE(wxFileName::DirExists(temp.file("config/fw_desc/firmware_1.1.89")));
    MainFrame* frame = startOnline();
    ASSERT_TRUE(frame);
    const auto holdsEveryPage = [this](STDataMgrFacade& st) {
        if (!st.m_deviceModel)
            return false;
        for (const userplaced::Page& page : userplaced::Pages)
        {
            const std::vector<unsigned char> ram = ecu.pageRam(size_t(page.page));
            for (int offset = 0; offset < page.size; ++offset)
                if (st.m_deviceModel->getRawData(page.page, offset) != ram[size_t(offset)])
                    return false;
        }
        return true;
    };
    ASSERT_TRUE(untilOnline(frame, holdsEveryPage)) << "the program did not read the ECU's four pages";
    const MTConfigData* description = MTConfigHelper::getMTConfigData();
    ASSERT_TRUE(description);
    EXPECT_EQ(description->m_iniVersion, userplaced::Version);
    const Symbol* ve = description->getSymbol("veTable");
    ASSERT_TRUE(ve);
    EXPECT_EQ(ve->m_pageNo, userplaced::VePage);
    EXPECT_EQ(ve->m_offset, userplaced::VeOffset);

    // The program says once that no header came with the description.
    EXPECT_EQ(notices.versions, std::vector<wxString>{userplaced::Version});

    // The last row's first cell, byte 208 of page 0: the ECU takes it there and nowhere else.
    STDataMgrFacade* st = frame->GetController()->getSTDataMgr();
    const int row = userplaced::VeRows - 1, at = userplaced::VeOffset + row * userplaced::VeColumns;
    std::vector<std::vector<unsigned char>> before;
    for (const userplaced::Page& page : userplaced::Pages)
        before.push_back(ecu.pageRam(size_t(page.page)));
    ASSERT_EQ(at, 208);
    ASSERT_EQ(before[0][size_t(at)], 62);
    st->setModelData(*ve, row, 0, 67);
    st->requestWrite(*ve, row, 0);
    ASSERT_TRUE(runEventLoopUntil([&] { return st->wasDataWritten(*ve, row, 0); }, 30000));
    EXPECT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(0)[size_t(at)] == 67; }, 30000))
        << "the edit did not reach byte " << at << " of page 0";
    before[0][size_t(at)] = 67;
    for (const userplaced::Page& page : userplaced::Pages)
    {
        const std::vector<unsigned char> ram = ecu.pageRam(size_t(page.page));
        for (size_t offset = 0; offset < ram.size(); ++offset)
            EXPECT_EQ(int(ram[offset]), int(before[size_t(page.page)][offset]))
                << "page " << page.page << " byte " << offset;
    }
}
