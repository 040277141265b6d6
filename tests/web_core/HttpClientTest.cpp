#include "web/HttpClient.h"
#include "web/WebHelper.h"

#include "tests/support/TempDir.h"
#include "tests/support/WebTestServer.h"
#include "tests/support/WebTestSettings.h"

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filename.h>

#include <chrono>
#include <future>
#include <thread>

namespace {
URLDesc at(const wxString& url)
{
    URLDesc desc;
    desc.m_host = url;
    return desc;
}

wxArrayString filesIn(const wxString& folder)
{
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    return files;
}
} // namespace

TEST(WebHelper, QueryTextIsPercentEncoded)
{
    const struct
    {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"1.2.31", "1.2.31"}, {"a&b=c d", "a%26b%3Dc%20d"}, {"x/y?z#", "x%2Fy%3Fz%23"},
        {"A-z_0~", "A-z_0~"}, {"\xc3\xa9", "%C3%A9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.escaped, WebHelper::UrlEscape(wxString::FromUTF8(c.text))) << c.text;
}

TEST(WebHelper, HeaderFileNameTakesOnlyQuotedPlainNames)
{
    const struct
    {
        const char* headers;
        const char* name; // null: none
    } cases[] = {
        {"Content-Disposition: attachment; filename=\"k7_firmware_1.2.31.zip\"\r\n",
         "k7_firmware_1.2.31.zip"},
        {"Content-Disposition: attachment; filename=bl.hex\r\n", nullptr},
        {"filename=\"a\"\r\n", nullptr},
        {"filename=\"b l.hex\"\r\n", nullptr},
        {"filename=\"../x.hex\"\r\n", nullptr},
        {"filename=\"a\\b.hex\"\r\n", nullptr},
        {"filename=\"..\"\r\n", nullptr},
        {"filename=\"bl.hex", nullptr},
        {"filename=\"x\"\r\nfilename=\"second.hex\"\r\n", "second.hex"},
        {"filename=\"first.hex\"\r\nfilename=\"second.hex\"\r\n", "first.hex"},
        {"", nullptr},
    };
    for (const auto& c : cases)
    {
        wxString name;
        const bool found = WebHelper::FindHeaderFileName(c.headers, name);
        EXPECT_EQ(c.name != nullptr, found) << c.headers;
        if (c.name && found)
        {
            EXPECT_EQ(c.name, name) << c.headers;
        }
    }
}

TEST(WebHelper, StatusTextsAndProxyPreferences)
{
    EXPECT_EQ("Response is OK", WebUpdates::GetResponseStatusText(0));
    EXPECT_EQ("Response is empty.", WebUpdates::GetResponseStatusText(2));
    EXPECT_EQ("Bad response from the server.", WebUpdates::GetResponseStatusText(3));
    EXPECT_EQ("Bad response header", WebUpdates::GetResponseStatusText(4));
    EXPECT_FALSE(WebUpdates::GetResponseStatusText(5).empty());
    EXPECT_TRUE(WebUpdates::GetResponseStatusText(6).Contains("plain http"));
    EXPECT_TRUE(WebUpdates::GetResponseStatusText(7).Contains("certificate was refused"));
    EXPECT_EQ("The certificate of h:1 was refused (why).",
              WebUpdates::GetResponseStatusText(7, "the certificate of h:1 was refused (why)"));
    EXPECT_TRUE(WebUpdates::GetResponseStatusText(8).EndsWith(": nothing was sent."));
    EXPECT_TRUE(WebUpdates::GetResponseStatusText(9).empty());

    WebTestSettings settings;
    QDPreferences::SetValue("/web/proxy_host", "proxy.local");
    QDPreferences::SetValue("/web/proxy_port", 3128L);
    QDPreferences::SetValue("/web/proxy_username", "u");
    QDPreferences::SetValue("/web/proxy_pass", "p");
    URLDesc desc("http://x");
    ASSERT_TRUE(WebProxyHelper::Fill(desc));
    EXPECT_FALSE(desc.m_useProxy);
    EXPECT_EQ("proxy.local", desc.m_proxyHost);
    EXPECT_EQ(3128, desc.m_proxyPort);
    EXPECT_EQ("u", desc.m_proxyUserName);
    EXPECT_EQ("p", desc.m_proxyPassword);
    EXPECT_EQ("http://x", desc.m_host);
    QDPreferences::SetValue("/web/proxy_enabled", 1L);
    WebProxyHelper::Fill(desc);
    EXPECT_TRUE(desc.m_useProxy);
}

TEST(WebHelper, UpdateServerComesFromTheIniFile)
{
    WebTestSettings settings;
    EXPECT_EQ("", k7UpdateHelper::GetServer(0)) << "no file";
    settings.writeConfigFile("k7update.ini",
                             "bootloader=https://boot.example/$HOME/bl\nfirmware=https://fw.example\n");
    EXPECT_EQ("https://boot.example/$HOME/bl", k7UpdateHelper::GetServer(0));
    EXPECT_EQ("https://fw.example", k7UpdateHelper::GetServer(1));
    EXPECT_EQ("", k7UpdateHelper::GetServer(2));
}

// Every answer of the test server decided the way the download jobs decide it.
TEST(WebFetch, AnswersBecomeStates)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    WebTestSettings settings(server.caFile());
    const struct
    {
        const char* path;
        bool save;
        int state;
        const char* text; // expected event text; "<file>" for folder + name
        const char* file; // file expected in the folder afterwards, or null
    } cases[] = {
        {"/ok/k7update/fwupdate.php?cmd=list", false, 0, "k7_firmware_1.2.31.zip|123456|", nullptr},
        {"/ok/k7update/fwupdate.php?cmd=gethex", true, 0, "<file>", "k7_firmware_1.2.31.zip"},
        {"/redirect/k7update/fwupdate.php?cmd=gethex", true, 0, "<file>", "k7_firmware_1.2.31.zip"},
        {"/hex", true, 0, "<file>", "bl.hex"},
        {"/noname", true, 4, "", nullptr},
        {"/slash", true, 4, "", nullptr},
        {"/empty404", true, 2, "", nullptr},
        {"/empty404", false, 2, "", nullptr},
        {"/body404", true, 3, "no such firmware\nask again later", nullptr},
        {"/body404", false, 3, "no such firmware\nask again later", nullptr},
        {"/one", true, 2, "", nullptr},
        {"/redirectftp", true, 5, "", nullptr},
        {"/redirectloop", true, 5, "", nullptr},
        {"/bigheader", false, 5, "", nullptr},
        {"/big?size=200000", true, 5, "", nullptr},
        {"/bigchunked?size=200000", false, 5, "", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        TempDir folder;
        const wxString slashFolder = folder.path() + "/";
        HttpClient client;
        client.applySettings();
        client.setMaxBody(100000);
        wxString text;
        bool cancelled = true;
        const int state =
            WebUpdates::Fetch(client, at(server.base() + c.path), c.save, slashFolder, text, cancelled);
        EXPECT_EQ(c.state, state);
        EXPECT_FALSE(cancelled);
        if (wxString(c.text) == "<file>")
        {
            EXPECT_EQ(slashFolder + c.file, text);
        }
        else
        {
            EXPECT_TRUE(text.StartsWith(c.text)) << text;
        }
        const wxArrayString files = filesIn(folder.path());
        if (c.file)
        {
            ASSERT_EQ(1u, files.size());
            EXPECT_EQ(c.file, wxFileName(files[0]).GetFullName());
        }
        else
            EXPECT_EQ(0u, files.size()) << "temp files are removed";
    }
    // The image arrives byte for byte.
    TempDir folder;
    HttpClient client;
    wxString text;
    bool cancelled = false;
    ASSERT_EQ(0, WebUpdates::Fetch(client, at(server.base() + "/ok/x?cmd=gethex"), true, folder.path() + "/",
                                   text, cancelled));
    const std::string image = TempDir::read(text);
    ASSERT_EQ(4u + 256u * 8u, image.size());
    EXPECT_EQ(std::string("PK\x03\x04", 4), image.substr(0, 4));
    EXPECT_EQ(char(255), image.back());
}

TEST(WebFetch, NoServiceIsNoResponse)
{
    WebTestSettings settings;
    const char* urls[] = {"", "ftp://127.0.0.1/x", "file:///etc/hostname", "http://127.0.0.1:1/closed"};
    for (const char* url : urls)
    {
        HttpClient client;
        client.applySettings();
        wxString text;
        bool cancelled = false;
        EXPECT_EQ(1, WebUpdates::Fetch(client, at(url), false, wxString(), text, cancelled)) << url;
    }
}

TEST(WebFetch, TlsIsVerifiedAgainstTheGivenCa)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    WebTestSettings settings(server.caFile());
    const struct
    {
        wxString ca;
        bool ok;
    } cases[] = {{server.caFile(), true}, {server.otherCaFile(), false}};
    for (const auto& c : cases)
    {
        TempDir folder;
        HttpClient client;
        client.applySettings();
        client.setCaFile(c.ca);
        wxString text;
        bool cancelled = false;
        const int state = WebUpdates::Fetch(client, at(server.secureBase() + "/hex"), true,
                                            folder.path() + "/", text, cancelled);
        if (c.ok)
        {
            EXPECT_EQ(0, state) << text;
        }
        else
        {
            // The refusal is told as what it is, with the host: no missing network, no other failure.
            EXPECT_EQ(WebUpdates::STATE_CERTIFICATE_REFUSED, state);
            const wxString host = wxString::Format("127.0.0.1:%d", server.securePort());
            EXPECT_TRUE(
                text.StartsWith("the certificate of " + host + " was refused (SSL certificate problem: "))
                << text;
            EXPECT_FALSE(wxFileExists(folder.file("bl.hex")));
            const HttpResult result = client.get(at(server.secureBase() + "/hex"));
            EXPECT_TRUE(result.certificateRefused);
            EXPECT_EQ(result.error, text);
        }
    }
    // A plain failure to connect is no refused certificate.
    HttpClient client;
    const HttpResult closed = client.get(at("https://127.0.0.1:1/hex"));
    EXPECT_FALSE(closed.complete);
    EXPECT_FALSE(closed.certificateRefused) << closed.error;
}

