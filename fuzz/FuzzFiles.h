// Helpers of the fuzz targets that hand their input to readers of files: the input cut into the parts
// that become several files, and a folder made once per process and removed at its end.
#pragma once

#include "common/Logger.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/string.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace fuzzfiles {
/// The library started once for the process, with the window library's log and the program log silent:
/// a line printed per input costs more than most readers.
inline void quietStart()
{
    static wxInitializer initializer;
    wxLog::EnableLogging(false);
    Logger::setSilent(true);
}

/// quietStart, with the window library's log below a fatal error too: for the readers whose refusals of bad
/// input log warnings and errors. An assertion still fails the run (FailOnAssert.cpp).
inline void silentStart()
{
    quietStart();
    wxLog::SetLogLevel(wxLOG_FatalError);
}

/// Delivers the events queued for every handler, as the program's event loop does. A handler's own
/// ProcessPendingEvents is the loop's to call: asked with nothing queued, it asserts.
inline void deliverEvents()
{
    if (wxTheApp)
        wxTheApp->ProcessPendingEvents();
}

/// The input cut at each line "=====" into at most `count` parts; missing parts are empty.
inline std::vector<std::string> split(const uint8_t* data, size_t size, size_t count)
{
    static const std::string separator = "\n=====\n";
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    size_t at = 0;
    while (parts.size() + 1 < count)
    {
        const size_t end = input.find(separator, at);
        if (end == std::string::npos)
            break;
        parts.push_back(input.substr(at, end - at));
        at = end + separator.size();
    }
    parts.push_back(input.substr(std::min(at, input.size())));
    parts.resize(count);
    return parts;
}

/// Writes `bytes` as the whole file; aborts when it cannot, as every later result would be meaningless.
inline void put(const wxString& path, const std::string& bytes)
{
    FILE* file = fopen(path.utf8_str(), "wb");
    if (!file)
        abort();
    if (!bytes.empty())
        fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

/// The whole file's bytes; empty when it cannot be read.
inline std::string get(const wxString& path)
{
    std::string bytes;
    if (FILE* file = fopen(path.utf8_str(), "rb"))
    {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, n);
        fclose(file);
    }
    return bytes;
}

/// Removes `path` and what it holds with the system's calls: the names the readers' inputs made are any
/// bytes, which the window library's folder walk would convert (and assert on) first.
inline void removeTree(const std::string& path)
{
    if (DIR* dir = opendir(path.c_str()))
    {
        std::vector<std::string> names;
        while (const dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
        for (const std::string& name : names)
        {
            const std::string inner = path + "/" + name;
            struct stat st;
            if (lstat(inner.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                removeTree(inner);
            else
                unlink(inner.c_str());
        }
    }
    rmdir(path.c_str());
}

/// Removes the folders that `folder` made in `base` for processes that have ended without their exit
/// (a crash, a time-out, a kill): their names carry the process number.
inline void removeLeftovers(const char* base)
{
    DIR* dir = opendir(base);
    if (!dir)
        return;
    std::vector<std::string> gone;
    while (const dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name.rfind("quorfuzz-", 0) != 0)
            continue;
        // quorfuzz-<target>-p<pid>-XXXXXX
        const size_t mark = name.rfind("-p");
        const size_t end = name.rfind('-');
        if (mark == std::string::npos || end <= mark + 2)
            continue;
        const std::string digits = name.substr(mark + 2, end - mark - 2);
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
            continue;
        const pid_t pid = pid_t(std::stol(digits));
        if (pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH)
            gone.push_back(std::string(base) + "/" + name);
    }
    closedir(dir);
    for (const std::string& path : gone)
        removeTree(path);
}

/// A fresh folder for the life of the process, in memory (/dev/shm) where the machine has it: the readers
/// write and sync files, and a disk would bound the inputs per second. It goes at the process's exit; one
/// that a crash or a time-out left behind goes when the next target starts.
inline wxString folder(const char* name)
{
    static std::vector<std::string> made;
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    if (made.empty())
        removeLeftovers(base);
    std::string pattern =
        std::string(base) + "/quorfuzz-" + name + "-p" + std::to_string(getpid()) + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        abort();
    if (made.empty())
        atexit([] {
            for (const std::string& f : made)
                removeTree(f);
        });
    made.push_back(pattern);
    return wxString::FromUTF8(made.back());
}
} // namespace fuzzfiles
