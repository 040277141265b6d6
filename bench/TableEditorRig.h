// A table editor widget on the ECU link, for the benchmarks of edits: a 16 x 16 map with its axes in page 1,
// the edited and the device copy, and a sink standing where the device controller takes commands. The
// device copy stays as it was, so every step away from it is a real change that must be written.
#pragma once

#include "comm/packets/VEZADescriptor.h"
#include "data/QuorCommand.h"
#include "data/RTDataMgr.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "parsers/EditorDescs.h"
#include "parsers/MTConfigData.h"
#include "widgets/table/TableEditor.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <chrono>
#include <memory>

namespace tableeditorbench {

/// Stands where the device controller takes commands; counts them.
class CountingSink : public CommandRequestBase
{
public:
    void request(std::unique_ptr<QuorCommand>) override
    {
        ++received;
        lastAt = std::chrono::steady_clock::now();
    }
    long received = 0;
    std::chrono::steady_clock::time_point lastAt;
};

constexpr int Size = 16;

struct Rig
{
    explicit Rig(const wxPoint& at = wxPoint(0, 0))
        : edited(table, &layout), device(table, &layout), io(&sink, nullptr)
    {
        layout.addPage(1, "r", "w", "VEZA_GET_CONFIG_1", 0);
        add("veTable", Size, Size, 0, 0, 200);
        add("rpmBins", Size, 1, Size * Size, 0, 25500, 100);
        add("mapBins", Size, 1, Size * Size + Size, 0, 255);
        addScalar("rpm");
        addScalar("map");
        auto* d = new QuorTableDesc();
        d->name = "ve";
        d->title = "VE";
        d->xSTSymbol = "rpmBins";
        d->xRTSymbol = "rpm";
        d->ySTSymbol = "mapBins";
        d->yRTSymbol = "map";
        d->zSTSymbol = "veTable";
        desc.m_tableEditors["ve"] = d;
        unsigned char* page = device.getRawBuffer(1);
        for (int i = 0; i < Size * Size; ++i)
            page[i] = static_cast<unsigned char>(50 + i % 100);
        for (int i = 0; i < Size; ++i)
        {
            page[Size * Size + i] = static_cast<unsigned char>(5 * (i + 1));
            page[Size * Size + Size + i] = static_cast<unsigned char>(10 * (i + 1));
        }
        std::copy(page, page + Size * Size + 2 * Size, edited.getRawBuffer(1));
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        mgr.setInput(&io);
        mgr.setLinkState(true, true);
        frame = new wxFrame(nullptr, wxID_ANY, "bench", at, wxSize(900, 700));
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        editor = TableEditor::newInstance(frame, "ve", &mgr, &rt, &desc, nullptr, nullptr, nullptr);
        frame->Layout();
        frame->Show();
        wxTheApp->ProcessPendingEvents();
    }
    ~Rig()
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
        mgr.UnregisterAll(false);
    }
    void add(const wxString& name, int cols, int rows, int offset, double lo, double hi, double scale = 1)
    {
        Symbol* s = Symbol::createArray(name, cols, rows, 1, offset);
        s->setFormat(scale, 0, lo, hi, 0);
        table[name] = s;
        desc.getSymbolMgr().addSymbol(new Symbol(*s));
    }
    void addScalar(const wxString& name)
    {
        Symbol* s = Symbol::createScalar(name, 9, 0, -1);
        table[name] = s;
        desc.getSymbolMgr().addSymbol(new Symbol(*s));
    }

    VEZADescriptor layout;
    SymbolTable table;
    STDataModelSerial edited;
    STDataModelSerial device;
    CountingSink sink;
    STDataIOSIPR io;
    STDataMgrFacade mgr;
    MTConfigData desc;
    RTDataMgrFacade rt{&desc.getSymbolMgr()};
    wxFrame* frame = nullptr;
    TableEditor* editor = nullptr;
};

} // namespace tableeditorbench
