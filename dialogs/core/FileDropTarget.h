// A file drop target that hands the dropped files to its owner's onDropFiles; the window it is set on owns
// it, the owner is not owned.
#pragma once

#include <wx/dnd.h>

template <class Owner> class FileDropTarget : public wxFileDropTarget
{
public:
    explicit FileDropTarget(Owner* owner) : m_owner(owner) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override
    {
        return m_owner->onDropFiles(files);
    }

private:
    Owner* m_owner;
};
