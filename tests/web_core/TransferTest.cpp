#include "common/FileHelper.h"
#include "web/DataTransferMgr.h"
#include "web/DownloadProcess.h"
#include "web/HttpClient.h"
#include "web/HttpUploader.h"
#include "web/WebHelper.h"

#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebTestServer.h"
#include "tests/support/WebTestSettings.h"

#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/stopwatch.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {
URLDesc transferAt(const wxString& url)
{
    URLDesc desc;
    desc.m_host = url;
    return desc;
}

wxVariant transferValue(const wxVariantHash& values, const char* key)
{
    const auto found = values.find(key);
    return found == values.end() ? wxVariant() : found->second;
}

/// Collects the client's events as they reach the GUI thread, with their arrival times.
struct TransferEvents : public wxEvtHandler
{
    struct Seen
    {
        wxEventType type;
        int id;
        double total;
        double done;
        long code;
        long atMs;
    };
    TransferEvents()
    {
        const auto record = [this](HttpTransferEvent& event) {
            seen.push_back({event.GetEventType(), event.GetId(), event.GetTotal(), event.GetTransferred(),
                            event.GetResponseCode(), clock.Time()});
        };
        Bind(wxEVT_HTTP_DOWNLOAD, record);
        Bind(wxEVT_HTTP_UPLOAD, record);
        Bind(wxEVT_HTTP_END, record);
        Bind(wxEVT_PROGRESS, [this](ProgressEvent& event) {
            Result r;
            r.finished = event.GetValue(ProgressEvent::KEY_FINISHED, false).GetBool();
            r.text = event.GetValue(ProgressEvent::KEY_RESULT_TEXT, wxString()).GetString();
            r.code = event.GetValue(ProgressEvent::KEY_RESULT_CODE, -1L).GetLong();
            results.push_back(r);
        });
    }
    bool ended() const { return !seen.empty() && seen.back().type == wxEVT_HTTP_END; }
    size_t count(wxEventType type) const
    {
        size_t n = 0;
        for (const Seen& s : seen)
            n += s.type == type;
        return n;
    }
    std::vector<Seen> seen;
    struct Result
    {
        bool finished;
        wxString text;
        long code;
    };
    std::vector<Result> results;
    wxStopWatch clock;
};

/// The records of one subject, in arrival order.
struct RecordLog : public ObserverBase
{
    using ObserverBase::notify;
    void notify(wxVariantHash& values) override { records.push_back(values); }
    void notify(const wxString& message) override { texts.push_back(message); }
    void notify(int code) override { ends.push_back(code); }
    bool ended() const
    {
        for (const auto& r : records)
            if (transferValue(r, "cmd").GetLong() == 1)
                return true;
        return false;
    }
    wxVariantHash end() const
    {
        for (const auto& r : records)
            if (transferValue(r, "cmd").GetLong() == 1)
                return r;
        return wxVariantHash();
    }
    std::vector<wxVariantHash> records;
    std::vector<wxString> texts;
    std::vector<int> ends;
};
} // namespace

TEST(HttpTransfer, PostSendsFileAndTextPartsInOrderWithEventsUnderItsId)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    WebTestSettings settings;
    TempDir temp;
    const wxString file = temp.write("sub/package.zip", "zip bytes");
    HttpClient client;
    TransferEvents events;
    client.setEventHandler(&events, 42);
    std::string headers;
    client.setHeaderCallback([&headers](const char* data, size_t size) { headers.append(data, size); });
    std::vector<HttpFormPart> parts = {{"uploadedfile", file, true},
                                       {"status", "2", false},
                                       {"note", wxString::FromUTF8("Grüße, 25 °C"), false}};
    const HttpResult result = client.postForm(transferAt(server.base() + "/capture"), parts);
    ASSERT_TRUE(result.complete) << result.error;
    EXPECT_EQ(201, result.status);
    EXPECT_EQ("uploadedfile|package.zip|zip bytes\nstatus||2\nnote||Grüße, 25 °C\n", result.body);
    EXPECT_NE(std::string::npos, headers.find("HTTP/1.1 201")) << headers;
    EXPECT_EQ(result.headers, headers);

    ASSERT_TRUE(runEventLoopUntil([&] { return events.ended(); }, 20000));
    for (const auto& seen : events.seen)
        EXPECT_EQ(42, seen.id);
    EXPECT_EQ(0u, events.count(wxEVT_HTTP_DOWNLOAD));
    ASSERT_GE(events.count(wxEVT_HTTP_UPLOAD), 1u);
    const auto& lastUpload = events.seen[events.seen.size() - 2];
    EXPECT_EQ(wxEVT_HTTP_UPLOAD, lastUpload.type);
    EXPECT_GT(lastUpload.done, 0);
    EXPECT_EQ(lastUpload.total, lastUpload.done);
    EXPECT_EQ(201, events.seen.back().code);
}

