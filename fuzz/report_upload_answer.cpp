// Feeds arbitrary bytes to the reader of the support service's upload answer: it never crashes, and only an
// "ok" answer is accepted, whose link never ends in white space.
#include "errorreport/ReportAnswers.h"
#include "fuzz/FuzzFiles.h"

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
    const std::string answer(reinterpret_cast<const char*>(data), size);
    const ReportUploadResult result = ReportUploadResult::Read(answer);
    if (answer.empty() != (result.outcome == ReportUploadResult::NoAnswer))
        abort();
    if (result.outcome != ReportUploadResult::Accepted && (!result.link.empty() || !result.key.empty()))
        abort();
    if (!result.link.empty() && wxIsspace(result.link.Last()))
        abort();
    if ((result.outcome == ReportUploadResult::Accepted) == !result.FailureText().empty())
        abort();
    return 0;
}
