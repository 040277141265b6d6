// The spark tester's time grid, signal grid and data file writer.
#include "audio/ui/SparkViewers.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "data/SignalProcessThread.h"

#include <wx/datetime.h>
#include <wx/filefn.h>
#include <wx/sizer.h>

#include <cmath>

namespace {
const long idTimeGrid = wxNewId();
const long idSGrid = wxNewId();

int asInt(const wxVariantHash& values, const char* key)
{
    const auto it = values.find(key);
    if (it == values.end() || it->second.IsNull())
        return 0;
    const double value = it->second.GetDouble();
    return std::isfinite(value) && std::fabs(value) < 2e9 ? static_cast<int>(value) : 0;
}

uint8_t lowByte(double value)
{
    return std::isfinite(value) && std::fabs(value) < 2e9 ? static_cast<uint8_t>(static_cast<int>(value)) : 0;
}
} // namespace

void RTSignalViewerBase::setHistogramOf(const SignalProcessThread* analyser)
{
    if (analyser)
        setHistogram(&analyser->getHistogram(), &analyser->histogramLock());
    else
        setHistogram(nullptr, nullptr);
}

std::unique_ptr<Histogram> RTSignalViewerBase::copyHistogram() const
{
    if (!m_histogram)
        return nullptr;
    if (!m_histogramLock)
        return std::make_unique<Histogram>(*m_histogram);
    std::lock_guard<std::mutex> lock(*m_histogramLock);
    return std::make_unique<Histogram>(*m_histogram);
}

void RTSignalViewerBase::leaveManager()
{
    if (m_mgr)
        m_mgr->UnRegisterViewer(this);
    m_mgr = nullptr;
    onUnRegisterviewer();
}

GridByTime::GridByTime(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style, const wxString& name)
    : wxFrame(parent, id, title, pos, size, style, name)
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    SetInitialSize(size);
    m_grid = new wxGrid(this, idTimeGrid, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
    m_grid->CreateGrid(1, 3, wxGrid::wxGridSelectCells);
    m_grid->SetColLabelValue(0, "SparkPhase");
    m_grid->SetColLabelValue(1, "RPM");
    m_grid->SetColLabelValue(2, "Dwell");
    sizer->Add(m_grid, 0, wxEXPAND, 0);
    SetSizer(sizer);
    sizer->Fit(this);
    sizer->SetSizeHints(this);
    Bind(EVT_UPDATE_VIEWER, &GridByTime::OnUpdateValue, this);
    Show();
}

GridByTime::~GridByTime()
{
    leaveManager();
}

void GridByTime::refresh(DoubleHash* table)
{
    if (!table)
        return;
    UpdateViewerEvent event(0);
    wxVariantHash values;
    for (const char* name : {"missing", "phase", "rpm", "dwell"})
    {
        const auto it = table->find(name);
        values[name] = it == table->end() ? 0.0 : it->second;
    }
    event.SetValues(values);
    AddPendingEvent(event);
}

void GridByTime::OnUpdateValue(UpdateViewerEvent& event)
{
    const wxVariantHash values = event.GetValues();
    const int missing = asInt(values, "missing");
    const int phase = asInt(values, "phase");
    m_grid->AppendRows(1);
    if (m_grid->GetNumberRows() > MAX_ROWS + 1)
        m_grid->DeleteRows(1, m_grid->GetNumberRows() - MAX_ROWS - 1);
    const int row = m_grid->GetNumberRows() - 1;
    Logger::log(LOG_MESSAGE, "GridByTime::refresh(DoubleHash* table) before m_grid->GetNumberRows();");
    m_grid->SetCellValue(row, 0, missing ? wxString("missing") : wxString::Format("%d", phase));
    m_grid->SetCellValue(row, 1, wxString::Format("%d", asInt(values, "rpm")));
    m_grid->SetCellValue(row, 2, wxString::Format("%d", asInt(values, "dwell")));
    m_grid->SetRowLabelValue(row, wxDateTime::Now().Format("%X"));
    // The first row has nothing to jump from.
    const int jump = m_phase - phase;
    if (m_havePhase && (jump < -2 || jump > 2))
        for (int col = 0; col < 3; ++col)
            m_grid->SetCellBackgroundColour(row, col, *wxRED);
    m_phase = phase;
    m_havePhase = true;
    Logger::log(LOG_MESSAGE, "GridByTime::refresh(DoubleHash* table) end");
}