TEST(HttpTransfer, UnreachableServerEndsWithCodeZero)
{
    WebTestSettings settings;
    // A port that was free a moment ago: nothing listens there.
    HttpClient client;
    client.setTimeoutSeconds(5);
    TransferEvents events;
    client.setEventHandler(&events, 7);
    const HttpResult result = client.get(transferAt("http://127.0.0.1:1/nothing"));
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(0, result.status);
    ASSERT_TRUE(runEventLoopUntil([&] { return events.ended(); }, 20000));
    EXPECT_EQ(0, events.seen.back().code);
    EXPECT_EQ(7, events.seen.back().id);
}

TEST(HttpTransfer, ProgressIsThinnedToTwentyASecondKeepingFirstAndLast)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    WebTestSettings settings;
    HttpClient client;
    TransferEvents events;
    client.setEventHandler(&events, 1);
    TempDir temp;
    // The slow answer trickles one byte every 50 ms; stop it after about 1.5 s.
    auto done = std::async(std::launch::async, [&] {
        return client.getToFile(transferAt(server.base() + "/slow"), temp.file("slow"));
    });
    runEventLoopFor(1500);
    const auto cancelledAt = std::chrono::steady_clock::now();
    client.cancel();
    ASSERT_EQ(std::future_status::ready, done.wait_for(std::chrono::seconds(20)));
    const HttpResult result = done.get();
    EXPECT_LT(std::chrono::steady_clock::now() - cancelledAt, std::chrono::milliseconds(1500));
    EXPECT_TRUE(result.cancelled);
    ASSERT_TRUE(runEventLoopUntil([&] { return events.ended(); }, 20000));

    std::vector<TransferEvents::Seen> progress;
    for (const auto& seen : events.seen)
        if (seen.type == wxEVT_HTTP_DOWNLOAD)
            progress.push_back(seen);
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(0, progress.front().done);
    // The last event tells the whole count received.
    EXPECT_EQ(static_cast<double>(result.bodySize), progress.back().done);
    EXPECT_EQ(100000, progress.back().total);
    // Over any one second of the run at most 20 events (plus the forced last one).
    for (size_t i = 0; i + 21 < progress.size(); ++i)
        EXPECT_GE(progress[i + 20].atMs - progress[i].atMs, 900) << i;
}

TEST(HttpTransfer, EscapeAndHeaderCollection)
{
    EXPECT_EQ("a%20b%20%20c", HttpHelper::Escape("a b  c"));
    EXPECT_EQ("plain/path.txt", HttpHelper::Escape("plain/path.txt"));
    EXPECT_EQ("already%20done", HttpHelper::Escape("already%20done"));
    std::string slot;
    EXPECT_EQ(17u, HttpHelper::CollectHeader(slot, "HTTP/1.1 200 OK\r\n", 17));
    const char line[] = "X-Name: caf\xc3\xa9\r\n";
    EXPECT_EQ(sizeof(line) - 1, HttpHelper::CollectHeader(slot, line, sizeof(line) - 1));
    EXPECT_EQ("HTTP/1.1 200 OK\r\nX-Name: caf__\r\n", slot);
}

