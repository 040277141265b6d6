// The wide-band calibration hook's commands and the camshaft table lock, over a real configuration-data
// manager.
#include "comm/packets/VEZADescriptor.h"
#include "config/QDPreferences.h"
#include "data/QuorCommand.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"
#include "dialogs/core/CalibrationHook.h"
#include "dialogs/core/CamshaftTableLockViewer.h"
#include "tests/data/ModelFixtures.h"
#include "tests/dialogs_core/ViewerRig.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingSink.h"
#include "widgets/table/StaticViewersController.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

std::vector<wxString> sent(const RecordingSink& sink)
{
    std::vector<wxString> texts;
    for (const StringCommand* c : sink.all<StringCommand>())
    {
        EXPECT_EQ(c->sleepAfterWrite, 0u);
        EXPECT_FALSE(c->sendAck);
        texts.push_back(c->text);
    }
    return texts;
}

struct LockRig
{
    explicit LockRig(int cols = 4, int rows = 2)
    {
        layout.addPage(1, "r", "w", "VEZA_GET_CONFIG_1", 0);
        inlet = table(CamshaftTableLockViewer::InletTable, 0, cols, rows, 0, 100);
        exhaust = table(CamshaftTableLockViewer::ExhaustTable, 4 * cols * rows, cols, rows, 5, 100);
        edited = std::make_unique<STDataModelSerial>(symbols.m_allSymbols, &layout);
        device = std::make_unique<STDataModelSerial>(symbols.m_allSymbols, &layout);
        mgr.setModel(edited.get());
        mgr.setDeviceModel(device.get());
        QDPreferences::SetValue(CamshaftTableLockViewer::EnabledKey, wxVariant(1L));
        QDPreferences::SetValue(CamshaftTableLockViewer::DifferenceKey, wxVariant(10.0));
        lock.SetDataMgr(&mgr);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
            {
                mgr.setModelData(*inlet, r, c, 50);
                mgr.setModelData(*exhaust, r, c, 40);
            }
        mgr.clearWritingQueue();
        lock.update();
    }
    Symbol* table(const char* name, int offset, int cols, int rows, double lo, double hi)
    {
        auto* s = new Symbol();
        s->setName(name);
        s->setBasic(name, "deg", true, 1, offset);
        s->setType(false, 4, true);
        s->setArray(true, 2, cols, rows);
        s->setFormat(1, 0, lo, hi, 1);
        return symbols.addSymbol(s);
    }
    double in(int r, int c) { return mgr.getDataFromViewerModel(*inlet, r, c); }
    double ex(int r, int c) { return mgr.getDataFromViewerModel(*exhaust, r, c); }

    QDPreferences::Scope preferences;
    VEZADescriptor layout;
    SymbolMgr symbols;
    Symbol* inlet;
    Symbol* exhaust;
    std::unique_ptr<STDataModelSerial> edited;
    std::unique_ptr<STDataModelSerial> device;
    STDataMgrFacade mgr;
    CamshaftTableLockViewer lock{&symbols};
};

} // namespace

TEST(CalibrationWBO2, CommandsGoOutOnlyWhileConnected)
{
    dlgtest::ViewerRig rig;
    dlgtest::ScriptedBoxes boxes;
    RecordingSink sink;
    {
        CalibrationWBO2 hook;
        hook.SetCommandRequest(&sink);
        hook.SetDataMgrObj(&rig.mgr);
        rig.mgr.m_online = true;
        hook.start();
        hook.start();
        hook.stop();
    }
    // The destroyed hook ends the run.
    EXPECT_EQ(sent(sink),
              (std::vector<wxString>{"Manmde02bye", "Manmde02bye", "Manmde00bye", "Manmde00bye"}));
    EXPECT_TRUE(boxes.asked.empty());

    sink.commands.clear();
    rig.mgr.m_online = false;
    {
        CalibrationWBO2 hook;
        hook.SetCommandRequest(&sink);
        hook.SetDataMgrObj(&rig.mgr);
        hook.start();
        hook.stop();
    }
    EXPECT_TRUE(sink.commands.empty());
    // One box per refused button; the destructor's stop only logs.
    EXPECT_EQ(boxes.asked.size(), 2u);

    CalibrationWBO2 hook;
    STDataViewerCalibration first(*rig.boost), second(*rig.fuel);
    hook.AddSTViewer("wbo2_calibration", &first);
    hook.AddSTViewer("wbo2_calibration", &second);
    EXPECT_EQ(hook.getSTViewer("wbo2_calibration"), &second);
    EXPECT_EQ(second.toString(), "STDataViewerCalibration - fuel");
}

