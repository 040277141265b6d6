// Feeds arbitrary bytes to the reader of "password.txt": the part before a line "=====" is the ECU serial
// number looked up, the rest the file (a whole input without that line is the file, looked up with a
// fixed serial number).
#include "comm/device/PasswordHelper.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/TextChars.h"
#include "fuzz/FuzzFiles.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    DirHelper::SetPath(DH_CONFIG, fuzzfiles::folder("password"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> parts = fuzzfiles::split(data, size, 2);
    const bool serialGiven = !parts[1].empty();
    const std::string& file = serialGiven ? parts[1] : parts[0];
    fuzzfiles::put(PasswordHelper::passwordFile(), file);
    const wxString serial = serialGiven ? TextChars::fromUtf8(parts[0].data(), parts[0].size()) : "4711";
    wxString answer = "unchanged";
    const int result = PasswordHelper::checkPassword(serial, &answer);
    // The answer is four hexadecimal digits, and only an accepted password gives one.
    if (result == PasswordHelper::PASSWORD_OK ? answer.length() != 4 : answer != "unchanged")
        abort();
    PasswordHelper::checkPassword(serial, nullptr);
    return 0;
}
