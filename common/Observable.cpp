#include "common/Observable.h"

#include <wx/utils.h>

ObserverBase::ObserverBase() : m_id(wxNewId()) {}

void Observable::notifyObservers(int progress)
{
    for (size_t i = 0; i < m_observers.GetCount(); ++i)
        m_observers[i]->notify(progress);
}

void Observable::notifyObservers(int current, int total)
{
    for (size_t i = 0; i < m_observers.GetCount(); ++i)
        m_observers[i]->notify(current, total);
}

void Observable::notifyObservers(const wxString& message)
{
    for (size_t i = 0; i < m_observers.GetCount(); ++i)
        m_observers[i]->notify(message);
}

void Observable::notifyObservers(int code, void* data)
{
    for (size_t i = 0; i < m_observers.GetCount(); ++i)
        m_observers[i]->notify(code, data);
}

void Observable::notifyObservers(wxVariantHash& values)
{
    for (size_t i = 0; i < m_observers.GetCount(); ++i)
        m_observers[i]->notify(values);
}

void Observable::initObservers(const wxString& title, const wxString& message, int range)
{
    for (size_t i = 0; i < m_observers.GetCount(); ++i)
        m_observers[i]->Init(title, message, range);
}
