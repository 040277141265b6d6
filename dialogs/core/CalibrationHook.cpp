#include "dialogs/core/CalibrationHook.h"

#include "common/Logger.h"
#include "data/QuorCommand.h"
#include "dialogs/core/DialogPrompter.h"

#include <wx/msgdlg.h>

const char* const CalibrationWBO2::StartCommand = "Manmde02bye";
const char* const CalibrationWBO2::StopCommand = "Manmde00bye";

STDataViewerBase* CalibrationBase::getSTViewer(const wxString& name) const
{
    auto found = m_viewers.find(name);
    return found == m_viewers.end() ? nullptr : found->second;
}

bool CalibrationBase::send(const wxString& command, bool tell)
{
    if (!m_request)
        return false;
    // A menu-mode command to an absent ECU would wait in the queue and surprise the next connection.
    if (!m_stDataMgr || !m_stDataMgr->m_online)
    {
        Logger::log(LOG_WARNING, "Calibration command " + command + " not sent: the ECU is not connected.");
        if (tell)
            DialogPrompter::get().ask(nullptr,
                                      "The ECU is not connected: the calibration command was not sent.",
                                      "Calibration", wxOK | wxICON_WARNING);
        return false;
    }
    m_request->request(std::make_unique<StringCommand>(command, 0, false));
    return true;
}

CalibrationWBO2::~CalibrationWBO2()
{
    send(StopCommand, false);
}

void CalibrationWBO2::start()
{
    send(StartCommand, true);
}

void CalibrationWBO2::stop()
{
    send(StopCommand, true);
}
