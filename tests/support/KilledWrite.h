// A write through AtomicFile whose process is killed (SIGKILL) while its temp file is written, as a program
// killed during a save or an export: what it leaves behind is what the next write or start finds.
#pragma once

#include "common/AtomicFile.h"

#include <wx/string.h>

#include <csignal>
#include <functional>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace killedwrite {
/// A child process that runs `prepare` (the start's settings of the write, say), starts to write `bytes`
/// to `path` and is killed while its temp file is written; returns the child's process number, or -1
/// when it never got that far.
inline pid_t inTheMiddleOf(const wxString& path, const std::string& bytes = std::string(4096, 'n'),
                           const std::function<void()>& prepare = {})
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0)
    {
        close(ready[0]);
        if (prepare)
            prepare();
        AtomicFile::ScopedFault stop([&](AtomicFile::Stage stage) {
            if (stage == AtomicFile::STAGE_SYNC)
            {
                const char byte = 1;
                (void)!::write(ready[1], &byte, 1);
                for (;;)
                    pause();
            }
            return false;
        });
        AtomicFile::write(path, bytes);
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    const bool started = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return started ? child : -1;
}
} // namespace killedwrite