TEST(WebFetch, ASecureOnlyClientNeverFetchesOverPlainHttp)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    WebTestSettings settings(server.caFile());
    const auto fetch = [](const wxString& url, bool secureOnly, const TempDir& folder) {
        HttpClient client;
        client.applySettings();
        client.setSecureOnly(secureOnly);
        wxString text;
        bool cancelled = false;
        return WebUpdates::Fetch(client, at(url), true, folder.path() + "/", text, cancelled);
    };
    const struct
    {
        const char* name;
        wxString url;
    } refused[] = {
        {"an http address", server.base() + "/hex"},
        {"an https answer redirecting to http", server.secureBase() + "/redirecthttp/hex"},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.name);
        TempDir folder;
        EXPECT_NE(0, fetch(c.url, true, folder));
        EXPECT_TRUE(filesIn(folder.path()).empty());
    }
    // No request for the image reached either server: not the http address, not the redirect's target.
    HttpClient reader;
    const std::string log = reader.get(at(server.base() + "/_log")).body;
    EXPECT_EQ(std::string::npos, log.find("GET /hex")) << log;
    EXPECT_NE(std::string::npos, log.find("GET /redirecthttp/hex")) << "the https answer was asked for";

    // Over https the image comes; the same redirect is followed by a client that allows http.
    TempDir secure;
    EXPECT_EQ(0, fetch(server.secureBase() + "/hex", true, secure));
    EXPECT_TRUE(wxFileExists(secure.file("bl.hex")));
    TempDir open;
    EXPECT_EQ(0, fetch(server.secureBase() + "/redirecthttp/hex", false, open));
    EXPECT_TRUE(wxFileExists(open.file("bl.hex")));
}

