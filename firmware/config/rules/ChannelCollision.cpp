#include "firmware/config/rules/ChannelCollision.h"

#include "data/STDataModel.h"
#include "firmware/config/rules/OutputChannelSQL.h"

#include <cmath>
#include <map>
#include <vector>

namespace {

const Symbol* collisionSymbol(SymbolTable* symbols, const wxString& name)
{
    auto found = symbols->find(name);
    return found != symbols->end() ? found->second : nullptr;
}

// A value as a byte: truncated toward zero, low eight bits.
int collisionByte(double value)
{
    if (!std::isfinite(value))
        return 0;
    return int(static_cast<long long>(std::fmod(std::trunc(value), 256.0)) & 0xFF);
}

// A step output's code from its value truncated toward zero; values no code can reach stay out of range.
long long collisionStepCode(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 1e9)
        return -1;
    return static_cast<long long>(value) * 16 + 54;
}

// The byte of a symbol's value, or -1 when the description lacks the symbol.
int collisionReadByte(STDataModelBase* model, SymbolTable* symbols, const wxString& name)
{
    const Symbol* symbol = collisionSymbol(symbols, name);
    return symbol ? collisionByte(model->getViewerData(*symbol, 0, 0)) : -1;
}

// The output code of a database output, without the byte's highest bit.
int collisionDecode(STDataModelBase* model, SymbolTable* symbols, const wxString& name, const Symbol& symbol)
{
    if (name == strAudiHallScope)
    {
        const int flag = collisionReadByte(model, symbols, strIsAudiHallScopeFlag);
        return flag < 0 ? 127 : (flag & 0x7F);
    }
    return collisionByte(model->getViewerData(symbol, 0, 0)) & 0x7F;
}

struct CollisionParticipant
{
    wxString key;
    wxString label;
    int code;
};

// The codes of one dual camshaft side: true with both codes when the side has a second channel.
bool collisionCamshaftCodes(int channel, int type, int& first, int& second)
{
    if (channel >= 0 && channel <= 6)
    {
        first = channel * 16 + type;
        second = (channel + 1) * 16 + type;
        return true;
    }
    if (channel == 15)
    {
        first = second = 255;
        return true;
    }
    return false;
}

} // namespace

wxArrayString ChannelCollision::detectInvalidChannels(STDataModelBase* model, SymbolTable* symbols)
{
    wxArrayString entries;
    if (!model || !symbols)
        return entries;
    for (const auto& record : OutputChannelSQL::getSymbols(true))
    {
        const Symbol* symbol = collisionSymbol(symbols, record->m_name);
        if (!symbol)
            continue;
        if (!OutputChannelSQL::isValidType(collisionDecode(model, symbols, record->m_name, *symbol)))
            entries.Add(record->m_fullname + "|" + record->m_name);
    }
    return entries;
}

