/*
 * Fills two kinds of frame with a grid computed from a folder of logs. Each frame constructor
 * settles the folder, parses it into its own m_parser and then shows either a grid or a text that
 * says why there is none; a cancelled chooser ends it early with no content. The races grid writes
 * gear clicks back to its analyser and refills itself, while the mixture grid is filled once and
 * cannot be edited. Both grids refer to the log inside the parser, so each frame's destructor
 * removes its children before the parser goes.
 */
#include "tools/ui/RaceWindows.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/ui/Helper.h"
#include "loghistory/QUORLogParser.h"
#include "tools/MixtureTable.h"
#include "tools/RaceLogAnalyser.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {
/// The folder given, else the one the user picks; empty on cancel.
wxString folderOf(wxWindow* parent, const wxString& given, const wxString& message, const wxString& start)
{
    return given.empty() ? Helper::ChooseDirectory(parent, message, start, start, false) : given;
}

/// Parses every matching file of the folder and its subfolders, in name order; false when none matched.
bool parseFolder(QUORLogParser& parser, const wxString& folder, const wxString& pattern)
{
    // An empty folder name stops here and is never handed to the parser.
    return !folder.empty() && parser.parseDir(folder, wxArrayString(), pattern, wxArrayString()) > 0;
}

// Gives the content, a child of the frame, the whole client area. The explicit Layout places it at
// once instead of at the next resize.
void fill(wxFrame* frame, wxWindow* content)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(content, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Layout();
}
} // namespace

QUORRacesDataView::QUORRacesDataView(wxWindow* parent, RaceLogAnalyser* analyser)
    : wxGrid(parent, wxID_ANY), m_analyser(analyser)
{
    // The batch holds back repainting until the cells are filled and sized. AutoSize runs only
    // here, so the refills after a click leave the column widths alone.
    BeginBatch();
    fillGrid();
    AutoSize();
    EndBatch();
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, &QUORRacesDataView::OnLeftClick, this);
    Bind(wxEVT_GRID_CELL_RIGHT_CLICK, &QUORRacesDataView::OnRightClick, this);
}

// Defined here because the header only declares RaceLogAnalyser, and the unique_ptr needs the full
// type to delete it.
QUORRacesDataView::~QUORRacesDataView() = default;

// Row 0 of the analyser's table holds the column labels and must exist; grid row r shows table row
// r + 1. The grid is created on the first call only, and later calls write new texts into the same
// cells.
void QUORRacesDataView::fillGrid()
{
    const ArrayOfArrayString table = m_analyser->getRacesTable();
    if (!m_created)
    {
        // One row fewer than the table, for the labels: a table of 21 rows gives a grid of 20,
        // which is two races of ten rows each.
        CreateGrid(int(table.size()) - 1, int(table[0].size()), wxGridSelectCells);
        m_created = true;
    }
    for (int c = 0; c < GetNumberCols() && size_t(c) < table[0].size(); ++c)
        SetColLabelValue(c, table[0][c]);
    // Bounded by both the grid and the table, as the grid keeps the size of the first fill even if
    // a later table differs.
    for (int r = 0; r < GetNumberRows() && size_t(r) + 1 < table.size(); ++r)
        for (int c = 0; c < GetNumberCols() && size_t(c) < table[r + 1].size(); ++c)
            SetCellValue(r, c, table[r + 1][c]);
}

// Steps the gear of a race up by one, from 6 back to 1. The event is passed on only for other
// cells, so a click on a gear cell does not also select it.
void QUORRacesDataView::OnLeftClick(wxGridEvent& event)
{
    const int row = event.GetRow();
    if (!isGearCell(row, event.GetCol()))
    {
        event.Skip();
        return;
    }
    const wxString text = GetCellValue(row, 3);
    Logger::log(LOG_MESSAGE, "QUORRacesDataView::OnLeftClick: (gear select) " + text);
    long gear = 0;
    // A text that is not a number counts as 0, so the first click on it gives gear 1.
    if (!text.ToLong(&gear))
        gear = 0;
    // Each race takes ten grid rows, so row 20 is the title row of race 2. A shown gear of 3
    // becomes 4, and 6 becomes 1.
    m_analyser->setGearNo(row, row / 10, gear == 6 ? 1 : int(gear) + 1);
    fillGrid();
}

// Sets gear 6 directly; a left click after it goes on to 1.
void QUORRacesDataView::OnRightClick(wxGridEvent& event)
{
    const int row = event.GetRow();
    if (!isGearCell(row, event.GetCol()))
    {
        event.Skip();
        return;
    }
    m_analyser->setGearNo(row, row / 10, 6);
    fillGrid();
}

