// Reads the input as the terminal's macro file "qct_macros.xml" and as typed macro entries (text and hex):
// any bytes must give six macros with names, reading back what was saved, and never crash.
#include "dialogs/device/TerminalMacros.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const wxString folder = fuzzfiles::folder("macros") + "/";
    const std::vector<std::string> parts = fuzzfiles::split(data, size, 2);
    const wxString path = folder + "qct_macros.xml";
    fuzzfiles::put(path, parts[0]);
    QuorCommTerminalMacros macros(path);
    for (unsigned n = 0; n <= QuorCommTerminalMacros::Count + 1; ++n)
    {
        const bool inRange = n >= 1 && n <= QuorCommTerminalMacros::Count;
        if (inRange == macros.getMacroName(n).empty())
            abort();
        QuorCommTerminalMacros::getValuesAsString(macros.getMacro(n));
        QuorCommTerminalMacros::valuesAsText(macros.getMacro(n));
    }
    // The second part as typed into the dialog, both ways; what parses is saved and read back equal.
    const wxString typed = wxString::From8BitData(parts[1].data(), parts[1].size());
    for (bool hex : {false, true})
    {
        wxArrayInt values;
        if (!QuorCommTerminalMacros::parseMacroString(typed, hex, values))
        {
            if (!values.empty())
                abort();
            continue;
        }
        if (!macros.saveMacro(3, values, typed.Left(20)))
            continue;
        QuorCommTerminalMacros again(path);
        if (again.getMacro(3) != values)
            abort();
    }
    return 0;
}
