// The program started on the simulated ECU of the menu-mode link with a description that asks of this link
// what it cannot do: an edit of a byte past the first 256 of a page (its write command carries a one-byte
// offset) and a burn when the description names no burn command. Each is told in one box where it is given;
// the edit stays as typed and unsent, and a page read after it does not put the ECU's value over it; the
// ECU takes no write and no burn of them. So with the edits made while the cable was out and written on the
// reconnection's question.
#include "app/DeviceEventServices.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/OnlineStart.h"

#include <unistd.h>

#include <algorithm>

using namespace mainframetest;

namespace {

/// Page 0's bytes: 40 everywhere but the byte past the first 256 the description names.
constexpr size_t FarOffset = 290;
constexpr unsigned char FarByteHeld = 41;

class MenuModeWrites : public OnlineStart
{
protected:
    MenuModeWrites() : OnlineStart("menu_car") {}

    /// Serves a page 0 of `size` bytes (read with 0xE0, written with 0xD0; the ECU burns with 'B'); the
    /// description names "nearByte" at byte 5, "farByte" at FarOffset when the page has it, and the burn
    /// command only when `burnCommand`. A page past 255 bytes is an older firmware's (1.1.88), which tells no
    /// page table (its one-byte sizes cannot carry it): the page's size is the description's.
    void serve(size_t size, bool burnCommand)
    {
        std::vector<unsigned char> page(size, 40);
        if (size > FarOffset)
            page[FarOffset] = FarByteHeld;
        ecu.addPage(0xE0, 0xD0, page);
        ecu.setBurnCommand('B');
        const std::string version = size > 255 ? "1.1.88" : "1.1.90";
        ecu.setFirmwareVersion(version);
        std::string ini = "[MegaTune]\nsignature = \"QK7 " + version +
                          "\"\n\n[Constants]\npage = 0\n"
                          "nearByte = scalar, U08, 5, \"\", 1, 0, 0, 255, 0\n";
        if (size > FarOffset)
            ini += "farByte = scalar, U08, " + std::to_string(FarOffset) + ", \"\", 1, 0, 0, 255, 0\n";
        ini += "\n[VEZA]\n";
        if (burnCommand)
            ini += "burnCommand = \"B\"\n";
        // A table packet carries at most 254 bytes: a longer page is two tables.
        const std::string first = std::to_string(std::min<size_t>(size, 200));
        ini += "veza_table = VEZA_TABLE_VE, 0, " + first + ", \"t0\"\n";
        if (size > 200)
            ini += "veza_table = VEZA_TABLE_IGN, 200, " + std::to_string(size - 200) + ", \"t1\"\n";
        ini += std::string("page = 0, \"0xE0\", \"0xD0\", VEZA_GET_TABLEDATA, VEZA_TABLE_VE") +
               (size > 200 ? ", VEZA_TABLE_IGN" : "") +
               "\nqd_2_ecu_id = 0, 0\n\n"
               "[OutputChannels]\nochGetCommand = \"A\"\n"
               "rpmVHR = scalar, U16, 0, \"rpm\", 1, 0, 0, 9000, 0\nrpm = {rpmVHR}, \"rpm\", \"\"\n";
        temp.write("config/quorDesk-k7-" + version + ".ini", ini);
    }

    /// The cable plugged in again; the port the settings name follows the ECU's new line.
    bool plugAgain()
    {
        if (!ecu.plugCable())
            return false;
        const wxString port = temp.file("ecu");
        return ::unlink(port.c_str()) == 0 && ::symlink(ecu.slavePath().c_str(), port.c_str()) == 0;
    }

    static const Symbol* symbol(const char* name)
    {
        return MTConfigHelper::getMTConfigData()->getSymbolMgr().getSymbol(name);
    }

    /// The boxes the configuration manager showed that start with `start` (caption and text).
    int boxesStartingWith(const wxString& start) const
    {
        return static_cast<int>(std::count_if(presenter.errors.begin(), presenter.errors.end(),
                                              [&](const wxString& box) { return box.StartsWith(start); }));
    }
};

} // namespace

TEST_F(MenuModeWrites, AnEditPastTheFirst256BytesOfAPageIsToldAndStaysAsTyped)
{
    serve(300, true);
    MainFrame* frame = startUntilOnline(holding(0, static_cast<int>(FarOffset), FarByteHeld));
    ASSERT_NE(frame, nullptr);
    STDataMgrFacade* st = frame->GetController()->getSTDataMgr();
    ASSERT_NE(symbol("farByte"), nullptr);
    const int writesBefore = ecu.writesApplied();

    st->setModelData(*symbol("farByte"), 0, 0, 77);
    st->requestWrite(*symbol("farByte"), 0, 0);
    const wxString told =
        "Not written|farByte was not written: byte 290 of page 0 is past the first 256 bytes "
        "of a page, which are all the menu-mode link can write (its write command carries "
        "a one-byte offset).";
    // Today's road: the write goes nowhere, and the read-back after its time-out puts the ECU's byte over it.
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return boxesStartingWith("Not written|") > 0 ||
                   st->getDataFromViewerModel(*symbol("farByte"), 0, 0) == FarByteHeld;
        },
        30000));
    ASSERT_EQ(boxesStartingWith("Not written|"), 1)
        << "the edit was not told; the cell shows " << st->getDataFromViewerModel(*symbol("farByte"), 0, 0);
    EXPECT_EQ(presenter.errors.back(), told);
    EXPECT_DOUBLE_EQ(st->getDataFromViewerModel(*symbol("farByte"), 0, 0), 77);
    EXPECT_EQ(st->m_writingQueue.count("farByte"), 1u) << "the edit no longer waits to be written";
    EXPECT_FALSE(st->wasDataWritten(*symbol("farByte"), 0, 0)) << "the unsent edit is shown as the ECU's";

    // An edit the link can carry still goes; a page read of the program's own after it (the read-back of
    // unconfirmed writes) brings what the ECU holds and leaves the edit as typed.
    st->setModelData(*symbol("nearByte"), 0, 0, 66);
    st->requestWrite(*symbol("nearByte"), 0, 0);
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(0)[5] == 66; }, 30000))
        << "the near edit did not go";
    const unsigned char poke[] = {0xD0, 7, 99};
    ecu.receive(poke, sizeof poke);
    st->m_input->readBack(0);
    ASSERT_TRUE(runEventLoopUntil([&] { return st->m_deviceModel->getRawData(0, 7) == 99; }, 30000))
        << "the page was not read";
    EXPECT_DOUBLE_EQ(st->getDataFromViewerModel(*symbol("farByte"), 0, 0), 77)
        << "the read put the ECU's byte over it";
    EXPECT_EQ(st->m_writingQueue.count("farByte"), 1u);
    EXPECT_EQ(boxesStartingWith("Not written|"), 1) << "told more than once";

    // The ECU took the near edit and the poke, nothing of the far one (nor at the byte its offset wraps to).
    EXPECT_EQ(ecu.writesApplied() - writesBefore, 2);
    EXPECT_EQ(ecu.pageRam(0)[FarOffset], FarByteHeld);
    EXPECT_EQ(ecu.pageRam(0)[FarOffset - 256], 40);
}

