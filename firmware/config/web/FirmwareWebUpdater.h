// The firmware web service: "list" brings the list of available firmware as text, "gethex" one firmware
// image as a file named by the service; both over https only, with the server's certificate verified.
#pragma once

#include "common/wxVariantHash.h"
#include "firmware/config/web/WebServiceJob.h"

class FirmwareWebUpdater : public WebServiceJob
{
public:
    enum Command
    {
        CMD_LIST = 0,
        CMD_GETHEX = 1
    };

    /// Images are saved into `folder`, whose text ends with a path separator.
    FirmwareWebUpdater(wxEvtHandler* handler, const wxString& folder);
    ~FirmwareWebUpdater() override;

    /// One request; its result comes as a GeneralEvent with `eventId`: the int is the answer state
    /// (WebUpdates), the text the listing, the saved image's path or the service's message. Does nothing
    /// while a request runs.
    void Request(const wxVariantHash& params, int eventId, int command);

    static wxString GetCmdString(int command);
    /// The service base (the "firmware" key of "k7update.ini").
    static wxString GetServiceBase();
    /// What the user is told when the service base is missing (the file and key where it goes) or is no
    /// https address (such a service is never asked: firmware and its lists come over https only); empty
    /// when the service can be asked.
    static wxString ServiceProblemText();

    /// Base + "/k7update/fwupdate.php?cmd=" + command, then "&name=value" per parameter in name order, names
    /// and values URL-escaped.
    URLDesc GetLink() const override;

protected:
    int eventId() const override { return m_eventId; }
    bool savesFile() const override { return m_command == CMD_GETHEX; }
    bool secureOnly() const override { return true; }

private:
    wxVariantHash m_params;
    int m_eventId = 0;
    int m_command = CMD_LIST;
    wxString m_base;
};