TEST(WebFetch, ProxySeesAbsoluteUrisAndCredentials)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    WebTestSettings settings;
    URLDesc desc = at("http://firmware.invalid/ok/k7update/fwupdate.php?cmd=list");
    desc.m_useProxy = true;
    desc.m_proxyHost = "127.0.0.1";
    desc.m_proxyPort = server.port();
    desc.m_proxyUserName = "alice";
    desc.m_proxyPassword = "s3cret";
    HttpClient client;
    client.applySettings();
    const HttpResult result = client.get(desc);
    ASSERT_TRUE(result.complete) << result.error;
    EXPECT_EQ(200, result.status);

    HttpClient reader;
    const HttpResult log = reader.get(at(server.base() + "/_log"));
    ASSERT_TRUE(log.complete);
    // "alice:s3cret" in base64.
    EXPECT_NE(std::string::npos,
              log.body.find(
                  "GET http://firmware.invalid/ok/k7update/fwupdate.php?cmd=list | Basic YWxpY2U6czNjcmV0"))
        << log.body;
    EXPECT_NE(std::string::npos, log.body.find("| QuorDesk 1.5.24 (2014-01-06) "))
        << "the user agent is sent";
}

namespace {
/// Asks for the update list through the proxy the settings name, as the firmware window does.
HttpResult fetchThroughTheStoredProxy()
{
    URLDesc desc = at("http://firmware.invalid/ok/k7update/fwupdate.php?cmd=list");
    WebProxyHelper::Fill(desc);
    HttpClient client;
    client.applySettings();
    return client.get(desc);
}

/// The test server, standing in for the proxy, logged no request for the update list.
void expectTheProxySawNoUpdateRequest(WebTestServer& server)
{
    HttpClient reader;
    const HttpResult log = reader.get(at(server.base() + "/_log"));
    ASSERT_TRUE(log.complete);
    EXPECT_EQ(std::string::npos, log.body.find("fwupdate.php")) << log.body;
}
} // namespace

