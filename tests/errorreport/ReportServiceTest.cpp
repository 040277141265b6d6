/*
 * Exercises report uploads and report status checks at two levels: the answer readers are fed
 * literal texts, while the jobs run against a local web server that is steered through files in
 * its work folder. Jobs answer by events, so a sink gathers these while the test pumps the event
 * loop. The service fixture ties server, settings, folder and store together and has to exist
 * before a job starts, because its constructor points the process-wide report address at that
 * server. What the server received is then read back from its work files.
 */
#include "errorreport/ErrorReportDesc.h"
#include "errorreport/ErrorReportManager.h"
#include "errorreport/ReportAnswers.h"
#include "errorreport/ReportJobs.h"

#include "tests/support/EventLoop.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebTestServer.h"
#include "tests/support/WebTestSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
/// Collects the events of the jobs.
class Sink : public wxEvtHandler
{
public:
    Sink()
    {
        // One event type carries both progress and the end. An event without KEY_FINISHED reads as
        // false and counts as progress.
        Bind(wxEVT_PROGRESS, [this](ProgressEvent& e) {
            if (e.GetValue(ProgressEvent::KEY_FINISHED, wxVariant(false)).GetBool())
            {
                ended = true;
                // A final event without a text leaves the answer empty, which
                // ReportUploadResult::Read turns into NoAnswer.
                answer = std::string(
                    e.GetValue(ProgressEvent::KEY_RESULT_TEXT, wxVariant("")).GetString().utf8_str());
            }
            else
                ++progress;
        });
        Bind(wxEVT_GENERAL, [this](GeneralEvent& e) {
            // Other kinds of general events fail the cast and are ignored. The shared pointer
            // keeps the result alive after the event is gone.
            if (auto* check = dynamic_cast<ReportCheckEvent*>(&e))
                checks.push_back(check->result);
        });
    }
    // Needed beside the answer, since an empty answer is also a legal end of an upload.
    bool ended = false;
    int progress = 0;
    std::string answer;
    // A list rather than one slot, so a test can prove that nothing arrived and can compare the
    // results of two askers by pointer.
    std::vector<std::shared_ptr<const ReportCheckResult>> checks;
};

// Member order matters: settings is built from a file of server, so server comes first, and store
// is declared after dir so that it is destroyed before the folder object holding its database.
struct Service
{
    WebTestServer server;
    WebTestSettings settings;
    TempDir dir;
    ErrorReportManager store;
    // With trusted false the client is given the other CA file, so the server's certificate does
    // not verify. With secure false the plain http address is used.
    explicit Service(long timeout = 15, bool secure = true, bool trusted = true)
        : settings(trusted ? server.caFile() : server.otherCaFile(), timeout)
    {
        ErrorReportDesc::SetServer((secure ? server.secureBase() : server.base()) + "/quordesk/bugreports/");
        store.LoadFile(dir.file("reports.db"));
    }
    ~Service()
    {
        // Runs in the destructor body, while server, settings and store still exist, because Check
        // was handed a pointer to this store.
        ErrorReportHelper::Shutdown();
        // The address is static state, so it is reset here and does not point a later test at a
        // server that is gone.
        ErrorReportDesc::SetServer(wxString());
    }
    void mode(const std::string& answer) { server.writeWorkFile("bugreport-mode", answer); }
    // Returns the raw text of the final event, for Read or Handle to interpret. The uploader is
    // declared after the sink and so is destroyed before the handler it posts to.
    std::string upload(const wxString& package, long status)
    {
        Sink sink;
        ReportUploader uploader(&sink, 16);
        EXPECT_TRUE(uploader.UploadFiles(package, status));
        EXPECT_TRUE(runEventLoopUntil([&] { return sink.ended; }, 60000));
        return sink.answer;
    }
    std::shared_ptr<const ReportCheckResult> check()
    {
        Sink sink;
        ErrorReportHelper::Check(&sink, &store, 1);
        EXPECT_TRUE(runEventLoopUntil([&] { return !sink.checks.empty(); }, 60000));
        // The event can arrive before the job has ended. Without this wait a following check could
        // join the old job and get its answer, as askers during a running check do.
        while (ErrorReportHelper::m_checker && !ErrorReportHelper::m_checker->hasEnded())
            runEventLoopFor(10);
        // The expectation above does not stop the test, so a timeout yields null here and callers
        // assert the pointer before using it.
        return sink.checks.empty() ? nullptr : sink.checks.front();
    }
};

// Counts the stored reports through the list query; the sort column and direction do not affect
// the number.
size_t rows(ErrorReportManager& store)
{
    wxVariantHashArray list;
    return store.GetReportList(list, "time", false);
}
} // namespace

