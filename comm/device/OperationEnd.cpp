#include "comm/device/OperationEnd.h"

#include "common/Logger.h"
#include "config/ErrorPresenter.h"
#include "config/UserLog.h"

#include <atomic>

namespace {
std::atomic<int> s_silenceBoundMs{OperationEnd::SilenceBoundMs};
} // namespace

void OperationEnd::setSilenceBound(int ms)
{
    s_silenceBoundMs = ms > 0 ? ms : SilenceBoundMs;
}

int OperationEnd::silenceBound()
{
    return s_silenceBoundMs;
}

wxString OperationEnd::text(const wxString& command, const wxString& why, const wxString& kept)
{
    wxString text = command + " was not finished: " + why;
    if (!kept.empty())
        text << "; " << kept;
    return text;
}

void OperationEnd::tell(const wxString& command, const wxString& why, const wxString& kept)
{
    const wxString words = text(command, why, kept);
    ErrorPresenter::get().userLog(UL_ERROR, words);
    ErrorPresenter::get().showError("Error", words);
}

wxString OperationEnd::anotherEcuAnswers(const wxString& answers, const wxString& givenFor)
{
    return "another ECU answers now (serial number " + answers + ", where " + givenFor + " was)";
}

wxString OperationEnd::linkLost(unsigned done, unsigned total, const wxString& steps)
{
    if (total == 0)
        return "the link to the ECU was lost";
    return wxString::Format("the link to the ECU was lost after %u of %u ", done, total) + steps;
}

wxString OperationEnd::linkLostBeforeItsStep(bool stepsWent)
{
    return stepsWent ? "the link to the ECU was lost before its next step was sent"
                     : "the link to the ECU was lost before anything was sent";
}

bool OperationEnd::isLostBeforeItsStep(const wxString& why)
{
    return why == linkLostBeforeItsStep(false) || why == linkLostBeforeItsStep(true);
}

OperationEnd::OperationEnd(const wxString& command) : m_command(command), m_bound(this)
{
    Bind(wxEVT_TIMER, &OperationEnd::onSilence, this);
}

OperationEnd::~OperationEnd()
{
    m_bound.Stop();
}

void OperationEnd::heard()
{
    if (!m_ended)
        m_bound.StartOnce(silenceBound());
}

bool OperationEnd::notFinished(const wxString& why, const wxString& kept)
{
    if (m_ended)
    {
        Logger::log(LOG_ERROR, text(m_command, why, kept) + " (told already)");
        return false;
    }
    m_ended = true;
    m_bound.Stop();
    if (m_close)
        m_close();
    tell(m_command, why, kept);
    return true;
}

void OperationEnd::finished()
{
    m_ended = true;
    m_bound.Stop();
}

void OperationEnd::onSilence(wxTimerEvent&)
{
    if (m_ended)
        return;
    const int bound = silenceBound();
    wxString why = bound % 1000 == 0 ? wxString::Format("the ECU told nothing for %d s", bound / 1000)
                                     : wxString::Format("the ECU told nothing for %.1f s", bound / 1000.0);
    wxString kept;
    if (m_silent)
        m_silent(why, kept);
    // The words may have ended it themselves (an owner that tells its end from a window of its own).
    if (!m_ended)
        notFinished(why, kept);
}
