// Exception family: user texts and code names of every code, messages, time stamps.
#include "common/QuorException.h"

#include <gtest/gtest.h>

TEST(QuorException, SerialTextsAndNames)
{
    const wxString head = "It seems that there are some problems with Quor communication.\n";
    const wxString tail = "Check power, cables and serial port settings.";
    struct Case
    {
        int code;
        const char* line;
        const char* name;
    };
    const Case cases[] = {
        {-80, "Cannot initialize ECU!\n", "SP_CANNOT_INIT_ECU"},
        {-99, "Serial port flooded with junk data!\n", "SP_CANNOT_CLEAR_BUFF"},
        {-100, "Cannot open serial port!\n", "SP_CANNOT_OPEN"},
        {-150, "Cannot write to serial port!\n", "SP_WRITE_ERROR"},
        {-200, "", "SP_UNKNOWN"},
        {5, "", "INVALID"},
    };
    for (const Case& c : cases)
    {
        SerialException e(c.code);
        EXPECT_EQ(e.toString(), head + c.line + tail) << c.code;
        EXPECT_EQ(e.getErrorCodeAsString(), c.name) << c.code;
        EXPECT_EQ(e.getCode(), c.code);
    }
}

TEST(QuorException, GroupManagerTextsNamesAndMessage)
{
    struct Case
    {
        int code;
        const char* text;
        const char* name;
    };
    const Case cases[] = {
        {0, "The database file is not found!", "GGME_DB_NOT_FOUND"},
        {1, "The current database is not suitable.", "GGME_DB_NOT_SUITABLE"},
        {2, "Empty groups database!", "GGME_DB_EMPTY_GROUPS_DB"},
        {3, "Realtime descriptors not found.", "GGME_NOT_VALID_MTCONFIG"},
        {7, "Unknown error.", "UNKOWN"},
    };
    for (const Case& c : cases)
    {
        GroupManagerException bare(c.code, "");
        EXPECT_EQ(bare.toString(), c.text);
        EXPECT_EQ(bare.getErrorCodeAsString(), c.name);
        GroupManagerException told(c.code, "groups.db: no table");
        EXPECT_EQ(told.toString(), wxString(c.text) + "\ngroups.db: no table");
        EXPECT_EQ(told.getMsg(), "groups.db: no table");
    }
}

TEST(QuorException, CaughtThroughTheBaseWithANonDecreasingTimeStamp)
{
    wxDateTime before = wxDateTime::UNow();
    SerialException first(SP_CANNOT_OPEN);
    GroupManagerException second(GGME_DB_EMPTY_GROUPS_DB, "");
    EXPECT_FALSE(first.GetTimeStamp().IsEarlierThan(before));
    EXPECT_FALSE(second.GetTimeStamp().IsEarlierThan(first.GetTimeStamp()));
    try
    {
        throw second;
    }
    catch (const QuorExceptionBase& e)
    {
        EXPECT_EQ(e.toString(), "Empty groups database!");
        EXPECT_EQ(e.GetTimeStamp(), second.GetTimeStamp());
    }
}

TEST(QuorException, MessageBoxNotificationCarriesItsBag)
{
    QuorGeneralNotification n =
        QuorGeneralNotification::createMessageBoxNotificiation(QGNC_ERROR, "Title", "Body %s", "to the log");
    const wxVariantHash& bag = n.getProperties();
    ASSERT_EQ(bag.size(), 5u);
    auto value = [&](const char* key) {
        auto it = bag.find(key);
        return it == bag.end() ? wxVariant() : it->second;
    };
    EXPECT_EQ(value("notification_type").GetType(), "long");
    EXPECT_EQ(value("notification_type").GetLong(), 2);
    EXPECT_EQ(value("output_types").GetLong(), 1);
    EXPECT_EQ(value("message_box_title").GetString(), "Title");
    EXPECT_EQ(value("message_box_message").GetString(), "Body %s");
    EXPECT_EQ(value("log_file_message").GetString(), "to the log");
    EXPECT_EQ(n.getType(), 2);
    EXPECT_EQ(n.getCode(), 0);
    EXPECT_EQ(n.toString(), "QGNC_INFORMATION");
    EXPECT_EQ(n.getErrorCodeAsString(), "QGNC_INFORMATION");
    EXPECT_EQ(n.getTitle(1), "");
    EXPECT_EQ(n.getMessage(1), "");

    // The notification keeps its own copy: changing the caller's bag later changes nothing.
    wxVariantHash source;
    source["message_box_title"] = wxVariant("before");
    QuorGeneralNotification copy(source);
    source["message_box_title"] = wxVariant("after");
    EXPECT_EQ(copy.getProperties().find("message_box_title")->second.GetString(), "before");
    EXPECT_EQ(copy.getType(), 0);

    QuorGeneralNotificationHandler handler;
    handler.handle(n);
}
