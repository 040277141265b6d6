// Curve editors on a real configuration-data manager: x and y bins on page 1 with their edited and device
// copies, the commands the manager sends recorded, and the curves of a small description.
#pragma once

#include "comm/packets/VEZADescriptor.h"
#include "data/RTDataMgr.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "editors/CurveEditor.h"
#include "parsers/EditorDescs.h"
#include "parsers/MTConfigData.h"
#include "tests/data/ModelFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecordingSink.h"
#include "widgets/GaugeProperties.h"

#include <wx/frame.h>
#include <wx/sizer.h>

namespace curvetest {

/// The manager with a count of its page read-backs (the other confirmation reads do not count).
class CountingMgr : public STDataMgrFacade
{
public:
    void requestReadPage() override
    {
        ++readBacks;
        STDataMgrFacade::requestReadPage();
    }
    int readBacks = 0;
};

struct CurveRig
{
    CurveRig() : edited(symbols.table, &layout), device(symbols.table, &layout), io(&sink, nullptr)
    {
        layout.addPage(1, "r", "w", "VEZA_GET_CONFIG_1", 0);
        x = &define(symbols.array("xBins", 1, 0, 8, 1), 100, 0, 25500, 0);
        y = &define(symbols.array("yBins", 1, 8, 8, 1), 0.5, 0, 255, 1);
        x2 = &define(symbols.array("x2", 1, 16, 4, 1), 100, 0, 25500, 0);
        y2 = &define(symbols.array("y2", 1, 20, 4, 1), 1, 0, 20, 0);
        define(symbols.array("empty", 1, 24, 0, 1), 1, 0, 255, 0);
        define(symbols.scalar("mode", 1, 30), 1, 0, 255, 0);
        define(symbols.scalar("rpm", 9, 0), 1, 0, 25500, 0);
        x->m_units = "rpm";
        y->m_units = "%";

        curve("main", "Main", "xBins", "yBins", 0, 8000, 9, -10, 100.3, 11)->xRealTimeSymbol = "rpm";
        curves["main"]->ySteps[0] = 0.7;
        curves["main"]->ySteps[1] = 5;
        curves["main"]->xSteps[0] = 100;
        curves["main"]->xSteps[1] = 500;
        curve("small", "Small", "x2", "y2", 0, 4000, 5, 0, 20, 5)->ySteps[1] = 5;
        curve("seq", "Sequence", "SEQUENCE", "yBins", 0, 1000, 5, 0, 100, 11);
        curve("seq1", "Single", "SEQUENCE", "yBins", 200, 1000, 1, 0, 100, 11);
        curve("broken", "Broken", "nope", "yBins", 0, 100, 11, 0, 100, 11);
        curve("none", "None", "x2", "empty", 0, 100, 11, 0, 100, 11);

        unsigned char* page = device.getRawBuffer(1);
        for (int i = 0; i < 8; ++i)
        {
            page[i] = static_cast<unsigned char>(10 * (i + 1));    // 1000 .. 8000 rpm
            page[8 + i] = static_cast<unsigned char>(20 + 10 * i); // 10 .. 45 %
        }
        for (int i = 0; i < 4; ++i)
        {
            page[16 + i] = static_cast<unsigned char>(10 * (i + 1));
            page[20 + i] = static_cast<unsigned char>(10);
        }
        std::copy(page, page + 32, edited.getRawBuffer(1));
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        mgr.setInput(&io);
        mgr.setLinkState(true, true);

        frame = new wxFrame(nullptr, wxID_ANY, "curve", wxPoint(0, 0), wxSize(760, 520));
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    }
    ~CurveRig()
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
        mgr.UnregisterAll(false);
    }

    QuorCurveDialogDesc* curve(const char* name, const char* title, const char* xBins, const char* yBins,
                               double xMin, double xMax, int xDiv, double yMin, double yMax, int yDiv)
    {
        auto* c = new QuorCurveDialogDesc();
        c->name = name;
        c->title = title;
        c->xBinSymbol = xBins;
        c->yBinSymbol = yBins;
        c->xMin = xMin;
        c->xMax = xMax;
        c->xPointCount = xDiv;
        c->yMin = yMin;
        c->yMax = yMax;
        c->yPointCount = yDiv;
        c->xFormat = "%.0f";
        c->yFormat = "%.0f";
        c->xColumnLabel = "RPM";
        c->yColumnLabel = "Value";
        c->xSteps[0] = c->xSteps[1] = 100;
        c->ySteps[0] = c->ySteps[1] = 1;
        curves[name] = c;
        desc.m_curveEditors[name] = c;
        return c;
    }

    Symbol& define(Symbol& s, double scale, double lo, double hi, int digits)
    {
        s.setFormat(scale, 0, lo, hi, digits);
        desc.getSymbolMgr().addSymbol(new Symbol(s));
        return s;
    }

    CurveEditor* open(const char* name, bool stopTimer = true)
    {
        GaugeProperties record;
        record.m_symbolName = name;
        record.m_width = 740;
        record.m_height = 480;
        editor =
            new CurveEditor(frame, wxID_ANY, curves[name], &desc.getSymbolMgr(), nullptr, nullptr, record);
        if (stopTimer)
            editor->GetEcuUpdateTimer().Stop();
        editor->init(&mgr, &rt, &desc.m_curveEditors);
        editor->updateData(true);
        frame->GetSizer()->Add(editor, 1, wxEXPAND);
        frame->Layout();
        deliverPendingEvents();
        return editor;
    }

    double model(const Symbol& s, int i) { return mgr.getDataFromViewerModel(s, 0, i); }
    wxString cellText(int col, unsigned row) { return editor->GetCell({col, row})->GetValue(); }
    bool red(int col, unsigned row)
    {
        return editor->GetCell({col, row})->GetForegroundColour() == wxColour(255, 0, 0);
    }
    std::vector<const WritePageCommand*> writesAt(unsigned offset)
    {
        std::vector<const WritePageCommand*> out;
        for (const WritePageCommand* w : sink.all<WritePageCommand>())
            if (w->offset == offset)
                out.push_back(w);
        return out;
    }
    void tick()
    {
        wxTimerEvent event(editor->GetEcuUpdateTimer());
        editor->OnEcuUpdateTimer(event);
    }

    VEZADescriptor layout;
    Symbols symbols;
    Symbol* x;
    Symbol* y;
    Symbol* x2;
    Symbol* y2;
    STDataModelSerial edited;
    STDataModelSerial device;
    RecordingSink sink;
    STDataIOSIPR io;
    CountingMgr mgr;
    MTConfigData desc;
    RTDataMgrFacade rt{&desc.getSymbolMgr()};
    std::map<std::string, QuorCurveDialogDesc*> curves;
    wxFrame* frame = nullptr;
    CurveEditor* editor = nullptr;
};

} // namespace curvetest
