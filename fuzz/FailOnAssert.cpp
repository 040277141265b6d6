// Every fuzz target fails on a window-library assertion: in the program such an assertion is a message box
// or a stack printed on the terminal, so a reader that trips one on outside bytes has found something. The
// default handler only prints the stack and goes on, which buried real assertions under thousands of lines.
#include "fuzz/FailOnAssert.h"

#include <wx/debug.h>
#include <wx/string.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
struct Tolerated
{
    std::string file;
    std::string condition;
};

std::vector<Tolerated>& tolerated()
{
    static std::vector<Tolerated> assertions;
    return assertions;
}

void failOnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message)
{
    const std::string path(file.utf8_str());
    const std::string raised(condition.utf8_str());
    for (const Tolerated& one : tolerated())
    {
        const std::string& name = one.file;
        if (raised == one.condition && path.size() >= name.size() &&
            path.compare(path.size() - name.size(), name.size(), name) == 0 &&
            (path.size() == name.size() || path[path.size() - name.size() - 1] == '/'))
            return;
    }
    std::fprintf(stderr, "==%s:%d: assertion \"%s\" failed in %s(): %s\n",
                 static_cast<const char*>(file.utf8_str()), line,
                 static_cast<const char*>(condition.utf8_str()),
                 static_cast<const char*>(function.utf8_str()), static_cast<const char*>(message.utf8_str()));
    std::abort();
}

// Installed before LLVMFuzzerInitialize, so an assertion of a target's own start-up counts too.
const bool s_installed = [] {
    wxSetAssertHandler(failOnAssert);
    return true;
}();
} // namespace

void fuzzasserts::tolerate(const char* file, const char* condition)
{
    tolerated().push_back({file, condition});
}