TEST(CamshaftTableLockViewer, CopiesEachWayWithinLimits)
{
    LockRig rig;
    ASSERT_TRUE(rig.lock.isInitialized());

    rig.mgr.setModelData(*rig.inlet, 0, 0, 40);
    rig.lock.update();
    EXPECT_DOUBLE_EQ(rig.ex(0, 0), 30);
    EXPECT_EQ(rig.mgr.m_writingQueue.count(CamshaftTableLockViewer::ExhaustTable), 1u);
    rig.lock.update(); // the copy comes back as an echo
    EXPECT_DOUBLE_EQ(rig.in(0, 0), 40);

    rig.mgr.setModelData(*rig.exhaust, 1, 1, 25);
    rig.lock.update();
    EXPECT_DOUBLE_EQ(rig.in(1, 1), 35);

    rig.mgr.setModelData(*rig.inlet, 0, 1, 12); // 2 lies below the exhaust Lo of 5
    rig.lock.update();
    EXPECT_DOUBLE_EQ(rig.ex(0, 1), 5);

    // Both tables edited: the inlet wins now, the other exhaust edit reaches the inlet next time.
    rig.mgr.setModelData(*rig.inlet, 0, 2, 70);
    rig.mgr.setModelData(*rig.exhaust, 0, 2, 33);
    rig.mgr.setModelData(*rig.exhaust, 1, 3, 44);
    rig.lock.update();
    EXPECT_DOUBLE_EQ(rig.ex(0, 2), 60);
    EXPECT_DOUBLE_EQ(rig.in(1, 3), 50);
    rig.lock.update();
    EXPECT_DOUBLE_EQ(rig.in(1, 3), 54);
}

TEST(CamshaftTableLockViewer, OffTimeAndUnchangedCopies)
{
    LockRig rig;
    rig.mgr.setModelData(*rig.inlet, 0, 0, 51);
    rig.lock.update();
    EXPECT_DOUBLE_EQ(rig.ex(0, 0), 41);

    // Edits while the lock is off are never copied later.
    QDPreferences::SetValue(CamshaftTableLockViewer::EnabledKey, wxVariant(0L));
    rig.mgr.setModelData(*rig.inlet, 1, 0, 20);
    rig.lock.update();
    QDPreferences::SetValue(CamshaftTableLockViewer::EnabledKey, wxVariant(1L));
    rig.lock.update();
    EXPECT_DOUBLE_EQ(rig.ex(1, 0), 40);

    // A copy that leaves the target as it was marks nothing, so the next real edit there is copied.
    rig.mgr.setModelData(*rig.inlet, 1, 2, 15); // 5 on an exhaust Lo of 5
    rig.lock.update();
    rig.lock.update(); // the refresh the copy posted: its echo comes back
    EXPECT_DOUBLE_EQ(rig.ex(1, 2), 5);
    rig.mgr.setModelData(*rig.inlet, 1, 2, 14); // again 5: the exhaust cell stays
    rig.lock.update();
    rig.lock.update();
    rig.mgr.setModelData(*rig.exhaust, 1, 2, 30);
    rig.lock.update();
    EXPECT_DOUBLE_EQ(rig.in(1, 2), 40);
}

TEST(CamshaftTableLockViewer, TablesBeyondTheLimitAreRefused)
{
    LogCapture log;
    LockRig rig(33, 2);
    rig.mgr.setModelData(*rig.inlet, 0, 0, 10);
    rig.lock.update();
    rig.lock.update();
    EXPECT_FALSE(rig.lock.isInitialized());
    EXPECT_DOUBLE_EQ(rig.ex(0, 0), 40);
    EXPECT_TRUE(rig.lock.getSymbols().empty());
    EXPECT_EQ(log.count("Camshaft table lock off"), 1);
}

namespace {
/// The lock over the two camshaft tables of firmware 1.2.23 (U08, 8 x 8, 1.40625 a step) on page 1, online:
/// the ECU's bytes reach both copies by a page packet, the writes go out as commands.
struct OnlineLockRig
{
    static constexpr int InletAt = 80;
    static constexpr int ExhaustAt = 144;
    static constexpr int Bytes = 208;

    OnlineLockRig() : io(&sink, nullptr)
    {
        layout.addPage(1, "r", "w", "VEZA_GET_CONFIG_1", 0);
        inlet = table(CamshaftTableLockViewer::InletTable, InletAt);
        exhaust = table(CamshaftTableLockViewer::ExhaustTable, ExhaustAt);
        edited = std::make_unique<STDataModelSerial>(symbols.m_allSymbols, &layout);
        device = std::make_unique<STDataModelSerial>(symbols.m_allSymbols, &layout);
        mgr.setModel(edited.get());
        mgr.setDeviceModel(device.get());
        mgr.setInput(&io);
        mgr.setLinkState(true, true);
        QDPreferences::SetValue(CamshaftTableLockViewer::EnabledKey, wxVariant(1L));
        QDPreferences::SetValue(CamshaftTableLockViewer::DifferenceKey, wxVariant(0.0));
        for (int at = 0; at < Bytes; ++at)
            ecu[size_t(at)] = static_cast<unsigned char>(0x11 + 7 * at);
        read();
        mgr.RegisterViewer(&lock);
        lock.update();
        EXPECT_TRUE(lock.isInitialized());
        mgr.clearWritingQueue();
        sink.commands.clear();
    }
    ~OnlineLockRig() { mgr.UnregisterAll(false); }
    Symbol* table(const char* name, int offset)
    {
        auto* s = new Symbol();
        s->setName(name);
        s->setBasic(name, "", true, 1, offset);
        s->setType(false, 1, false);
        s->setArray(true, 2, 8, 8);
        s->setFormat(1.40625, 0, 0, 255, 0);
        return symbols.addSymbol(s);
    }
    /// A read of page 1: the ECU's bytes in both copies, the refresh it posts not yet delivered.
    void read() { mgr.process(makePacket(13, std::vector<unsigned char>(ecu.begin(), ecu.end()))); }
    /// The camshaft table bytes the writes sent so far.
    std::vector<int> written() const
    {
        std::vector<int> offsets;
        for (const WritePageCommand* w : sink.all<WritePageCommand>())
            if (w->page == 1 && int(w->offset) >= InletAt && int(w->offset) < InletAt + 128)
                offsets.push_back(int(w->offset));
        return offsets;
    }

