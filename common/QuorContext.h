// QuorContext, the registry of long-lived service objects by name, and QuorContextHelper, static access
// to the process-wide one that start-up creates.
#pragma once

#include <wx/hashmap.h>
#include <wx/object.h>
#include <wx/string.h>

WX_DECLARE_STRING_HASH_MAP(wxObject*, wxStringToObjectHash);

// Names are compared exactly (case-sensitive). The registry never owns what it holds: registering,
// replacing, removing or destroying never deletes an object. It has no lock: it is filled and read on
// the GUI thread.
class QuorContext
{
public:
    QuorContext() = default;
    virtual ~QuorContext();
    QuorContext(const QuorContext&) = delete;
    QuorContext& operator=(const QuorContext&) = delete;

    // Registers `object` under the class name of its most derived dynamic class.
    void setObject(wxObject* object);
    // Registers `object` (may be null) under `name`; a name already taken is logged and replaced.
    void setObject(const wxString& name, wxObject* object);
    // Creates an object of the dynamic class `className` and registers it under that name; null (and
    // nothing registered) when the class cannot be created. The object lives until the process ends.
    wxObject* initObject(const wxString& className);
    // The object registered under `name`, or null.
    wxObject* getObject(const wxString& name) const;
    // The object under `name` as a T, or null when there is none or it is not a T.
    template <class T> T* getObjectAs(const wxString& name) const
    {
        return dynamic_cast<T*>(getObject(name));
    }
    // Forgets the entry under `name` without deleting its object; false when there was none.
    bool removeObject(const wxString& name);

    bool hasObject(const wxString& name) const;

private:
    void registerObject(const wxString& name, wxObject* object, const char* caller);

    wxStringToObjectHash m_objects;
};

// Static access to the process-wide registry. Init() is the first step of start-up; before it there is
// no registry: lookups give null and registrations are refused with an error line.
class QuorContextHelper
{
public:
    QuorContextHelper() = delete;

    // Creates the process-wide registry. It is never destroyed.
    static void Init();
    static QuorContext* getContext();

    static void setObject(wxObject* object);
    static void setObject(const wxString& name, wxObject* object);
    static wxObject* initObject(const wxString& className);
    static wxObject* getObject(const wxString& name);
    template <class T> static T* getObjectAs(const wxString& name)
    {
        return dynamic_cast<T*>(getObject(name));
    }
    static bool removeObject(const wxString& name);

    // Makes `context` (not owned; may be null) the process-wide registry and returns the one it replaces.
    static QuorContext* setContext(QuorContext* context);

    // Installs an empty registry for its lifetime and puts the previous one back afterwards, so that a
    // test can register its own services without touching the program's.
    class Scope
    {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        QuorContext& context() { return m_own; }

    private:
        QuorContext m_own;
        QuorContext* m_previous;
    };

private:
    static QuorContext* requireContext(const char* operation);

    static QuorContext* m_context;
};
