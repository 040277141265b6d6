// A package the user adds to or drops on the firmware web tool: its file name and bytes are anyone's. The
// tool takes it into its local package folder and lists it from there. Whatever the name, a package is
// taken only under its own bare name into that folder, whole, and listed with that name and its size; one
// the folder holds already, or that is refused, leaves the folder as it was.
//
// Input: the first line is the file's name, the rest its bytes.
#include "common/TextChars.h"
#include "firmware/config/web/FirmwareWebList.h"
#include "firmware/config/web/WIPDesc.h"
#include "fuzz/FuzzFiles.h"

#include <wx/dir.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
wxString g_root;

size_t filesIn(const wxString& folder)
{
    wxArrayString files;
    return wxDir::Exists(folder)
               ? wxDir::GetAllFiles(folder, &files, wxString(), wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN)
               : 0;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_root = fuzzfiles::folder("local-packages");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t lineEnd = input.find('\n');
    const std::string nameBytes = input.substr(0, lineEnd);
    const std::string bytes = lineEnd == std::string::npos ? std::string() : input.substr(lineEnd + 1);
    const wxString name = TextChars::fromUtf8(nameBytes);
    // The desktop hands over names of files that exist: one the folder cannot hold names no file.
    if (name.empty() || name == "." || name == ".." || name.find('/') != wxString::npos ||
        name.find(wxUniChar(0)) != wxString::npos || nameBytes.size() > 200)
        return 0;
    const std::string dropped = std::string(g_root.utf8_str()) + "/dropped";
    const std::string packages = std::string(g_root.utf8_str()) + "/packages";
    fuzzfiles::removeTree(dropped);
    fuzzfiles::removeTree(packages);
    wxFileName::Mkdir(wxString::FromUTF8(dropped), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxFileName::Mkdir(wxString::FromUTF8(packages), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxString source = wxString::FromUTF8(dropped) + "/" + name;
    fuzzfiles::put(source, bytes);
    const wxString folder = wxString::FromUTF8(packages) + "/";

    FirmwareWebListItem item;
    const bool taken =
        FirmwareWebHelper::TakeLocalPackage(source, folder, WIPDescHelper::FIRMWARE_PACKAGE_PATTERN, item);
    if (!taken)
    {
        if (filesIn(folder) != 0)
            abort();
        return 0;
    }
    if (filesIn(folder) != 1 || item.m_filename != name || item.m_size != int64_t(bytes.size()) ||
        !item.CheckFilename())
        abort();
    std::string copied;
    FILE* file = fopen((folder + name).fn_str(), "rb");
    if (!file)
        abort();
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, file))
        copied.append(buffer, n);
    fclose(file);
    if (copied != bytes)
        abort();
    // The list shows it as the drop did; a second drop of the same name takes nothing.
    FirmwareWebListItem listed(WIPDescHelper::FIRMWARE_PACKAGE_PATTERN);
    if (!listed.ParseFile(folder + name) || listed.m_filename != item.m_filename ||
        listed.m_size != item.m_size)
        abort();
    FirmwareWebListItem again;
    if (FirmwareWebHelper::TakeLocalPackage(source, folder, WIPDescHelper::FIRMWARE_PACKAGE_PATTERN, again) ||
        filesIn(folder) != 1)
        abort();
    return 0;
}
