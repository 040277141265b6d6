// The race and mixture windows: each asks for a folder of text logs (unless given one), parses every log in
// it and shows the races with their gears, or the mixture table, in a grid.
#pragma once

#include <wx/frame.h>
#include <wx/grid.h>

#include <memory>

class QUORLogParser;
class QUORDataLogDesc;
class RaceLogAnalyser;

class QUORRacesDataView : public wxGrid
{
public:
    /// Takes over the analyser; its destructor saves the chosen gears.
    QUORRacesDataView(wxWindow* parent, RaceLogAnalyser* analyser);
    ~QUORRacesDataView() override;

    void fillGrid();
    RaceLogAnalyser* analyser() const { return m_analyser.get(); }

private:
    /// The gear cell of a race's title row: column 3 of every tenth row.
    static bool isGearCell(int row, int col) { return row % 10 == 0 && col == 3; }
    void OnLeftClick(wxGridEvent& event);
    void OnRightClick(wxGridEvent& event);

    std::unique_ptr<RaceLogAnalyser> m_analyser;
    bool m_created = false;
};

class QUORRacesFrame : public wxFrame
{
public:
    /// An empty `folder` asks for one in the device's working folder; cancel leaves the frame empty and
    /// cancelled(), for its opener to close it.
    QUORRacesFrame(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size,
                   const wxString& folder = wxString());
    ~QUORRacesFrame() override;

    /// The grid; null when no log was read.
    QUORRacesDataView* view() const { return m_view; }
    /// What the reader refused, shown above the grid (or alone when no row was read); empty when nothing.
    const wxString& message() const { return m_message; }
    /// True when the user cancelled the folder chooser: there is nothing to show.
    bool cancelled() const { return m_cancelled; }

private:
    std::unique_ptr<QUORLogParser> m_parser;
    QUORRacesDataView* m_view = nullptr;
    wxString m_message;
    bool m_cancelled = false;
};

class QUORDataLogMixtureView : public wxGrid
{
public:
    QUORDataLogMixtureView(wxWindow* parent, QUORDataLogDesc* log);

private:
    QUORDataLogDesc* m_log;
};

class QUORMixtureViewFrame : public wxFrame
{
public:
    /// An empty `folder` asks for one in the device's working folder; cancel leaves the frame empty and
    /// cancelled(), for its opener to close it.
    QUORMixtureViewFrame(const wxString& title, const wxPoint& pos, const wxSize& size,
                         const wxString& folder = wxString());
    ~QUORMixtureViewFrame() override;

    /// The grid; null when no log was read or a column is missing.
    QUORDataLogMixtureView* view() const { return m_view; }
    /// The message shown in place of the grid; empty when the grid stands.
    const wxString& message() const { return m_message; }
    /// True when the user cancelled the folder chooser: there is nothing to show.
    bool cancelled() const { return m_cancelled; }

private:
    std::unique_ptr<QUORLogParser> m_parser;
    QUORDataLogMixtureView* m_view = nullptr;
    wxString m_message;
    bool m_cancelled = false;
};
