// Feeds arbitrary bytes to the reader of the service's report states, compared with a fixture of stored
// reports: it never crashes, a refused answer leaves the earlier states alone, and every state it keeps is
// complete and says whether it changed. Two answers for one stored id keep the later one, while the change
// flag still counts the earlier: a kept state that changed implies the flag, not the other way round.
#include "errorreport/ReportAnswers.h"
#include "fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
wxVariantHashHash fixture()
{
    wxVariantHashHash stored;
    const char* keys[] = {"K1", "K2", "3", ""};
    long id = 1;
    for (const char* key : keys)
    {
        wxVariantHash& report = stored[key];
        report["id"] = wxVariant(id);
        report["url"] = wxVariant(wxString("http://s/") + key);
        report["status"] = id == 2 ? wxVariant("open") : wxVariant(id);
        report["comments"] = wxVariant(id * 2);
        report["attachments"] = wxVariant(0L);
        ++id;
    }
    return stored;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const wxVariantHashHash stored = fixture();
    const std::string answer(reinterpret_cast<const char*>(data), size);
    ReportCheckResult result;
    result.states[99]["key"] = wxVariant("earlier");
    if (!ReadReportStatusAnswer(answer, stored, result))
    {
        if (result.states.size() != 1 || result.ok)
            abort();
        return 0;
    }
    bool anyChanged = false;
    for (auto& state : result.states)
    {
        for (const char* name : {"key", "url", "status", "comments", "attachments", "changed"})
            if (state.second.find(name) == state.second.end())
                abort();
        anyChanged = anyChanged || state.second["changed"].GetBool();
    }
    if ((anyChanged && !result.changed) || !result.ok)
        abort();
    return 0;
}
