#include "firmware/config/web/BootloaderWebUpdater.h"
#include "firmware/config/web/FirmwareWebUpdater.h"
#include "firmware/config/web/ReleaseChecker.h"
#include "web/WebHelper.h"

#include "common/GeneralEvent.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebTestServer.h"
#include "tests/support/WebTestSettings.h"
#include "web/HttpClient.h"

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/event.h>
#include <wx/filename.h>

#include <memory>
#include <vector>

namespace {
struct Result
{
    int id;
    int state;
    wxString text;
};

class ResultRecorder : public wxEvtHandler
{
public:
    ResultRecorder()
    {
        Bind(wxEVT_GENERAL, [this](GeneralEvent& e) {
            results.push_back({e.GetId(), e.GetInt(), e.GetString()});
        });
    }
    bool waitForOne()
    {
        return runEventLoopUntil([this] { return !results.empty(); }, 30000);
    }
    std::vector<Result> results;
};

wxVariantHash params(std::initializer_list<std::pair<const char*, wxVariant>> entries)
{
    wxVariantHash hash;
    for (const auto& entry : entries)
        hash[entry.first] = entry.second;
    return hash;
}

size_t fileCount(const wxString& folder)
{
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    return files.size();
}

bool serverSaw(const WebTestServer& server, const std::string& text)
{
    HttpClient reader;
    URLDesc desc;
    desc.m_host = server.base() + "/_log";
    return reader.get(desc).body.find(text) != std::string::npos;
}

bool waitUntil(const std::function<bool()>& done)
{
    return runEventLoopUntil(done, 30000);
}
} // namespace

TEST(WebServiceLinks, RequestAddresses)
{
    WebTestSettings settings;
    settings.writeConfigFile("k7update.ini",
                             "firmware=https://fw.example\nbootloader=https://boot.example/bl.php\n");

    FirmwareWebUpdater firmware(nullptr, settings.folder());
    EXPECT_EQ("list", FirmwareWebUpdater::GetCmdString(0));
    EXPECT_EQ("gethex", FirmwareWebUpdater::GetCmdString(1));
    EXPECT_EQ("", FirmwareWebUpdater::GetCmdString(2));
    EXPECT_EQ("https://fw.example/k7update/fwupdate.php?cmd=list", firmware.GetLink().m_host);

    BootloaderWebUpdater boot(nullptr, settings.folder(), 7);
    EXPECT_EQ("https://boot.example/bl.php", boot.GetLink().m_host);

    QDPreferences::SetValue("/web/proxy_enabled", 1L);
    QDPreferences::SetValue("/web/proxy_host", "proxy.local");
    EXPECT_TRUE(boot.GetLink().m_useProxy);
    EXPECT_EQ("proxy.local", firmware.GetLink().m_proxyHost);

    EXPECT_EQ("1", WebServiceJob::ValueText(wxVariant(true)));
    EXPECT_EQ("0", WebServiceJob::ValueText(wxVariant(false)));
    EXPECT_EQ("42", WebServiceJob::ValueText(wxVariant(42L)));
    EXPECT_EQ("1.2.31", WebServiceJob::ValueText(wxVariant("1.2.31")));
}

// Parameters travel in the address the server reads back: escaped, in name order, no trailing "&".
TEST(WebServiceLinks, ParametersReachTheServiceEscaped)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    WebTestSettings settings(server.caFile());
    settings.writeConfigFile("k7update.ini",
                             "firmware=" + std::string(server.secureBase().utf8_str()) +
                                 "/ok\nbootloader=" + std::string(server.secureBase().utf8_str()) + "/hex\n");
    ResultRecorder recorder;
    {
        FirmwareWebUpdater firmware(&recorder, settings.folder());
        firmware.Request(params({{"version", wxVariant("1.2.31")}, {"is16", wxVariant(true)}}), 11, 1);
        ASSERT_TRUE(recorder.waitForOne());
        EXPECT_EQ(server.secureBase() + "/ok/k7update/fwupdate.php?cmd=gethex&is16=1&version=1.2.31",
                  firmware.GetLink().m_host);
    }
    {
        BootloaderWebUpdater boot(&recorder, settings.folder(), 12);
        boot.Request(params({{"b", wxVariant("x y&z")}, {"a", wxVariant(1L)}}));
        ASSERT_TRUE(waitUntil([&] { return recorder.results.size() == 2; }));
    }
    EXPECT_TRUE(serverSaw(server, "GET /ok/k7update/fwupdate.php?cmd=gethex&is16=1&version=1.2.31 |"));
    EXPECT_TRUE(serverSaw(server, "GET /hex?a=1&b=x%20y%26z |"));
}