QuorSignalGridWidget::QuorSignalGridWidget(wxWindow* parent, int id, const wxString& title,
                                           const wxPoint& pos, const wxSize& size, long style,
                                           const wxString& name)
    : wxFrame(parent, id, title, pos, size, style, name)
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    SetInitialSize(size);
    m_grid = new wxGrid(this, idSGrid, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
    m_grid->CreateGrid(ROWS, 4, wxGrid::wxGridSelectCells);
    for (int row = 0; row < ROWS; ++row)
        m_grid->SetRowLabelValue(row, wxString::Format("%i", row));
    const char* const labels[4] = {"amp sum", "sparkphs", "Rate", "sumofpow"};
    for (int col = 0; col < 4; ++col)
        m_grid->SetColLabelValue(col, labels[col]);
    sizer->Add(m_grid, 0, 0, 0);
    SetSizer(sizer);
    sizer->Fit(this);
    sizer->SetSizeHints(this);
    Bind(EVT_UPDATE_VIEWER, &QuorSignalGridWidget::OnUpdateValue, this);
    Show();
}

QuorSignalGridWidget::~QuorSignalGridWidget()
{
    leaveManager();
}

void QuorSignalGridWidget::refresh(DoubleHash*)
{
    UpdateViewerEvent event(0);
    AddPendingEvent(event);
}

std::vector<QuorSignalGridWidget::Row> QuorSignalGridWidget::scan(const Histogram& histogram)
{
    std::vector<Row> rows;
    const std::vector<uint16_t>& cells = histogram.cells();
    const size_t total = cells.size();
    bool open = false;
    int startRow = 0;
    int startColumn = 0;
    for (size_t i = 0; i < total && rows.size() < size_t(ROWS); ++i)
    {
        const uint16_t c = cells[i];
        const uint16_t n = i + 1 < total ? cells[i + 1] : 0;
        const int r = int(i / Histogram::PHASES);
        const int k = int(i % Histogram::PHASES);
        if (c == 0 && n == 0)
        {
            if (!open)
            {
                open = true;
                startRow = r;
                startColumn = k;
            }
            continue;
        }
        if (open)
        {
            Row summary;
            summary.summary = true;
            summary.cells[0] = wxString::Format("%d-%d", startRow * 256, r * 256);
            summary.cells[1] = wxString::Format("%d-%d", startColumn, k);
            summary.cells[2] = "...";
            rows.push_back(summary);
            open = false;
            if (rows.size() >= size_t(ROWS))
                break;
        }
        if (c != 0)
        {
            Row value;
            value.cells[0] = wxString::Format("%d", int32_t(histogram.amplitudeSum(r)));
            value.cells[1] = wxString::Format("%d", k);
            value.cells[2] = wxString::Format("%d", c);
            value.cells[3] = wxString::Format("%d", int32_t(histogram.amplitudeSquares(r)));
            rows.push_back(value);
        }
    }
    return rows;
}

void QuorSignalGridWidget::OnUpdateValue(UpdateViewerEvent&)
{
    const std::unique_ptr<Histogram> copy = copyHistogram();
    if (!copy)
        return;
    const std::vector<Row> rows = scan(*copy);
    for (size_t row = 0; row < rows.size(); ++row)
        for (int col = 0; col < (rows[row].summary ? 3 : 4); ++col)
            m_grid->SetCellValue(int(row), col, rows[row].cells[size_t(col)]);
}

const char* const WriteInFileByTime::COLUMNS[16] = {
    "time",   "Spark",     "SparkW",        "Spark_ch2",    "SparkW_ch2",  "rpm",
    "dwell",  "dwell_ch2", "missing",       "missingRatio", "missing_ch2", "missingRatio_ch2",
    "pw_ch1", "pw_ch2",    "dwell_pos_ch1", "dwell_pos_ch2"};

