/*
 * Loads toolbar icons, shows them on the buttons, and makes tools and controls by name. Icon files
 * are first registered under integer keys, then InitBmpRes turns them into bitmaps; only after
 * that can a key be shown or copied as an initial picture. Decoded pictures sit in one cache
 * shared by every tool, so a rebuilt toolbar does not decode unchanged files again. Separately,
 * two tables map names to creator functions, and Create returns null until SetCreator has filled
 * in the name.
 */
#include "app/ToolBarTools.h"

#include "canvas/bcToolBar.h"
#include "common/DirHelper.h"

#include <wx/aui/aui.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include <map>

wxIMPLEMENT_ABSTRACT_CLASS(QuorToolBarToolBase, wxEvtHandler);

QuorToolBarToolBase::~QuorToolBarToolBase() = default;

void QuorToolBarToolBase::AddIconFile(int key, const wxString& file48, const wxString& file16)
{
    const wxString folder = DirHelper::GetPath(DH_ICONS, true);
    wxArrayString paths;
    paths.Add(folder + file48);
    if (!file16.empty())
        paths.Add(folder + file16);
    // Registering a key again replaces its paths, but a bitmap already loaded for it stays until
    // the next InitBmpRes.
    m_iconFiles[key] = paths;
}

void QuorToolBarToolBase::InitBmpRes()
{
    if (!m_toolBar)
        return;
    const wxSize size = m_toolBar->GetToolBitmapSize();
    for (const auto& entry : m_iconFiles)
    {
        const wxArrayString& paths = entry.second;
        // The assignment destroys the key's former bitmap, so a pointer obtained from GetIcon must
        // not be kept across a reload.
        m_icons[entry.first] = paths.size() > 1 ? LoadAndResample(paths[0], size, true, paths[1], 20)
                                                : LoadAndResample(paths[0], size, false, wxString(), 20);
    }
}

namespace {
/// A PNG image, or an invalid one (quietly) when the file is missing or not a PNG.
wxImage LoadPng(const wxString& path)
{
    wxImage image;
    if (!wxFileName::FileExists(path))
        return image;
    // Mutes wxWidgets logging until the function returns, so a damaged file raises no message box.
    wxLogNull quiet;
    image.LoadFile(path, wxBITMAP_TYPE_PNG);
    return image;
}

std::unique_ptr<wxBitmap> ValidOrNull(std::unique_ptr<wxBitmap> bitmap)
{
    return bitmap->IsOk() ? std::move(bitmap) : nullptr;
}

/// The picture of a file at a size, decoded and resampled once per version of the file: every rebuild of
/// the toolbars (each change of device kind) asks for the same few dozen pictures again.
wxImage CachedPicture(const wxString& path, const wxSize& size)
{
    struct Entry
    {
        wxDateTime modified;
        wxImage image;
    };
    // Lives as long as the program and has no lock, so calls must stay on one thread. The size is
    // part of the key: one file at 24 and at 32 pixels makes two entries.
    static std::map<std::pair<wxString, std::pair<int, int>>, Entry> cache;
    const wxFileName file(path);
    if (!file.FileExists())
        return wxImage();
    const wxDateTime modified = file.GetModificationTime();
    const auto key = std::make_pair(path, std::make_pair(size.x, size.y));
    const auto found = cache.find(key);
    // A failed decode is stored as well, so a broken file yields its invalid image at once until
    // its modification time changes.
    if (found != cache.end() && found->second.modified.IsValid() && found->second.modified == modified)
        return found->second.image;
    wxImage image = LoadPng(path);
    // Only the width decides: a 48x48 picture asked for at 24x24 is resampled, one asked for at
    // width 48 is kept. The -1 sides of wxDefaultSize fail the positive tests, which leaves the
    // small file unscaled.
    if (image.IsOk() && size.x > 0 && size.y > 0 && image.GetWidth() != size.x)
        image.Rescale(size.x, size.y, wxIMAGE_QUALITY_BICUBIC);
    cache[key] = Entry{modified, image};
    return image;
}
} // namespace

// With the limit at 20, a 16-pixel toolbar takes the small file and a 24-pixel one the resampled
// master. There is no fallback between them: if the chosen file fails, the result is null.
std::unique_ptr<wxBitmap> QuorToolBarToolBase::LoadAndResample(const wxString& path48, const wxSize& size,
                                                               bool hasSmall, const wxString& path16,
                                                               unsigned short smallLimit)
{
    // The small file is taken as it is, whatever its size.
    const wxImage image =
        hasSmall && size.x <= smallLimit ? CachedPicture(path16, wxDefaultSize) : CachedPicture(path48, size);
    return image.IsOk() ? ValidOrNull(std::make_unique<wxBitmap>(image)) : nullptr;
}

void QuorToolBarToolBase::SetToolBmp(const wxBitmap* bitmap, bool normal)
{
    if (!bitmap || !m_toolBar || !bitmap->IsOk())
        return;
    const wxImage image = bitmap->ConvertToImage();
    if (normal)
        m_toolBar->SetToolNormalBitmap(m_winId, image);
    else
        m_toolBar->SetToolDisabledBitmap(m_winId, image);
    if (m_auiManager)
        m_auiManager->Update();
}

