/*
 * Loads tiles from a server or a cache file on worker objects and decodes them under strict size
 * limits. A ContentLoaderManager queues queries, and its timer starts a DownloaderProcess for each
 * while a slot is free. The process runs the loader on its own copy of the query, which comes back
 * through notify as a pending event. OnContentProgressEnd then either queues the query again or
 * forwards the result to the handler. Picture bytes pass a header check before a decoder sees
 * them, and GIF files are decoded here in full.
 */
#include "gps/ui/TileLoaders.h"

#include "common/AtomicFile.h"
#include "common/Logger.h"
#include "common/QuietWxLog.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <mutex>
#include <vector>

namespace {
int64_t nowMs()
{
    return wxGetUTCTimeMillis().GetValue();
}

long longOf(const wxVariantHash& bag, const char* key, long fallback)
{
    auto found = bag.find(key);
    return found == bag.end() ? fallback : found->second.GetLong();
}

// The caller checks that 4 bytes exist from `at`. The casts to uint8_t matter where char is
// signed: a byte such as 0x80 would otherwise be widened as a negative number.
uint32_t be32(const std::string& b, size_t at)
{
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}

unsigned be16(const std::string& b, size_t at)
{
    return (unsigned(uint8_t(b[at])) << 8) | unsigned(uint8_t(b[at + 1]));
}

unsigned le16(const std::string& b, size_t at)
{
    return (unsigned(uint8_t(b[at + 1])) << 8) | unsigned(uint8_t(b[at]));
}

// Walks from segment to segment until a frame header gives the size, without decoding any picture
// data.
bool jpegSize(const std::string& b, int& width, int& height)
{
    if (b.size() < 4 || uint8_t(b[0]) != 0xFF || uint8_t(b[1]) != 0xD8)
        return false;
    size_t at = 2;
    while (at + 4 <= b.size())
    {
        if (uint8_t(b[at]) != 0xFF)
            return false;
        const uint8_t marker = uint8_t(b[at + 1]);
        // A marker may be preceded by extra 0xFF fill bytes, so only one byte is skipped here.
        if (marker == 0xFF)
        {
            ++at;
            continue;
        }
        // These markers stand alone and have no length field.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
        {
            at += 2;
            continue;
        }
        const unsigned length = be16(b, at + 2);
        if (length < 2)
            return false;
        // 0xC4, 0xC8 and 0xCC lie in the frame range but do not start a frame, so their bytes must
        // not be read as a size.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
        {
            // Marker 2, length 2, sample precision 1, height 2 and width 2 make the 9 bytes
            // needed.
            if (at + 9 > b.size())
                return false;
            height = static_cast<int>(be16(b, at + 5));
            width = static_cast<int>(be16(b, at + 7));
            return true;
        }
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16 is
        // followed by the next marker at 20.
        at += 2 + length;
    }
    return false;
}

/// Skips a run of GIF data sub-blocks from `at`; false when the bytes end first.
bool skipGifBlocks(const std::string& b, size_t& at)
{
    while (at < b.size())
    {
        const size_t length = uint8_t(b[at]);
        // Moves past the length byte and the data. A length that points beyond the end leaves the
        // loop and gives false; a zero length ends the run with `at` behind it.
        at += 1 + length;
        if (length == 0)
            return at <= b.size();
    }
    return false;
}

/// Every frame of a GIF lies inside the MaxSide square (the decoder sizes its buffers by the frames).
bool gifFramesBounded(const std::string& b)
{
    if (b.size() < 13)
        return false;
    // The signature takes 6 bytes and the screen descriptor 7.
    size_t at = 13;
    // The low three bits n stand for 2^(n+1) colours of 3 bytes: n = 7 gives 256 colours, or 768
    // bytes.
    if (uint8_t(b[10]) & 0x80)
        at += 3u << ((uint8_t(b[10]) & 7) + 1);
    int frames = 0;
    while (at < b.size())
    {
        const uint8_t kind = uint8_t(b[at]);
        if (kind == 0x3B)
            return frames > 0;
        if (kind == 0x21)
        {
            at += 2;
            if (!skipGifBlocks(b, at))
                return false;
        }
        else if (kind == 0x2C)
        {
            if (at + 10 > b.size())
                return false;
            const unsigned left = le16(b, at + 1), top = le16(b, at + 3);
            const unsigned width = le16(b, at + 5), height = le16(b, at + 7);
            if (width < 1 || height < 1 || left + width > unsigned(TileImage::MaxSide) ||
                top + height > unsigned(TileImage::MaxSide))
                return false;
            const uint8_t flags = uint8_t(b[at + 9]);
            at += 10;
            if (flags & 0x80)
                at += 3u << ((flags & 7) + 1);
            // The same range of code sizes that gifPixels accepts.
            if (at >= b.size() || uint8_t(b[at]) < 2 || uint8_t(b[at]) > 11)
                return false;
            at += 1; // the LZW code size
            if (!skipGifBlocks(b, at) || ++frames > 64)
                return false;
        }
        else
            return false;
    }
    // A file without its trailer is cut short.
    return false;
}

/// The LZW codes of a GIF frame's data into `count` palette indices; false for a code outside the table or
/// data that ends before the frame is full.
bool gifPixels(const std::vector<uint8_t>& data, int minSize, size_t count, std::vector<uint8_t>& out)
{
    if (minSize < 2 || minSize > 11)
        return false;
    constexpr int TableSize = 4096;
    const int clear = 1 << minSize;
    const int end = clear + 1;
    // Each table entry is a string stored as the code of its beginning plus one last byte. With
    // minSize 8 the literals are 0 to 255, clear is 256, end is 257, the first free entry is 258
    // and codes start 9 bits wide.
    std::vector<uint16_t> prefix(TableSize);
    std::vector<uint8_t> suffix(TableSize);
    std::vector<uint8_t> stack(TableSize + 1);
    for (int i = 0; i < clear; ++i)
        suffix[size_t(i)] = uint8_t(i);
    int size = minSize + 1;
    int next = clear + 2;
    int previous = -1;
    uint8_t first = 0;
    uint32_t bits = 0;
    int held = 0;
    size_t at = 0;
    out.clear();
    out.reserve(count);
    while (out.size() < count)
    {
        while (held < size)
        {
            if (at >= data.size())
                return false;
            // Codes are packed from the lowest bit up and may cross byte borders. At most 11 bits
            // are waiting when a byte is added, so 32 bits are plenty.
            bits |= uint32_t(data[at++]) << held;
            held += 8;
        }
        const int code = int(bits & ((1u << size) - 1));
        bits >>= size;
        held -= size;
        if (code == clear)
        {
            size = minSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end)
            break;
        // The first code after a clear adds no table entry. It has to be a literal, since the
        // table is empty again.
        if (previous < 0)
        {
            if (code > clear)
                return false;
            out.push_back(uint8_t(code));
            first = uint8_t(code);
            previous = code;
            continue;
        }
        if (code > next || (code == next && next >= TableSize))
            return false;
        size_t depth = 0;
        int walk = code;
        // The code may name the entry that this very step creates: the previous string plus its
        // own first byte. With minSize 2, the codes 1 and 6 after a clear give 1 and then 1 1,
        // because 6 is the first free entry.
        if (code == next)
        {
            stack[depth++] = first;
            walk = previous;
        }
        // An entry's prefix is a lower code, so the walk ends at a literal. It yields the string
        // backwards, which is why a stack turns it round.
        while (walk >= clear)
        {
            stack[depth++] = suffix[size_t(walk)];
            walk = prefix[size_t(walk)];
        }
        stack[depth++] = uint8_t(walk);
        first = uint8_t(walk);
        while (depth > 0 && out.size() < count)
            out.push_back(stack[--depth]);
        if (next < TableSize)
        {
            prefix[size_t(next)] = uint16_t(previous);
            suffix[size_t(next)] = first;
            // The width grows once the next free entry needs another bit: with 3-bit codes, when
            // `next` goes from 7 to 8. It stays at 12 bits when the table is full.
            if (++next == (1 << size) && size < 12)
                ++size;
        }
        previous = code;
    }
    // An end code that arrives before the frame is full makes the result false.
    return out.size() == count;
}

/// The first frame of a GIF that gifFramesBounded accepted, decoded here rather than by the window
/// library, whose decoder keeps the buffers of a frame whose data it finds broken; tiles are downloaded
/// bytes, so a broken one must cost nothing. A transparent index becomes transparent alpha.
bool decodeGif(const std::string& b, wxImage& image)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(b.data());
    const uint8_t* global = nullptr;
    size_t globalCount = 0;
    size_t at = 13;
    if (bytes[10] & 0x80)
    {
        globalCount = 2u << (bytes[10] & 7);
        global = bytes + at;
        at += 3 * globalCount;
    }
    int transparent = -1;
    while (at + 1 < b.size() && bytes[at] == 0x21)
    {
        const uint8_t label = bytes[at + 1];
        at += 2;
        // Behind the block size come flags, a two-byte delay and the transparent index, hence the
        // offsets 1 and 4. The last such block before the frame counts.
        if (label == 0xF9 && at + 5 <= b.size() && bytes[at] >= 4)
            transparent = (bytes[at + 1] & 1) ? bytes[at + 4] : -1;
        if (!skipGifBlocks(b, at))
            return false;
    }
    if (at + 10 > b.size() || bytes[at] != 0x2C)
        return false;
    const unsigned width = le16(b, at + 5), height = le16(b, at + 7);
    const uint8_t flags = bytes[at + 9];
    at += 10;
    const uint8_t* palette = global;
    size_t colours = globalCount;
    if (flags & 0x80)
    {
        colours = 2u << (flags & 7);
        palette = bytes + at;
        at += 3 * colours;
    }
    // `at` is already past both palettes, so finding it still inside the data proves that they lie
    // inside too. A file without any palette is refused.
    if (!palette || at >= b.size())
        return false;
    const int minSize = bytes[at++];
    // The sub-blocks are joined first because a code may begin in one and end in the next.
    std::vector<uint8_t> data;
    for (;;)
    {
        if (at >= b.size())
            return false;
        const size_t length = bytes[at++];
        if (length == 0)
            break;
        if (at + length > b.size())
            return false;
        data.insert(data.end(), bytes + at, bytes + at + length);
        at += length;
    }
    std::vector<uint8_t> pixels;
    if (!gifPixels(data, minSize, size_t(width) * height, pixels))
        return false;
    // Interlaced rows come in four passes: every 8th from 0, every 8th from 4, every 4th from 2, every 2nd
    // from 1.
    std::vector<unsigned> rows;
    rows.reserve(height);
    if (flags & 0x40)
    {
        const unsigned starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (unsigned y = starts[pass]; y < height; y += steps[pass])
                rows.push_back(y);
    }
    else
    {
        for (unsigned y = 0; y < height; ++y)
            rows.push_back(y);
    }
    // The false leaves the pixels uninitialised, which is fine as `rows` holds each line once and
    // the loop below writes every pixel.
    wxImage decoded(int(width), int(height), false);
    unsigned char* rgb = decoded.GetData();
    unsigned char* alpha = nullptr;
    if (transparent >= 0)
    {
        decoded.InitAlpha();
        alpha = decoded.GetAlpha();
    }
    for (unsigned row = 0; row < height; ++row)
        for (unsigned x = 0; x < width; ++x)
        {
            const uint8_t index = pixels[size_t(row) * width + x];
            const size_t to = size_t(rows[row]) * width + x;
            // An index beyond the palette is drawn black instead of reading past the table.
            const uint8_t* colour = index < colours ? palette + 3 * size_t(index) : nullptr;
            for (int c = 0; c < 3; ++c)
                rgb[3 * to + size_t(c)] = colour ? colour[c] : 0;
            if (alpha)
                alpha[to] = index == transparent ? 0 : 255;
        }
    image = decoded;
    return true;
}