// A proxy port the settings give beyond 0 to 65535 stops the transfer with the port named: the transfer
// library would go through its own default port instead, without a word. The proxy sees nothing.
TEST(WebFetch, AProxyPortBeyondSixteenBitsStopsTheTransferWithThePortNamed)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    WebTestSettings settings;
    QDPreferences::SetValue("/web/proxy_enabled", 1L);
    QDPreferences::SetValue("/web/proxy_host", "127.0.0.1");
    for (const long port : {65536L, 70000L, -5L, 2147483647L})
    {
        SCOPED_TRACE(port);
        QDPreferences::SetValue("/web/proxy_port", port);
        const HttpResult result = fetchThroughTheStoredProxy();
        EXPECT_FALSE(result.complete);
        EXPECT_EQ(result.error,
                  wxString::Format("the proxy port %ld is not a port from 0 to 65535 (Preferences > "
                                   "Network, \"Proxy port\")",
                                   port));
    }
    ASSERT_NO_FATAL_FAILURE(expectTheProxySawNoUpdateRequest(server));
}

// A proxy port setting that reads as no number an int holds stops the transfer with its text named, as a
// port beyond 0 to 65535 does: it was taken as a proxy without a port of its own, and the transfer went
// through the library's default port without a word. Blanks around a number are no fault; nothing stored is
// a proxy without a port of its own.
TEST(WebFetch, AnUnreadableProxyPortStopsTheTransferWithItsText)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    WebTestSettings settings;
    QDPreferences::SetValue("/web/proxy_enabled", 1L);
    QDPreferences::SetValue("/web/proxy_host", "127.0.0.1");
    const struct
    {
        const char* stored;
        const char* named;
    } unreadable[] = {
        {"99999999999", "99999999999"}, {"4294967296", "4294967296"},
        {"-2147483649", "-2147483649"}, {"80x", "80x"},
        {"eighty", "eighty"},           {" 3128 3128 ", "3128 3128"},
    };
    for (const auto& c : unreadable)
    {
        SCOPED_TRACE(c.stored);
        QDPreferences::SetValue("/web/proxy_port", wxString(c.stored));
        const HttpResult result = fetchThroughTheStoredProxy();
        EXPECT_FALSE(result.complete);
        EXPECT_EQ(result.error.ToStdString(),
                  std::string("the proxy port ") + c.named +
                      " is not a port from 0 to 65535 (Preferences > Network, \"Proxy port\")");
    }
    ASSERT_NO_FATAL_FAILURE(expectTheProxySawNoUpdateRequest(server));

    // The same settings read as ports where the text is one.
    const struct
    {
        const char* stored; ///< null: nothing stored
        int port;
    } readable[] = {{"3128 ", 3128}, {" 8080", 8080}, {"", -1}, {nullptr, -1}};
    for (const auto& c : readable)
    {
        SCOPED_TRACE(c.stored ? c.stored : "nothing stored");
        WebTestSettings fresh;
        if (c.stored)
            QDPreferences::SetValue("/web/proxy_port", wxString(c.stored));
        URLDesc desc;
        WebProxyHelper::Fill(desc);
        EXPECT_EQ(desc.m_proxyPort, c.port);
        EXPECT_EQ(desc.m_proxyPortUnread.ToStdString(), "");
    }
}

