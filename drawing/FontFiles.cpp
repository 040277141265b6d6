/*
 * Turns a font file name from the program's data into a path that can be opened, trying the file
 * as given, then the same name in the fonts folder, then a fixed table whose pattern goes to
 * fontconfig. Answers of that last step are kept in a map behind one mutex, while the file checks
 * before it run again on every call. An empty text is how a failed step reports, and Resolve
 * passes it on to its caller.
 */
#include "drawing/FontFiles.h"

#include "common/DirHelper.h"
#include "common/TextChars.h"

#include <fontconfig/fontconfig.h>
#include <wx/filename.h>

#include <map>
#include <mutex>

namespace {

// Resolved substitutes, by pattern; fontconfig's match is slow enough to matter per text drawn.
std::mutex cacheMutex;
std::map<wxString, wxString> substituteCache;

wxString matchFontconfig(const wxString& pattern)
{
    // Held across the whole match, so two threads asking for the same pattern run the slow search
    // once.
    std::lock_guard<std::mutex> lock(cacheMutex);
    auto found = substituteCache.find(pattern);
    if (found != substituteCache.end())
        return found->second;

    wxString result;
    if (FcInit())
    {
        FcPattern* request = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.utf8_str().data()));
        if (request)
        {
            // Both substitutions have to come before FcFontMatch: they apply the configured rules
            // and fill in what the pattern leaves open, and the match is not reliable without
            // them.
            FcConfigSubstitute(nullptr, request, FcMatchPattern);
            FcDefaultSubstitute(request);
            FcResult outcome = FcResultNoMatch;
            FcPattern* match = FcFontMatch(nullptr, request, &outcome);
            if (match)
            {
                FcChar8* path = nullptr;
                // The path belongs to the match, so its text is copied before the pattern is
                // destroyed.
                if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
                    result = TextChars::fromUtf8(reinterpret_cast<const char*>(path));
                FcPatternDestroy(match);
            }
            FcPatternDestroy(request);
        }
    }
    if (!result.empty() && !wxFileName::FileExists(result))
        result.clear();
    // Failures are stored too: a pattern that found nothing stays empty until the program
    // restarts, even if a font is installed meanwhile.
    substituteCache[pattern] = result;
    return result;
}

} // namespace

wxString FontFiles::SubstituteFamily(const wxString& fileName)
{
    static const std::map<wxString, wxString> table = {
        {"arial.ttf", "DejaVu Sans"},
        {"arialbd.ttf", "DejaVu Sans:bold"},
        {"ariali.ttf", "DejaVu Sans:oblique"},
        {"arialbi.ttf", "DejaVu Sans:bold:oblique"},
        {"cour.ttf", "DejaVu Sans Mono"},
        {"courbd.ttf", "DejaVu Sans Mono:bold"},
        {"times.ttf", "DejaVu Serif"},
        {"timesbd.ttf", "DejaVu Serif:bold"},
        {"verdana.ttf", "DejaVu Sans"},
        {"verdanab.ttf", "DejaVu Sans:bold"},
        {"tahoma.ttf", "DejaVu Sans"},
        {"tahomabd.ttf", "DejaVu Sans:bold"},
        // The seven-segment face of the display pictures (fonts-dseg).
        {"led.ttf", "DSEG7 Classic"},
        // The face of the map gauge's error tiles; not shipped, a plain sans stands in.
        {"hfutura2.ttf", "DejaVu Sans"},
    };
    // The keys are lower case, so "ArialBD.TTF" is looked up as "arialbd.ttf" and gives "DejaVu
    // Sans:bold".
    auto found = table.find(fileName.Lower());
    return found == table.end() ? wxString() : found->second;
}

wxString FontFiles::Resolve(const wxString& file)
{
    if (file.empty())
        return {};
    if (wxFileName::FileExists(file))
        return file;

    // A path that ends in a separator has no file name and counts as not found.
    const wxString name = wxFileName(file).GetFullName();
    if (name.empty())
        return {};
    const wxString inFontsFolder = DirHelper::GetPath(DH_FONTS, true) + name;
    if (!DirHelper::GetPath(DH_FONTS, false).empty() && wxFileName::FileExists(inFontsFolder))
        return inFontsFolder;

    const wxString family = SubstituteFamily(name);
    return family.empty() ? wxString() : matchFontconfig(family);
}
