// A real configuration-data manager over one page of an edited and a device copy, online, whose writes
// and burns go to a recording sink as the device controller would get them; a realtime manager beside it;
// and a presenter that keeps the errors shown to the user.
#pragma once

#include "comm/packets/VEZADescriptor.h"
#include "config/ErrorPresenter.h"
#include "data/RTDataMgr.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "tests/data/ModelFixtures.h"
#include "tests/support/RecordingSink.h"

#include <map>
#include <vector>

namespace setuptest {

class RecordingPresenter : public ErrorPresenterIF
{
public:
    RecordingPresenter() : m_scope(*this) {}
    void showError(const wxString& caption, const wxString& text) override { errors.push_back(text); }
    void userLog(int, const wxString& text) override { lines.push_back(text); }
    void userMessage(const wxString&, const std::map<wxString, wxString>&) override {}
    std::vector<wxString> errors, lines;

private:
    ErrorPresenter::Scoped m_scope;
};

struct SetupRig
{
    explicit SetupRig(const std::vector<std::pair<const char*, bool>>& bytes = {})
        : edited(symbols.table, &layout), device(symbols.table, &layout), io(&sink, nullptr)
    {
        layout.addPage(1, "r", "w", "VEZA_GET_CONFIG_1", 0);
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        mgr.setInput(&io);
        mgr.m_connected = mgr.m_online = true;
    }
    ~SetupRig() { mgr.UnregisterAll(false); }

    Symbol& byte(const wxString& name, int offset, bool isSigned = false, int value = 0)
    {
        Symbol& s = symbols.scalar(name, 1, offset, 1, isSigned);
        s.setFormat(1, 0, isSigned ? -128 : 0, isSigned ? 127 : 255, 0);
        device.getRawBuffer(1)[offset] = static_cast<unsigned char>(value);
        edited.getRawBuffer(1)[offset] = static_cast<unsigned char>(value);
        return s;
    }
    double edit(const wxString& name) { return mgr.getDataFromViewerModel(*symbols.table[name], 0, 0); }
    double sent(const wxString& name) { return mgr.getDataFromDeviceModel(*symbols.table[name], 0, 0); }
    /// The bytes written to the ECU, in order, as (offset, value).
    std::vector<std::pair<unsigned, int>> writes() const
    {
        std::vector<std::pair<unsigned, int>> out;
        for (const WritePageCommand* w : sink.all<WritePageCommand>())
            out.push_back({w->offset, w->value});
        return out;
    }
    size_t burns() const { return sink.all<BurnCommand>().size(); }

    VEZADescriptor layout;
    Symbols symbols;
    STDataModelSerial edited;
    STDataModelSerial device;
    RecordingSink sink;
    STDataIOSIPR io;
    STDataMgrFacade mgr;
    RTDataMgrFacade rt;
};

} // namespace setuptest
