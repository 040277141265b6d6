#include "firmware/ui/WizardLinkLoan.h"

#include "comm/device/QuorDeviceController.h"

#include <wx/window.h>

namespace {
/// Whether the link runs its own traffic now: started, looking for its ECU or handed back to it. A link that
/// tells nothing of it is taken as stopped.
bool runsItsOwn(QuorDeviceControllerBase* link)
{
    auto* device = dynamic_cast<QuorDeviceController*>(link);
    return device && device->isWorking();
}
} // namespace

void WizardLinkLoan::take()
{
    if (!m_link)
        return;
    if (runsItsOwn(m_link) || !dynamic_cast<QuorDeviceController*>(m_link))
        m_taken = true;
    m_link->stop(1);
}

void WizardLinkLoan::giveBack()
{
    if (!m_link || !m_taken)
        return;
    m_taken = false;
    if (!runsItsOwn(m_link))
        m_link->resume(0);
}

void WizardLinkLoan::giveBackFrom(wxWindow* page, QuorDeviceControllerBase* link)
{
    if (auto* holder = dynamic_cast<Holder*>(page ? page->GetParent() : nullptr))
        holder->linkLoan().giveBack();
    else if (link)
        link->resume(0);
}
