#include "firmware/config/web/ReleaseChecker.h"

#include "common/GeneralEvent.h"
#include "common/StringHelper.h"
#include "common/TextChars.h"
#include "config/ConfigBase.h"
#include "config/ConfigHelper2.h"
#include "config/QDPreferences.h"
#include "web/HttpClient.h"
#include "web/WebHelper.h"

#include <nlohmann/json.hpp>

#include <wx/event.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

std::unique_ptr<ReleaseChecker> ReleaseCheckerHelper::m_checker;

namespace {
struct ReleaseEntry
{
    long date = 0;
    bool hasFilename = false;
    std::string filename;
};

/// strtol's reading of a text of digits, held to the 32-bit range.
long releaseDateOf(const std::string& text)
{
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT32_MAX)
        value = INT32_MAX;
    if (value < INT32_MIN)
        value = INT32_MIN;
    return long(value);
}

/// False for a member of the wrong shape; a missing entry reads as date 0 without a file name.
bool readReleaseEntry(const nlohmann::json& list, const char* key, ReleaseEntry& entry)
{
    const auto found = list.find(key);
    if (found == list.end())
        return true;
    if (!found->is_object())
        return false;
    const auto dates = found->find("dates");
    if (dates != found->end())
    {
        if (dates->is_number_integer())
        {
            const long long value = dates->get<long long>();
            entry.date = long(value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : value);
        }
        else if (dates->is_string())
            entry.date = releaseDateOf(dates->get<std::string>());
        else
            return false;
    }
    const auto filename = found->find("filename");
    if (filename != found->end())
    {
        if (!filename->is_string())
            return false;
        entry.hasFilename = true;
        entry.filename = filename->get<std::string>();
    }
    return true;
}

} // namespace

ReleaseChecker::ReleaseChecker(wxEvtHandler* handler, int id, bool reportUpToDate)
    : m_handler(handler), m_id(id), m_reportUpToDate(reportUpToDate), m_build(WebHelper::GetBuildNumber())
{
}

ReleaseChecker::~ReleaseChecker()
{
    Cancel();
    stopForDestruction();
}

void ReleaseChecker::Set(wxEvtHandler* handler, int id, bool reportUpToDate)
{
    if (isRunning())
        return;
    auto client = std::make_shared<HttpClient>();
    client->applySettings();
    // The answer names the program to download: over https only, never redirected to http.
    client->setSecureOnly(true);
    const wxString address = GetReleaseListAddress();
    std::lock_guard<std::mutex> lock(m_lock);
    m_handler = handler;
    m_id = id;
    m_reportUpToDate = reportUpToDate;
    m_client = client;
    m_address = address;
    m_cancelled = false;
}

void ReleaseChecker::Cancel()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_cancelled = true;
    if (m_client)
        m_client->cancel();
}

wxString ReleaseChecker::GetReleaseListAddress()
{
    ConfigBase* settings = ConfigHelper2::getConfig(0);
    const wxString base =
        settings ? settings->getValue("/webservice", "releaseserver", wxString()) : wxString();
    return base + "/qd/getlastrls.php";
}

ReleaseDecision ReleaseChecker::Decide(const std::string& json, long build, bool showNightly)
{
    ReleaseDecision decision;
    const nlohmann::json list = nlohmann::json::parse(json, nullptr, false, true);
    ReleaseEntry stable;
    ReleaseEntry nightly;
    if (list.is_discarded() || !list.is_object() || (!list.contains("stable") && !list.contains("nightly")) ||
        !readReleaseEntry(list, "stable", stable) || !readReleaseEntry(list, "nightly", nightly))
    {
        decision.state = 3;
        return decision;
    }
    const bool newerStable = stable.date > build;
    const bool newerNightly = nightly.date > build;
    const ReleaseEntry* chosen = nullptr;
    if (newerStable || (newerNightly && showNightly))
    {
        chosen = &stable;
        if (showNightly && nightly.date > stable.date)
            chosen = &nightly;
    }
    // An announcement without an https address is none: nothing the user could follow safely (a program
    // fetched over plain http could be any).
    if (chosen && chosen->hasFilename)
    {
        const wxString address = TextChars::fromUtf8(chosen->filename.data(), chosen->filename.size());
        if (HttpClient::IsSecureUrl(address))
            decision.address = address;
    }
    return decision;
}

wxString ReleaseChecker::GetLinkHtml(const wxString& address)
{
    const wxString escaped = StringHelper::HtmlEscaped(address);
    return "Click on this link to download:<br><a href=\"" + escaped + "\">" + escaped + "</a>";
}

bool ReleaseChecker::process()
{
    std::shared_ptr<HttpClient> client;
    URLDesc desc;
    long build = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        client = m_client;
        desc.m_host = m_address;
        build = m_build;
    }
    if (!client)
        return false;
    WebProxyHelper::Fill(desc);
    const bool showNightly = QDPreferences::GetValueLong("/general/show_nightly_releases") != 0;

    ReleaseDecision decision;
    // The client refuses a plain http address before any connection: that is the reason to tell.
    const bool refused = client->isSecureOnly() && !HttpClient::IsSecureUrl(desc.m_host);
    const HttpResult result = refused ? HttpResult() : client->get(desc);
    if (result.cancelled)
        return false;
    if (refused)
        decision.state = WebUpdates::STATE_NOT_SECURE;
    else if (result.certificateRefused)
    {
        // The event's text carries the host and the reason with the state.
        decision.state = WebUpdates::STATE_CERTIFICATE_REFUSED;
        decision.address = result.error;
    }
    else if (result.settingRefused)
    {
        // The setting that stopped it, not the server or the network, is the reason to tell.
        decision.state = WebUpdates::STATE_SETTING_REFUSED;
        decision.address = result.error;
    }
    else if (result.status == 0)
        decision.state = 1;
    else if (!result.complete)
        decision.state = 5;
    else if (result.status != 200)
        decision.state = result.bodySize < 2 ? 2 : 3;
    else
        decision = Decide(result.body, build, showNightly);

    std::lock_guard<std::mutex> lock(m_lock);
    if (m_cancelled || !m_handler)
        return false;
    if (decision.state == 0 && decision.address.empty() && !m_reportUpToDate)
        return false;
    if (decision.state != 0 && !m_reportUpToDate)
        return false;
    auto* event = new GeneralEvent(m_id);
    event->SetEventType(wxEVT_GENERAL);
    event->SetInt(decision.state);
    event->SetString(decision.address);
    m_handler->QueueEvent(event);
    return false;
}

void ReleaseCheckerHelper::Check(wxEvtHandler* handler, int id, bool reportUpToDate)
{
    if (!m_checker)
        m_checker.reset(new ReleaseChecker(handler, id, reportUpToDate));
    if (m_checker->isRunning())
        return;
    m_checker->Set(handler, id, reportUpToDate);
    m_checker->start(50);
}

void ReleaseCheckerHelper::Cleanup()
{
    m_checker.reset();
}
