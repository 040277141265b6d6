/*
 * Carries the injector grouping between the configuration model and the injector output panel, and
 * names eight outputs after whatever claims them. update() pulls values through the data manager
 * and pushes them into the panel; updateModel() goes the other way, and requestWrite() asks for
 * the same elements to be written, so those two must cover the same symbols. Symbols are looked up
 * by name on each call, and an optional one that the table lacks skips its step.
 * injectorGroupNames() works through callbacks alone and needs neither panel nor data manager.
 */
#include "dialogs/outputs/STViewerCBMatrix2.h"

#include "common/Logger.h"
#include "dialogs/outputs/CheckBoxMatrixViewer2.h"

#include <cmath>

namespace {

// Drops the fraction and keeps the low eight bits, so -1 gives 255 and 300 gives 44.
int cbmByte(double v)
{
    return static_cast<int>(std::trunc(v)) & 0xFF;
}

// Folds the upper half of the byte range onto the lower one with a single subtraction: 144 becomes
// 16, while 16 stays as it is.
int cbmReduce(int code)
{
    return code >= 128 ? code - 128 : code;
}

} // namespace

std::vector<InjectorGroupName> injectorGroupNames(const std::function<bool(const wxString&, double&)>& value,
                                                  const OutputFunctionList& functions,
                                                  const std::function<void(const wxString&)>& log)
{
    std::vector<InjectorGroupName> names;
    double v = 0;
    if (!value("alternateCyl", v))
        return names;
    // w is the cylinder count minus one, so groups 0 to w are cylinders and n is twice the count:
    // w = 3 gives n = 8.
    const int w = static_cast<int>(std::trunc(v));
    double tps = 0;
    const bool staging = value("inj_stage2_start_tps", tps) && tps < 99.5;
    const int n = 2 * w + 2;

    int intake = -1, intakeDual = -1, exhaust = -1, exhaustDual = -1;
    if (value("camshaft_out_type", v) && cbmByte(v) == 1)
    {
        // Leaves both codes at -1, which matches no group, when a symbol is missing or the type is
        // 15. Otherwise channel 2 with type 0 gives code 32 and dual code 48, the next output.
        // Channel 7 has no next output and gets no dual code.
        auto camshaft = [&value](const wxString& base, int& code, int& dual) {
            double t = 0;
            double b = 0;
            if (!value(base + "_names", t) || cbmByte(t) == 15 || !value(base + "_bits", b))
                return;
            int channel = cbmByte(b);
            if (channel >= 8)
                channel -= 8;
            code = cbmReduce(16 * channel + cbmByte(t));
            if (channel <= 6)
                dual = cbmReduce(16 * channel + cbmByte(t) + 16);
        };
        camshaft("vvti_channel", intake, intakeDual);
        camshaft("camshaft_ex_channel", exhaust, exhaustDual);
    }

    int idle = -1, idleDual = -1;
    if (value("iac_dualsol", v) && cbmByte(v) == 1)
    {
        double p = 0;
        double e = 0;
        if (!value("iac_sol_channel_names", p))
            log("Error: iac_sol_channel_names symbol not found!");
        else if (cbmByte(p) != 15)
        {
            if (!value("iac_sol_channel_bits_dual", e))
                log("Error: iac_sol_channel_bits_dual symbol not found!");
            else
            {
                const int type = cbmByte(p);
                const int channel = cbmByte(e);
                idle = cbmReduce(16 * channel + type);
                // The dual output is the next channel: channel 2 with type 0 gives 32 + 144 = 176,
                // folded to 48. Unlike the camshaft case, channel 7 wraps round to output 0, since
                // 112 - 112 = 0.
                idleDual = cbmReduce(channel <= 6 ? 16 * channel + type + 144 : 16 * channel + type - 112);
            }
        }
    }

    for (int i = 0; i < 8; ++i)
    {
        const int code = 16 * i;
        wxString used;
        int k = 0;
        auto add = [&used, &k](const wxString& text) {
            used += text + ", ";
            ++k;
        };
        // Set when a function was already named from its own symbols above, so that the function
        // list does not count it a second time and report a conflict of the function with itself.
        bool idleListed = false, intakeListed = false, exhaustListed = false;
        if (code == idle)
        {
            add("Idle solenoid");
            idleListed = true;
        }
        else if (code == idleDual)
            add("Idle solenoid (dual)");
        if (code == intake)
        {
            add("Camshaft intake channel");
            intakeListed = true;
        }
        if (code == intakeDual)
            add("Camshaft intake channel (dual)");
        if (code == exhaust)
        {
            add("Camshaft exhaust channel");
            exhaustListed = true;
        }
        if (code == exhaustDual)
            add("Camshaft exhaust channel (dual)");
        for (const auto& [name, fullname] : functions)
        {
            double raw = 0;
            if (name == "audi_hall_scope" || !value(name, raw))
                continue;
            // A stored value matches group i when it equals 16 * i after folding: 160 becomes 32
            // and belongs to group 2. Values with a non-zero low nibble match no group.
            int stored = static_cast<int>(std::trunc(raw));
            if (stored >= 128)
                stored -= 128;
            if (stored != code)
                continue;
            if ((name == "iac_sol_channel" && idleListed) ||
                (name == "camshaft_ex_channel" && exhaustListed) || (name == "vvti_channel" && intakeListed))
                continue;
            add(fullname);
        }
        if (!used.empty())
            used.RemoveLast(2);

        InjectorGroupName group;
        const bool cylinder = i <= w;
        // Staging groups follow the cylinders up to n. With w = 3, groups 4 to 7 become Staging 0
        // to 3; with w = 4 only groups 5 and 6 do, and with w = 6 group 7 is left out, so there is
        // no staging group.
        const bool stagingGroup = !cylinder && staging && i < n && !(i == 7 && w == 4) && !(i == 7 && w == 6);
        if (cylinder || stagingGroup)
        {
            group.name =
                cylinder ? wxString::Format("Injector %d", i) : wxString::Format("Staging %d", i - w - 1);
            // An injector or staging group already uses its output, so one other function is a
            // conflict. A free group below needs two functions before they clash with each other.
            group.conflicted = k >= 1;
            group.conflictWith = k >= 1 ? used : wxString();
        }
        else
        {
            group.name = k == 0 ? wxString("(none)") : used;
            group.conflicted = k >= 2;
            group.conflictWith = k >= 2 ? used : wxString();
        }
        names.push_back(group);
    }
    return names;
}

