// Default presenter: the program log is the only place a headless run can report to.
#include "config/ErrorPresenter.h"
#include "common/Logger.h"

#include <atomic>

namespace {
// Sends user-facing messages to the log unless another presenter is installed. Callers reach the
// current presenter through one shared atomic pointer, which install and Scoped change.
class LogPresenter : public ErrorPresenterIF
{
public:
    void showError(const wxString& caption, const wxString& text) override
    {
        Logger::log(2, caption + ": " + text);
    }
    void userLog(int type, const wxString& text) override { Logger::log(type, text); }
    void userMessage(const wxString& name, const std::map<wxString, wxString>& params) override
    {
        wxString line = name;
        for (const auto& p : params)
            line += " " + p.first + "=" + p.second;
        Logger::log(0, line);
    }
};

LogPresenter s_logPresenter;
std::atomic<ErrorPresenterIF*> s_current{&s_logPresenter};
} // namespace

ErrorPresenterIF& ErrorPresenter::get()
{
    return *s_current.load();
}

void ErrorPresenter::install(ErrorPresenterIF* presenter)
{
    // Null brings back the log presenter, so get() always has an object to refer to.
    s_current = presenter ? presenter : &s_logPresenter;
}

ErrorPresenter::Scoped::Scoped(ErrorPresenterIF& presenter) : m_previous(s_current.exchange(&presenter)) {}

ErrorPresenter::Scoped::~Scoped()
{
    // Puts back whatever was current at construction, so nested scopes must end in reverse order.
    s_current = m_previous;
}