TEST(ReportUploadAnswer, EachAnswerGivesItsOutcome)
{
    // Rows fall into four groups: the ok code, the two refusal codes, answers whose retcode is
    // unknown, absent or not a text, and the empty answer. A number such as 7 is a bad answer, not
    // a refusal.
    const struct
    {
        const char* answer;
        ReportUploadResult::Outcome outcome;
        const char* text;
        // The literals are raw, so \n in the first row is a JSON escape: the decoded link ends
        // with a line break and the expected text shows that it is trimmed.
        const char* link;
    } cases[] = {
        {R"({"retcode":"ok","link":"http://s/r/7\n","key":"k7"})", ReportUploadResult::Accepted, "",
         "http://s/r/7"},
        {R"({"retcode":"upload_error"})", ReportUploadResult::Refused, "The upload was failed.", ""},
        {R"({"retcode":"bad_extension"})", ReportUploadResult::Refused, "The upload was failed.", ""},
        {R"({"retcode":"what"})", ReportUploadResult::BadAnswer, "Bad server response.", ""},
        {R"({"link":"http://s"})", ReportUploadResult::BadAnswer, "Bad server response.", ""},
        {R"(["ok"])", ReportUploadResult::BadAnswer, "Bad server response.", ""},
        {R"({"retcode":7})", ReportUploadResult::BadAnswer, "Bad server response.", ""},
        {"<html>", ReportUploadResult::BadAnswer, "Bad server response.", ""},
        {"", ReportUploadResult::NoAnswer, "The server is not responding.", ""},
    };
    for (const auto& c : cases)
    {
        const ReportUploadResult result = ReportUploadResult::Read(c.answer);
        EXPECT_EQ(result.outcome, c.outcome) << c.answer;
        EXPECT_EQ(result.FailureText(), c.text) << c.answer;
        EXPECT_EQ(result.link, c.link) << c.answer;
    }
    // Acceptance and link are judged apart: an ok answer with a file: address has a link but no
    // web link.
    EXPECT_FALSE(ReportUploadResult::Read(R"({"retcode":"ok","link":"file:///etc/passwd"})").HasWebLink());
    EXPECT_TRUE(ReportUploadResult::Read(R"({"retcode":"ok","link":"https://s/r"})").HasWebLink());
}

TEST(ReportUploadAnswer, OnlyAnAcceptedReportIsStoredAndEveryAnswerIsLoggedLiterally)
{
    TempDir dir;
    ErrorReportManager store;
    store.LoadFile(dir.file("reports.db"));
    LogCapture log;
    // The text holds printf conversions. It has to reach the log as an argument, since used as a
    // format it would read arguments that do not exist.
    ReportUploadResult::Handle(R"({"retcode":"upload_error","x":"%s%n"})", &store, wxDateTime::Now());
    ReportUploadResult::Handle("", &store, wxDateTime::Now());
    // Neither the refusal nor the empty answer added a row.
    EXPECT_EQ(rows(store), 0u);
    EXPECT_EQ(log.count(R"(resp={"retcode":"upload_error","x":"%s%n"})"), 1);
    const ReportUploadResult ok = ReportUploadResult::Handle(
        R"({"retcode":"ok","link":"http://s/r/1\n","key":"k'1"})", &store, wxDateTime::Now());
    EXPECT_EQ(ok.outcome, ReportUploadResult::Accepted);
    // A null store is allowed for an accepted answer; the count of one below shows that k2 went
    // nowhere.
    ReportUploadResult::Handle(R"({"retcode":"ok","link":"http://s/r/2","key":"k2"})", nullptr,
                               wxDateTime::Now());
    wxVariantHashArray list;
    ASSERT_EQ(store.GetReportList(list, "time", false), 1u);
    EXPECT_EQ(list[0]["url"].GetString(), "http://s/r/1");
    // The quote in the key survives storage unchanged.
    EXPECT_EQ(list[0]["key"].GetString(), "k'1");
}

TEST(ReportStatusAnswer, ChangesAreComparedWithTheStoredStates)
{
    // Outer key is the report's key from the service; the id inside is the number under which the
    // result files the state.
    wxVariantHashHash stored;
    auto report = [&](const char* key, long id, long status, long cc, long ac) {
        wxVariantHash& r = stored[key];
        r["id"] = wxVariant(id);
        r["url"] = wxVariant(wxString("http://s/") + key);
        r["status"] = wxVariant(status);
        r["comments"] = wxVariant(cc);
        r["attachments"] = wxVariant(ac);
    };
    // The pairs to compare are: a goes from 2 to 3 comments and is changed; b drops from 2 to 1
    // and d from 5 to 1 attachments, and neither is. A lower count is taken over but is no news.
    report("a", 1, 3, 2, 0);
    report("b", 2, 3, 2, 0);
    report("c", 3, 0, 0, 0);
    report("d", 4, 0, 0, 5);
    // This report stores its status as text and has no counts, so the comparison must cope with
    // "2" against "2" and with missing values.
    stored["e"]["id"] = wxVariant(5L);
    stored["e"]["status"] = wxVariant("2");
    // The J delimiter is needed because the colour value ends in a bracket followed by a quote,
    // which would close a plain raw string.
    const std::string answer = R"J({"statusdesc":{"5":{"title":"Fixed","color":"rgba(0,128,0,255)"}},
        "statuses":[{"key":"a","status":3,"cc":3,"ac":0},{"key":"b","status":"3","cc":"1","ac":0},
                    {"key":"c","status":0,"cc":0,"ac":0},{"key":"d","status":0,"cc":0,"ac":1},
                    {"key":"e","status":"2"},{"key":"zz","status":0},{"key":"yy","status":9}]})J";
    ReportCheckResult result;
    ASSERT_TRUE(ReadReportStatusAnswer(answer, stored, result));
    const struct
    {
        int id;
        bool changed;
        long comments;
    } expected[] = {{1, true, 3}, {2, false, 1}, {3, false, 0}, {4, false, 0}, {5, false, 0}};
    for (const auto& e : expected)
    {
        wxVariantHash& state = result.states[e.id];
        EXPECT_EQ(state["changed"].GetBool(), e.changed) << e.id;
        EXPECT_EQ(state["comments"].GetLong(), e.comments) << e.id;
    }
    // The answer carries no address, so this one was copied from the stored report.
    EXPECT_EQ(result.states[1]["url"].GetString(), "http://s/a");
    // Unknown keys are compared with an empty report and filed under id 0; the later one replaces.
    EXPECT_EQ(result.states[0]["key"].GetString(), "yy");
    EXPECT_TRUE(result.states[0]["changed"].GetBool());
    // The overall flag is set as soon as one state changed.
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(result.statusDescs[5]["title"].GetString(), "Fixed");

    // Starts from a filled result to show what a second reading keeps: the states and the flag are
    // replaced, while the descriptions are merged, so entry 5 outlives an empty statusdesc.
    ReportCheckResult next = result;
    ASSERT_TRUE(ReadReportStatusAnswer(R"({"statusdesc":{},"statuses":[]})", stored, next));
    EXPECT_TRUE(next.states.empty());
    EXPECT_FALSE(next.changed);
    EXPECT_EQ(next.statusDescs[5]["color"].GetString(), "rgba(0,128,0,255)");
}

TEST(ReportStatusAnswer, AnswersOfAnotherShapeAreRefused)
{
    for (const char* answer :
         {"", "nonsense", "[]", R"({"statusdesc":[],"statuses":[]})", R"({"statusdesc":{},"statuses":{}})",
          R"({"statuses":[]})", "{\"statusdesc\":{"})
    {
        // One state is planted beforehand, so a reader that cleared the result before refusing the
        // answer would leave 0 states instead of 1.
        ReportCheckResult result;
        result.states[1]["key"] = wxVariant("kept");
        EXPECT_FALSE(ReadReportStatusAnswer(answer, wxVariantHashHash(), result)) << answer;
        EXPECT_EQ(result.states.size(), 1u) << answer;
    }
    // Members of the wrong type read as empty texts and zeros, never crash.
    ReportCheckResult result;
    // Only the two outer members must have the right shape: statusdesc an object, statuses an
    // array. Odd entries inside them do not make the answer fail.
    EXPECT_TRUE(
        ReadReportStatusAnswer(R"({"statusdesc":{"x":5,"7":{"title":[1]}},"statuses":[1,{"key":{}}]})",
                               wxVariantHashHash(), result));
}

TEST(ReportUpload, TheServiceReceivesThePackageAndItsStatus)
{
    Service s;
    const wxString package = s.dir.write("Report-2014.03.07-18.05.09.zip", std::string(300000, 'z'));
    for (long status : {0L, 12L})
    {
        const ReportUploadResult result = ReportUploadResult::Read(s.upload(package, status));
        EXPECT_EQ(result.outcome, ReportUploadResult::Accepted);
        EXPECT_TRUE(result.HasWebLink());
        EXPECT_FALSE(result.link.EndsWith("\n"));
        // The fields are compared as a whole. The name is sent without its folder, although the
        // uploader was given the path.
        EXPECT_EQ(TempDir::read(s.server.workFile("received-fields.txt")),
                  "filename=Report-2014.03.07-18.05.09.zip\nstatus=" + std::to_string(status) + "\n");
        EXPECT_EQ(TempDir::read(s.server.workFile("received.zip")), std::string(300000, 'z'));
    }
}

TEST(ReportUpload, RefusalsGarbageAndSilenceGiveTheirMessages)
{
    // The silent case ends only by the timeout, so a short one is used here.
    Service s(2);
    const wxString package = s.dir.write("Report-2014.03.07-18.05.09.zip", "PK");
    const struct
    {
        const char* mode;
        const char* text;
    } cases[] = {{"upload_error", "The upload was failed."},
                 {"bad_extension", "The upload was failed."},
                 {"garbage", "Bad server response."},
                 {"nothing", "The server is not responding."},
                 {"silent", "The server is not responding."}};
    for (const auto& c : cases)
    {
        s.mode(c.mode);
        // The real store is passed, so the row count after the loop covers all five modes.
        const ReportUploadResult result =
            ReportUploadResult::Handle(s.upload(package, 0), &s.store, wxDateTime::Now());
        EXPECT_EQ(result.FailureText(), c.text) << c.mode;
    }
    EXPECT_EQ(rows(s.store), 0u);
}

TEST(ReportUpload, AnEmptyOrMissingPackageIsRefusedBeforeAnythingIsSent)
{
    Service s;
    Sink sink;
    ReportUploader uploader(&sink, 16);
    // Refusal is the immediate return value: no event loop is pumped and no final event is
    // awaited.
    EXPECT_FALSE(uploader.UploadFiles(wxString(), 0));
    EXPECT_FALSE(uploader.UploadFiles(s.dir.file("gone.zip"), 0));
    EXPECT_FALSE(wxFileName::FileExists(s.server.workFile("received-fields.txt")));
}

TEST(ReportUpload, AnUntrustedCertificateSendsNothing)
{
    Service s(15, true, false);
    const wxString package = s.dir.write("Report-2014.03.07-18.05.09.zip", "PK");
    // The job itself starts and ends normally, which upload() expects; the failed connection shows
    // only as an empty answer.
    EXPECT_EQ(ReportUploadResult::Read(s.upload(package, 0)).outcome, ReportUploadResult::NoAnswer);
    EXPECT_FALSE(wxFileName::FileExists(s.server.workFile("received-fields.txt")));
}

TEST(ReportUpload, AReportNeverTravelsOverPlainHttp)
{
    // A report carries the user's logs and configuration: a plain http service, and an https one that
    // sends the form on to plain http, get nothing, and neither does the status check.
    for (const bool redirected : {false, true})
    {
        SCOPED_TRACE(redirected ? "redirected from https to http" : "plain http");
        // A new fixture for both rounds, so a file left by the first cannot be mistaken for a
        // request of the second. Its https address is replaced before a job starts.
        Service s;
        ErrorReportDesc::SetServer(redirected ? s.server.secureBase() + "/redirecthttp/quordesk/bugreports/"
                                              : s.server.base() + "/quordesk/bugreports/");
        const wxString package = s.dir.write("Report-2014.03.07-18.05.09.zip", "PK");
        EXPECT_EQ(ReportUploadResult::Read(s.upload(package, 0)).outcome, ReportUploadResult::NoAnswer);
        EXPECT_FALSE(wxFileName::FileExists(s.server.workFile("received-fields.txt")));

        s.store.AddReport("https://s/r/1", wxDateTime::Now(), wxVariant("K1"));
        // A valid answer lies ready, so a request that did get through would make the check
        // succeed and the test fail.
        s.server.writeWorkFile("reports-status.json", R"({"statusdesc":{},"statuses":[]})");
        auto checked = s.check();
        ASSERT_TRUE(checked);
        EXPECT_FALSE(checked->ok);
        EXPECT_FALSE(wxFileName::FileExists(s.server.workFile("status-request.txt")));
    }
}

TEST(ReportUpload, CancelEndsARunningUploadAndPostsNothing)
{
    // The longer timeout keeps the upload from ending by itself before it is cancelled.
    Service s(30);
    s.mode("silent");
    const wxString package = s.dir.write("Report-2014.03.07-18.05.09.zip", "PK");
    Sink sink;
    auto uploader = std::make_unique<ReportUploader>(&sink, 16);
    ASSERT_TRUE(uploader->UploadFiles(package, 0));
    // Waits until the server has the form, so the cancel hits an upload in flight and not one
    // still starting.
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return wxFileName::FileExists(s.server.workFile("received-fields.txt")); }, 30000));
    uploader->Cancel();
    // Checked without pumping the loop: Cancel returns only when the job has ended.
    EXPECT_TRUE(uploader->hasEnded());
    uploader.reset();
    // Gives an event that was already queued the chance to arrive, otherwise the next line would
    // prove little.
    runEventLoopFor(50);
    EXPECT_FALSE(sink.ended);
}

TEST(ReportCheck, StatesFetchedForAllStoredKeysAndWrittenBackShowNoChange)
{
    Service s;
    s.store.AddReport("http://s/r/1", wxDateTime::Now(), wxVariant("K1"));
    s.store.AddReport("http://s/r/2", wxDateTime::Now(), wxVariant("K2"));
    s.server.writeWorkFile("reports-status.json",
                           R"J({"statusdesc":{"5":{"title":"Fixed","color":"rgba(0,128,0,255)"}},
                               "statuses":[{"key":"K1","status":5,"cc":2,"ac":0},{"key":"K2","status":0,"cc":0,"ac":0}]})J");
    auto first = s.check();
    ASSERT_TRUE(first && first->ok);
    // The request is the stored keys joined by line breaks, without one at the end.
    EXPECT_EQ(TempDir::read(s.server.workFile("status-request.txt")), "K1\nK2");
    EXPECT_TRUE(first->changed);
    int changed = 0;
    for (const auto& state : first->states)
    {
        // The result is const, so its maps are read with find; operator[] would insert. The
        // boolean adds 1 for K1 and 0 for K2, whose values are all still zero.
        changed += state.second.find("changed")->second.GetBool();
        wxVariantHash values;
        for (const char* name : {"status", "comments", "attachments"})
            values[name] = state.second.find(name)->second;
        // Writing the three values back under the report's id is what makes the second check find
        // nothing new; the check does not do it.
        s.store.UpdateReport(state.first, values);
    }
    EXPECT_EQ(changed, 1);
    auto second = s.check();
    ASSERT_TRUE(second && second->ok);
    EXPECT_FALSE(second->changed);
    EXPECT_NE(first.get(), second.get());
    EXPECT_TRUE(first->changed); // the earlier event's result is its own
}

