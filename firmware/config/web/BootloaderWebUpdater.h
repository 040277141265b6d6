// The bootloader web service: one request for a bootloader image, saved under the name the service gives;
// over https only, with the server's certificate verified and no redirect to http.
#pragma once

#include "common/wxVariantHash.h"
#include "firmware/config/web/WebServiceJob.h"

class BootloaderWebUpdater : public WebServiceJob
{
public:
    /// Every result is a GeneralEvent with `id`: the int is the answer state (WebUpdates), the text the
    /// saved image's path or the service's message.
    BootloaderWebUpdater(wxEvtHandler* handler, const wxString& folder, int id);
    ~BootloaderWebUpdater() override;

    /// Does nothing while a request runs.
    void Request(const wxVariantHash& params);

    /// The "bootloader" key of "k7update.ini", then "?name=value&..." in name order (URL-escaped); the bare
    /// base without parameters.
    URLDesc GetLink() const override;

    /// What the user is told when the service address is set but is no https address (such a service is
    /// never asked: bootloader images come over https only); empty otherwise.
    static wxString InsecureServiceText();

protected:
    int eventId() const override { return m_id; }
    bool savesFile() const override { return true; }
    bool secureOnly() const override { return true; }

private:
    wxVariantHash m_params;
    int m_id;
    wxString m_base;
};