WriteInFileByTime::WriteInFileByTime(const wxString& folder)
{
    wxString where = folder.empty() ? DirHelper::GetPath(DH_LOGS, true) : folder;
    if (where.empty())
        m_error = "no logs folder is set";
    else if (!where.EndsWith("/"))
        where += "/";
    // Another writer may take the same name between the look and the create: try the next one.
    for (int attempt = 0; attempt < 20 && !where.empty() && !m_file.isOpen(); ++attempt)
    {
        const wxString name = DirHelper::CreateNewFileName("test.txt", where, true, true);
        Logger::logf(LOG_MESSAGE, "WriteInFileByTime::WriteInFileByTime() file name %s", name);
        if (m_file.create(name, 0, &m_error) || !wxFileExists(name))
            break;
    }
    if (!m_file.isOpen())
    {
        Logger::log(LOG_ERROR, "WriteInFileByTime: " + m_error);
        return;
    }
    wxString header = "#v7AZU\n";
    for (int col = 0; col < 16; ++col)
        header += wxString(col ? "\t" : "") + COLUMNS[col];
    m_file.write(header + "\n");
    Bind(EVT_UPDATE_VIEWER, &WriteInFileByTime::OnUpdateValue, this);
}

WriteInFileByTime::~WriteInFileByTime()
{
    leaveManager();
    m_file.close();
}

void WriteInFileByTime::refresh(DoubleHash* table)
{
    if (!table || m_refreshCount++ <= 99)
        return;
    UpdateViewerEvent event(0);
    wxVariantHash values;
    const char* const names[11][2] = {
        {"missing", "missing"},   {"phase", "phase"},   {"rpm", "rpm"},        {"dwell", "dwell"},
        {"missing2", "missing2"}, {"phase2", "phase2"}, {"dwell2", "dwell2"},  {"pulse_width", "pw"},
        {"pulse_width2", "pw2"},  {"Dphase", "Dphase"}, {"Dphase2", "Dphase2"}};
    for (const auto& name : names)
        values[name[1]] = (*table)[name[0]];
    event.SetValues(values);
    m_missingHistory[m_missingHistoryIdx] = lowByte((*table)["missing"]);
    m_missingHistory2[m_missingHistoryIdx] = lowByte((*table)["missing2"]);
    if (++m_missingHistoryIdx >= 50)
        m_missingHistoryIdx = 0;
    m_missingRatio = missingRatioOf(m_missingHistory);
    m_missingRatio2 = missingRatioOf(m_missingHistory2);
    AddPendingEvent(event);
}

int WriteInFileByTime::foldPhase(int phase)
{
    const int r = phase % 360;
    if (r > 230)
        return 230 + (230 - r) / 10;
    if (r <= 129)
        return 130 - (130 - r) / 10;
    return r;
}

void WriteInFileByTime::OnUpdateValue(UpdateViewerEvent& event)
{
    const wxVariantHash values = event.GetValues();
    const int phase = asInt(values, "phase");
    const int phase2 = asInt(values, "phase2");
    if (asInt(values, "missing"))
        ++m_missingCount;
    if (asInt(values, "missing2"))
        ++m_missingCount2;
    const wxString time = wxDateTime::UNow().Format("%S.%l");
    const int fields[15] = {phase,
                            foldPhase(phase),
                            phase2,
                            foldPhase(phase2),
                            asInt(values, "rpm"),
                            asInt(values, "dwell"),
                            asInt(values, "dwell2"),
                            m_missingCount,
                            m_missingRatio,
                            m_missingCount2,
                            m_missingRatio2,
                            asInt(values, "pw"),
                            asInt(values, "pw2"),
                            asInt(values, "Dphase"),
                            asInt(values, "Dphase2")};
    wxString row = time;
    for (int value : fields)
        row += wxString::Format("\t%d", value);
    if (m_file.isOpen() && !m_file.write(row + "\n"))
        Logger::log(LOG_ERROR, "WriteInFileByTime: " + m_file.lastError());
}
