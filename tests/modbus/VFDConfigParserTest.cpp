#include "modbus/VFDConfigParser.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {
const std::string Header = "Drive parameters\nNo;Id;Address;Text;Unit;x;x;Min;Max;Access;x;Dots;x\n";

// The asterisk in the second field marks a group line, and its title sits in the fourth, where a
// parameter has its text. Both kinds of line have thirteen fields.
std::string group(const std::string& field)
{
    return ";*;;" + field + ";;;;;;;;;end\n";
}

// A valid line by default, so a test changes only the field it is about. The text is padded with
// spaces to show that they are trimmed, and the last field must not be empty or the line is
// refused.
std::string param(const std::string& id, const std::string& address, const std::string& min = "0",
                  const std::string& access = "", const std::string& dots = "0",
                  const std::string& last = "x")
{
    return "1;" + id + ";" + address + "; Text " + id + " ;Hz;;;" + min + ";600;" + access + ";;" + dots +
           ";" + last + "\n";
}

// The parser fills the vector it was given by reference, so the groups are complete once parseText
// returns.
std::vector<VFDParameterGroup> parse(const std::string& text)
{
    std::vector<VFDParameterGroup> groups;
    VFDConfigParser parser(groups);
    parser.parseText("drive.txt", text.data(), text.size(), true);
    return groups;
}
} // namespace

TEST(VFDConfigParser, GroupsHoldTheirParametersInFileOrder)
{
    LogCapture log;
    auto groups = parse(Header + group(" 3 - Motor ") + param("3-00", "0300H", "0", "Read-Only") +
                        param("3-07", "0307H", "1,5", "", "2") + param("03-007", "0307H") + "\n" +
                        group("1-Basic") + param("01-005", "0105"));
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].id, 3);
    EXPECT_EQ(groups[0].description, "Motor");
    // 3-07 and 03-007 name the same register, yet both are kept: duplicates are not merged.
    ASSERT_EQ(groups[0].parameters.size(), 3u);
    const VFDParameter& first = groups[0].parameters[0];
    EXPECT_EQ(first.name, "param_3_00");
    EXPECT_EQ(first.group, 3u);
    EXPECT_EQ(first.number, 0u);
    EXPECT_EQ(first.address, 0x0300);
    EXPECT_EQ(first.description, "Text 3-00");
    EXPECT_EQ(first.unit, "Hz");
    EXPECT_TRUE(first.readOnly);
    const VFDParameter& second = groups[0].parameters[1];
    // The file writes the minimum as 1,5; a decimal comma is accepted.
    EXPECT_DOUBLE_EQ(second.minimum, 1.5);
    EXPECT_DOUBLE_EQ(second.maximum, 600);
    EXPECT_EQ(second.decimals, 2u);
    EXPECT_FALSE(second.readOnly);
    // The name takes the id's digits as written, leading zeros included, with an underscore for
    // the dash. Group and number are read as plain values, so 005 gives 5.
    EXPECT_EQ(groups[0].parameters[2].name, "param_03_007");
    ASSERT_EQ(groups[1].parameters.size(), 1u);
    EXPECT_EQ(groups[1].parameters[0].name, "param_01_005");
    EXPECT_EQ(groups[1].parameters[0].number, 5u);
    EXPECT_EQ(groups[1].parameters[0].group, 1u);
    EXPECT_EQ(log.count("Invalid"), 0);
}