TEST(HttpUploader, ResultEventCarriesAnswerAndCode)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    WebTestSettings settings;
    TempDir temp;
    const wxString file = temp.write("report.zip", "report");
    TransferEvents events;
    HttpUploader uploader(&events);
    uploader.m_eventId = 16;
    wxVariantHash files;
    files["file"] = file;
    wxVariantHash fields;
    fields["b"] = "2";
    fields["a"] = "1";
    EXPECT_TRUE(uploader.UploadFiles(files, server.base() + "/capture", fields));
    ASSERT_TRUE(runEventLoopUntil([&] { return !events.results.empty(); }, 20000));
    const auto& end = events.results.front();
    EXPECT_TRUE(end.finished);
    EXPECT_EQ("file|report.zip|report\na||1\nb||2\n", end.text);
    EXPECT_EQ(201, end.code);
    EXPECT_EQ(end.text, uploader.GetResponse());

    // Nothing to send: no request, the result still follows with what the uploader holds.
    TransferEvents empty;
    HttpUploader idle(&empty);
    EXPECT_FALSE(idle.UploadFiles(wxVariantHash(), server.base() + "/capture", wxVariantHash()));
    ASSERT_TRUE(runEventLoopUntil([&] { return !empty.results.empty(); }, 20000));
    EXPECT_EQ(0, empty.results.front().code);
    EXPECT_TRUE(empty.seen.empty());
}

TEST(DownloadProcess, ReportsFromZeroAndReplacesOnlyAfterAWholeFile)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    WebTestSettings settings;
    TempDir temp;
    server.writeWorkFile("served-good.bin", std::string(300000, 'g'));
    struct Case
    {
        const char* path;
        bool success;
        const char* content; // of the target afterwards
    };
    const Case cases[] = {
        {"/served/good.bin", true, nullptr},
        {"/served/missing.bin", false, "earlier"},
        {"/truncated", false, "earlier"},
        {"/empty404", false, "earlier"},
        {"/tiles/empty/1/2/3.png", false, "earlier"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const wxString target = temp.write("target.bin", "earlier");
        DownloadProcess download(transferAt(server.base() + c.path), target, true, 9);
        RecordLog log;
        download.m_observers.Add(&log);
        download.start(50);
        ASSERT_TRUE(runEventLoopUntil([&] { return log.ended(); }, 30000));
        const wxVariantHash end = log.end();
        EXPECT_EQ(c.success, transferValue(end, "successfull").GetBool());
        EXPECT_EQ(9, transferValue(end, "idx").GetLong());
        EXPECT_EQ(target, transferValue(end, "filename").GetString());
        EXPECT_EQ(c.content ? std::string(c.content) : std::string(300000, 'g'), TempDir::read(target));
        EXPECT_FALSE(wxFileName::FileExists(target + ".tmp"));
        ASSERT_GE(log.records.size(), 1u);
        if (c.success)
        {
            ASSERT_GE(log.records.size(), 3u);
            EXPECT_EQ(3, transferValue(log.records.front(), "cmd").GetLong());
            EXPECT_EQ(0, transferValue(log.records.front(), "data").GetLong());
            const wxVariantHash& last = log.records[log.records.size() - 2];
            EXPECT_EQ(300000, transferValue(last, "data").GetLong());
            EXPECT_EQ(300000.0, transferValue(last, "all").GetDouble());
        }
    }
}

TEST(DownloadProcess, AFileWithAnotherDigestThanExpectedNeverReplacesTheOneInPlace)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    WebTestSettings settings;
    TempDir temp;
    const std::string served(3000, 'd');
    server.writeWorkFile("served-data.ini", served);
    const wxString digest = FileHelper::GetMD5File(temp.write("probe", served));
    const struct
    {
        const char* name;
        wxString md5;
        bool success;
    } cases[] = {
        {"the listed digest", digest, true},
        {"the listed digest in capitals", digest.Upper(), true},
        {"another digest", "0123456789abcdef0123456789abcdef", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxString target = temp.write("data.ini", "earlier");
        wxRemoveFile(target + ".bak");
        DownloadProcess download(transferAt(server.base() + "/served/data.ini"), target, true);
        download.SetExpectedMd5(c.md5);
        download.SetKeepEarlierCopy(true);
        RecordLog log;
        download.m_observers.Add(&log);
        download.start(50);
        ASSERT_TRUE(runEventLoopUntil([&] { return log.ended(); }, 30000));
        EXPECT_EQ(c.success, transferValue(log.end(), "successfull").GetBool());
        EXPECT_FALSE(wxFileName::FileExists(target + ".tmp"));
        if (c.success)
        {
            EXPECT_EQ(served, TempDir::read(target));
            EXPECT_EQ("earlier", TempDir::read(target + ".bak"));
        }
        else
        {
            EXPECT_EQ("earlier", TempDir::read(target));
            EXPECT_FALSE(wxFileName::FileExists(target + ".bak"));
            EXPECT_EQ("the file's MD5 differs from the expected one",
                      transferValue(log.end(), "detailed_error_string").GetString());
        }
    }
}

