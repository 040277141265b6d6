#include "firmware/config/web/WebServiceJob.h"

#include "common/GeneralEvent.h"
#include "web/HttpClient.h"
#include "web/WebHelper.h"

#include <wx/event.h>

WebServiceJob::WebServiceJob(wxEvtHandler* handler, const wxString& folder)
    : m_handler(handler), m_folder(folder)
{
}

WebServiceJob::~WebServiceJob() = default;

void WebServiceJob::endForDestruction()
{
    Cancel();
    stopForDestruction();
}

void WebServiceJob::Cancel()
{
    std::lock_guard<std::mutex> lock(m_postLock);
    m_cancelled = true;
    if (m_client)
        m_client->cancel();
}

bool WebServiceJob::startRequest()
{
    if (isRunning())
        return false;
    auto client = std::make_shared<HttpClient>();
    client->applySettings();
    client->setSecureOnly(secureOnly());
    const URLDesc link = GetLink();
    {
        std::lock_guard<std::mutex> lock(m_postLock);
        m_client = client;
        m_link = link;
        m_cancelled = false;
    }
    start(50);
    return true;
}

bool WebServiceJob::process()
{
    std::shared_ptr<HttpClient> client;
    URLDesc desc;
    {
        std::lock_guard<std::mutex> lock(m_postLock);
        client = m_client;
        desc = m_link;
    }
    if (!client)
        return false;
    wxString text;
    bool cancelled = false;
    const int state = WebUpdates::Fetch(*client, desc, savesFile(), m_folder, text, cancelled);

    std::lock_guard<std::mutex> lock(m_postLock);
    if (cancelled || m_cancelled || !m_handler)
        return false;
    auto* event = new GeneralEvent(eventId());
    event->SetEventType(wxEVT_GENERAL);
    event->SetInt(state);
    event->SetString(text);
    m_handler->QueueEvent(event);
    return false;
}

wxString WebServiceJob::ValueText(const wxVariant& value)
{
    const wxString type = value.GetType();
    if (type == "bool")
        return value.GetBool() ? "1" : "0";
    if (type == "long")
        return wxString::Format("%ld", value.GetLong());
    return value.MakeString();
}