// Every answer state of both jobs against the local server; both services over https only.
TEST(WebServiceJobs, AnswerStates)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    const std::string base(server.base().utf8_str());
    const std::string secure(server.secureBase().utf8_str());
    const struct
    {
        bool boot;
        std::string service; // "" leaves the key out of "k7update.ini"
        int command;
        int state;
        const char* text; // expected start of the text; "<file>" for folder + name
        const char* file;
    } cases[] = {
        {false, secure + "/ok", 0, 0, "k7_firmware_1.2.31.zip|123456|2014-01-06 12:30:05\n", nullptr},
        {false, secure + "/ok", 1, 0, "<file>", "k7_firmware_1.2.31.zip"},
        {false, "", 0, 1, "", nullptr},
        // A firmware service over plain http is never asked: refused for that, nothing saved.
        {false, "http://127.0.0.1:1", 0, 6, "", nullptr},
        {false, base + "/ok", 0, 6, "", nullptr},
        {false, base + "/ok", 1, 6, "", nullptr},
        {false, secure + "/empty404", 1, 2, "", nullptr},
        {false, secure + "/one", 1, 2, "", nullptr},
        {false, secure + "/body404", 0, 3, "no such firmware\nask again later", nullptr},
        {false, secure + "/noname", 1, 4, "", nullptr},
        {false, secure + "/slash", 1, 4, "", nullptr},
        {true, secure + "/hex", 0, 0, "<file>", "bl.hex"},
        {true, secure + "/redirect/x", 0, 0, "<file>", "k7_firmware_1.2.31.zip"},
        {true, "", 0, 1, "", nullptr},
        // A bootloader service over plain http is never asked, and a redirect to one ends the answer.
        {true, base + "/hex", 0, 6, "", nullptr},
        {true, secure + "/redirecthttp/hex", 0, 5, "", nullptr},
        {true, secure + "/empty404", 0, 2, "", nullptr},
        {true, secure + "/one", 0, 2, "", nullptr},
        {true, secure + "/body404", 0, 3, "no such firmware\nask again later", nullptr},
        {true, secure + "/noname", 0, 4, "", nullptr},
        {true, secure + "/slash", 0, 4, "", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE((c.boot ? "bootloader " : "firmware ") + c.service + " cmd " +
                     std::to_string(c.command));
        WebTestSettings settings(server.caFile());
        if (!c.service.empty())
            settings.writeConfigFile("k7update.ini",
                                     (c.boot ? "bootloader=" : "firmware=") + c.service + "\n");
        const wxString folder = settings.folder();
        ResultRecorder recorder;
        std::unique_ptr<WebServiceJob> job;
        if (c.boot)
        {
            auto boot = std::make_unique<BootloaderWebUpdater>(&recorder, folder, 21);
            boot->Request(wxVariantHash());
            job = std::move(boot);
        }
        else
        {
            auto firmware = std::make_unique<FirmwareWebUpdater>(&recorder, folder);
            firmware->Request(wxVariantHash(), 21, c.command);
            job = std::move(firmware);
        }
        ASSERT_TRUE(recorder.waitForOne());
        ASSERT_TRUE(waitUntil([&] { return job->hasEnded(); }));
        runEventLoopFor(50);
        ASSERT_EQ(1u, recorder.results.size()) << "one result per request";
        EXPECT_EQ(21, recorder.results[0].id);
        EXPECT_EQ(c.state, recorder.results[0].state);
        if (wxString(c.text) == "<file>")
        {
            EXPECT_EQ(folder + c.file, recorder.results[0].text);
        }
        else
        {
            EXPECT_TRUE(recorder.results[0].text.StartsWith(c.text)) << recorder.results[0].text;
        }
        EXPECT_EQ(c.file ? 1u : 0u, fileCount(folder));
        if (c.file)
        {
            EXPECT_TRUE(wxFileExists(folder + c.file));
        }
    }
}

