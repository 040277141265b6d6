// RpmFromFile: lets the live trigger signal follow a recorded rpm curve. The tab-separated file (line 1 a
// title, line 2 the column names, then the rows) is read once into whole rpm values from its "rpm"
// column; each refresh of the viewer it serves hands the next value to the rpm target, and after the last
// one the rpm stays.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <vector>

class RpmFromFile
{
public:
    static constexpr size_t MAX_ROWS = 100000;
    static constexpr size_t MAX_FIELDS = 1000;
    static constexpr int MAX_RPM = 12000;

    /// `setRpm` receives each value played (the panel's slider and the audio controller).
    explicit RpmFromFile(std::function<void(int)> setRpm) : m_setRpm(std::move(setRpm)) {}

    /// Reads the file; false with the reason (naming the file and the line) in error().
    bool load(const wxString& path);
    /// Plays the next value; nothing after the last one.
    void refresh();
    void rewind() { m_playIndex = 0; }

    const std::vector<int>& values() const { return m_values; }
    size_t playIndex() const { return m_playIndex; }
    const wxString& error() const { return m_error; }

private:
    bool refuse(const wxString& text);

    std::function<void(int)> m_setRpm;
    std::vector<int> m_values;
    size_t m_playIndex = 0;
    wxString m_error;
};
