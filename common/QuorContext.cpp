#include "common/QuorContext.h"

#include "common/Logger.h"

QuorContext* QuorContextHelper::m_context = nullptr;

QuorContext::~QuorContext()
{
    m_objects.clear();
}

void QuorContext::setObject(wxObject* object)
{
    // A null object has no class to be named after.
    if (object == nullptr)
    {
        Logger::log(LOG_ERROR, "QuorContext::setObject() - cannot register a null object without a name");
        return;
    }
    const wxChar* className = object->GetClassInfo()->GetClassName();
    registerObject(className ? wxString(className) : wxString(), object, "QuorContext::setObject()");
}

void QuorContext::setObject(const wxString& name, wxObject* object)
{
    registerObject(name, object, "QuorContext::setObject()");
}

wxObject* QuorContext::initObject(const wxString& className)
{
    wxObject* object = wxCreateDynamicObject(className);
    if (object == nullptr)
    {
        Logger::log(LOG_MESSAGE, "QuorContext::initObject: cannot init class: " + className);
        return nullptr;
    }
    registerObject(className, object, "QuorContext::initObject()");
    return object;
}

wxObject* QuorContext::getObject(const wxString& name) const
{
    auto it = m_objects.find(name);
    return it == m_objects.end() ? nullptr : it->second;
}

bool QuorContext::removeObject(const wxString& name)
{
    return m_objects.erase(name) > 0;
}

bool QuorContext::hasObject(const wxString& name) const
{
    return m_objects.find(name) != m_objects.end();
}

void QuorContext::registerObject(const wxString& name, wxObject* object, const char* caller)
{
    if (hasObject(name))
        Logger::log(LOG_MESSAGE, wxString(caller) + " - object is already exist " + name);
    m_objects[name] = object;
}

void QuorContextHelper::Init()
{
    m_context = new QuorContext;
}

QuorContext* QuorContextHelper::getContext()
{
    return m_context;
}

QuorContext* QuorContextHelper::requireContext(const char* operation)
{
    if (m_context == nullptr)
        Logger::log(LOG_ERROR, wxString("QuorContextHelper::") + operation +
                                   " called before QuorContextHelper::Init(); ignored");
    return m_context;
}

void QuorContextHelper::setObject(wxObject* object)
{
    if (QuorContext* context = requireContext("setObject()"))
        context->setObject(object);
}

void QuorContextHelper::setObject(const wxString& name, wxObject* object)
{
    if (QuorContext* context = requireContext("setObject()"))
        context->setObject(name, object);
}

wxObject* QuorContextHelper::initObject(const wxString& className)
{
    QuorContext* context = requireContext("initObject()");
    return context ? context->initObject(className) : nullptr;
}

wxObject* QuorContextHelper::getObject(const wxString& name)
{
    return m_context ? m_context->getObject(name) : nullptr;
}

bool QuorContextHelper::removeObject(const wxString& name)
{
    return m_context ? m_context->removeObject(name) : false;
}

QuorContext* QuorContextHelper::setContext(QuorContext* context)
{
    QuorContext* previous = m_context;
    m_context = context;
    return previous;
}

QuorContextHelper::Scope::Scope() : m_previous(setContext(&m_own)) {}

QuorContextHelper::Scope::~Scope()
{
    setContext(m_previous);
}