TEST(WebServiceJobs, FailuresOfTransportAndStorage)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    const std::string base(server.base().utf8_str());
    const std::string secure(server.secureBase().utf8_str());
    TempDir temp;
    const wxString plainFile = temp.write("not-a-folder", "x");
    // A stalled answer fails after the time-out, as state 1 or 5 depending on how far it came before the
    // stall; the other cases keep the usual time-out so that a loaded machine cannot fail them.
    const int anyFailure = -1;
    const struct
    {
        const char* what;
        std::string service;
        bool otherCa;
        bool unwritable;
        long timeout;
        int state;
    } cases[] = {
        {"trusted TLS", secure + "/hex", false, false, 15, 0},
        {"untrusted CA", secure + "/hex", true, false, 15, WebUpdates::STATE_CERTIFICATE_REFUSED},
        {"stall mid-answer", secure + "/stall", false, false, 1, anyFailure},
        {"no answer at all", secure + "/silent", false, false, 1, anyFailure},
        {"unwritable folder", secure + "/hex", false, true, 15, 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WebTestSettings settings(c.otherCa ? server.otherCaFile() : server.caFile(), c.timeout);
        settings.writeConfigFile("k7update.ini", "bootloader=" + c.service + "\n");
        // Tests run as root, for whom permission bits do not stop a write: a folder path through a plain
        // file cannot be written by anyone.
        const wxString folder = c.unwritable ? plainFile + "/" : settings.folder();
        ResultRecorder recorder;
        BootloaderWebUpdater boot(&recorder, folder, 5);
        boot.Request(wxVariantHash());
        ASSERT_TRUE(recorder.waitForOne());
        if (c.state == anyFailure)
        {
            EXPECT_TRUE(recorder.results[0].state == 1 || recorder.results[0].state == 5)
                << recorder.results[0].state;
        }
        else
        {
            EXPECT_EQ(c.state, recorder.results[0].state);
        }
        if (c.state == WebUpdates::STATE_CERTIFICATE_REFUSED)
        {
            // Told as the refused certificate of the host asked, never as a missing network.
            const wxString said = WebUpdates::GetResponseStatusText(c.state, recorder.results[0].text);
            EXPECT_TRUE(said.StartsWith("The certificate of 127.0.0.1:")) << said;
            EXPECT_NE(said.Find(" was refused (SSL certificate problem: "), wxNOT_FOUND) << said;
        }
        else if (c.state != 0)
        {
            EXPECT_TRUE(recorder.results[0].text.empty());
        }
        if (c.state != 0)
        {
            EXPECT_EQ(0u, fileCount(settings.folder())) << "no image and no temp file";
            EXPECT_EQ(1u, fileCount(temp.path())) << "nothing beside the plain file";
        }
    }
}

// A proxy port setting that is no port stops the job before anything is sent, and what the user reads names
// the setting and where it is set: it was told as "No response from the server. Maybe you are not connected
// to the internet", which sent the user after the network.
TEST(WebServiceJobs, AProxyPortThatIsNoPortIsToldAsTheSettingNotTheServer)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    for (const char* port : {"8080x", "70000", "eighty"})
    {
        SCOPED_TRACE(port);
        WebTestSettings settings;
        settings.writeConfigFile("k7update.ini",
                                 "bootloader=" + std::string(server.secureBase().utf8_str()) + "/hex\n");
        QDPreferences::SetValue("/web/proxy_enabled", 1L);
        QDPreferences::SetValue("/web/proxy_host", "127.0.0.1");
        QDPreferences::SetValue("/web/proxy_port", wxString(port));
        ResultRecorder recorder;
        BootloaderWebUpdater boot(&recorder, settings.folder(), 3);
        boot.Request(wxVariantHash());
        ASSERT_TRUE(recorder.waitForOne());
        EXPECT_EQ(recorder.results[0].state, WebUpdates::STATE_SETTING_REFUSED);
        EXPECT_EQ(
            WebUpdates::GetResponseStatusText(recorder.results[0].state, recorder.results[0].text),
            wxString("The proxy port ") + port +
                " is not a port from 0 to 65535 (Preferences > Network, \"Proxy port\"): nothing was sent.");
        EXPECT_EQ(0u, fileCount(settings.folder()));
    }
}

