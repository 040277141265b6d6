// A table editor widget on a real configuration-data manager: a 4x4 table with its two axes on page 1,
// the device and edited copies, the write and burn commands recorded as the device controller gets them.
#pragma once

#include "comm/packets/VEZADescriptor.h"
#include "data/RTDataMgr.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "parsers/EditorDescs.h"
#include "parsers/MTConfigData.h"
#include "tests/data/ModelFixtures.h"
#include "tests/support/RecordingSink.h"
#include "widgets/table/QUORTableEditor.h"
#include "widgets/table/TableEditor.h"
#include "widgets/table/TableEditorController.h"

#include <wx/frame.h>
#include <wx/sizer.h>

namespace tabletest {

// Two models of one page sit under a single manager: the device bytes are filled first, copied to
// the edited side, and only then is the editor created on a frame. Each symbol exists twice, once
// in the fixture's table that the models are given and once as a copy in the configuration that
// the editor is given. Teardown removes the window before the managers and models go.
constexpr int N = 4;

/// The table editor's description of the table `z` over the axes `x` and `y`, whose live positions are
/// "rpm" and "map".
inline QuorTableDesc* tableDesc(const wxString& name, const wxString& title, const wxString& x,
                                const wxString& y, const wxString& z)
{
    // The steps and number format are left to the caller, which must also define symbols named rpm
    // and map.
    auto* d = new QuorTableDesc();
    d->name = name;
    d->title = title;
    d->xSTSymbol = x;
    d->xRTSymbol = "rpm";
    d->ySTSymbol = y;
    d->yRTSymbol = "map";
    d->zSTSymbol = z;
    return d;
}

// The members hold one another's addresses, so a rig must stay where it was built.
struct TableRig
{
    TableRig() : edited(symbols.table, &layout), device(symbols.table, &layout), io(&sink, nullptr)
    {
        layout.addPage(1, "r", "w", "VEZA_GET_CONFIG_1", 0);
        // Page 1 holds the cells in bytes 0 to 15, rpmBins in 16 to 19, mapBins in 20 to 23 and
        // mode in 30; the fill loops below rely on these offsets.
        z = &define(symbols.array("veTable", 1, 0, N, N), 1, 0, 0, 200);
        x = &define(symbols.array("rpmBins", 1, 16, N, 1), 100, 0, 0, 25500);
        y = &define(symbols.array("mapBins", 1, 20, N, 1), 1, 0, 0, 255);
        define(symbols.scalar("rpm", 9, 0), 1, 0, 0, 255);
        define(symbols.scalar("map", 9, 1), 1, 0, 0, 255);
        mode = &define(symbols.scalar("mode", 1, 30), 1, 0, 0, 255);
        // Set after define() has made its copies, so the configuration's symbols do not get these
        // aliases.
        z->m_alias = "ve_t";
        x->m_alias = "ve_r";
        y->m_alias = "ve_k";
        QuorTableDesc* d = tableDesc("ve", "VE", "rpmBins", "mapBins", "veTable");
        d->numberWidth = 3;
        d->numberPrecision = 0;
        d->smallCellStep = 1;
        d->largeCellStep = 5;
        desc.m_tableEditors["ve"] = d;

        unsigned char* page = device.getRawBuffer(1);
        for (int i = 0; i < N * N; ++i)
            page[i] = static_cast<unsigned char>(10 + i); // data row r, column c: 10 + 4r + c
        for (int i = 0; i < N; ++i)
        {
            page[16 + i] = static_cast<unsigned char>(10 * (i + 1)); // 1000 .. 4000 rpm
            page[20 + i] = static_cast<unsigned char>(25 * (i + 1)); // 25 .. 100
        }
        // 32 bytes reach past mode at 30, so both copies start equal.
        std::copy(page, page + 32, edited.getRawBuffer(1));
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        mgr.setInput(&io);
        mgr.setLinkState(true, true);

        frame = new wxFrame(nullptr, wxID_ANY, "table", wxPoint(0, 0), wxSize(520, 360));
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        editor = TableEditor::newInstance(frame, "ve", &mgr, &rt, &desc, nullptr, nullptr, nullptr);
        frame->Layout();
        deliverPendingEvents();
    }
    ~TableRig()
    {
        // Destroy() only schedules a frame for deletion; the idle pass deletes it, and the editor
        // with it, while the manager still exists.
        frame->Destroy();
        wxTheApp->ProcessIdle();
        mgr.UnregisterAll(false);
    }

    Symbol& define(Symbol& s, double scale, double trans, double lo, double hi)
    {
        // The format must come before the copy, or the configuration's symbol would lack it.
        s.setFormat(scale, trans, lo, hi, 0);
        desc.getSymbolMgr().addSymbol(new Symbol(s));
        return s;
    }
    QUORTableEditor* grid() const { return dynamic_cast<QUORTableEditor*>(editor->GetTable()); }
    double editedCell(int dataRow, int col) { return mgr.getDataFromViewerModel(*z, dataRow, col); }
    void settle() { deliverPendingEvents(); }
    bool queued(const StringToIntSetH& queue, const wxString& name, int index)
    {
        auto it = queue.find(name);
        return it != queue.end() && it->second.count(index) != 0;
    }

    // Declaration order is construction order: layout and symbols precede the models built from
    // them, and desc precedes rt.
    VEZADescriptor layout;
    Symbols symbols;
    Symbol* z;
    Symbol* x;
    Symbol* y;
    Symbol* mode;
    STDataModelSerial edited;
    STDataModelSerial device;
    RecordingSink sink;
    STDataIOSIPR io;
    STDataMgrFacade mgr;
    MTConfigData desc;
    RTDataMgrFacade rt{&desc.getSymbolMgr()};
    wxFrame* frame = nullptr;
    TableEditor* editor = nullptr;
};

} // namespace tabletest
