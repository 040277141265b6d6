// The configuration tools on a real toolbar: the sanity check's answers as colours, and the Read, Write
// and Burn buttons as viewers of a real configuration data manager (enabled, disabled and highlighted by
// the link flags and the queues at each refresh of its viewers) and of the realtime "isEEBusy" flag
// (Burn blinks every 500 ms while it is set).
#include "app/toolbar/ConfigToolBarTools.h"
#include "tests/app/ToolbarTestSupport.h"

namespace {

TEST(ConfigValidateAnswers, EachAnswerHasItsColour)
{
    struct Case
    {
        int answer, state;
    } cases[] = {{0, TbTbConfigValidate::BROKEN},
                 {1, TbTbConfigValidate::GREEN},
                 {2, TbTbConfigValidate::RED},
                 {3, TbTbConfigValidate::RED},
                 {4, TbTbConfigValidate::GOLD},
                 {5, TbTbConfigValidate::GOLD},
                 {6, -1},
                 {-1, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(TbTbConfigValidate::StateOfAnswer(c.answer), c.state) << c.answer;
}

class ConfigTools : public toolbartest::ToolbarFixture
{
protected:
    TbTbStaticControl* add(const wxString& name)
    {
        return dynamic_cast<TbTbStaticControl*>(
            handler->AddNewToolBarTool(bar("Main"), "Main", "StaticControl", -1, name));
    }
    void refresh()
    {
        manager.updateRegisteredViewers();
        runEventLoopFor(0);
    }
    STDataMgrFacade manager;
};

TEST_F(ConfigTools, TheCheckShowsGreyUntilItRunsAndAnsweredColoursAfter)
{
    auto* tool = dynamic_cast<TbTbConfigValidate*>(
        handler->AddNewToolBarTool(bar("Main"), "Main", "ConfigValidate", -1, ""));
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->m_needs, (TbNeedArray{21, 22, 23}));
    EXPECT_EQ(shortHelp(tool), "Validate Config");
    EXPECT_EQ(tool->GetCurrentIcon(), TbTbConfigValidate::GREY);
    click(tool); // nothing delivered yet: no check, no change
    EXPECT_EQ(tool->GetCurrentIcon(), TbTbConfigValidate::GREY);
    EXPECT_FALSE(tool->SendObject(TBN_FIRMWARE_INFO, frame, "")) << "a foreign object is refused";
    for (int answer : {3, 1, 4, 7, 0})
        tool->ShowAnswer(answer);
    EXPECT_EQ(shownPicture(tool), "check-48-red-broken.png");
}

TEST_F(ConfigTools, ReadWriteAndBurnFollowTheLinkAndThePendingEdits)
{
    TbTbStaticControl* read = add("Read");
    TbTbStaticControl* write = add("Write");
    TbTbStaticControl* burn = add("Burn");
    ASSERT_TRUE(read && write && burn);
    EXPECT_EQ(shortHelp(burn), "Burn data to ECU\nHotkey: Alt-B");
    EXPECT_EQ(read->toString(), "TbTbStaticControl - Read");
    for (TbTbStaticControl* tool : {read, write, burn})
        EXPECT_EQ(tool->GetCurrentIcon(), TbTbStaticControl::ACTIVE);
    handler->SendObject(TBN_CONFIG_DATA_MGR, &manager, "");
    handler->SendObject(TBN_CONFIG_DATA_MGR, &manager, "");
    // The fixture layout's own Burn button and these three, once each after a second hand-over.
    EXPECT_EQ(manager.getRegisteredCount(), 4);

    struct Step
    {
        const char* what;
        bool connected, online, writing, burning;
        bool readOn, writeOn, burnOn;
        int readIcon, writeIcon, burnIcon;
    } steps[] = {
        {"online, nothing pending", true, true, false, false, true, true, true, 1, 1, 1},
        {"an edit", true, true, true, false, true, true, true, 1, 2, 2},
        {"written, not burnt", true, true, false, true, true, true, true, 1, 1, 2},
        {"burnt", true, true, false, false, true, true, true, 1, 1, 1},
        {"the link down", true, false, true, false, true, false, false, 1, 0, 0},
        {"stopped", false, false, false, false, true, false, false, 1, 0, 0},
        {"back online", true, true, false, false, true, true, true, 1, 1, 1},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        manager.m_connected = s.connected;
        manager.m_online = s.online;
        manager.clearWritingQueue();
        manager.clearBurningQueue();
        if (s.writing)
            manager.m_writingQueue["veTable"].insert(3);
        if (s.burning)
            manager.m_burningQueue["veTable"].insert(3);
        refresh();
        EXPECT_EQ(enabled(read), s.readOn);
        EXPECT_EQ(enabled(write), s.writeOn);
        EXPECT_EQ(enabled(burn), s.burnOn);
        EXPECT_EQ(read->GetCurrentIcon(), s.readIcon);
        EXPECT_EQ(write->GetCurrentIcon(), s.writeIcon);
        EXPECT_EQ(burn->GetCurrentIcon(), s.burnIcon);
    }
    // Read, online: disabled with the inactive picture until the manager refreshes its viewers.
    click(read);
    EXPECT_FALSE(enabled(read));
    EXPECT_EQ(read->GetCurrentIcon(), TbTbStaticControl::INACTIVE);
    refresh();
    EXPECT_TRUE(enabled(read));
    EXPECT_EQ(read->GetCurrentIcon(), TbTbStaticControl::ACTIVE);

    // A foreign object leaves the manager first: it no longer refreshes a tool it does not serve.
    EXPECT_TRUE(burn->SendObject(TBN_CONFIG_DATA_MGR, frame, ""));
    EXPECT_EQ(manager.getRegisteredCount(), 3);
    EXPECT_EQ(burn->m_dataMgr, nullptr);
    click(burn);
    // Removing the tools leaves the manager without viewers.
    handler->ClearToolBarTools();
    EXPECT_EQ(manager.getRegisteredCount(), 0);
}

TEST_F(ConfigTools, BurnBlinksWhileTheEepromIsBusy)
{
    TbTbStaticControl* burn = add("Burn");
    TbTbStaticControl* write = add("Write");
    ASSERT_TRUE(burn && write);
    // The layout handler made each a realtime viewer that asks for "isEEBusy".
    burn->require();
    DoubleHash values;
    auto feed = [&](double busy) {
        values["isEEBusy"] = busy;
        burn->refresh(&values);
        write->refresh(&values);
    };
    feed(0);
    EXPECT_FALSE(burn->IsBlinking());
    feed(1);
    EXPECT_TRUE(burn->IsBlinking());
    EXPECT_FALSE(write->IsBlinking()) << "only Burn blinks";
    EXPECT_TRUE(
        runEventLoopUntil([&] { return burn->GetCurrentIcon() == TbTbStaticControl::WARNING; }, 20000));
    EXPECT_TRUE(
        runEventLoopUntil([&] { return burn->GetCurrentIcon() == TbTbStaticControl::ACTIVE; }, 20000));
    feed(2); // still busy: the blinking goes on as it was
    EXPECT_TRUE(burn->IsBlinking());
    feed(-2e6); // not a value: ignored
    EXPECT_FALSE(burn->IsValueValid());
    EXPECT_TRUE(burn->IsBlinking());
    feed(0);
    EXPECT_FALSE(burn->IsBlinking());
    EXPECT_EQ(burn->GetCurrentIcon(), TbTbStaticControl::ACTIVE);
    values.erase("isEEBusy");
    burn->refresh(&values); // a description without the flag: nothing
    EXPECT_FALSE(burn->IsBlinking());
}

} // namespace
