// Feeds arbitrary bytes to the theme file reader; a refused file must leave the list as it was, and a
// search must always find a theme.
#include "drawing/WidgetThemes.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class FuzzThemeAble : public ThemeAble
{
public:
    FuzzThemeAble() { m_themes = &ThemesHelper::m_widgetThemes; }
    using ThemeAble::SetNewTheme;
    void SetNewTheme(WidgetThemeTable* theme) override { m_theme = theme; }
    void SaveNewTheme(const wxString&) override {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer initializer;
    wxLog::EnableLogging(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t before = ThemesHelper::m_widgetThemes.GetCount();
    const wxString defaultBefore = ThemesHelper::m_defaultThemeName;
    wxString error;
    const bool ok = ThemesHelper::ParseData(reinterpret_cast<const char*>(data), size, "fuzz", error);
    if (!ok && (ThemesHelper::m_widgetThemes.GetCount() != before ||
                ThemesHelper::m_defaultThemeName != defaultBefore))
        abort();
    if (ThemesHelper::m_widgetThemes.GetCount() > ThemesHelper::m_maxThemes)
        abort();
    FuzzThemeAble item;
    WidgetThemeTable* theme = item.SearchTheme("Blue");
    if (!theme)
        abort();
    wxArrayString names;
    ThemesHelper::GetThemeNameList(names);
    ThemesHelper::GetDefinedColornames(&ThemesHelper::m_widgetThemes, "Gold", names);
    theme->getMinMaxPointerColor();
    // No widget holds a table here: what this input replaced goes, or the run grows without bound.
    ThemesHelper::ReleaseReplacedThemes();
    return 0;
}
