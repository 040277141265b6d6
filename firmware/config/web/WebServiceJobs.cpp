#include "firmware/config/web/BootloaderWebUpdater.h"
#include "firmware/config/web/FirmwareWebUpdater.h"

#include "common/DirHelper.h"
#include "web/HttpClient.h"
#include "web/WebHelper.h"

#include <algorithm>
#include <vector>

namespace {
wxString webQueryText(const wxVariantHash& params, const wxString& first)
{
    std::vector<wxString> names;
    for (const auto& entry : params)
        names.push_back(entry.first);
    std::sort(names.begin(), names.end());
    wxString query;
    wxString separator = first;
    for (const wxString& name : names)
    {
        query += separator + WebHelper::UrlEscape(name) + "=" +
                 WebHelper::UrlEscape(WebServiceJob::ValueText(params.find(name)->second));
        separator = "&";
    }
    return query;
}
} // namespace

FirmwareWebUpdater::FirmwareWebUpdater(wxEvtHandler* handler, const wxString& folder)
    : WebServiceJob(handler, folder)
{
}

FirmwareWebUpdater::~FirmwareWebUpdater()
{
    endForDestruction();
}

void FirmwareWebUpdater::Request(const wxVariantHash& params, int eventId, int command)
{
    if (isRunning())
        return;
    m_params = params;
    m_eventId = eventId;
    m_command = command;
    m_base = GetServiceBase();
    startRequest();
}

wxString FirmwareWebUpdater::GetCmdString(int command)
{
    switch (command)
    {
    case CMD_LIST:
        return "list";
    case CMD_GETHEX:
        return "gethex";
    default:
        return wxString();
    }
}

wxString FirmwareWebUpdater::GetServiceBase()
{
    return k7UpdateHelper::GetServer(1);
}

wxString FirmwareWebUpdater::ServiceProblemText()
{
    const wxString base = GetServiceBase();
    // Without an address the request fails as if the network were down: the user learns the setting.
    if (base.empty())
        return "No firmware service is set.\nEnter its https address as \"firmware\" in " +
               DirHelper::GetPath(DH_CONFIG, true) + "k7update.ini and ask again.";
    if (HttpClient::IsSecureUrl(base))
        return wxString();
    return "The firmware service " + base +
           " is not an https address: firmware and its lists are fetched over https only, so it was not "
           "asked.\nChange the setting \"firmware\" in " +
           DirHelper::GetPath(DH_CONFIG, true) + "k7update.ini to the service's https address.";
}

URLDesc FirmwareWebUpdater::GetLink() const
{
    URLDesc desc;
    WebProxyHelper::Fill(desc);
    const wxString base = m_base.empty() ? GetServiceBase() : m_base;
    desc.m_host =
        base + "/k7update/fwupdate.php?cmd=" + GetCmdString(m_command) + webQueryText(m_params, "&");
    return desc;
}

BootloaderWebUpdater::BootloaderWebUpdater(wxEvtHandler* handler, const wxString& folder, int id)
    : WebServiceJob(handler, folder), m_id(id)
{
}

BootloaderWebUpdater::~BootloaderWebUpdater()
{
    endForDestruction();
}

void BootloaderWebUpdater::Request(const wxVariantHash& params)
{
    if (isRunning())
        return;
    m_params = params;
    m_base = k7UpdateHelper::GetServer(0);
    startRequest();
}

wxString BootloaderWebUpdater::InsecureServiceText()
{
    const wxString base = k7UpdateHelper::GetServer(0);
    if (base.empty() || HttpClient::IsSecureUrl(base))
        return wxString();
    return "The bootloader service " + base +
           " is not an https address: bootloader images are fetched over https only, so it was not "
           "asked.\nChange the setting \"bootloader\" in " +
           DirHelper::GetPath(DH_CONFIG, true) + "k7update.ini to the service's https address.";
}

URLDesc BootloaderWebUpdater::GetLink() const
{
    URLDesc desc;
    WebProxyHelper::Fill(desc);
    const wxString base = m_base.empty() ? k7UpdateHelper::GetServer(0) : m_base;
    desc.m_host = base + webQueryText(m_params, "?");
    return desc;
}
