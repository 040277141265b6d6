// The block log viewer: every VEZA packet of a ".quorlog" file as one grid row, its type name and its
// payload bytes in hex. The grid is virtual: it asks for the cells it draws, so a long log opens at once.
#pragma once

#include <wx/frame.h>
#include <wx/grid.h>

#include <cstdint>
#include <functional>
#include <vector>

/// The packets of one log, compactly: type and payload of each, in file order.
class LogPacketList
{
public:
    void clear()
    {
        m_rows.clear();
        m_bytes.clear();
    }
    void add(unsigned char type, const unsigned char* payload, unsigned size);
    size_t size() const { return m_rows.size(); }
    unsigned char type(size_t row) const { return m_rows[row].type; }
    unsigned payloadSize(size_t row) const { return m_rows[row].size; }
    unsigned char payload(size_t row, unsigned i) const { return m_bytes[m_rows[row].offset + i]; }

private:
    struct Row
    {
        size_t offset;
        unsigned char type;
        unsigned char size;
    };
    std::vector<Row> m_rows;
    std::vector<unsigned char> m_bytes;
};

class QuorLogViewer : public wxFrame
{
public:
    static constexpr int ID_OPEN_LOG = 10000;
    static constexpr int Columns = 256;

    explicit QuorLogViewer(wxWindow* parent);

    /// Reads the packets of the log at `path`; false (the list empty, the reason in the program log) when
    /// the file is missing or its header unreadable.
    bool loadLogFromFile(const wxString& path);
    /// Shows the packet list in the grid.
    void refreshGUI();

    const LogPacketList& packets() const { return m_packets; }
    /// What the user is told of the log last read when it ends early; empty when it is whole.
    const wxString& cutText() const { return m_cutText; }
    wxGrid* grid() const { return m_grid; }
    /// What "Open Log file" asks the user: the chosen path, empty when cancelled (a test answers here).
    using FileChooser = std::function<wxString(wxWindow* parent)>;
    void setFileChooser(FileChooser chooser) { m_choose = std::move(chooser); }

private:
    void buildGUI();
    void OnOpenLogFile(wxCommandEvent&);

    LogPacketList m_packets;
    wxString m_cutText;
    wxGrid* m_grid = nullptr;
    FileChooser m_choose;
};
