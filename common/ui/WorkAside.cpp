#include "common/ui/WorkAside.h"

#include <wx/evtloop.h>
#include <wx/progdlg.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <thread>

namespace {
/// A read this short is over before a box could be read: none flashes up for it.
constexpr long ShowBoxAfterMs = 400;

std::function<void()>& startHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void WorkAside::SetStartHook(std::function<void()> hook)
{
    startHook() = std::move(hook);
}

void WorkAside::Run(wxWindow* parent, const wxString& title, const wxString& message,
                    const std::function<void()>& work)
{
    std::promise<void> ended;
    std::future<void> done = ended.get_future();
    const std::function<void()> hook = startHook();
    std::thread worker([&] {
        try
        {
            if (hook)
                hook();
            work();
            ended.set_value();
        }
        catch (...)
        {
            ended.set_exception(std::current_exception());
        }
    });
    {
        const wxWindowDisabler noInput;
        std::unique_ptr<wxProgressDialog> box;
        const wxStopWatch waited;
        while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        {
            if (!box && waited.Time() >= ShowBoxAfterMs)
                box = std::make_unique<wxProgressDialog>(title, message, 100, parent,
                                                         wxPD_APP_MODAL | wxPD_AUTO_HIDE);
            if (box)
                box->Pulse();
            if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
                loop->YieldFor(wxEVT_CATEGORY_ALL);
        }
    }
    worker.join();
    done.get();
}