    QDPreferences::Scope preferences;
    VEZADescriptor layout;
    SymbolMgr symbols;
    Symbol* inlet;
    Symbol* exhaust;
    std::unique_ptr<STDataModelSerial> edited;
    std::unique_ptr<STDataModelSerial> device;
    RecordingSink sink;
    STDataIOSIPR io;
    STDataMgrFacade mgr;
    CamshaftTableLockViewer lock{&symbols};
    std::array<unsigned char, Bytes> ecu{};
};

struct ChangeElsewhere
{
    const char* name;
    /// Changes inlet row 2, column 3 (byte 80 + 19) from outside the lock's snapshot, and `ecu` with it.
    std::function<void(OnlineLockRig&)> change;
};

void PrintTo(const ChangeElsewhere& c, std::ostream* os)
{
    *os << c.name;
}

constexpr int Changed = OnlineLockRig::InletAt + 2 * 8 + 3;

/// The inlet table's window: the cell typed as the ECU's byte ^ 0x5A, then its Send.
void sendTypedCell(OnlineLockRig& rig)
{
    rig.mgr.setModelData(*rig.inlet, 2, 3, 1.40625 * (rig.ecu[size_t(Changed)] ^ 0x5A));
    rig.mgr.requestWrite(*rig.inlet, 2, 3);
    EXPECT_EQ(rig.written(), std::vector<int>{Changed});
    rig.ecu[size_t(Changed)] ^= 0x5A;
}

const char* const caseNames[] = {"AnotherWindowsSend", "ARead", "TheLocksOwnCopy"};

class CamshaftLockBehindARefresh : public ::testing::TestWithParam<ChangeElsewhere>
{
};
} // namespace

// A camshaft cell changed by another window's Send, by a read of the ECU or by the lock's own copy, and
// before the refresh that change posts reaches the lock, a third window's Send (which sends the lock's
// tables too): the change stays in the edited copy and in the ECU, and no byte of either camshaft table is
// written again.
TEST_P(CamshaftLockBehindARefresh, AnotherWindowsSendKeepsTheChange)
{
    OnlineLockRig rig;
    GetParam().change(rig);
    const auto bytes = [](const STDataModelSerial& model) {
        std::vector<unsigned char> held;
        for (int at = OnlineLockRig::InletAt; at < OnlineLockRig::Bytes; ++at)
            held.push_back(model.getRawData(1, at));
        return held;
    };
    const std::vector<unsigned char> expected(rig.ecu.begin() + OnlineLockRig::InletAt, rig.ecu.end());
    ASSERT_EQ(bytes(*rig.edited), expected) << "the change itself";
    ASSERT_EQ(bytes(*rig.device), expected);
    rig.sink.commands.clear();

    StaticViewersController other(nullptr, "other_help");
    other.setDialogName("other");
    other.setController(&rig.mgr);
    other.writeData();

    EXPECT_EQ(bytes(*rig.edited), expected);
    EXPECT_EQ(bytes(*rig.device), expected);
    EXPECT_EQ(rig.written(), std::vector<int>{});
    // The refresh reaches the lock at last: the changed cell is still there for it to copy.
    deliverPendingEvents();
    EXPECT_EQ(rig.edited->getRawData(1, Changed), rig.ecu[size_t(Changed)]) << "after the lock's refresh";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CamshaftLockBehindARefresh,
    ::testing::Values(ChangeElsewhere{"the inlet table's window sends a typed cell", sendTypedCell},
                      ChangeElsewhere{"a read of the ECU brings another byte",
                                      [](OnlineLockRig& rig) {
                                          rig.ecu[size_t(Changed)] ^= 0x5A;
                                          rig.read();
                                      }},
                      ChangeElsewhere{"the lock copies a sent inlet cell into the exhaust table",
                                      [](OnlineLockRig& rig) {
                                          sendTypedCell(rig);
                                          rig.sink.commands.clear();
                                          rig.lock.update(); // the refresh reaches the lock first: it copies
                                          const int copy = OnlineLockRig::ExhaustAt + 19;
                                          EXPECT_EQ(rig.written(), std::vector<int>{copy});
                                          rig.ecu[size_t(copy)] = rig.ecu[size_t(Changed)];
                                      }}),
    [](const ::testing::TestParamInfo<ChangeElsewhere>& info) { return std::string(caseNames[info.index]); });
