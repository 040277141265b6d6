// What a calibration window is to the two data managers: it watches live values and edits a few settings
// itself, so the viewer calls about single values, tables and whole-page reads and writes are left empty.
#pragma once

#include "data/RTDataMgr.h"
#include "data/STDataMgr.h"

class CalibrationViewer : public RTDataViewerBase, public STDataViewerBase
{
public:
    void SetValue(double) override {}
    void SetValueIdx(int) override {}
    void updateTable(const wxString&, wxPoint) override {}
    void requestRead() override {}
    void updateModel() override {}
    void requestWrite() override {}
};
