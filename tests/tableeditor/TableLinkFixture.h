// The table editor widget from the factory (type 6) in a carrier frame, its configuration manager sending
// through the real device controller on a pseudo-terminal to the simulated ECU, with the table "ve" on
// page 0 and the 8 x 8 table "fuel" on pages 1 and 2.
#pragma once

#include "data/RTDataMgr.h"
#include "parsers/EditorDescs.h"
#include "tests/support/PtyLinkRig.h"
#include "tests/tableeditor/GridTestSupport.h"
#include "tests/tableeditor/TableRig.h"
#include "widgets/GaugeGroupManagerIF.h"
#include "widgets/WidgetFactory.h"
#include "widgets/table/QUORTableEditor.h"
#include "widgets/table/TableEditor.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/frame.h>

namespace tablelink {
constexpr int N = 4;

class TableEndToEnd : public PtyLinkRig
{
protected:
    TableEndToEnd()
    {
        addTestPages(ecu);
        prepareLink(100, 3);
        // The widget's copies are the pages taken at connect: the ECU's packets do not reach the manager.
        link.pagesToManager = false;

        // The table lives on page 0: cells at 0..15, column bins at 16..19, row bins at 20..23.
        define(symbols.array("veTable", 0, 0, N, N), 1, 0, 255);
        define(symbols.array("rpmBins", 0, 16, N, 1), 1, 0, 255);
        define(symbols.array("mapBins", 0, 20, N, 1), 1, 0, 255);
        define(symbols.scalar("rpm", 9, 0), 1, 0, 255);
        define(symbols.scalar("map", 9, 1), 1, 0, 255);
        desc.m_tableEditors["ve"] = tabletest::tableDesc("ve", "VE", "rpmBins", "mapBins", "veTable");

        // An 8 x 8 map on page 1 with both axes on page 2, known to configuration files as "j", "j_r"
        // and "j_k" (large enough for the file loader to fit a map of another size onto it).
        define(alias(symbols.array("fuel8", 1, 0, 8, 8), "j"), 1, 0, 255);
        define(alias(symbols.array("rpm8", 2, 0, 8, 1), "j_r"), 1, 0, 255);
        define(alias(symbols.array("map8", 2, 8, 8, 1), "j_k"), 1, 0, 255);
        desc.m_tableEditors["fuel"] = tabletest::tableDesc("fuel", "Fuel", "rpm8", "map8", "fuel8");
    }
    ~TableEndToEnd() override
    {
        if (frame)
            frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    static Symbol& alias(Symbol& s, const wxString& name)
    {
        s.m_alias = name;
        return s;
    }

    /// Firmware 1.4.0 as the file loader finds it in the settings folders: its header (a config_t of
    /// `fields`) and its description, the 8 x 8 map "j" with its axes "j_r" and "j_k".
    void giveFirmware140(const std::string& fields)
    {
        const wxString projects = m_dir.path() + "/projects";
        ASSERT_TRUE(wxFileName::Mkdir(projects + "/firmware_1.4.0", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        m_dir.write("projects/firmware_1.4.0/global.h", "struct config_t {\n" + fields + "};\n");
        DirHelper::SetPath(DH_PROJECTS, projects);
        DirHelper::SetPath(DH_FW_DESC, projects);
        m_dir.write("quorDesk-k7-1.4.0.ini",
                    "[MegaTune]\nsignature = \"QK7 1.4.0\"\n\n[Constants]\npage = 1\n"
                    "j = array, U08, 0, [8x8], \"%\", 1, 0, 0, 255, 0\n"
                    "j_r = array, U08, 64, [8], \"rpm\", 1, 0, 0, 255, 0\n"
                    "j_k = array, U08, 72, [8], \"kPa\", 1, 0, 0, 255, 0\n");
    }

    /// Connects, takes the ECU's pages as both copies and builds the widget through the factory.
    void connectAndOpen(const wxString& table = "ve")
    {
        ASSERT_TRUE(connect());
        takeTestPages();
        attachManager();

        frame = new wxFrame(nullptr, wxID_ANY, "carrier", wxPoint(0, 0), wxSize(520, 360));
        GaugeProperties record;
        record.m_type = TableEditor::GaugeTypeId;
        record.m_symbolName = table;
        record.m_width = 500;
        record.m_height = 300;
        record.m_properties["hasControlPanel"] = true;
        UserConfigGaugeFactory::Creators();
        auto create = UserConfigGaugeFactory::Creators().at(TableEditor::GaugeTypeId);
        WidgetServices services;
        services.stData = &mgr;
        services.rtData = &rt;
        services.config = &desc;
        QuorControlBase* made = create(frame, wxNewId(), record, services, nullptr);
        editor = dynamic_cast<TableEditor*>(made);
        ASSERT_NE(editor, nullptr);
        frame->Show();
        deliverPendingEvents();
        grid = dynamic_cast<QUORTableEditor*>(editor->GetTable());
        ASSERT_TRUE(grid || !expectGrid);
    }

    RTDataMgrFacade rt{&desc.getSymbolMgr()};
    wxFrame* frame = nullptr;
    TableEditor* editor = nullptr;
    QUORTableEditor* grid = nullptr;
    /// Off for a table shown by another editor than the grid.
    bool expectGrid = true;
};
} // namespace tablelink
