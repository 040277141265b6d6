// Feeds arbitrary bytes to the message catalogue reader and fills the placeholders of whatever it reads.
// The same bytes as the catalogue file of the configuration folder, read as the program reads it at its
// start, give the same answer and the same messages.
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/QuorMessage.h"
#include "fuzz/FuzzFiles.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
wxString g_file;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    const wxString folder = fuzzfiles::folder("messages");
    DirHelper::SetPath(DH_CONFIG, folder);
    // The name the program reads its catalogue under.
    g_file = folder + "/QuorErrorMessages.xml";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuorMessageHashClass catalogue;
    wxString error;
    const bool read =
        QuorMessageHashHelper::ParseData(catalogue, reinterpret_cast<const char*>(data), size, error);

    fuzzfiles::put(g_file, std::string(reinterpret_cast<const char*>(data), size));
    QuorMessageHashClass fromFile;
    if (QuorMessageHashHelper::Parse(fromFile) != read || fromFile.size() != catalogue.size())
        abort();
    for (const auto& entry : catalogue)
        if (fromFile.find(entry.first) == fromFile.end())
            abort();

    StringHash values;
    values["filename"] = "a.db";
    values["a"] = "$b ";
    values["b"] = "$a ";
    values[""] = "empty";
    for (const auto& entry : catalogue)
    {
        QuorMessage copy(*entry.second);
        QuorMessage texts(copy);
        copy.parseHtmlTemplates(&values);
        texts.parseHtmlTemplatesWithTexts(&values);
        copy.parseMessageTemplates(values);
    }
    return 0;
}
