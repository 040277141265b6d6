// Feeds arbitrary bytes to the zip unpacker, from memory and as an archive file opened by its path (as a
// downloaded package is): it must never crash, never write outside its folder and never allocate by the
// sizes an archive declares.
#include "common/ZipJobs.h"
#include "fuzz/FuzzFiles.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/mstream.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const wxString outer = fuzzfiles::folder("zip");
    const wxString target = outer + "/t";
    wxFileName::Mkdir(target);
    wxMemoryInputStream in(data, size);
    ExtractZipStream(in, target + "/", [&target](const ZipExtractedFile& f) {
        if (!f.target.StartsWith(target + "/") || f.percent < 0 || f.percent > 100)
            abort();
    });
    const wxString archive = outer + "/archive.zip";
    const wxString unpacked = outer + "/u";
    wxFileName::Mkdir(unpacked);
    fuzzfiles::put(archive, std::string(reinterpret_cast<const char*>(data), size));
    wxZipArchiveExtractor(archive, unpacked + "/").process();
    // Anything besides the target folders and the archive would be a file written outside them.
    wxArrayString stray;
    wxDir::GetAllFiles(outer, &stray, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    for (const wxString& path : stray)
    {
        if (!path.StartsWith(target + "/") && !path.StartsWith(unpacked + "/") && path != archive)
            abort();
    }
    wxFileName::Rmdir(target, wxPATH_RMDIR_RECURSIVE);
    wxFileName::Rmdir(unpacked, wxPATH_RMDIR_RECURSIVE);
    wxRemoveFile(archive);
    return 0;
}
