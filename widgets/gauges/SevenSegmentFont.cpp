#include "widgets/gauges/SevenSegmentFont.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/TextChars.h"

#include <fontconfig/fontconfig.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <algorithm>

namespace sevensegment {

const char* const FaceName = "7 Segment";

namespace {
bool g_tried = false;
bool g_registered = false;
wxString g_file;

wxString findFontFile()
{
    const wxString names[] = {"7Segment.ttf", "DSEG7Classic-Regular.ttf"};
    const wxString dirs[] = {DirHelper::GetPath(DH_FONTS, true), "/usr/share/fonts/truetype/dseg/"};
    for (const wxString& dir : dirs)
        for (const wxString& name : names)
            if (!dir.empty() && wxFileExists(dir + name))
                return dir + name;
    return wxString();
}

/// The family name stored in a font file, asked of fontconfig; empty when it cannot read one.
wxString familyOf(const wxString& file)
{
    int count = 0;
    FcPattern* pattern = FcFreeTypeQuery(
        reinterpret_cast<const FcChar8*>(static_cast<const char*>(file.utf8_str())), 0, nullptr, &count);
    if (!pattern)
        return wxString();
    FcChar8* family = nullptr;
    wxString result;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch && family)
        result = TextChars::fromUtf8(reinterpret_cast<const char*>(family));
    FcPatternDestroy(pattern);
    return result;
}

/// The private font configuration that the window library builds on its first private font reads the
/// configuration file named by FONTCONFIG_FILE. A small file that includes the one in force and adds
/// the alias makes "7 Segment" find the font's own family first and monospace after it. Returns the
/// file, empty on failure.
wxString writeAliasFile(const wxString& family)
{
    wxString base;
    if (!wxGetEnv("FONTCONFIG_FILE", &base) || base.empty())
    {
        FcChar8* name = FcConfigFilename(nullptr);
        if (name)
        {
            base = TextChars::fromUtf8(reinterpret_cast<const char*>(name));
            FcStrFree(name);
        }
    }
    const wxString file = wxFileName::CreateTempFileName("quor-fonts");
    if (file.empty())
        return wxString();
    wxFFile out(file, "w");
    if (!out.IsOpened())
        return wxString();
    wxString xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n";
    if (!base.empty())
        xml += "  <include ignore_missing=\"yes\">" + base + "</include>\n";
    xml += wxString::Format(
        "  <alias binding=\"same\">\n    <family>%s</family>\n    <prefer><family>%s</family>"
        "</prefer>\n    <default><family>monospace</family></default>\n  </alias>\n",
        FaceName, family);
    xml += "</fontconfig>\n";
    const bool written = out.Write(xml, wxConvUTF8);
    out.Close();
    if (!written)
    {
        wxRemoveFile(file);
        return wxString();
    }
    return file;
}
} // namespace

bool Register()
{
    if (g_tried)
        return g_registered;
    g_tried = true;
    g_file = findFontFile();
    if (g_file.empty())
    {
        Logger::log(LOG_MESSAGE, "7 Segment: no seven-segment font file found, monospace stands in");
        return false;
    }
    const wxString family = familyOf(g_file);
    const wxString aliases = family.empty() ? wxString() : writeAliasFile(family);
    if (aliases.empty())
    {
        Logger::logf(LOG_MESSAGE, "7 Segment: %s cannot be aliased, monospace stands in", g_file);
        return false;
    }
    // Only the private configuration made now reads the file; programs started later see the setting
    // as it was.
    wxString previous;
    const bool hadPrevious = wxGetEnv("FONTCONFIG_FILE", &previous);
    wxSetEnv("FONTCONFIG_FILE", aliases);
    g_registered = wxFont::AddPrivateFont(g_file);
    if (hadPrevious)
        wxSetEnv("FONTCONFIG_FILE", previous);
    else
        wxUnsetEnv("FONTCONFIG_FILE");
    wxRemoveFile(aliases);
    if (!g_registered)
        Logger::logf(LOG_MESSAGE, "7 Segment: %s was refused as a private font", g_file);
    return g_registered;
}

bool IsRegistered()
{
    return g_registered;
}

wxString FontFile()
{
    return g_file;
}

wxFont MakeFont(int pointSize)
{
    pointSize = std::max(1, pointSize);
    if (g_registered)
        return wxFont(pointSize, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                      FaceName);
    return wxFont(pointSize, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
}

} // namespace sevensegment
