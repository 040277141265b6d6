#include "app/GuiErrorPresenter.h"

#include "app/MyApp.h"
#include "common/Logger.h"
#include "common/QuorMessage.h"
#include "common/ui/ModalQueue.h"
#include "config/UserLog.h"

void GuiErrorPresenter::showError(const wxString& caption, const wxString& text)
{
    Logger::log(LOG_ERROR, caption + ": " + text);
    // An error raised while a box or question is open is told once that one is answered.
    ModalQueue::WhenFree([caption, text] {
        MyApp::ShowMessageBox(text, caption, wxOK | wxICON_ERROR, MsgDlgExtraButtonsObjArray());
    });
}

void GuiErrorPresenter::showInfo(const wxString& caption, const wxString& text)
{
    Logger::log(LOG_MESSAGE, caption + ": " + text);
    MyApp::ShowMessageBox(text, caption, wxOK | wxICON_INFORMATION, MsgDlgExtraButtonsObjArray());
}

void GuiErrorPresenter::userLog(int type, const wxString& text)
{
    Logger::log(type, text);
    UserLog::uLog(static_cast<UserLogType>(type), text);
}

void GuiErrorPresenter::userMessage(const wxString& name, const std::map<wxString, wxString>& params)
{
    StringHash values;
    for (const auto& p : params)
        values[p.first] = p.second;
    UserLog::vLog(QuorMessageHashHelper::GetQuorMsg(name, &values));
}