STViewerCBMatrix2::STViewerCBMatrix2(const Symbol& symbol, CheckBoxMatrixViewer2* panel, SymbolTable* symbols)
    : m_panel(panel), m_symbol(symbol), m_symbolTable(symbols)
{
    // The names are copied once, in database order, which is also the order in which the claims on
    // an output are listed.
    for (const auto& record : OutputChannelSQL::getSymbols(true))
        m_outputSymbols.emplace_back(record->m_name, record->m_fullname);
}

Symbol* STViewerCBMatrix2::find(const wxString& name) const
{
    if (!m_symbolTable)
        return nullptr;
    auto found = m_symbolTable->find(name);
    return found == m_symbolTable->end() ? nullptr : found->second;
}

// Gives the order symbol only when the two symbols that updateRealCylinderOrder() also needs
// exist, so the panel's order byte is not stored if it could never have been loaded.
Symbol* STViewerCBMatrix2::orderSymbol() const
{
    if (!find("ignchmax") || !find("alternateCyl"))
        return nullptr;
    return find("real_cylinder_order");
}

// On failure `out` keeps its former value, so callers must test the result before using it.
bool STViewerCBMatrix2::value(const wxString& name, double& out) const
{
    Symbol* symbol = find(name);
    if (!symbol || !m_dataMgr)
        return false;
    out = m_dataMgr->getDataFromViewerModel(*symbol, 0, 0);
    return true;
}

unsigned STViewerCBMatrix2::elementCount() const
{
    const int count = m_symbol.m_shape[0] * m_symbol.m_shape[1];
    return count > 0 ? static_cast<unsigned>(count) : 0u;
}

void STViewerCBMatrix2::onLinkLost()
{
    m_panel->onLinkLost();
}

void STViewerCBMatrix2::update()
{
    if (!m_dataMgr)
        return;
    // The cylinder count goes first and the second WBO2 switch before the channels, because
    // updateWBO2Channels() asks the panel whether channels are enabled and how many injectors it
    // has.
    updateCylinderNumber();
    updateInjGroups();
    updateRealCylinderOrder();
    updateOutputsUsage();
    updateSecondWBO2Enabled();
    updateWBO2Channels();
}