TEST_F(MenuModeWrites, ABurnTheDescriptionNamesNoCommandForIsTold)
{
    serve(32, false);
    MainFrame* frame = startUntilOnline(holding(0, 5, 40));
    ASSERT_NE(frame, nullptr);
    STDataMgrFacade* st = frame->GetController()->getSTDataMgr();
    ASSERT_NE(symbol("nearByte"), nullptr);
    st->setModelData(*symbol("nearByte"), 0, 0, 66);
    st->requestWrite(*symbol("nearByte"), 0, 0);
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(0)[5] == 66; }, 30000)) << "the edit did not go";
    ASSERT_EQ(st->m_burningQueue.count("nearByte"), 1u);

    st->requestBurn();
    EXPECT_TRUE(runEventLoopUntil([&] { return boxesStartingWith("Not burnt|") > 0; }, 20000))
        << "the burn was not told";
    EXPECT_EQ(boxesStartingWith("Not burnt|"), 1);
    if (!presenter.errors.empty())
        EXPECT_EQ(presenter.errors.back(),
                  "Not burnt|The burn was not sent: the ECU description names no burn "
                  "command, which the menu-mode link needs to burn.");
    // What was written stays what a later burn burns.
    EXPECT_EQ(st->m_burningQueue.count("nearByte"), 1u) << "the edit is shown as burnt";
    EXPECT_EQ(ecu.burns(), 0);
    EXPECT_EQ(ecu.pageFlash(0)[5], 40);
}

TEST_F(MenuModeWrites, EditsWrittenOnTheReconnectionsQuestionSkipTheBytesPastTheReachAndTellThem)
{
    DeviceEventServices services = DeviceEventServices::get();
    int asked = 0;
    services.differentConfig = [&](wxWindow*, const ConfigChanges&) {
        ++asked;
        return DifferentConfigAnswer::WriteEdits;
    };
    DeviceEventServices::Scope scope(services);
    serve(300, true);
    MainFrame* frame = startUntilOnline(holding(0, static_cast<int>(FarOffset), FarByteHeld));
    ASSERT_NE(frame, nullptr);
    STDataMgrFacade* st = frame->GetController()->getSTDataMgr();

    // Both edits are made with the cable out, and written on the question when the ECU is back.
    ecu.pullCable();
    ASSERT_TRUE(runEventLoopUntil([&] { return !st->m_online; }, 60000))
        << "the pulled cable was not noticed";
    st->setModelData(*symbol("farByte"), 0, 0, 77);
    st->setModelData(*symbol("nearByte"), 0, 0, 66);
    const int writesBefore = ecu.writesApplied();
    ASSERT_TRUE(plugAgain());
    ASSERT_TRUE(runEventLoopUntil([&] { return asked == 1 && ecu.pageRam(0)[5] == 66; }, 90000))
        << "asked " << asked << " times; the near edit was not written";
    ASSERT_TRUE(runEventLoopUntil([&] { return boxesStartingWith("Not written|") > 0; }, 20000))
        << "the byte past the reach was not told";
    EXPECT_EQ(presenter.errors.back(),
              "Not written|A changed value was not written: byte 290 of page 0 is past "
              "the first 256 bytes of a page, which are all the menu-mode link can "
              "write (its write command carries a one-byte offset).");
    // A read of the page after it leaves the edit as it was typed.
    const unsigned char poke[] = {0xD0, 7, 99};
    ecu.receive(poke, sizeof poke);
    st->m_input->readBack(0);
    ASSERT_TRUE(runEventLoopUntil([&] { return st->m_deviceModel->getRawData(0, 7) == 99; }, 30000))
        << "the page was not read";
    EXPECT_DOUBLE_EQ(st->getDataFromViewerModel(*symbol("farByte"), 0, 0), 77);
    EXPECT_EQ(boxesStartingWith("Not written|"), 1);
    EXPECT_EQ(ecu.writesApplied() - writesBefore, 2);
    EXPECT_EQ(ecu.pageRam(0)[FarOffset], FarByteHeld);
    EXPECT_EQ(ecu.pageRam(0)[FarOffset - 256], 40);
}
