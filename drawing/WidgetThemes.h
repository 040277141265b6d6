// Widget themes: WidgetThemeTable (the colours and switches of one theme), ThemesHelper (the reader of
// "WidgetThemes.xml" and owner of the process-wide list) and ThemeAble, the theme mix-in of dashboard items.
#pragma once

#include <wx/colour.h>
#include <wx/dynarray.h>
#include <wx/string.h>

#include <map>
#include <unordered_map>

class wxEvtHandler;
class wxEvent;
class wxMenu;
class wxObject;

using wxColorHash = std::unordered_map<wxString, wxColour>;

class WidgetThemeTable
{
public:
    WidgetThemeTable() = default;
    virtual ~WidgetThemeTable() = default;

    /// Halfway between background and pointer, per channel rounded down; opaque.
    wxColour getMinMaxPointerColor() const;

    wxColour background;
    wxColour border;
    wxColour borderStart;
    wxColour borderEnd;
    wxColour pointer;
    wxColour scaleDivisions;
    wxColour innerButton;
    wxColour titleText;
    wxColour divisionText;
    wxColour valueText;
    wxColour suffixText;
    wxColour link;
    wxColour variableBackground;
    wxColour inactiveBackground;
    wxColour inactive;
    double borderWidthRatio = 0.1;
    bool pointerAA = false;
    bool border3d = true;
    bool innerButton3d = true;
    bool bmpBorder = true;
    bool coverGlass = true;
    wxString name;
    wxColorHash definedColors;
};

WX_DEFINE_ARRAY_PTR(WidgetThemeTable*, WidgetThemeTableArray);

/// Command id of a theme menu item to (theme name, group, was selected).
struct ThemeGroupPair
{
    wxString theme;
    wxString group;
    bool selected = false;
};
using ThemeGroupPairHash = std::map<int, ThemeGroupPair>;

class ThemesHelper
{
public:
    /// Reads the configuration folder's theme file. On success the list is replaced by the file's themes;
    /// on failure (missing or broken file, other root, too many themes) it and the default name stay as
    /// they were, and the reason with file and line is logged.
    static bool parseWidgetThemeFile();
    static bool parseWidgetThemeFile(wxString& error);
    /// The same from bytes in memory; `source` names them in the error text.
    static bool ParseData(const char* data, size_t size, const wxString& source, wxString& error);

    static void GetThemeNameList(wxArrayString& names);
    static wxMenu* CreateThemeMenu(const WidgetThemeTableArray* themes, wxEvtHandler* handler,
                                   void (wxObject::*method)(wxEvent&), const wxString& selected,
                                   const wxString& group, ThemeGroupPairHash* records);
    static void GetDefinedColornames(const WidgetThemeTableArray* themes, wxString themeName,
                                     wxArrayString& names);

    /// The theme every search falls back to when neither the asked nor the default name is in a list,
    /// so that a widget always has a theme to draw with, even without a theme file.
    static WidgetThemeTable* GetBuiltInTheme();
    /// Frees the tables that later readings replaced. Only for a process in which no widget holds a theme
    /// (a reader run over many files): widgets keep their table's address for their whole life.
    static void ReleaseReplacedThemes();

    static const size_t m_maxThemes = 255;
    static const wxString m_widgetThemeFile;
    static wxString m_defaultThemeName;
    static WidgetThemeTableArray m_widgetThemes;
};

class ThemeAbleBase
{
public:
    virtual ~ThemeAbleBase() = default;
    virtual void SetNewTheme(WidgetThemeTable* theme) = 0;
    virtual void SetNewTheme(const wxString& name) = 0;
    virtual void SaveNewTheme(const wxString& name) = 0;
    virtual void SetAndSaveNewTheme(const wxString& name);
    virtual wxString GetThemeName() = 0;
    virtual bool isCustomTheme() { return m_customTheme; }
    virtual bool isChanged() { return m_changed; }

protected:
    WidgetThemeTableArray* m_themes = nullptr;
    WidgetThemeTable* m_theme = nullptr;
    bool m_customTheme = false;
    wxMenu* m_themeMenu = nullptr;
    wxString m_themeName;
    bool m_changed = false;
};

class ThemeAble : public ThemeAbleBase
{
public:
    using ThemeAbleBase::SetNewTheme;
    void SetNewTheme(const wxString& name) override;
    wxString GetThemeName() override;

    /// The first theme of that name, else the default theme, else the built-in one: never null.
    WidgetThemeTable* SearchTheme(const wxString& name);
    wxMenu* CreateThemeMenu(void (wxObject::*method)(wxEvent&)) { return nullptr; }
};
