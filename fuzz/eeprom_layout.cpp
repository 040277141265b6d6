// Feeds arbitrary firmware build files to the reader of the EEPROM layout: the input is cut at lines
// "=====" into the header "global.h", the make file "my_make" (also written as "my_make.16x14") and the
// linker map "quor.map", written into a folder as a firmware's folder holds them (an empty part is a file
// that is missing), and the layout read from the folder for both table variants.
//
// What must hold: a folder with a file missing is refused with the missing names; a layout read has
// fields, each of a size of 1, 2 or 4 bytes (an array of none or more), found again under its name; without a
// make file the layout read from the files is the one read from the same texts in memory.
#include "fuzz/FuzzFiles.h"
#include "projects/EepromConfigFiles.h"

#include <wx/filename.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
wxString g_folder;

void check(const EepromLayout& layout)
{
    const std::vector<EepromField>& fields = layout.fields();
    if (fields.size() > EepromLayout::MaxFields)
        abort();
    for (const EepromField& field : fields)
    {
        // An array whose size the header does not give counts no elements.
        if ((field.size != 1 && field.size != 2 && field.size != 4) || field.count < 0 ||
            (!field.isArray && field.count != 1))
            abort();
        // The first of equal names is the one found.
        const EepromField* found = layout.find(field.name);
        if (!found || found->name != field.name)
            abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_folder = fuzzfiles::folder("eeprom") + "/";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = fuzzfiles::split(data, size, 3);
    const wxString names[] = {"global.h", "my_make", "quor.map"};
    for (int i = 0; i < 3; ++i)
    {
        const wxString path = g_folder + names[i];
        if (parts[i].empty())
            wxRemoveFile(path);
        else
            fuzzfiles::put(path, parts[i]);
    }
    const wxString wide = g_folder + "my_make.16x14";
    if (parts[1].empty())
        wxRemoveFile(wide);
    else
        fuzzfiles::put(wide, parts[1]);

    for (bool use16x14 : {false, true})
    {
        EepromLayout layout;
        wxString error;
        const bool read = layout.read(g_folder, use16x14, &error);
        const wxArrayString missing = EepromLayout::MissingFiles(g_folder, use16x14);
        if (missing.size() != size_t(parts[0].empty()) + size_t(parts[1].empty()) + size_t(parts[2].empty()))
            abort();
        if (!read)
        {
            if (error.empty())
                abort();
            for (const wxString& name : missing)
                if (!error.Contains(name))
                    abort();
            continue;
        }
        if (!missing.empty() || layout.fields().empty())
            abort();
        check(layout);
    }

    // The make file only defines names the header may test; a layout of the texts has none.
    if (!parts[0].empty() && !parts[2].empty())
    {
        wxRemoveFile(g_folder + "my_make");
        fuzzfiles::put(g_folder + "my_make", std::string());
        EepromLayout fromFiles;
        fromFiles.read(g_folder, false);
        EepromLayout fromText;
        fromText.readText(parts[0], parts[2]);
        check(fromText);
        const std::vector<EepromField>& a = fromFiles.fields();
        const std::vector<EepromField>& b = fromText.fields();
        if (a.size() != b.size())
            abort();
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].name != b[i].name || a[i].offset != b[i].offset || a[i].size != b[i].size ||
                a[i].count != b[i].count)
                abort();
    }
    return 0;
}
