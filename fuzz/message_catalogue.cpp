// Feeds arbitrary bytes to the message catalogue reader and fills the placeholders of whatever it reads.
#include "common/QuorMessage.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer initializer;
    wxLog::EnableLogging(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuorMessageHashClass catalogue;
    wxString error;
    QuorMessageHashHelper::ParseData(catalogue, reinterpret_cast<const char*>(data), size, error);

    StringHash values;
    values["filename"] = "a.db";
    values["a"] = "$b ";
    values["b"] = "$a ";
    values[""] = "empty";
    for (const auto& entry : catalogue)
    {
        QuorMessage copy(*entry.second);
        copy.parseHtmlTemplates(&values);
        copy.parseMessageTemplates(values);
    }
    return 0;
}
