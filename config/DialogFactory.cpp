// Settings-panel factories.
#include "config/DialogFactory.h"
#include "common/Logger.h"

// Looks up panel makers by type in one map shared by the whole process, and factories by name in a
// map of each manager. The shared map is created on the first call, so a module can register
// during static initialisation whatever the order.
std::map<wxString, CommsDialogFactory::PanelMaker>& CommsDialogFactory::makers()
{
    static std::map<wxString, PanelMaker> registered;
    return registered;
}

void CommsDialogFactory::SetPanelMaker(const wxString& type, PanelMaker maker)
{
    // An empty function unregisters the type, so CreateDialog never finds a maker it cannot call.
    if (maker)
        makers()[type] = std::move(maker);
    else
        makers().erase(type);
}

QuorConfigPanelBase* CommsDialogFactory::CreateDialog(wxWindow* parent, wxVariantHash& params)
{
    auto type = params.find("type");
    if (type == params.end())
        return nullptr;
    wxObject* controller = m_context ? m_context->getObject("QuorDeskController") : nullptr;
    if (!controller)
    {
        LOG_HERE("QuorDeskController is NULL");
        return nullptr;
    }
    auto maker = makers().find(type->second.MakeString());
    return maker == makers().end() ? nullptr : maker->second(parent, controller);
}

bool DialogFactoryManager::SetFactory(const wxString& name, DialogFactoryBase* factory, bool replace)
{
    auto found = m_factories.find(name);
    if (found != m_factories.end() && !replace)
        return false;
    // Only the pointer is stored and a replaced factory is not deleted, so a factory has to
    // outlive its use through this manager.
    m_factories[name] = factory;
    return true;
}

DialogFactoryBase* DialogFactoryManager::GetFactory(const wxString& name) const
{
    auto found = m_factories.find(name);
    return found == m_factories.end() ? nullptr : found->second;
}
