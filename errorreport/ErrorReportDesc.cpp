#include "errorreport/ErrorReportDesc.h"

#include "config/ConfigHelper2.h"

#include "common/StringHelper.h"
#include "config/ConfigBase.h"

#include <mutex>

namespace {
std::mutex s_serverLock;
wxString s_server;
} // namespace

namespace ErrorReportDesc {
const char* const UploadHandler = "bugreport.php";
const char* const StatusUpdater = "reports.php?cmd=getstatus";
const char* const LocalReportsDir = "errorreports";

wxString Server()
{
    {
        std::lock_guard<std::mutex> guard(s_serverLock);
        if (!s_server.empty())
            return s_server;
    }
    wxString base;
    if (ConfigBase* config = ConfigHelper2::getConfig(0))
        base = config->read("/errorreport/server", wxString());
    if (base.empty())
        base = "https://support.quordesk.com/quordesk/bugreports/";
    if (!base.EndsWith("/"))
        base << '/';
    return base;
}

void SetServer(const wxString& base)
{
    std::lock_guard<std::mutex> guard(s_serverLock);
    s_server = base;
}
} // namespace ErrorReportDesc

Int2wxVariantIntHash ReportDialogDesc::m_modeValues;

wxVariantIntHash& ReportDialogDesc::GetModeValues(int mode)
{
    if (m_modeValues.size() < 2)
        Init();
    return m_modeValues[mode];
}

void ReportDialogDesc::Init()
{
    wxVariantIntHash& error = m_modeValues[ModeErrorReport];
    error[KeyTitle] = wxVariant("Error reporting");
    error[KeyIcon] = wxVariant("quor-errorrep.png");
    error[KeyColour] = wxVariant("#630000");
    error[KeySecretOption] = wxVariant(true);
    error[KeyConfigChecksum] = wxVariant(true);
    error[KeyConfigLogWarning] = wxVariant(true);
    wxVariantIntHash& sharing = m_modeValues[ModeSharing];
    sharing[KeyTitle] = wxVariant("Sharing center");
    sharing[KeyIcon] = wxVariant("quor-sharingcenter.png");
    sharing[KeyColour] = wxVariant("#004200");
    sharing[KeySecretOption] = wxVariant(false);
    sharing[KeyConfigChecksum] = wxVariant(false);
    sharing[KeyConfigLogWarning] = wxVariant(false);
}

bool ReportDialogDesc::CheckMessage(int mode, const wxString& message)
{
    if (mode != ModeErrorReport)
        return true;
    wxVariantHash stat = StringHelper::WordStat(message);
    return stat["cnt"].GetLong() > 7 && stat["avg"].GetDouble() > 3.0;
}