/// wx reference counts are not atomic: an image leaves a worker as its own copy.
wxVariant copyImage(const wxVariant& variant)
{
    wxImage image;
    image << variant;
    wxVariant copy;
    copy << image.Copy();
    return copy;
}

void registerImageCopier()
{
    // Every manager's constructor comes through here, but the copier is registered a single time.
    static std::once_flag once;
    std::call_once(once, [] { RegisterVariantDeepCopier("wxImage", copyImage); });
}
} // namespace

// Reads the size from the header alone, so Decode can refuse a huge picture before memory is set
// aside for its pixels.
bool TileImage::ReadSize(const std::string& b, long type, int& width, int& height)
{
    width = height = 0;
    switch (type)
    {
    case wxBITMAP_TYPE_PNG:
        // The two sizes end at byte 24: signature 8, chunk length 4, "IHDR" 4, then width and
        // height with 4 each.
        if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0)
            return false;
        // Larger values would not fit the int results.
        if (be32(b, 16) > 0x7fffffffu || be32(b, 20) > 0x7fffffffu)
            return false;
        width = static_cast<int>(be32(b, 16));
        height = static_cast<int>(be32(b, 20));
        return true;
    case wxBITMAP_TYPE_GIF:
        if (b.size() < 10 || (b.compare(0, 6, "GIF87a") != 0 && b.compare(0, 6, "GIF89a") != 0))
            return false;
        // This is the size of the whole screen area; the frames have their own sizes, which
        // gifFramesBounded checks.
        width = static_cast<int>(le16(b, 6));
        height = static_cast<int>(le16(b, 8));
        return true;
    case wxBITMAP_TYPE_JPEG:
        return jpegSize(b, width, height);
    default:
        return false;
    }
}

