// An environment variable set or cleared for a test's scope and given back its earlier state afterwards
// (the program reads HOME, the XDG folders and QUORDIR_RW from the environment).
#pragma once

#include <wx/string.h>
#include <wx/utils.h>

class EnvScope
{
public:
    /// Clears the variable.
    explicit EnvScope(const wxString& name) : m_name(name)
    {
        m_had = wxGetEnv(name, &m_old);
        wxUnsetEnv(name);
    }
    /// Sets the variable to `value`.
    EnvScope(const wxString& name, const wxString& value) : EnvScope(name) { set(value); }
    ~EnvScope()
    {
        if (m_had)
            wxSetEnv(m_name, m_old);
        else
            wxUnsetEnv(m_name);
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

    void set(const wxString& value) { wxSetEnv(m_name, value); }
    void clear() { wxUnsetEnv(m_name); }

private:
    wxString m_name;
    wxString m_old;
    bool m_had = false;
};
