// Loading tile images on worker threads. A ContentLoaderManager keeps a queue of query bags, runs at most
// a fixed number at once, each on its own DownloaderProcess, retries incomplete runs a bounded number of
// times and hands every final result to its handler as a DownloadingStatusEvent on the GUI thread.
//
// Bag keys: "url_desc" (URLDesc, web input), "filepath" (file input), "imagetype" (long, PNG when absent);
// results "id", "resultType", "resultCode" (web), "image" (wxImage), "tryCount". Result types: 0 incomplete
// run, 1 loaded, 2 not found, 3 not an image of the type, 4 other status or no answer, 5 file missing,
// 6 forbidden. A run that outlives the time-out is cancelled (never killed) and its query dropped.
#pragma once

#include "common/GeneralEvent.h"
#include "common/Observable.h"
#include "common/ProcessBase.h"
#include "common/wxVariantHash.h"
#include "web/HttpClient.h"

#include <wx/event.h>
#include <wx/image.h>
#include <wx/timer.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

enum TileResult
{
    TILE_INCOMPLETE = 0,
    TILE_LOADED = 1,
    TILE_NOT_FOUND = 2,
    TILE_UNDECODABLE = 3,
    TILE_NO_ANSWER = 4,
    TILE_FILE_MISSING = 5,
    TILE_FORBIDDEN = 6,
};

/// The checks a tile's bytes pass before they are decoded.
class TileImage
{
public:
    /// Longest tile file or body taken.
    static constexpr size_t MaxBytes = 2u * 1024u * 1024u;
    /// Widest and tallest tile taken, read from the header before decoding.
    static constexpr int MaxSide = 1024;

    /// Width and height from a PNG, JPEG or GIF header of that type; false when the bytes are not one.
    static bool ReadSize(const std::string& bytes, long type, int& width, int& height);
    /// Decodes bytes that are an image of `type` within the bounds above; false otherwise.
    static bool Decode(const std::string& bytes, long type, wxImage& image);
};

/// What one run does with a query bag. Implementations hold no state: one serves every thread.
class ContentLoaderBase
{
public:
    virtual ~ContentLoaderBase() = default;
    /// Fills the result keys into the bag; `client` is the run's own, cancelled when the run must end.
    virtual bool Load(wxVariantHash& query, HttpClient& client) = 0;
};

/// A GET of "url_desc" with the program's user agent.
class ImageContentLoaderCurl : public ContentLoaderBase
{
public:
    bool Load(wxVariantHash& query, HttpClient& client) override;
};

/// Reads "filepath".
class ImageContentLoaderFile : public ContentLoaderBase
{
public:
    bool Load(wxVariantHash& query, HttpClient& client) override;
};

/// One worker for one query.
class DownloaderProcess : public ProcessBase, public Observable
{
public:
    DownloaderProcess(int id, ContentLoaderBase* loader, const wxVariantHash& query, int timeoutMs);
    ~DownloaderProcess() override;

    bool process() override;
    void finished() override;
    /// More than `ms` milliseconds since the start of the current run.
    bool IsTimeOuted(int ms) const;
    /// Ends a running transfer soon; the worker then ends by itself.
    void cancel() { m_client.cancel(); }

    int m_id;
    std::atomic<int> m_runCount{0};

private:
    ContentLoaderBase* m_loader;
    wxVariantHash m_data;
    std::atomic<int64_t> m_startTime;
    HttpClient m_client;
};

class ContentLoaderManager : public wxEvtHandler, public ObserverBase
{
public:
    /// Starts its timer at once; results go to `handler` with `id` as the event id. Owns `loader`.
    ContentLoaderManager(int id, ContentLoaderBase* loader, wxEvtHandler* handler, int maxThreads,
                         int intervalMs);
    ~ContentLoaderManager() override;

    void AddQuery(const wxVariantHash& query);
    /// Worker side: posts the result bag to this manager.
    void notify(wxVariantHash& bag) override;

    size_t QueuedCount() const { return m_queries.size(); }
    size_t WorkerCount() const { return m_processes.size() + m_retiring.size(); }
    /// Workers started since construction.
    int StartedCount() const { return m_started; }

    int m_maxTries = 5;
    int m_timeout = 5000;

private:
    void OnTimer(wxTimerEvent& event);
    void OnContentProgressEnd(DownloadingStatusEvent& event);
    /// Forgets a worker: its transfer is cancelled and it is deleted once its thread has ended.
    void RemoveProcess(int id);
    /// Deletes the cancelled workers whose thread has ended.
    void Reap();

    int m_id;
    std::unique_ptr<ContentLoaderBase> m_loader;
    wxEvtHandler* m_handler;
    int m_maxThreads;
    std::vector<wxVariantHash> m_queries;
    std::map<int, std::unique_ptr<DownloaderProcess>> m_processes;
    std::vector<std::unique_ptr<DownloaderProcess>> m_retiring;
    wxTimer m_timer;
    int m_started = 0;
};