bool TileImage::Decode(const std::string& bytes, long type, wxImage& image)
{
    int width = 0, height = 0;
    if (bytes.size() > MaxBytes || !ReadSize(bytes, type, width, height))
        return false;
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide)
        return false;
    if (type == wxBITMAP_TYPE_GIF)
        return gifFramesBounded(bytes) && decodeGif(bytes, image);
    QuietWxLog quiet;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxImage decoded;
    if (!decoded.LoadFile(in, static_cast<wxBitmapType>(type)) || !decoded.IsOk())
        return false;
    // Checked again on the decoded image, because the first check saw only what the header says.
    if (decoded.GetWidth() > MaxSide || decoded.GetHeight() > MaxSide)
        return false;
    image = decoded;
    return true;
}

bool ImageContentLoaderCurl::Load(wxVariantHash& query, HttpClient& client)
{
    auto found = query.find("url_desc");
    if (found == query.end())
        return false;
    URLDesc desc;
    desc << found->second;
    const long type = longOf(query, "imagetype", wxBITMAP_TYPE_PNG);
    client.setMaxBody(TileImage::MaxBytes);
    // A layer served over https is fetched over https only, never redirected to plain http; a server the
    // user gave as http in maps.xml stays his choice.
    client.setSecureOnly(HttpClient::IsSecureUrl(desc.m_host));
    const HttpResult answer = client.get(desc);
    // Stays in place for any other status and for a 200 that broke off; the manager then runs the
    // query again.
    long result = TILE_NO_ANSWER;
    if (answer.status == 403)
        result = TILE_FORBIDDEN;
    else if (answer.status == 404)
        result = TILE_NOT_FOUND;
    else if (answer.status == 200 && answer.tooLarge)
        result = TILE_UNDECODABLE;
    else if (answer.status == 200 && answer.complete)
    {
        // An empty body keeps this result but adds no image, so a receiver has to look for "image"
        // and not at the type alone.
        result = TILE_LOADED;
        if (!answer.body.empty())
        {
            wxImage image;
            if (TileImage::Decode(answer.body, type, image))
            {
                query["image"] << image;
                // The cache keeps the bytes as they came.
                query["bytes"] = wxString::From8BitData(answer.body.data(), answer.body.size());
            }
            else
                result = TILE_UNDECODABLE;
        }
    }
    query["resultCode"] = answer.status;
    query["resultType"] = result;
    return true;
}

