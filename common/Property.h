// A value of an owner reached through a setter and a getter of that owner, bound once after the owner's
// controls exist.
#pragma once
#include <wx/debug.h>

template <typename Owner, typename Value> struct Property
{
    void setValue(Value v)
    {
        wxASSERT_MSG(m_cObject != nullptr, "m_cObject != NULL");
        wxASSERT_MSG(Set != nullptr, "Set != NULL");
        (m_cObject->*Set)(v);
    }
    Value getValue()
    {
        wxASSERT_MSG(m_cObject != nullptr, "m_cObject != NULL");
        wxASSERT_MSG(Get != nullptr, "Get != NULL");
        return (m_cObject->*Get)();
    }

    Owner* m_cObject = nullptr;
    void (Owner::*Set)(Value) = nullptr;
    Value (Owner::*Get)() = nullptr;
};

/// An empty handler: connected to a window's events of this class, it swallows them.
template <typename Event> class wxEventSinker
{
public:
    void OnEvent(Event&) {}
};
