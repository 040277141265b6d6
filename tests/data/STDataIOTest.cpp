// Configuration device IO: each call becomes one new request of the right kind, in call order.
#include "data/STDataIO.h"
#include "tests/support/RecordingSink.h"

#include <gtest/gtest.h>

// Four calls but three requests: writeAllData hands nothing to the sink, which the count of three
// pins down.
TEST(STDataIOTest, EachCallHandsOverOneNewRequest)
{
    RecordingSink sink;
    STDataIOSIPR io(&sink, nullptr);
    io.read(3);
    io.readAllData();
    io.burnData();
    io.writeAllData();
    ASSERT_EQ(sink.commands.size(), 3u);
    // The cast must be checked with an ASSERT, as the next line reads through the pointer.
    ASSERT_NE(dynamic_cast<ReadPageCommand*>(sink.commands[0].get()), nullptr);
    EXPECT_EQ(dynamic_cast<ReadPageCommand*>(sink.commands[0].get())->page, 3);
    EXPECT_NE(dynamic_cast<ReadAllPageCommand*>(sink.commands[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<BurnCommand*>(sink.commands[2].get()), nullptr);
}

TEST(STDataIOTest, WritesArriveInCallOrderWithUnsignedValues)
{
    RecordingSink sink;
    STDataIOSIPR io(&sink, nullptr);
    // The values run from 246 to 255, all above 127, so a signed byte anywhere on the way would
    // turn them negative.
    for (unsigned i = 0; i < 10; ++i)
        io.write(2, 100 + i, static_cast<unsigned char>(246 + i));
    const auto writes = sink.all<WritePageCommand>();
    ASSERT_EQ(writes.size(), 10u);
    for (unsigned i = 0; i < 10; ++i)
    {
        EXPECT_EQ(writes[i]->page, 2u);
        EXPECT_EQ(writes[i]->offset, 100 + i);
        EXPECT_EQ(static_cast<int>(writes[i]->value), static_cast<int>(246 + i));
    }
    EXPECT_EQ(static_cast<int>(writes[9]->value), 255);
}

TEST(STDataIOTest, EachRequestCarriesTheEcuWhosePagesAreShownAsItIsMade)
{
    RecordingSink sink;
    STDataIOSIPR io(&sink, nullptr);
    wxString shown = "v1.1_u482913";
    // The lambda refers to the local variable, so a later change of it is seen by the next request
    // without setting the unit again.
    io.setPagesUnit([&shown] { return shown; });
    io.write(2, 5, 0x42);
    io.burnData();
    // Another ECU's pages are shown now: what is made from here on is for that ECU.
    shown = "v1.1_u777001";
    io.read(2);
    io.write(2, 6, 0x43);
    ASSERT_EQ(sink.commands.size(), 4u);
    const char* const expected[] = {"v1.1_u482913", "v1.1_u482913", "v1.1_u777001", "v1.1_u777001"};
    // The first two requests keep the old unit although it changed before they are looked at: it
    // is stored in the request as it is made.
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(sink.commands[i]->unit, expected[i]) << i;
        EXPECT_FALSE(sink.commands[i]->givenBy.empty()) << i;
        EXPECT_FALSE(sink.commands[i]->linksOwn) << i;
    }
}