bool ImageContentLoaderFile::Load(wxVariantHash& query, HttpClient&)
{
    auto found = query.find("filepath");
    const wxString path = found == query.end() ? wxString() : found->second.GetString();
    const long type = longOf(query, "imagetype", wxBITMAP_TYPE_PNG);
    long result = TILE_FILE_MISSING;
    if (!path.empty() && wxFileName::FileExists(path))
    {
        // From here on the file exists, so an unreadable, oversized or broken one counts as
        // undecodable, which lets MapTileManager replace it.
        result = TILE_UNDECODABLE;
        std::string bytes;
        wxImage image;
        if (AtomicFile::readAll(path, bytes, TileImage::MaxBytes) && TileImage::Decode(bytes, type, image))
        {
            query["image"] << image;
            result = TILE_LOADED;
        }
    }
    query["resultType"] = result;
    return true;
}

DownloaderProcess::DownloaderProcess(int id, ContentLoaderBase* loader, const wxVariantHash& query,
                                     int timeoutMs)
    : m_id(id), m_loader(loader), m_data(query), m_startTime(nowMs())
{
    m_data["id"] = static_cast<long>(id);
    m_data["resultType"] = static_cast<long>(TILE_INCOMPLETE);
    // The transfer ends by itself before the manager would cancel it.
    m_client.setTimeoutSeconds(std::max(1, timeoutMs / 1000 - 1));
}