wxArrayString ChannelCollision::detectCollisions(STDataModelBase* model, SymbolTable* symbols,
                                                 wxArrayString* unchecked)
{
    wxArrayString entries;
    if (!model || !symbols)
        return entries;
    auto missing = [&](const wxString& name) {
        if (unchecked)
            unchecked->Add(name);
    };

    std::vector<CollisionParticipant> participants;
    for (const auto& record : OutputChannelSQL::getSymbols(true))
    {
        const Symbol* symbol = collisionSymbol(symbols, record->m_name);
        if (!symbol)
            continue;
        const int code = collisionDecode(model, symbols, record->m_name, *symbol);
        if (!OutputChannelSQL::isValidType(code) || (code & 15) == 15)
            continue;
        participants.push_back({record->m_name, record->m_fullname, code});
    }

    if (collisionReadByte(model, symbols, "camshaft_out_type") == 1)
    {
        struct Side
        {
            const char* bits;
            const char* names;
            const char* key;
            const char* label;
            bool exhaust;
        };
        const Side sides[] = {
            {"vvti_channel_bits", "vvti_channel_names", "vvti_channel_dual", "Camshaft Intake channel (dual)",
             false},
            {"camshaft_ex_channel_bits", "camshaft_ex_channel_names", "camshaft_ex_channel_dual",
             "Camshaft Exhaust channel (dual)", true},
        };
        for (const Side& side : sides)
        {
            const int type = collisionReadByte(model, symbols, side.names);
            int channel = collisionReadByte(model, symbols, side.bits);
            if (type < 0 || channel < 0)
                continue;
            if (side.exhaust && channel > 7)
                channel -= 8;
            int first = 0;
            int second = 0;
            if (collisionCamshaftCodes(channel, type, first, second))
                participants.push_back({side.key, side.label, second});
        }
    }
    const size_t codedCount = participants.size();

    const int lastInjector = collisionReadByte(model, symbols, "alternateCyl");
    const int lastIgnition = collisionReadByte(model, symbols, "ignchmax");
    if (lastIgnition < 0)
        missing("ignchmax");
    // One row and column for every participant: a collision is reported however many outputs there are.
    const size_t total = codedCount + size_t(lastInjector + 1) + size_t(lastIgnition + 1);
    std::vector<std::vector<char>> marked(total, std::vector<char>(total, 0));
    std::map<wxString, size_t> firstPosition;
    for (size_t p = 0; p < codedCount; ++p)
        firstPosition.emplace(participants[p].key, p);
    auto add = [&](const CollisionParticipant& participant) {
        participants.push_back(participant);
        firstPosition.emplace(participant.key, participants.size() - 1);
    };
    auto mark = [&](const wxString& a, const wxString& b) {
        const size_t row = firstPosition.at(a);
        const size_t column = firstPosition.at(b);
        if (row < total && column < total)
        {
            marked[row][column] = 1;
            marked[column][row] = 1;
        }
    };

    for (size_t i = 0; i < codedCount; ++i)
    {
        for (size_t j = 0; j < codedCount; ++j)
        {
            const CollisionParticipant& one = participants[i];
            const CollisionParticipant& other = participants[j];
            if (one.key != other.key && one.code == other.code && (one.code & 15) != 15)
                mark(one.key, other.key);
        }
    }

    for (int i = 0; i <= lastInjector; ++i)
    {
        const wxString name = wxString::Format("Injector output %d", i);
        add({name, name, i * 16});
        for (size_t p = 0; p < codedCount; ++p)
        {
            if (participants[p].code == i * 16)
                mark(participants[p].key, name);
        }
    }

    if (lastIgnition >= 0)
    {
        const int dualByte = collisionReadByte(model, symbols, "ign_out_dual");
        if (dualByte < 0)
            missing("ign_out_dual");
        const bool dual = dualByte > 0;
        for (int j = 0; j <= lastIgnition; ++j)
        {
            const wxString name = wxString::Format("Ignition output %d", j);
            add({name, name, -1});
            const wxString source = wxString::Format(dual ? "h2d%d" : "h2%d", j);
            const int value = collisionReadByte(model, symbols, source);
            if (value < 0)
            {
                missing(source);
                continue;
            }
            unsigned char type = 0;
            unsigned char channel = 0;
            if (!OutputChannelSQL::getIgnitionMapping(dual, static_cast<unsigned char>(value), type, channel))
                continue;
            const int code = channel * 16 + type;
            const int dualCode = (channel - 1) * 16 + type;
            for (size_t p = 0; p < codedCount; ++p)
            {
                const int other = participants[p].code;
                if ((other & 15) != 15 && (other == code || (dual && other == dualCode)))
                    mark(participants[p].key, name);
            }
        }
    }

    for (size_t r = 0; r < participants.size() && r < total; ++r)
    {
        for (size_t c = r; c < participants.size() && c < total; ++c)
        {
            if (marked[r][c])
                entries.Add(participants[r].label + "|" + participants[c].label + "|" + participants[r].key +
                            "|" + participants[c].key);
        }
    }

    if (collisionReadByte(model, symbols, "iac_type") == 3)
    {
        long long stepCodes[5] = {};
        bool hasStep[5] = {};
        for (int k = 1; k <= 4; ++k)
        {
            const Symbol* step = collisionSymbol(symbols, wxString::Format("iac_step_seq_%d", k));
            if (!step)
                continue;
            hasStep[k] = true;
            stepCodes[k] = collisionStepCode(model->getViewerData(*step, 0, 0));
        }
        for (size_t p = 0; p < codedCount; ++p)
        {
            wxString steps;
            wxString first;
            for (int k = 1; k <= 4; ++k)
            {
                if (!hasStep[k] || stepCodes[k] != participants[p].code)
                    continue;
                steps += wxString::Format("iac_step_seq_%d ", k);
                if (first.empty())
                    first = wxString::Format("iac_step_seq_%d", k);
            }
            if (!first.empty())
                entries.Add(participants[p].label + "|" + steps + "|" + participants[p].key + "|" + first);
        }
    }
    return entries;
}