TEST(WebServiceJobs, ThroughTheProxyOfThePreferences)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    WebTestSettings settings;
    settings.writeConfigFile("k7update.ini", "bootloader=https://firmware.invalid/ok\n");
    QDPreferences::SetValue("/web/proxy_enabled", 1L);
    QDPreferences::SetValue("/web/proxy_host", "127.0.0.1");
    QDPreferences::SetValue("/web/proxy_port", long(server.port()));
    QDPreferences::SetValue("/web/proxy_username", "bob");
    QDPreferences::SetValue("/web/proxy_pass", "pw");
    ResultRecorder recorder;
    BootloaderWebUpdater boot(&recorder, settings.folder(), 3);
    boot.Request(wxVariantHash());
    ASSERT_TRUE(recorder.waitForOne());
    // The https request asks the proxy for a tunnel, with the credentials ("bob:pw" in base64); this proxy
    // refuses it, so nothing arrives.
    EXPECT_EQ(1, recorder.results[0].state);
    EXPECT_TRUE(serverSaw(server, "CONNECT firmware.invalid:443 | Basic Ym9iOnB3"));
    EXPECT_EQ(0u, fileCount(settings.folder()));
}

// Cancel, and the owner letting go of a running job: the job ends and nothing is delivered.
TEST(WebServiceJobs, CancelledAndDestroyedJobsDeliverNothing)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    WebTestSettings settings(server.caFile());
    settings.writeConfigFile("k7update.ini",
                             "bootloader=" + std::string(server.secureBase().utf8_str()) + "/slow\n");
    for (const bool destroy : {false, true})
    {
        SCOPED_TRACE(destroy ? "destroyed" : "cancelled");
        const wxString folder = settings.folder();
        ResultRecorder recorder;
        auto boot = std::make_unique<BootloaderWebUpdater>(&recorder, folder, 9);
        boot->Request(params({{"run", wxVariant(destroy ? 2L : 1L)}}));
        const std::string request = destroy ? "GET /slow?run=2" : "GET /slow?run=1";
        ASSERT_TRUE(waitUntil([&] { return serverSaw(server, request); }));
        if (destroy)
            boot.reset();
        else
        {
            boot->Cancel();
            ASSERT_TRUE(waitUntil([&] { return boot->hasEnded(); }));
        }
        runEventLoopFor(100);
        EXPECT_TRUE(recorder.results.empty());
        EXPECT_EQ(0u, fileCount(folder));
    }
}