DownloaderProcess::~DownloaderProcess()
{
    // Cancelling first lets a running transfer break off, so that the stop below need not wait for
    // its full time.
    m_client.cancel();
    stopForDestruction();
}

bool DownloaderProcess::process()
{
    ++m_runCount;
    m_startTime = nowMs();
    // Set before the load, so that a loader that returns without a result, as one does without
    // "url_desc", is reported as incomplete.
    m_data["resultType"] = static_cast<long>(TILE_INCOMPLETE);
    m_loader->Load(m_data, m_client);
    return false;
}

void DownloaderProcess::finished()
{
    notifyObservers(m_data);
}

bool DownloaderProcess::IsTimeOuted(int ms) const
{
    // Counts from the start of the run, since process() sets the start time anew; until then the
    // time of construction applies.
    return static_cast<int32_t>(nowMs() - m_startTime.load()) > ms;
}

ContentLoaderManager::ContentLoaderManager(int id, ContentLoaderBase* loader, wxEvtHandler* handler,
                                           int maxThreads, int intervalMs)
    : m_id(id), m_loader(loader), m_handler(handler), m_maxThreads(maxThreads), m_timer(this)
{
    registerImageCopier();
    Bind(wxEVT_TIMER, &ContentLoaderManager::OnTimer, this);
    Bind(EVT_DOWNLOADING_STATUS, &ContentLoaderManager::OnContentProgressEnd, this);
    m_timer.Start(intervalMs);
}

ContentLoaderManager::~ContentLoaderManager()
{
    m_timer.Stop();
    Unbind(EVT_DOWNLOADING_STATUS, &ContentLoaderManager::OnContentProgressEnd, this);
    // Cancel every transfer first, so that the joins below overlap.
    for (auto& entry : m_processes)
        entry.second->cancel();
    for (auto& worker : m_retiring)
        worker->cancel();
    m_processes.clear();
    m_retiring.clear();
    m_queries.clear();
    // Comes last because a worker can post its end to this handler until it has been destroyed.
    DeletePendingEvents();
}

void ContentLoaderManager::AddQuery(const wxVariantHash& query)
{
    m_queries.push_back(query);
}

void ContentLoaderManager::notify(wxVariantHash& bag)
{
    // Only posts the bag, so that OnContentProgressEnd handles it from the event queue and does
    // not remove a worker in the middle of that worker's own call.
    DownloadingStatusEvent event(m_id);
    event.SetValues(bag);
    AddPendingEvent(event);
}

