#include "app/GuiErrorPresenter.h"

#include "app/MyApp.h"
#include "common/Logger.h"
#include "common/QuorMessage.h"
#include "common/ui/ModalQueue.h"
#include "config/UserLog.h"

void GuiErrorPresenter::showError(const wxString& caption, const wxString& text)
{
    bool logged = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        logged = m_lastLine == text;
        m_lastLine.clear();
    }
    if (!logged)
        Logger::log(LOG_ERROR, caption + ": " + text);
    // An error of the dialog on top is told over it at once; one raised elsewhere while a box or
    // question is open is told once that one is answered.
    ModalQueue::WhenFree(ModalQueue::Origin(), [caption, text](wxWindow* parent) {
        MyApp::ShowMessageBox(text, caption, wxOK | wxICON_ERROR, MsgDlgExtraButtonsObjArray(), parent);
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
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_lastLine = wxString(text.wc_str());
    }
    UserLog::uLog(static_cast<UserLogType>(type), text);
}

void GuiErrorPresenter::userMessage(const wxString& name, const std::map<wxString, wxString>& params)
{
    StringHash values;
    for (const auto& p : params)
        values[p.first] = p.second;
    UserLog::vLog(QuorMessageHashHelper::GetQuorMsg(name, &values));
}