TEST(ReportCheck, AFailedCheckIsReportedAndAWithdrawnHandlerGetsNothing)
{
    Service s;
    s.store.AddReport("http://s/r/1", wxDateTime::Now(), wxVariant("K1"));
    s.server.writeWorkFile("reports-status.json", "not json");
    auto failed = s.check();
    // A failure still posts a result, with ok false, so an asker is not left waiting.
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->ok);

    s.server.writeWorkFile("reports-status-late", "");
    Sink gone;
    ErrorReportHelper::Check(&gone, &s.store, 1);
    // Withdrawing does not end the job, which the loop below waits for. The sink stays alive, so a
    // stray event would be recorded.
    ErrorReportHelper::Withdraw(&gone);
    while (!ErrorReportHelper::m_checker->hasEnded())
        runEventLoopFor(10);
    runEventLoopFor(50);
    EXPECT_TRUE(gone.checks.empty());

    Sink noStore;
    ErrorReportHelper::Check(&noStore, nullptr, 1);
    // Without a store the asker still gets a failed result through an event.
    ASSERT_TRUE(runEventLoopUntil([&] { return !noStore.checks.empty(); }, 20000));
    EXPECT_FALSE(noStore.checks[0]->ok);
}

TEST(ReportCheck, AnAskerWhileACheckRunsGetsTheSameAnswer)
{
    Service s;
    s.store.AddReport("http://s/a", wxDateTime::Now(), wxVariant("K1"));
    s.server.writeWorkFile("reports-status.json",
                           R"({"statusdesc":{},"statuses":[{"key":"K1","status":1}]})");
    s.server.writeWorkFile("reports-status-late", "");
    Sink first;
    Sink second;
    ErrorReportHelper::Check(&first, &s.store, 1);
    // Joins the running job even though its last argument differs from the first asker's.
    ErrorReportHelper::Check(&second, &s.store, 7);
    ASSERT_TRUE(runEventLoopUntil([&] { return !first.checks.empty() && !second.checks.empty(); }, 30000));
    // Compares pointers: both askers share one result object.
    EXPECT_EQ(first.checks[0], second.checks[0]);
    EXPECT_TRUE(second.checks[0]->ok);
    EXPECT_TRUE(second.checks[0]->changed);
}
