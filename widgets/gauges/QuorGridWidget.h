// A plain window listing forty realtime values, named "0" to "39", in a grid, for checking a realtime
// source by eye.
#pragma once

#include "data/RTDataMgr.h"

#include <wx/frame.h>

class wxGrid;

class QuorGridWidget : public wxFrame, public RTDataViewerBase
{
public:
    QuorGridWidget(wxWindow* parent, int id);
    ~QuorGridWidget() override;

    void SetValue(double) override {}
    void refresh(DoubleHash* values) override;
    void require() override;
    void unregisterSymbols() override;
    virtual void test();
    virtual void addNewVAlue(int row, int col, int value);
    void SetValueIdx(int) override {}

    wxGrid* GetGrid() const { return m_grid; }
    bool IsRegistered() const { return m_namesRegistered; }

    static const long ID_GRID;
    static constexpr int Rows = 40;

private:
    wxGrid* m_grid = nullptr;
    bool m_namesRegistered = false;
};
