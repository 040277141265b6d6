// Sends the program log into a temporary file for the life of the object, so tests can read the lines.
#pragma once
#include "common/Logger.h"
#include "tests/support/TempDir.h"

#include <string>

class LogCapture
{
public:
    LogCapture() : m_path(m_dir.file("capture.log")) { Logger::initLog(m_path); }
    /// Everything logged since the capture started.
    std::string text() const { return TempDir::read(m_path); }
    /// How often `needle` occurs in the log.
    int count(const std::string& needle) const
    {
        std::string all = text();
        int n = 0;
        for (size_t at = all.find(needle); at != std::string::npos; at = all.find(needle, at + needle.size()))
        {
            ++n;
        }
        return n;
    }

private:
    TempDir m_dir;
    wxString m_path;
};
