#include "dialogs/device/QuorLogViewer.h"

#include "comm/packets/QUORLogBuffer.h"
#include "comm/packets/QuorLogReader.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "dialogs/device/DeviceBoxes.h"

#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/menu.h>

void LogPacketList::add(unsigned char type, const unsigned char* payload, unsigned size)
{
    m_rows.push_back({m_bytes.size(), type, static_cast<unsigned char>(size)});
    if (payload && size)
        m_bytes.insert(m_bytes.end(), payload, payload + size);
}

namespace {
/// The grid's cells, asked for as they are drawn.
class PacketGridTable : public wxGridTableBase
{
public:
    explicit PacketGridTable(const LogPacketList& packets) : m_packets(packets) {}

    int GetNumberRows() override { return int(m_packets.size()); }
    int GetNumberCols() override { return QuorLogViewer::Columns; }
    bool IsEmptyCell(int row, int col) override { return GetValue(row, col).empty(); }
    wxString GetValue(int row, int col) override
    {
        if (row < 0 || size_t(row) >= m_packets.size())
            return wxString();
        if (col == 0)
            return VezaTypesHelper::getTypeAsString(m_packets.type(size_t(row)));
        const unsigned i = unsigned(col - 1);
        if (col < 1 || i >= m_packets.payloadSize(size_t(row)))
            return wxString();
        return wxString::Format("%02X", m_packets.payload(size_t(row), i));
    }
    void SetValue(int, int, const wxString&) override {}
    wxString GetColLabelValue(int col) override
    {
        return col == 0 ? wxString("VEZA Type") : wxString::Format("%3d", col - 1);
    }

    /// Tells the grid that the list now has `rows` rows where it had `before`.
    void changed(int before, int rows)
    {
        if (!GetView())
            return;
        if (before > 0)
        {
            wxGridTableMessage removed(this, wxGRIDTABLE_NOTIFY_ROWS_DELETED, 0, before);
            GetView()->ProcessTableMessage(removed);
        }
        if (rows > 0)
        {
            wxGridTableMessage added(this, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, rows);
            GetView()->ProcessTableMessage(added);
        }
    }
    int shownRows = 0;

private:
    const LogPacketList& m_packets;
};
} // namespace

QuorLogViewer::QuorLogViewer(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, "QuorLogViewer", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE)
{
    m_choose = [](wxWindow* parent) {
        wxFileDialog dialog(parent, wxFileSelectorPromptStr, DirHelper::GetPath(DH_WORKDIR, true), "",
                            "Log files (*.quorlog)|*.quorlog;|Any files (*.*)|*.*", wxFD_OPEN);
        if (dialog.ShowModal() != wxID_OK)
            return wxString();
        return dialog.GetDirectory() + DirHelper::Separ() + dialog.GetFilename();
    };
    buildGUI();
}

void QuorLogViewer::buildGUI()
{
    auto* file = new wxMenu;
    file->Append(ID_OPEN_LOG, "Open Log file", "Open Log file", wxITEM_NORMAL);
    auto* bar = new wxMenuBar;
    bar->Append(file, "File");
    SetMenuBar(bar);
    Bind(wxEVT_MENU, &QuorLogViewer::OnOpenLogFile, this, ID_OPEN_LOG);

    m_grid = new wxGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
    m_grid->SetTable(new PacketGridTable(m_packets), true, wxGrid::wxGridSelectCells);
    m_grid->EnableEditing(false);
    // Columns sized once from the widest texts they can hold: measuring every cell of a long log would
    // cost more than reading it.
    wxClientDC dc(m_grid);
    dc.SetFont(m_grid->GetDefaultCellFont());
    const int hex = dc.GetTextExtent("WW").GetWidth() + 10;
    dc.SetFont(m_grid->GetLabelFont());
    const int label = dc.GetTextExtent("254").GetWidth() + 10;
    m_grid->SetDefaultColSize(std::max(hex, label), true);
    dc.SetFont(m_grid->GetDefaultCellFont());
    m_grid->SetColSize(0, dc.GetTextExtent("VEZA_GET_CONFIG_REALTIME_XX").GetWidth() + 10);
}

bool QuorLogViewer::loadLogFromFile(const wxString& path)
{
    m_packets.clear();
    m_cutText.clear();
    if (!wxFileExists(path))
    {
        Logger::log(LOG_MESSAGE, "QUORLogBuffer::loadLogFromFile - file doesnot exists" + path);
        return false;
    }
    QuorLogReader reader;
    reader.SetInputFile(path);
    if (reader.ParseHeader() < 0)
    {
        Logger::log(LOG_MESSAGE, "QUORLogBuffer::loadLogFromFile - logReader->ParseHeader() failed");
        return false;
    }
    reader.reset();
    Logger::log(LOG_MESSAGE, "QUORLogBuffer::loadLogFromFile - packet reading started");
    VEZAPacket packet;
    for (;;)
    {
        const int result = reader.getNext(packet);
        if (result != QuorLogReader::NEXT_OK)
            break;
        m_packets.add(packet.getType(), packet.data(), packet.size());
    }
    if (reader.isCutShort() || reader.getCRCErrorCount() > 0)
    {
        QUORLogBuffer::Cut cut;
        cut.cut = reader.isCutShort();
        cut.fileBytes = reader.GetFileSize();
        cut.lastWholeEnd = reader.getLastWholeEnd();
        cut.damaged = reader.getCRCErrorCount();
        m_cutText = QUORLogBuffer::describeCut(path, cut, -1);
    }
    return true;
}

void QuorLogViewer::refreshGUI()
{
    auto* table = static_cast<PacketGridTable*>(m_grid->GetTable());
    m_grid->BeginBatch();
    table->changed(table->shownRows, int(m_packets.size()));
    table->shownRows = int(m_packets.size());
    m_grid->EndBatch();
    m_grid->ForceRefresh();
}

void QuorLogViewer::OnOpenLogFile(wxCommandEvent&)
{
    const wxString path = m_choose ? m_choose(this) : wxString();
    if (path.empty())
        return;
    const bool read = loadLogFromFile(path);
    refreshGUI();
    // A log that is not one, or that ends early, is told: an empty or short grid alone says nothing.
    if (!read)
        DeviceBoxes::Show("The log file cannot be read:\n" + path +
                              "\nIt is missing, damaged or no log of this program.",
                          "Error", wxOK | wxICON_ERROR, this);
    else if (!m_cutText.empty())
        DeviceBoxes::Show(m_cutText, "QuorDesk message", wxOK | wxICON_WARNING, this);
}