void ContentLoaderManager::Reap()
{
    for (auto it = m_retiring.begin(); it != m_retiring.end();)
        if ((*it)->hasEnded())
            it = m_retiring.erase(it);
        else
            ++it;
}

// An id that is already gone is ignored, so a late result of a swept worker can still pass through
// here.
void ContentLoaderManager::RemoveProcess(int id)
{
    auto found = m_processes.find(id);
    if (found == m_processes.end())
        return;
    std::unique_ptr<DownloaderProcess> worker = std::move(found->second);
    m_processes.erase(found);
    worker->cancel();
    // The worker is parked, not destroyed, because its destructor would make the caller wait for a
    // thread that is still running. Reap drops it once it has ended.
    m_retiring.push_back(std::move(worker));
    Reap();
}

void ContentLoaderManager::OnTimer(wxTimerEvent&)
{
    // The ids are collected first, since RemoveProcess erases from the map this loop walks.
    std::vector<int> late;
    for (auto& entry : m_processes)
        if (entry.second->IsTimeOuted(m_timeout))
            late.push_back(entry.first);
    for (int id : late)
        RemoveProcess(id);
    Reap();
    while (!m_queries.empty() && static_cast<int>(WorkerCount()) < m_maxThreads)
    {
        // Each run gets its own id, so an event left over from an earlier worker cannot be taken
        // for one of the new worker.
        const int id = static_cast<int>(wxNewId());
        auto worker = std::make_unique<DownloaderProcess>(id, m_loader.get(), m_queries.front(), m_timeout);
        // Registered before the start, so that even a very quick end is heard.
        worker->m_observers.Add(this);
        m_queries.erase(m_queries.begin());
        DownloaderProcess* started = worker.get();
        m_processes[id] = std::move(worker);
        ++m_started;
        started->start(50);
    }
}

void ContentLoaderManager::OnContentProgressEnd(DownloadingStatusEvent& event)
{
    wxVariantHash bag = event.GetValues();
    if (bag.find("resultType") == bag.end() || bag.find("id") == bag.end())
    {
        Logger::log(LOG_MESSAGE, "ContentLoaderManager::notify FAIL!");
        return;
    }
    const long type = bag["resultType"].GetLong();
    const int id = static_cast<int>(bag["id"].GetLong());
    // A run the sweep cancelled is over: its query is neither run again nor reported.
    const bool swept = m_processes.find(id) == m_processes.end();
    // A swept worker that had already obtained a final result is still let through, and its tile
    // is used.
    if (swept && (type == TILE_INCOMPLETE || type == TILE_NO_ANSWER))
        return;
    switch (type)
    {
    case TILE_INCOMPLETE: {
        // The count starts at 0: with m_maxTries 2 the query runs with counts 0, 1 and 2, three
        // runs in all, and is then dropped without a report.
        const long tries = longOf(bag, "tryCount", 0);
        RemoveProcess(id);
        if (tries < m_maxTries)
        {
            bag["tryCount"] = tries + 1;
            bag.erase("id");
            bag.erase("resultType");
            AddQuery(bag);
        }
        break;
    }
    case TILE_NO_ANSWER: {
        // Run again (on a fresh worker, so that no thread is ever restarted under its own teardown)
        // until the query has had its runs.
        const long runs = longOf(bag, "runCount", 1);
        RemoveProcess(id);
        if (runs <= m_maxTries)
        {
            bag["runCount"] = runs + 1;
            bag.erase("id");
            bag.erase("resultType");
            bag.erase("resultCode");
            AddQuery(bag);
        }
        break;
    }
    case TILE_LOADED:
    case TILE_NOT_FOUND:
    case TILE_UNDECODABLE:
    case TILE_FILE_MISSING:
    case TILE_FORBIDDEN: {
        // Final results go on under the manager's own id in place of the worker's, which lets one
        // handler serve several managers.
        DownloadingStatusEvent result(m_id);
        result.SetValues(bag);
        if (m_handler)
            m_handler->AddPendingEvent(result);
        RemoveProcess(id);
        break;
    }
    default:
        break;
    }
}
