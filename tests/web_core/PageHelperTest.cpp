#include "web/WebHelper.h"

#include "tests/support/WebTestServer.h"
#include "tests/support/WebTestSettings.h"

#include <gtest/gtest.h>

namespace {
URLDesc pageAt(const wxString& url)
{
    URLDesc desc;
    desc.m_host = url;
    return desc;
}
} // namespace

TEST(WebPageHelpers, ResultBagTellsBodyStatusAndError)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    WebTestSettings settings(wxString(), 5);
    struct Case
    {
        wxString url;
        const char* body;
        long status;
        bool error;
    };
    const Case cases[] = {
        {server.base() + "/body404", "no such firmware\nask again later", 404, false},
        {server.base() + "/ok?cmd=list", "k7_firmware_1.2.31.zip|123456|2014-01-06 12:30:05\n", 200, false},
        {"http://127.0.0.1:1/none", "", 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        wxVariantHash answer = WebHelper::DownloadPageWithcURLWithErrorMsg(pageAt(c.url), wxConvUTF8);
        EXPECT_EQ(3u, answer.size());
        EXPECT_TRUE(answer["result_string"].GetString().StartsWith(c.body));
        EXPECT_EQ(c.status, answer["response_code"].GetLong());
        EXPECT_EQ(c.error, !answer["error_string"].GetString().empty());
    }
}

TEST(WebPageHelpers, FormPostAndPlainPageRead)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    WebTestSettings settings;
    wxVariantHash fields;
    fields["keys[1]"] = "K002";
    fields["keys[0]"] = wxString::FromUTF8("K001 ü");
    EXPECT_EQ(wxString::FromUTF8("keys[0]||K001 ü\nkeys[1]||K002\n"),
              WebHelper::DownloadPageWithcURL(pageAt(server.base() + "/capture"), fields, wxConvUTF8));
    EXPECT_EQ("\n", WebHelper::DownloadPageWithcURL(pageAt(server.base() + "/capture"), wxVariantHash(),
                                                    wxConvUTF8));

    EXPECT_TRUE(
        WebHelper::DownloadPage(server.base() + "/ok?cmd=list", wxConvUTF8).StartsWith("k7_firmware"));
    for (const char* bad : {"not a url", "", "file:///etc/passwd", "ftp://127.0.0.1/x"})
        EXPECT_EQ("", WebHelper::DownloadPage(bad, wxConvUTF8)) << bad;
}

TEST(WebPageHelpers, UpdateServersOnlyOutsideGroups)
{
    WebTestSettings settings;
    EXPECT_EQ("bootloader", k7UpdateHelper::GetTypeKey(0));
    EXPECT_EQ("firmware", k7UpdateHelper::GetTypeKey(1));
    EXPECT_EQ("", k7UpdateHelper::GetTypeKey(2));
    settings.writeConfigFile("k7update.ini",
                             "[servers]\nbootloader=https://boot.example\nfirmware=https://fw\n");
    EXPECT_EQ("", k7UpdateHelper::GetServer(0));
    EXPECT_EQ("", k7UpdateHelper::GetServer(1));

    // Escapes of the file turn into control characters; a value holding one names no server.
    settings.writeConfigFile("k7update.ini", "bootloader=https://boot\\r.example\n"
                                             "firmware=https://fw\\n/x\n");
    EXPECT_EQ("", k7UpdateHelper::GetServer(0));
    EXPECT_EQ("", k7UpdateHelper::GetServer(1));
    settings.writeConfigFile("k7update.ini", "bootloader=https://boot.example\nfirmware=https://fw/a b\n");
    EXPECT_EQ("https://boot.example", k7UpdateHelper::GetServer(0));
    EXPECT_EQ("https://fw/a b", k7UpdateHelper::GetServer(1));
}

// The file comes from the update server: one that repeats a group header (on which the toolkit's reader
// asserts) names the servers its lines before the first group give, as any other file does.
TEST(WebPageHelpers, UpdateServersOfAFileThatRepeatsAGroupHeader)
{
    struct Case
    {
        const char* text;
        const char* bootloader;
        const char* firmware;
    };
    const Case cases[] = {
        {"[l]\n[l]\n", "", ""},
        {"bootloader=https://boot.example\n[l]\n[l]\nfirmware=https://fw\n", "https://boot.example", ""},
        {"firmware=https://fw\r\n[a]\r\nx=1\r\n[a]\r\nbootloader=https://b\r\n", "", "https://fw"},
        {"bootloader=https://b\r  [g]\r[g]\rfirmware=https://f\r", "https://b", ""},
        {"bootloader=https://b\n[a/b]\n[a]\n[a/b]\n", "https://b", ""},
        {"\xEF\xBB\xBF  bootloader = https://b\n\t[s]\n[s]\n", "https://b", ""},
    };
    WebTestSettings settings;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        settings.writeConfigFile("k7update.ini", c.text);
        EXPECT_EQ(c.bootloader, k7UpdateHelper::GetServer(0));
        EXPECT_EQ(c.firmware, k7UpdateHelper::GetServer(1));
    }
}
