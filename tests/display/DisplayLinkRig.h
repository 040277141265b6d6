// The Zelta display dialogs as the user opens them from the description's menu through the dialog manager
// with the program's own creators, over the real device controller on a pseudo-terminal to the simulated
// ECU: the settings live on one configuration page of the ECU.
#pragma once

#include "app/DisplayWindows.h"
#include "data/RTDataMgr.h"
#include "dialogs/UserDialogFrame.h"
#include "dialogs/UserDialogManager.h"
#include "dialogs/core/DialogsLayoutManager.h"
#include "parsers/UserDialogs.h"
#include "tests/support/DialogLinkRig.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <algorithm>
#include <functional>

namespace displayrig {

constexpr int kPage = 5;
constexpr int kPageSize = 64;

inline std::unique_ptr<VEZADescriptor> makeDescriptor()
{
    auto descriptor = std::make_unique<VEZADescriptor>();
    descriptor->addPage(kPage, "0xE5", "0xD5", "VEZA_GET_TABLEDATA", 0);
    descriptor->addVEZATable("VEZA_TABLE_VE", 0, kPageSize, "t5");
    descriptor->addVEZATableToPage(kPage, "VEZA_TABLE_VE");
    descriptor->addQd2EcuId(kPage, 0);
    descriptor->m_burnCommand = "B";
    return descriptor;
}

} // namespace displayrig

class DisplayLinkRig : public DialogLinkRig
{
protected:
    DisplayLinkRig() : DialogLinkRig(displayrig::makeDescriptor())
    {
        prepareLink();
        RegisterDisplayWindows();
        // The realtime records decoded into the realtime manager, which refreshes its viewers.
        realtime.SetInput(&rtInput);
        link.onRealtime = [this](const VEZAPacket& packet) {
            rtInput.convert(packet);
            realtime.updateViewers();
        };
    }
    ~DisplayLinkRig() override
    {
        closeWindows();
        disconnect();
        link.onRealtime = nullptr;
        realtime.UnregisterAll();
        realtime.SetInput(nullptr);
        UserDialogFrame::registerCreator("ledDisplayDemo", {});
        UserDialogFrame::registerCreator("zeltaMainDisplay", {});
    }

    /// A one-byte setting at `offset` of the page, holding `value` (raw) in the ECU and in both copies.
    void setting(const wxString& name, int offset, int value, double scale = 1)
    {
        define(symbols.scalar(name, displayrig::kPage, offset), scale, 0, 255 * scale, scale < 1 ? 1 : 0);
        page[static_cast<size_t>(offset)] = static_cast<unsigned char>(value);
    }

    /// A one-byte value of the ECU's realtime records, at `offset` of the record's values.
    void realtimeValue(const wxString& name, int offset)
    {
        auto* symbol = new Symbol;
        symbol->setBasic(name, "", false, 0, offset);
        symbol->m_source = 1;
        symbol->setType(false, 1, false);
        symbol->setFormat(1, 0, 0, 255, 0);
        desc.getSymbolMgr().addSymbol(symbol);
    }

    /// Connects, takes the ECU's page as both copies, and chooses the dialog's entry of the menu.
    UserDialogFrame* connectAndChoose(const wxString& dialog)
    {
        entry("Display", dialog);
        ecu.addPage(0xE5, 0xD5, page);
        ecu.setBurnCommand('B');
        if (!connect())
            return nullptr;
        takePage(displayrig::kPage, page);
        attachManager();

        openMainWindow();
        startDialogManager(&realtime);
        manager->setCommandLink(
            windowRequests.get(), [this] { return controller && controller->isConnected(); },
            [] { return 0.0; });
        return choose(dialog);
    }
    template <class Panel> static Panel* findPanel(wxWindow* window)
    {
        for (wxWindow* child : window->GetChildren())
        {
            if (auto* found = dynamic_cast<Panel*>(child))
                return found;
            if (auto* deeper = findPanel<Panel>(child))
                return deeper;
        }
        return nullptr;
    }
    int ram(int offset) const { return ecu.pageRam(0)[static_cast<size_t>(offset)]; }
    bool ramBecomes(int offset, int value)
    {
        return runEventLoopUntil([&] { return ram(offset) == value; }, 20000);
    }

    std::vector<unsigned char> page = std::vector<unsigned char>(displayrig::kPageSize, 0);
    RTDataMgrFacade realtime{&desc.getSymbolMgr()};
    RTDataInputVEZA rtInput{&desc.getSymbolMgr(), &realtime.getValueTable()};
    UserDialogFrame* frame = nullptr;
};
