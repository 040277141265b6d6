// Feeds arbitrary bytes to the sequencer step-file reader: every file is read or refused, and every step
// it takes is a non-empty name without "]" or "#".
#include "audio/SequencerParser.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const wxString path = fuzzfiles::folder("sequencer_file") + "/setseq.txt";
    fuzzfiles::put(path, std::string(reinterpret_cast<const char*>(data), size));
    SequencerConfig config;
    SequencerParser parser(&config);
    if (!parser.parse(path))
        return 0;
    for (const SequenceElement& step : config.m_elements)
        if (step.m_name.empty() || step.m_name.Find(']') != wxNOT_FOUND ||
            step.m_name.Find('#') != wxNOT_FOUND)
            abort();
    return 0;
}
