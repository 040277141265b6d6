#include "firmware/config/web/FirmwareWebList.h"
#include "firmware/config/web/WIPDesc.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <algorithm>

TEST(FirmwareWebList, PlainLines)
{
    const struct
    {
        const char* line;
        const char* pattern;
        bool valid;
        const char* name;
        int64_t size;
        const char* when; // "" for no date
    } cases[] = {
        {"k7_firmware_1.2.31.zip|123456|2014-01-06 12:30:05", "", true, "k7_firmware_1.2.31.zip", 123456,
         "2014-01-06 12:30:05"},
        {"k7_firmware_1.2.31.zip||2014-01-06 12:30:05", "", true, "k7_firmware_1.2.31.zip", 0,
         "2014-01-06 12:30:05"},
        {"a.zip| 42kB|2014-01-06  12:30:05|extra", "", true, "a.zip", 42, "2014-01-06 12:30:05"},
        {"a.zip|-7|2014-01-06", "", true, "a.zip", -7, ""},
        {"a.zip|99999999999|nonsense here", "", true, "a.zip", 2147483647, ""},
        {"a.zip|1|", "", true, "a.zip", 1, ""},
        {"k7_firmware_1.2.31.zip|123456", "", false, "", 0, ""},
        {"k7_firmware_1.2.31.zip|1|2014-01-06 12:30:05", "_firmware_", true, "k7_firmware_1.2.31.zip", 1,
         "2014-01-06 12:30:05"},
        {"k7_firmware_1.2.31.zip|1|2014-01-06 12:30:05", "^firmware", false, "k7_firmware_1.2.31.zip", 0, ""},
        {"k7_firmware_1.2.31.zip|1|2014-01-06 12:30:05", "(unclosed", false, "k7_firmware_1.2.31.zip", 0, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        FirmwareWebListItem item(c.pattern);
        EXPECT_EQ(c.valid, item.ParseDefaultFormat(c.line));
        EXPECT_EQ(c.name, item.m_filename);
        EXPECT_EQ(c.size, item.m_size);
        EXPECT_EQ(c.when, item.GetISODateTime());
    }
}

TEST(FirmwareWebList, ApacheRows)
{
    const wxString row =
        "<tr><td valign=\"top\"><img src=\"/icons/compressed.gif\" alt=\"[   ]\"></td><td><a "
        "href=\"k7_firmware_1.2.31.zip\">k7_firmware_1.2.31.zip</a></td><td align=\"right\">"
        "06-Jan-2014 12:30  </td><td align=\"right\">1.5K</td><td>&nbsp;</td></tr>";
    const wxString header = "<tr><th valign=\"top\"><img src=\"/icons/blank.gif\" alt=\"[ICO]\"></th><th><a "
                            "href=\"?C=N;O=D\">Name</a></th><th><a href=\"?C=M;O=A\">Last modified</a></th>"
                            "<th><a href=\"?C=S;O=A\">Size</a></th></tr>";
    FirmwareWebListItem item;
    ASSERT_TRUE(item.ParseApacheFormat(row));
    EXPECT_EQ("k7_firmware_1.2.31.zip", item.m_filename);
    EXPECT_EQ(1536, item.m_size);
    EXPECT_EQ("2014-01-06 12:30:00", item.GetISODateTime());

    FirmwareWebListItemObjArray items;
    EXPECT_FALSE(FirmwareWebHelper::ParseListApache(header + "\n" + row, items, "^zelta"));
    EXPECT_TRUE(FirmwareWebHelper::ParseListApache(header + "\n\n" + row + "\n", items, "_firmware_"));
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(1536, items[0].m_size);

    // A size beyond any file is unknown (0), never a wrapped number.
    wxString huge = row;
    huge.Replace(">1.5K<", ">2222222222222222222222222222222222222222221.5K<");
    ASSERT_TRUE(item.ParseApacheFormat(huge));
    EXPECT_EQ(0, item.m_size);
}

TEST(FirmwareWebList, ListingsAppendAndSkipOverlongLines)
{
    const wxString good = "k7_firmware_1.2.31.zip|123456|2014-01-06 12:30:05";
    const wxString overlong = "k7_firmware_1.2.32.zip|1|2014-01-06 12:30:05|" + wxString('x', 5000);
    FirmwareWebListItemObjArray items;
    EXPECT_FALSE(FirmwareWebHelper::ParseList("only|two\n" + overlong + "\n", items, ""));
    EXPECT_TRUE(FirmwareWebHelper::ParseList(
        good + "\r\n\n" + overlong + "\nreadme.txt|1|2014-01-01 00:00:00", items, "zip"));
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ("k7_firmware_1.2.31.zip", items[0].m_filename);
    EXPECT_EQ(123456, items[0].m_size);
    EXPECT_EQ("", items[0].GetISODateTime()) << "a carriage return stays with its line, in the time field";
    EXPECT_TRUE(FirmwareWebHelper::ParseList("nothing|to|add", items, "^zelta"))
        << "entries already held count for the result";
    EXPECT_EQ(1u, items.size());
}

TEST(FirmwareWebList, LocalFolders)
{
    TempDir temp;
    temp.write("k7_firmware_1.2.31.zip", std::string(300, 'z'));
    temp.write("notes.txt", "n");
    temp.write(".hidden.zip", "h");
    wxFileName::Mkdir(temp.file("sub.zip"));
    FirmwareWebListItemObjArray items;
    EXPECT_TRUE(FirmwareWebHelper::ParseDir(temp.path() + "/", items, "\\.zip$"));
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ("k7_firmware_1.2.31.zip", items[0].m_filename);
    EXPECT_EQ(300, items[0].m_size);
    EXPECT_TRUE(items[0].m_dateTime.IsValid());

    FirmwareWebListItemObjArray none;
    EXPECT_FALSE(FirmwareWebHelper::ParseDir(temp.file("missing/"), none, ""));
    EXPECT_TRUE(none.empty());
}

TEST(FirmwareWebList, OnlyWholeBarePackageNamesAreTaken)
{
    const wxString pattern = WIPDescHelper::GetDefaultDesc().m_packageNamePattern;
    struct Case
    {
        const char* name;
        bool taken;
    };
    const Case cases[] = {
        {"k7_firmware_1.2.33.zip", true},         {"zelta_firmware_1.0.5.zip", true},
        {"old_k7_firmware_1.2.3.zip", false},     {"k7_firmware_10.2.3.zip", false},
        {"k7_firmware_1.2.zip", false},           {"k7_firmware_1.2.3.zip.bak", false},
        {"../../x/k7_firmware_1.2.3.zip", false}, {"x/k7_firmware_1.2.3.zip", false},
        {"x\\k7_firmware_1.2.3.zip", false},      {"", false},
    };
    for (const Case& c : cases)
    {
        FirmwareWebListItem item(pattern);
        item.m_filename = c.name;
        EXPECT_EQ(c.taken, item.CheckFilename()) << c.name;
    }
    FirmwareWebListItem any((wxString()));
    any.m_filename = "../escape.zip";
    EXPECT_FALSE(any.CheckFilename());
    any.m_filename = "readme.txt";
    EXPECT_TRUE(any.CheckFilename());
}