void QuorToolBarToolBase::SetToolBmp(int key, bool normal)
{
    const auto found = m_icons.find(key);
    if (found == m_icons.end())
        return;
    SetToolBmp(found->second.get(), normal);
    m_currentIcon = key;
}

void QuorToolBarToolBase::SetToolBmp(const wxString& file, bool normal)
{
    const wxImage image = LoadPng(file);
    if (!image.IsOk())
        return;
    const wxBitmap bitmap(image);
    SetToolBmp(&bitmap, normal);
}

const wxBitmap* QuorToolBarToolBase::GetIcon(int key) const
{
    const auto found = m_icons.find(key);
    return found == m_icons.end() ? nullptr : found->second.get();
}

void QuorToolBarToolBase::SetInitialBitmaps(int normalKey, int disabledKey)
{
    const wxBitmap* normal = GetIcon(normalKey);
    const wxBitmap* disabled = GetIcon(disabledKey);
    // Separate bitmap objects, so these two stay valid when a later InitBmpRes replaces the
    // entries in m_icons.
    m_bitmap1 = normal ? std::make_unique<wxBitmap>(*normal) : nullptr;
    m_bitmap2 = disabled ? std::make_unique<wxBitmap>(*disabled) : nullptr;
    if (normal)
        m_currentIcon = normalKey;
}

void QuorToolBarToolBase::InitHelpStrings()
{
    if (!m_toolBar)
        return;
    // The toolbar draws a tip anew for each short help it is given; an unchanged one is left as it is.
    if (m_toolBar->GetToolShortHelp(m_winId) != m_shortHelp)
        m_toolBar->SetToolShortHelp(m_winId, m_shortHelp);
    m_toolBar->SetToolLongHelp(m_winId, m_longHelp);
}

namespace {
std::map<wxString, ToolBarToolFactory::Creator>& toolCreators()
{
    // A local static is built on first use, so a creator can be installed even from another
    // module's static initialiser.
    static std::map<wxString, ToolBarToolFactory::Creator> creators;
    return creators;
}

std::map<wxString, ToolBarControlFactory::Creator>& controlCreators()
{
    static std::map<wxString, ToolBarControlFactory::Creator> creators;
    return creators;
}

// Swaps the entry and hands back the old creator, empty if there was none, so a caller can
// reinstall it later. An empty creator is never stored; the Create functions rely on this when
// they call what they find without testing it.
template <class Map, class Creator> Creator replace(Map& map, const wxString& name, Creator creator)
{
    Creator previous;
    const auto found = map.find(name);
    if (found != map.end())
    {
        previous = found->second;
        map.erase(found);
    }
    if (creator)
        map[name] = std::move(creator);
    return previous;
}
} // namespace

const std::vector<wxString>& ToolBarToolFactory::TypeNames()
{
    static const std::vector<wxString> names = {
        "ECUState",   "isLogging",      "isAdvLogging",  "InputSource", "SerialMode", "Play",
        "Stop",       "Pause",          "PlaySpeed",     "Repeat",      "GPS",        "Devices",
        "GaugeGroup", "ConfigValidate", "StaticControl", "EditMode"};
    return names;
}

ToolBarToolFactory::Creator ToolBarToolFactory::SetCreator(const wxString& type, Creator creator)
{
    // Checked before the table is touched, so a misspelt type cannot add an entry.
    const auto& names = TypeNames();
    if (std::find(names.begin(), names.end(), type) == names.end())
        return Creator();
    return replace(toolCreators(), type, std::move(creator));
}

QuorToolBarToolBase* ToolBarToolFactory::Create(const wxString& type, int winId, const ToolBarToolArgs& args)
{
    const auto found = toolCreators().find(type);
    return found == toolCreators().end() ? nullptr : found->second(winId, args);
}

int ToolBarToolFactory::LeadingNumber(const wxString& param)
{
    int value = 0;
    for (wxUniChar c : param)
    {
        // The limit is tested before multiplying: at most 100000000 * 10 + 9 = 1000000009 is
        // reached, which fits a 32-bit int. "12ab" gives 12, and "12345678901" stops after nine
        // digits at 123456789.
        if (c < '0' || c > '9' || value > 100000000)
            break;
        value = value * 10 + static_cast<int>(c.GetValue() - '0');
    }
    return value;
}

ToolBarControlFactory::Creator ToolBarControlFactory::SetCreator(const wxString& name, Creator creator)
{
    if (name != "FilePosSlider")
        return Creator();
    return replace(controlCreators(), name, std::move(creator));
}

BitmapCanvasWidgetBase* ToolBarControlFactory::Create(const wxString& name, bcToolBar* toolBar, int id,
                                                      const wxSize& size)
{
    const auto found = controlCreators().find(name);
    return found == controlCreators().end() ? nullptr : found->second(toolBar, id, size);
}
