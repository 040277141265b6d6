#include "common/ui/AccessibleText.h"

#include <wx/window.h>

#if defined(__WXGTK__)
#include <dlfcn.h>
#endif

namespace {
#if defined(__WXGTK__)
// The toolkit's accessibility objects are reached through the desktop libraries the framework has already
// loaded; their headers are not needed for four calls on opaque objects.
using AccessibleOf = void* (*)(void* widget);
using SetText = void (*)(void* object, const char* text);
using GetText = const char* (*)(void* object);

template <typename F> F symbol(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

void* accessibleOf(wxWindow* window)
{
    static const auto get = symbol<AccessibleOf>("gtk_widget_get_accessible");
    if (!get || !window || !window->GetHandle())
        return nullptr;
    return get(static_cast<void*>(window->GetHandle()));
}

bool set(wxWindow* window, const char* setter, const wxString& text)
{
    const auto fn = symbol<SetText>(setter);
    void* object = accessibleOf(window);
    if (!fn || !object)
        return false;
    fn(object, text.utf8_str());
    return true;
}

wxString get(wxWindow* window, const char* getter)
{
    const auto fn = symbol<GetText>(getter);
    void* object = accessibleOf(window);
    const char* text = fn && object ? fn(object) : nullptr;
    return text ? wxString::FromUTF8(text) : wxString();
}
#else
bool set(wxWindow*, const char*, const wxString&)
{
    return false;
}
wxString get(wxWindow*, const char*)
{
    return wxString();
}
#endif
} // namespace

namespace AccessibleText {
bool SetName(wxWindow* window, const wxString& name)
{
    return set(window, "atk_object_set_name", name);
}

bool SetDescription(wxWindow* window, const wxString& description)
{
    return set(window, "atk_object_set_description", description);
}

wxString GetName(wxWindow* window)
{
    return get(window, "atk_object_get_name");
}

wxString GetDescription(wxWindow* window)
{
    return get(window, "atk_object_get_description");
}
} // namespace AccessibleText