TEST(ReleaseCheck, DecisionTable)
{
    const long build = 20140110;
    const auto list = [](const char* stable, const char* nightly) {
        return std::string("// release list\n{\"stable\": {\"dates\": ") + stable +
               ", \"filename\": \"https://example.org/stable.zip\"}, \"nightly\": {\"dates\": " + nightly +
               ", \"filename\": \"https://example.org/nightly.zip\"}}";
    };
    const struct
    {
        std::string json;
        bool show;
        int state;
        const char* address;
    } cases[] = {
        {list("20140115", "20140120"), false, 0, "https://example.org/stable.zip"},
        {list("\"20140115\"", "\"20140120\""), false, 0, "https://example.org/stable.zip"},
        {list("20140115", "20140120"), true, 0, "https://example.org/nightly.zip"},
        {list("20140115", "20140112"), true, 0, "https://example.org/stable.zip"},
        {list("20140101", "20140120"), true, 0, "https://example.org/nightly.zip"},
        {list("20140101", "20140120"), false, 0, ""},
        {list("20140110", "20140110"), true, 0, ""},
        {list("20140101", "20140102"), true, 0, ""},
        {list("\"no digits\"", "0"), true, 0, ""},
        {"{\"stable\": {\"dates\": 20140115}}", false, 0, ""},
        {"{\"stable\": {\"dates\": 20140115, \"filename\": \"javascript:alert(1)\"}}", false, 0, ""},
        {"{\"stable\": {\"dates\": 20140115, \"filename\": \"http://example.org/s.zip\"}}", false, 0, ""},
        {"{\"stable\": {\"dates\": 20140115, \"filename\": 5}}", false, 3, ""},
        {"{\"stable\": [20140115]}", false, 3, ""},
        {"[1, 2]", false, 3, ""},
        {"{}", false, 3, ""},
        {"<html>not json</html>", false, 3, ""},
        {"", false, 3, ""},
        {"{\"stable\": {\"dates\": 20140115,}}", false, 3, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.json + (c.show ? " shown" : ""));
        const ReleaseDecision decision = ReleaseChecker::Decide(c.json, build, c.show);
        EXPECT_EQ(c.state, decision.state);
        EXPECT_EQ(c.address, decision.address);
    }
    EXPECT_EQ("Click on this link to download:<br><a href=\"https://x/?a=1&amp;b=&quot;&lt;\">"
              "https://x/?a=1&amp;b=&quot;&lt;</a>",
              ReleaseChecker::GetLinkHtml("https://x/?a=1&b=\"<"));
}

TEST(ReleaseCheck, AgainstTheService)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    server.writeWorkFile("release-new.json",
                         "{\"stable\": {\"dates\": 20990101, \"filename\": \"https://example.org/"
                         "s.zip\"}, \"nightly\": {\"dates\": 0}}");
    server.writeWorkFile("release-old.json",
                         "{\"stable\": {\"dates\": 20000101, \"filename\": \"https://example.org/"
                         "s.zip\"}}");
    server.writeWorkFile("release-garbage.json", "<html>maintenance</html>");
    const std::string base(server.secureBase().utf8_str());
    const std::string plain(server.base().utf8_str());
    const struct
    {
        std::string service;
        bool report;
        bool posted;
        int state;
        const char* address;
        const char* proxyPort = nullptr; ///< the proxy's port setting; null: no proxy
    } cases[] = {
        {base + "/release/new", false, true, 0, "https://example.org/s.zip"},
        {base + "/release/old", true, true, 0, ""},
        {base + "/release/old", false, false, 0, ""},
        {base + "/release/garbage", true, true, 3, ""},
        {base + "/release/garbage", false, false, 0, ""},
        {"https://127.0.0.1:1", true, true, 1, ""},
        // The answer names the program to download: never fetched over plain http, nor redirected there.
        {plain + "/release/new", true, true, WebUpdates::STATE_NOT_SECURE, ""},
        {base + "/redirecthttp/release/new", true, true, 5, ""},
        // A proxy port that is no port is told as the setting, not as a server that does not answer.
        {base + "/release/new", true, true, WebUpdates::STATE_SETTING_REFUSED,
         "the proxy port 8080x is not a port from 0 to 65535 (Preferences > Network, \"Proxy port\")",
         "8080x"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.service + (c.report ? " from the menu" : " at start-up"));
        WebTestSettings settings(server.caFile());
        settings.setting("releaseserver", c.service);
        if (c.proxyPort)
        {
            QDPreferences::SetValue("/web/proxy_enabled", 1L);
            QDPreferences::SetValue("/web/proxy_host", "127.0.0.1");
            QDPreferences::SetValue("/web/proxy_port", wxString(c.proxyPort));
        }
        ResultRecorder recorder;
        ReleaseChecker checker(&recorder, 77, c.report);
        checker.Set(&recorder, 77, c.report);
        checker.start(50);
        ASSERT_TRUE(waitUntil([&] { return checker.hasEnded(); }));
        runEventLoopFor(50);
        ASSERT_EQ(c.posted ? 1u : 0u, recorder.results.size());
        if (c.posted)
        {
            EXPECT_EQ(77, recorder.results[0].id);
            EXPECT_EQ(c.state, recorder.results[0].state);
            EXPECT_EQ(c.address, recorder.results[0].text);
        }
    }
}