QUORRacesFrame::QUORRacesFrame(wxWindow* parent, const wxString& title, const wxPoint& pos,
                               const wxSize& size, const wxString& folder)
    : wxFrame(parent, wxID_ANY, title, pos, size), m_parser(std::make_unique<QUORLogParser>())
{
    const wxString start = DirHelper::GetPath(DH_WORKDIR, true);
    Logger::log(LOG_MESSAGE, "QUORRacesFrame::QUORRacesFrame: path=" + start);
    const wxString chosen = folderOf(this, folder, "Please choose the racelog directory (*.csv)", start);
    m_cancelled = chosen.empty();
    if (m_cancelled)
        return;
    if (!parseFolder(*m_parser, chosen, "*.csv"))
    {
        m_message = "There are no race logs (*.csv) in " + chosen + ".";
        fill(this, new wxStaticText(this, wxID_ANY, m_message));
        return;
    }
    // A log the reader refused in part is named above the races, or instead of them when none was read.
    for (const wxString& error : m_parser->getErrors())
        Logger::log(LOG_ERROR, "QUORRacesFrame: " + error);
    // The escape character 0 turns escaping off, so backslashes in the messages are shown as they
    // are.
    m_message = wxJoin(m_parser->getErrors(), '\n', 0);
    if (m_parser->getQuorDataLogDesc().getQUORDataLog().empty())
    {
        if (m_message.empty())
            m_message = "The race logs in " + chosen + " hold no rows.";
        fill(this, new wxStaticText(this, wxID_ANY, m_message));
        return;
    }
    // The analyser only points at the log held by m_parser. It has to be given the log before the
    // analysis, and the analysis must be done before the view is made, because the view reads the
    // races table in its constructor. From then on the view owns the analyser.
    auto* analyser = new RaceLogAnalyser;
    analyser->setQuorDataLogDesc(&m_parser->getQuorDataLogDesc());
    analyser->print();
    analyser->analyzeRaces();
    analyser->printRacesBins();
    m_view = new QUORRacesDataView(this, analyser);
    // Without reader errors the grid fills the frame alone; otherwise the errors stand above it.
    if (m_message.empty())
    {
        fill(this, m_view);
        return;
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, m_message), 0, wxEXPAND | wxALL, 4);
    sizer->Add(m_view, 1, wxEXPAND);
    SetSizer(sizer);
    Layout();
}

// Members are destroyed before the wxFrame base, which would otherwise delete the grid only after
// m_parser was gone.
QUORRacesFrame::~QUORRacesFrame()
{
    // The grid's analyser reads the parsed log until it goes.
    DestroyChildren();
}

QUORDataLogMixtureView::QUORDataLogMixtureView(wxWindow* parent, QUORDataLogDesc* log)
    : wxGrid(parent, wxID_ANY), m_log(log)
{
    // Rows are MAP bins and columns are RPM bins.
    CreateGrid(MixtureTable::ShownMapBins, MixtureTable::ShownRpmBins, wxGridSelectCells);
    BeginBatch();
    SetDefaultCellAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    EnableEditing(false);
    // Columns are 500 apart and rows 10 apart: column 3 is labelled 1500 and row 4 is labelled 40.
    for (int c = 0; c < MixtureTable::ShownRpmBins; ++c)
        SetColLabelValue(c, wxString::Format("%u", unsigned(500 * c)));
    for (int r = 0; r < MixtureTable::ShownMapBins; ++r)
        SetRowLabelValue(r, wxString::Format("%u", unsigned(10 * r)));
    // Needed only while the cells are filled; the grid keeps the texts and colours, not the table.
    const MixtureTable table(*m_log);
    for (int b = 0; b < MixtureTable::ShownRpmBins; ++b)
        for (int e = 0; e < MixtureTable::ShownMapBins; ++e)
        {
            // The table is asked for RPM first and MAP second, while the grid calls below take the
            // row, MAP, first.
            const MixtureTable::Cell& cell = table.cell(b, e);
            // A bin without samples stays blank and keeps the default background.
            if (cell.count == 0)
                continue;
            SetCellValue(e, b, MixtureTable::CellText(cell));
            const MixtureTable::Rgb colour = MixtureTable::CellColour(cell);
            SetCellBackgroundColour(e, b, wxColour(colour.red, colour.green, colour.blue));
        }
    AutoSize();
    EndBatch();
}

QUORMixtureViewFrame::QUORMixtureViewFrame(const wxString& title, const wxPoint& pos, const wxSize& size,
                                           const wxString& folder)
    : wxFrame(nullptr, wxID_ANY, title, pos, size), m_parser(std::make_unique<QUORLogParser>())
{
    // The mixture logs are the user's own: the chooser starts in the user's working folder.
    const wxString start = DirHelper::GetPath(DH_WORKDIR, true);
    const wxString chosen = folderOf(this, folder, "Please choose the mixturelog directory (*.xls)", start);
    m_cancelled = chosen.empty();
    if (m_cancelled)
        return;
    if (!parseFolder(*m_parser, chosen, "*.xls"))
    {
        m_message = "There are no mixture logs (*.xls) in " + chosen + ".";
        fill(this, new wxStaticText(this, wxID_ANY, m_message));
        return;
    }
    QUORDataLogDesc& log = m_parser->getQuorDataLogDesc();
    // Built only to learn which columns are missing before a grid is made; the view computes its
    // own table from the same log.
    const MixtureTable check(log);
    if (!check.missingColumns().empty())
    {
        m_message = "The mixture logs have no column " + wxJoin(check.missingColumns(), ',') +
                    "; the mixture table needs RPM, lambda, lambdaTarget and MAP.";
        fill(this, new wxStaticText(this, wxID_ANY, m_message));
        return;
    }
    m_view = new QUORDataLogMixtureView(this, &log);
    fill(this, m_view);
}

// The grid points into the log owned by m_parser, so it has to go first, as in QUORRacesFrame.
QUORMixtureViewFrame::~QUORMixtureViewFrame()
{
    DestroyChildren();
}
