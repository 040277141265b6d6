// Sends the program log to a fresh file for the life of a test and gives back its lines.
#pragma once

#include "common/Logger.h"
#include "tests/support/TempDir.h"

#include <sstream>
#include <string>
#include <vector>

class CapturedLog
{
public:
    CapturedLog() : m_path(m_dir.file("captured.log"))
    {
        Logger::initLog(m_path);
        m_opening = all().size();
    }
    ~CapturedLog() { Logger::initLog(wxString()); }

    // The lines written since construction, without their "HH:MM:SS: " time stamp.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> result = all();
        result.erase(result.begin(), result.begin() + m_opening);
        return result;
    }

private:
    std::vector<std::string> all() const
    {
        std::vector<std::string> result;
        std::istringstream in(TempDir::read(m_path));
        std::string line;
        while (std::getline(in, line))
            result.push_back(line.size() >= 10 ? line.substr(10) : line);
        return result;
    }

    TempDir m_dir;
    wxString m_path;
    size_t m_opening = 0;
};