TEST(VFDConfigParser, FieldsAndMarksTable)
{
    // The address must equal group * 256 + number: 32-01 needs 0x2001, so 2000H is refused. Two
    // cases satisfy that rule so that another check has to catch them: 291 * 256 + 69 = 0x12345
    // fails only for exceeding 16 bits, and 1 * 256 + 256 = 0x0200 only for its number above 255.
    struct Case
    {
        const char* name;
        std::string line;
        bool added;
        const char* logged; // empty: nothing
    } cases[] = {
        {"address with H", param("32-00", "2000H"), true, ""},
        {"address without H", param("32-00", "2000"), true, ""},
        {"lower-case h refused", param("32-00", "2000h"), false,
         "Invalid Modbus Addres! (line=3, field=)2000h"},
        {"above 16 bits refused", param("291-69", "12345H"), false,
         "Invalid Modbus Addres! (line=3, field=)12345H"},
        {"address not group*256+number", param("32-01", "2000H"), false, "Modbus address does not match"},
        {"number above 255", param("1-256", "0200H"), false, "Parameter number above 255"},
        {"id without numbers", param("1-A", "0100H"), false, "Invalid paramId! (line=3, field=)1-A"},
        {"id without dash", param("105", "0105H"), false, "Invalid paramId!"},
        {"empty last field", param("32-00", "2000H", "0", "", "0", ""), false,
         "Not Enough Parameter! (line=3)"},
        {"minimum with trailing text", param("32-00", "2000H", "12abc"), true, "Invalid Min Value! (line=3)"},
        {"read-only in lower case", param("32-00", "2000H", "0", "read-only"), true, ""},
        {"dots not a number", param("32-00", "2000H", "0", "", "x"), true, "Invalid Dot Value! (line=3)"},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        auto groups = parse(Header + group("32-Drive") + c.line);
        // The group stays even when its only parameter is refused. This is fatal because groups[0]
        // is used next.
        ASSERT_EQ(groups.size(), 1u) << c.name;
        EXPECT_EQ(groups[0].parameters.size(), c.added ? 1u : 0u) << c.name;
        if (*c.logged)
            EXPECT_EQ(log.count(c.logged), 1) << c.name << "\n" << log.text();
        else
            EXPECT_EQ(log.count("Invalid"), 0) << c.name;
    }
    auto groups = parse(Header + group("32-Drive") + param("32-00", "2000H", "12abc", "READ-ONLY") +
                        param("32-01", "2001H", "0", "ReadOnly"));
    // The number in front of the trailing text is still used: 12abc is logged as invalid and gives
    // 12.
    EXPECT_DOUBLE_EQ(groups[0].parameters[0].minimum, 12);
    // Upper and lower case are treated alike, but the hyphen is required: ReadOnly leaves the
    // parameter writable.
    EXPECT_TRUE(groups[0].parameters[0].readOnly);
    EXPECT_FALSE(groups[0].parameters[1].readOnly);
}

TEST(VFDConfigParser, GroupLinesAndWhatComesBeforeThem)
{
    LogCapture log;
    EXPECT_TRUE(parse(Header).empty());
    EXPECT_TRUE(parse(Header + param("3-00", "0300H")).empty());
    EXPECT_EQ(log.count("Invalid"), 0) << "lines before the first group are dropped silently";
    auto groups =
        parse(Header + "\n\n" + group("x-Motor") + group("7-   ") + group("5-Ok") + param("5-01", "0501H"));
    EXPECT_EQ(log.count("Invalid GroupId! (line=4, field=x-Motor"), 1) << log.text();
    EXPECT_EQ(log.count("Invalid GroupDesc! (line=5)"), 1);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].parameters.size(), 1u);
    // A parameter keeps its own group number under another group's title.
    groups = parse(Header + group("3-Motor") + param("5-01", "0501H"));
    ASSERT_EQ(groups[0].parameters.size(), 1u);
    EXPECT_EQ(groups[0].parameters[0].group, 5u);
}

TEST(VFDConfigParser, MissingFileGivesNoGroupsAndFieldTextIsNoFormat)
{
    std::vector<VFDParameterGroup> groups;
    VFDConfigParser parser(groups);
    // A file that can't be opened gives -2 and leaves the vector as it was.
    EXPECT_EQ(parser.parse("/nonexistent/drive.txt", true), -2);
    EXPECT_TRUE(groups.empty());
    LogCapture log;
    auto parsed = parse(Header + group("1-A") + param("1-%s%n", "0100H"));
    // The id holds printf conversions and must come out of the log unchanged. Used as a format
    // string, it would make the logger read arguments that were never passed.
    EXPECT_EQ(log.count("field=)1-%s%n"), 1);
}