namespace {
/// A keeper of the proxy password that gives it only once the test opens it, as a keyring waiting for the
/// user's answer to its prompt.
class KeyringAskingTheUser : public SecretProtector
{
public:
    explicit KeyringAskingTheUser(std::shared_ptr<std::promise<void>> answered) : m_answered(answered) {}
    bool store(const wxString&, const wxString&) override { return false; }
    bool load(const wxString&, wxString& secret) override
    {
        m_answered->get_future().wait();
        secret = "s3cret";
        return true;
    }
    bool erase(const wxString&) override { return true; }
    wxString whereKept() override { return "kept in the desktop's keyring"; }
    bool mayWaitForTheUser() const override { return true; }

private:
    std::shared_ptr<std::promise<void>> m_answered;
};
} // namespace

// The proxy used while the keyring is still asked for its password: the GUI thread that fills the request
// does not wait, and the transfer, on a worker, goes with the password once the keyring gave it.
TEST(WebFetch, TheProxyPasswordTheKeyringGivesLateStillGoesWithTheRequest)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    WebTestSettings settings;
    settings.writeConfigFile("qdsettings.ini", "[web]\nproxy_pass=<protected>\n");
    auto answered = std::make_shared<std::promise<void>>();
    QDPreferences::Scope store(std::make_unique<KeyringAskingTheUser>(answered));
    QDPreferences::SetValue("/web/proxy_enabled", 1L);
    QDPreferences::SetValue("/web/proxy_host", "127.0.0.1");
    QDPreferences::SetValue("/web/proxy_port", long(server.port()));
    QDPreferences::SetValue("/web/proxy_username", "alice");

    URLDesc desc = at("http://firmware.invalid/ok/k7update/fwupdate.php?cmd=list");
    WebProxyHelper::Fill(desc);
    EXPECT_TRUE(QDPreferences::KeyringAsked());
    HttpResult result;
    std::thread worker([&] {
        HttpClient client;
        result = client.get(desc);
    });
    answered->set_value();
    worker.join();
    ASSERT_TRUE(result.complete) << result.error;

    HttpClient reader;
    const HttpResult log = reader.get(at(server.base() + "/_log"));
    ASSERT_TRUE(log.complete);
    // "alice:s3cret" in base64.
    EXPECT_NE(std::string::npos,
              log.body.find(
                  "GET http://firmware.invalid/ok/k7update/fwupdate.php?cmd=list | Basic YWxpY2U6czNjcmV0"))
        << log.body;
}

TEST(WebFetch, StalledAnswersFail)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    WebTestSettings settings(wxString(), 1);
    // How far an answer came before it stalled decides between state 1 and 5; either way it fails.
    for (const char* path : {"/stall", "/silent"})
    {
        TempDir folder;
        HttpClient client;
        client.applySettings();
        wxString text;
        bool cancelled = false;
        const int state =
            WebUpdates::Fetch(client, at(server.base() + path), true, folder.path() + "/", text, cancelled);
        EXPECT_TRUE(state == 1 || state == 5) << path << " " << state;
        EXPECT_EQ(0u, filesIn(folder.path()).size()) << path;
    }
}

TEST(WebFetch, CancelEndsARunningTransfer)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    WebTestSettings settings;
    TempDir folder;
    HttpClient client;
    client.applySettings();
    wxString text;
    bool cancelled = false;
    auto done = std::async(std::launch::async, [&] {
        return WebUpdates::Fetch(client, at(server.base() + "/slow"), true, folder.path() + "/", text,
                                 cancelled);
    });
    // Cancel once the body is flowing, so that the flag meets a live transfer.
    const auto arrived = [&] {
        HttpClient reader;
        return reader.get(at(server.base() + "/_log")).body.find("GET /slow") != std::string::npos;
    };
    for (int i = 0; i < 400 && !arrived(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    client.cancel();
    ASSERT_EQ(std::future_status::ready, done.wait_for(std::chrono::seconds(20)));
    done.get();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(0u, filesIn(folder.path()).size());
}

TEST(WebFetch, UnwritableFolderFailsWithoutAFile)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    WebTestSettings settings;
    // Tests run as root, for whom permission bits do not stop a write: a folder path through a plain file
    // cannot be written by anyone.
    TempDir temp;
    const wxString plainFile = temp.write("not-a-folder", "x");
    HttpClient client;
    wxString text;
    bool cancelled = false;
    EXPECT_EQ(5,
              WebUpdates::Fetch(client, at(server.base() + "/hex"), true, plainFile + "/", text, cancelled));
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(1u, filesIn(temp.path()).size());
}