TEST(DownloadProcess, UnreachableServerKeepsTheFile)
{
    WebTestSettings settings;
    TempDir temp;
    const wxString target = temp.write("target.bin", "earlier");
    DownloadProcess download(transferAt("http://127.0.0.1:1/file"), target, true);
    RecordLog log;
    download.m_observers.Add(&log);
    download.start(50);
    ASSERT_TRUE(runEventLoopUntil([&] { return log.ended(); }, 30000));
    EXPECT_EQ(0, transferValue(log.end(), "response_code").GetLong());
    EXPECT_FALSE(transferValue(log.end(), "successfull").GetBool());
    EXPECT_FALSE(transferValue(log.end(), "error_string").GetString().empty());
    EXPECT_EQ("earlier", TempDir::read(target));
}

TEST(DataTransferMgr, DownloadsTheQueueFromItsEndIntoTheCache)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    WebTestSettings settings;
    DirHelper::SetPath(DH_WEBCACHE, settings.temp().file("webcache"));
    for (const char* name : {"A", "B", "C"})
        server.writeWorkFile(wxString("served-") + name + ".zip", std::string(1000, name[0]));
    DataTransferMgr manager(false);
    RecordLog log;
    manager.m_observers.Add(&log);
    for (const char* name : {"A", "B", "missing", "C"})
        manager.AddItem(transferAt(server.base() + "/served/" + name + ".zip"),
                        wxString("fw/") + name + ".zip");
    manager.m_totalAll = 3000;
    ASSERT_TRUE(manager.Start(DataTransferMgr::DIRECTION_DOWNLOAD));
    ASSERT_TRUE(runEventLoopUntil([&] { return !log.ends.empty(); }, 60000));
    const wxString cache = DirHelper::GetPath(DH_WEBCACHE, true) + "fw/";
    ASSERT_EQ(3u, log.texts.size());
    EXPECT_EQ(cache + "C.zip", log.texts[0]);
    EXPECT_EQ(cache + "B.zip", log.texts[1]);
    EXPECT_EQ(cache + "A.zip", log.texts[2]);
    EXPECT_EQ(std::string(1000, 'A'), TempDir::read(cache + "A.zip"));
    EXPECT_EQ(std::vector<int>{DataTransferMgr::WEB_ENDSESSION}, log.ends);
    EXPECT_EQ(0u, manager.GetCount());

    int errors = 0;
    long lastTotal = 0;
    for (const auto& record : log.records)
    {
        const long cmd = transferValue(record, "cmd").GetLong();
        if (cmd == DataTransferMgr::WEB_ERROR)
        {
            ++errors;
            EXPECT_EQ(404, transferValue(record, "response_code").GetLong());
            EXPECT_EQ("fw/missing.zip", transferValue(record, "local_file").GetString());
        }
        else if (cmd == 3)
        {
            EXPECT_GE(transferValue(record, "total_transmitted").GetLong(), lastTotal);
            lastTotal = transferValue(record, "total_transmitted").GetLong();
            EXPECT_EQ(3000, transferValue(record, "total_all").GetLong());
        }
    }
    EXPECT_EQ(1, errors);
    // The 404 body counts as received bytes of its item, as the service sent it.
    EXPECT_GE(lastTotal, 3000);
    EXPECT_FALSE(manager.Start(DataTransferMgr::DIRECTION_DOWNLOAD));
}

TEST(DataTransferMgr, StopCancelsTheDownloadAndEndsTheRun)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    WebTestSettings settings;
    TempDir temp;
    DataTransferMgr manager(true);
    RecordLog log;
    manager.m_observers.Add(&log);
    EXPECT_FALSE(manager.Stop());
    const wxString target = temp.write("slow.zip", "earlier");
    manager.AddItem(transferAt(server.base() + "/served/other.zip"), temp.file("other.zip"));
    manager.AddItem(transferAt(server.base() + "/slow"), target);
    ASSERT_TRUE(manager.Start(DataTransferMgr::DIRECTION_DOWNLOAD));
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return !log.records.empty() &&
                   transferValue(log.records.back(), "curr_transmitted").GetLong() > 0;
        },
        30000));
    wxStopWatch clock;
    EXPECT_TRUE(manager.Stop());
    EXPECT_LT(clock.Time(), 2000);
    EXPECT_EQ(std::vector<int>{DataTransferMgr::WEB_ENDSESSION}, log.ends);
    EXPECT_EQ(0u, manager.GetCount());
    runEventLoopFor(300);
    EXPECT_EQ(1u, log.ends.size());
    EXPECT_TRUE(log.texts.empty());
    EXPECT_EQ("earlier", TempDir::read(target));
}