void STViewerCBMatrix2::updateCylinderNumber()
{
    double v = 0;
    if (value("alternateCyl", v))
        m_panel->setNumOfInjectors(cbmByte(v) + 1);
}

void STViewerCBMatrix2::updateInjGroups()
{
    // Prefers the symbol in the table and falls back on the copy taken at construction when the
    // table has none of that name. updateModel() and requestWrite() choose the same way.
    const Symbol& symbol = find(m_symbol.getName()) ? *find(m_symbol.getName()) : m_symbol;
    for (unsigned k = 0; k < elementCount(); ++k)
        m_panel->setInjGroupValue(
            k, static_cast<int>(std::trunc(m_dataMgr->getDataFromViewerModel(symbol, 0, k))));
}

void STViewerCBMatrix2::updateRealCylinderOrder()
{
    double max = 0, cyl = 0, order = 0;
    if (!value("ignchmax", max) || !value("alternateCyl", cyl) || !value("real_cylinder_order", order))
        return;
    m_panel->updateRealCylinderOrder(static_cast<unsigned char>(cbmByte(max)),
                                     static_cast<unsigned char>(cbmByte(cyl)),
                                     static_cast<unsigned char>(cbmByte(order)));
}

void STViewerCBMatrix2::updateOutputsUsage()
{
    const std::vector<InjectorGroupName> names =
        injectorGroupNames([this](const wxString& name, double& v) { return value(name, v); },
                           m_outputSymbols, [](const wxString& line) { Logger::log(LOG_ERROR, line); });
    for (size_t i = 0; i < names.size(); ++i)
        m_panel->setOutputName(static_cast<int>(i), names[i].name, names[i].conflicted,
                               names[i].conflictWith);
}

void STViewerCBMatrix2::updateSecondWBO2Enabled()
{
    double v = 0;
    if (value("wbo2_2_enable", v))
        m_panel->setSecondWBO2Enabled(cbmByte(v) != 0);
}

void STViewerCBMatrix2::updateWBO2Channels()
{
    if (!m_panel->isWBO2ChannelsEnabled())
        return;
    for (int i = 0; i < m_panel->getNumOfInjectors(); ++i)
    {
        double v = 0;
        if (value(wxString::Format("ego_inj%d", i), v))
            m_panel->setWBO2Channel(i, cbmByte(v));
    }
}

void STViewerCBMatrix2::updateModel()
{
    if (!m_dataMgr)
        return;
    const Symbol& symbol = find(m_symbol.getName()) ? *find(m_symbol.getName()) : m_symbol;
    for (unsigned k = 0; k < elementCount(); ++k)
        m_dataMgr->setModelData(symbol, 0, k, m_panel->getInjGroupValue(k));
    // The order byte is the panel's only after a refresh that found all three symbols; the WBO2 channels
    // are stored whether or not the description has an order.
    if (Symbol* order = orderSymbol())
        m_dataMgr->setModelData(*order, 0, 0, m_panel->getRealCylinderOrder());
    if (!m_panel->isWBO2ChannelsEnabled())
        return;
    for (int i = 0; i < m_panel->getNumOfInjectors(); ++i)
        if (Symbol* ego = find(wxString::Format("ego_inj%d", i)))
            m_dataMgr->setModelData(*ego, 0, 0, m_panel->getWBO2Channel(i));
}

// Mirrors updateModel() element by element, with the same order symbol test and the same WBO2
// loop; a value added to one has to be added to the other.
void STViewerCBMatrix2::requestWrite()
{
    if (!m_dataMgr)
        return;
    const Symbol& symbol = find(m_symbol.getName()) ? *find(m_symbol.getName()) : m_symbol;
    for (unsigned k = 0; k < elementCount(); ++k)
        m_dataMgr->requestWrite(symbol, 0, k);
    if (Symbol* order = orderSymbol())
        m_dataMgr->requestWrite(*order, 0, 0);
    if (!m_panel->isWBO2ChannelsEnabled())
        return;
    for (int i = 0; i < m_panel->getNumOfInjectors(); ++i)
        if (Symbol* ego = find(wxString::Format("ego_inj%d", i)))
            m_dataMgr->requestWrite(*ego, 0, 0);
}
