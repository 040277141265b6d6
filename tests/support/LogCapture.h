// Sends the program log into a temporary file for the life of the object, so tests can read the lines.
#pragma once
#include "common/Logger.h"
#include "tests/support/TempDir.h"

#include <sstream>
#include <string>
#include <vector>

class LogCapture
{
public:
    LogCapture() : m_path(m_dir.file("capture.log"))
    {
        Logger::initLog(m_path);
        m_opening = all().size();
    }
    ~LogCapture() { Logger::closeLog(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Everything logged since the capture started, time stamps included.
    std::string text() const { return TempDir::read(m_path); }

    /// How often `needle` occurs in the log.
    int count(const std::string& needle) const
    {
        const std::string all = text();
        int n = 0;
        for (size_t at = all.find(needle); at != std::string::npos; at = all.find(needle, at + needle.size()))
            ++n;
        return n;
    }

    /// The lines written since construction, without their "HH:MM:SS: " time stamp.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> result = all();
        result.erase(result.begin(), result.begin() + static_cast<std::ptrdiff_t>(m_opening));
        return result;
    }

private:
    std::vector<std::string> all() const
    {
        std::vector<std::string> result;
        std::istringstream in(text());
        std::string line;
        while (std::getline(in, line))
            result.push_back(line.size() >= 10 ? line.substr(10) : line);
        return result;
    }

    TempDir m_dir;
    wxString m_path;
    size_t m_opening = 0;
};