TEST(DataTransferMgr, UploadsTheQueueFromItsEndAndGivesTheUploaderBack)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    WebTestSettings settings;
    TempDir temp;
    TransferEvents own;
    HttpUploader uploader(&own);
    uploader.m_eventId = 77;
    DataTransferMgr manager(true);
    RecordLog log;
    manager.m_observers.Add(&log);
    for (const char* name : {"A", "B", "C"})
        manager.AddItem(transferAt(server.base() + (name[0] == 'B' ? "/nohandler" : "/capture")),
                        temp.write(wxString(name) + ".zip", std::string(3, name[0])));
    manager.m_uploader = &uploader;
    ASSERT_TRUE(manager.Start(DataTransferMgr::DIRECTION_UPLOAD));
    ASSERT_TRUE(runEventLoopUntil([&] { return !log.ends.empty(); }, 60000));
    runEventLoopFor(200);
    EXPECT_EQ(std::vector<int>{DataTransferMgr::WEB_ENDSESSION}, log.ends);
    EXPECT_EQ(0u, manager.GetCount());
    // Nothing arrives in an upload; the refused item is reported with the service's code.
    EXPECT_TRUE(log.texts.empty());
    ASSERT_EQ(1u, log.records.size());
    EXPECT_EQ(DataTransferMgr::WEB_ERROR, transferValue(log.records[0], "cmd").GetLong());
    EXPECT_EQ(404, transferValue(log.records[0], "response_code").GetLong());
    EXPECT_EQ(temp.file("B.zip"), transferValue(log.records[0], "local_file").GetString());
    // Last queued first: C, then A; each part under "file" with its base name.
    const wxString record = WebHelper::DownloadPageWithcURL(transferAt(server.base() + "/_log"), wxConvUTF8);
    EXPECT_LT(record.find("POST /capture"), record.rfind("POST /nohandler"));
    EXPECT_EQ("file|A.zip|AAA\n", TempDir::read(server.workFile("capture.txt")));
    EXPECT_EQ(&own, uploader.GetEventHandler());
    EXPECT_EQ(77, uploader.m_eventId);
    EXPECT_TRUE(own.results.empty());
}

TEST(DataTransferMgr, StoppingOrDroppingTheManagerCancelsTheUpload)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    server.writeWorkFile("bugreport-mode", "silent");
    WebTestSettings settings;
    TempDir temp;
    TransferEvents own;
    HttpUploader uploader(&own);
    const wxString silent = server.base() + "/quordesk/bugreports/bugreport.php";
    for (const bool stop : {true, false})
    {
        SCOPED_TRACE(stop ? "Stop" : "destroyed");
        auto manager = std::make_unique<DataTransferMgr>(true);
        RecordLog log;
        manager->m_observers.Add(&log);
        manager->AddItem(transferAt(silent), temp.write("a.zip", "a"));
        manager->AddItem(transferAt(silent), temp.write("b.zip", "b"));
        manager->m_uploader = &uploader;
        ASSERT_TRUE(manager->Start(DataTransferMgr::DIRECTION_UPLOAD));
        ASSERT_TRUE(
            runEventLoopUntil([&] { return wxFileExists(server.workFile("received-fields.txt")); }, 30000));
        wxRemoveFile(server.workFile("received-fields.txt"));
        wxStopWatch clock;
        if (stop)
        {
            EXPECT_TRUE(manager->Stop());
            EXPECT_EQ(std::vector<int>{DataTransferMgr::WEB_ENDSESSION}, log.ends);
            EXPECT_EQ(0u, manager->GetCount());
        }
        else
            manager.reset();
        EXPECT_LT(clock.Time(), 3000);
        EXPECT_FALSE(uploader.isRunning());
        EXPECT_EQ(&own, uploader.GetEventHandler());
        runEventLoopFor(300);
        EXPECT_TRUE(own.results.empty());
        EXPECT_EQ(stop ? 1u : 0u, log.ends.size());
    }
}
