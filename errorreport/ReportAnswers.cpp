#include "errorreport/ReportAnswers.h"

#include "common/Logger.h"
#include "common/TextChars.h"
#include "errorreport/ErrorReportManager.h"
#include "web/HttpClient.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {
// The service answers a few kilobytes; anything far larger is no answer of it.
const size_t kMaxAnswer = 4u * 1024u * 1024u;

json parse(const std::string& text)
{
    if (text.size() > kMaxAnswer)
        return json(json::value_t::discarded);
    return json::parse(text, nullptr, false);
}

/// A member "as text": a string itself, a number its decimal text, anything else empty.
wxString asText(const json& object, const char* name)
{
    if (!object.is_object())
        return wxString();
    auto found = object.find(name);
    if (found == object.end())
        return wxString();
    if (found->is_string())
        return TextChars::fromUtf8(found->get_ref<const std::string&>());
    if (found->is_number_integer() || found->is_number_unsigned())
        return TextChars::fromUtf8(found->dump());
    if (found->is_number_float())
        return TextChars::fromUtf8(found->dump());
    return wxString();
}

long textToLong(wxString text)
{
    long value = 0;
    return text.Trim().Trim(false).ToLong(&value) ? value : 0;
}

long asNumber(const json& object, const char* name)
{
    return textToLong(asText(object, name));
}

long storedNumber(const wxVariantHash& record, const char* name)
{
    auto found = record.find(name);
    if (found == record.end() || found->second.IsNull())
        return 0;
    if (found->second.GetType() == "long")
        return found->second.GetLong();
    return textToLong(found->second.MakeString());
}

bool storedStatusDiffers(const wxVariantHash& record, long status)
{
    auto found = record.find("status");
    if (found == record.end() || found->second.IsNull())
        return true;
    if (found->second.GetType() == "long")
        return found->second.GetLong() != status;
    long value = 0;
    if (!found->second.MakeString().ToLong(&value))
        return true;
    return value != status;
}
} // namespace

ReportUploadResult ReportUploadResult::Read(const std::string& answer)
{
    ReportUploadResult result;
    if (answer.empty())
        return result;
    result.outcome = BadAnswer;
    const json value = parse(answer);
    const wxString code = asText(value, "retcode");
    if (code == "ok")
    {
        result.outcome = Accepted;
        result.link = asText(value, "link");
        result.link.Trim(true);
        result.key = asText(value, "key");
    }
    else if (code == "upload_error" || code == "bad_extension")
        result.outcome = Refused;
    return result;
}

ReportUploadResult ReportUploadResult::Handle(const std::string& answer, ErrorReportManagerIF* store,
                                              const wxDateTime& now)
{
    // The answer is outside text: logged literally, never as a format.
    Logger::log(LOG_MESSAGE, "resp=" + TextChars::fromUtf8(answer.c_str(), answer.size()));
    ReportUploadResult result = Read(answer);
    if (result.outcome == Accepted && store)
        store->AddReport(result.link, now, wxVariant(result.key));
    return result;
}

wxString ReportUploadResult::FailureText() const
{
    switch (outcome)
    {
    case Accepted:
        return wxString();
    case Refused:
        return "The upload was failed.";
    case BadAnswer:
        return "Bad server response.";
    case NoAnswer:
        break;
    }
    return "The server is not responding.";
}

bool ReportUploadResult::HasWebLink() const
{
    return HttpClient::IsWebUrl(link);
}

bool ReadReportStatusAnswer(const std::string& answer, const wxVariantHashHash& stored,
                            ReportCheckResult& result)
{
    const json value = parse(answer);
    if (!value.is_object())
        return false;
    auto descs = value.find("statusdesc");
    auto statuses = value.find("statuses");
    if (descs == value.end() || !descs->is_object() || statuses == value.end() || !statuses->is_array())
        return false;

    for (auto item = descs->begin(); item != descs->end(); ++item)
    {
        wxVariantHash& desc =
            result.statusDescs[static_cast<int>(textToLong(TextChars::fromUtf8(item.key())))];
        desc["title"] = wxVariant(asText(item.value(), "title"));
        desc["color"] = wxVariant(asText(item.value(), "color"));
    }

    result.states.clear();
    result.changed = false;
    static const wxVariantHash empty;
    for (const json& element : *statuses)
    {
        const wxString key = asText(element, "key");
        const long status = asNumber(element, "status");
        auto found = stored.find(key);
        const wxVariantHash& report = found == stored.end() ? empty : found->second;
        wxVariantHash state;
        state["key"] = wxVariant(key);
        auto url = report.find("url");
        state["url"] = url == report.end() ? wxVariant() : url->second;
        const long cc = asNumber(element, "cc");
        const long ac = asNumber(element, "ac");
        state["status"] = wxVariant(status);
        state["comments"] = wxVariant(cc);
        state["attachments"] = wxVariant(ac);
        const bool changed = storedStatusDiffers(report, status) || storedNumber(report, "comments") < cc ||
                             storedNumber(report, "attachments") < ac;
        state["changed"] = wxVariant(changed);
        result.changed = result.changed || changed;
        result.states[static_cast<int>(storedNumber(report, "id"))] = state;
    }
    result.ok = true;
    return true;
}
