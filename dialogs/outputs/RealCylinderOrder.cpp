/*
 * Converts the stored cylinder order byte to a position in the order list and a rotation, and
 * back, and works out the label of each of eight rows for three layouts. The choice object holds
 * the byte while it is edited: load it first, then choose or turn, then read the byte to store.
 * The viewer at the end decodes the same byte from live data and passes it to the shared cylinder
 * orders.
 */
#include "dialogs/outputs/RealCylinderOrder.h"

#include "data/CylinderOrders.h"
#include "firmware/config/rules/OutputChannelSQL.h"

#include <wx/tokenzr.h>

#include <algorithm>
#include <cmath>

namespace RealCylinderOrder {

int packedIndex(unsigned char byte)
{
    // The high nibble is stored one lower than the position: 0x23 becomes 0x33, position 3 with
    // rotation 3.
    return byte == NOT_SELECTED ? 0 : (byte + 16) % 256;
}

Decoded decode(unsigned char byte)
{
    Decoded d;
    const int packed = packedIndex(byte);
    d.position = packed >> 4;
    d.rotation = packed & 0x0F;
    // These bytes wrap to position 0 when 16 is added, so without the flag they would look like no
    // selection.
    d.invalid = byte >= 240 && byte <= 254;
    return d;
}

unsigned char encode(int position, int rotation)
{
    if (position <= 0)
        return NOT_SELECTED;
    // Position 3 with rotation 3 gives 2 * 16 + 3 = 0x23. Positions 1 to 15 survive the round
    // trip; 16 would land in the range decode reserves.
    return static_cast<unsigned char>(((position - 1) * 16 + (rotation & 0x0F)) & 0xFF);
}

int rotateLeft(int rotation, int max)
{
    return rotation > 0 ? rotation - 1 : max;
}

int rotateRight(int rotation, int max)
{
    return rotation < max ? rotation + 1 : 0;
}

wxArrayString tokens(const wxString& order)
{
    return wxStringTokenize(order, "-", wxTOKEN_STRTOK);
}

namespace {

wxArrayString turned(const wxString& order, int rotation)
{
    wxArrayString t = tokens(order);
    if (t.empty())
        return t;
    // One turn makes "1-3-4-2" into 3, 4, 2, 1. The empty return above protects t[0].
    for (int i = 0; i < rotation; ++i)
    {
        const wxString first = t[0];
        t.RemoveAt(0);
        t.Add(first);
    }
    return t;
}

} // namespace

std::vector<wxString> ignitionLabels(int position, const wxString& order, int rotation, int ignchmax)
{
    std::vector<wxString> labels(8);
    if (position == 0)
    {
        std::fill(labels.begin(), labels.end(), wxString("x"));
        return labels;
    }
    const wxArrayString t = tokens(order);
    int k = rotation;
    for (int i = 0; i < 8; ++i)
    {
        // Rows 0 to 7 stand for outputs 0, 7, 6 down to 1.
        const int output = (8 - i) % 8;
        if (output > ignchmax)
        {
            labels[i] = "x";
            continue;
        }
        // k advances only on rows in use. With ignchmax 3, order "1-3-4-2" and rotation 1, rows 0,
        // 5, 6 and 7 show 3, 4, 2 and 1. A negative ignchmax never reaches this division, as each
        // row is then "x".
        const int index = k % (ignchmax + 1);
        ++k;
        if (index < static_cast<int>(t.size()))
            labels[i] = t[index];
    }
    return labels;
}

std::vector<wxString> matrixLabels(int position, const wxString& order, int rotation, int count)
{
    std::vector<wxString> labels(8);
    if (position == 0)
    {
        std::fill(labels.begin(), labels.end(), wxString("x"));
        return labels;
    }
    wxArrayString t = turned(order, rotation);
    std::reverse(t.begin(), t.end());
    for (int j = 0; j < 8; ++j)
    {
        // count is the highest row in use, not a number of rows: 3 leaves rows 0 to 3. Rows in use
        // beyond the order's length stay empty.
        if (j > count)
            labels[j] = "x";
        else if (j < static_cast<int>(t.size()))
            labels[j] = t[j];
    }
    return labels;
}

std::vector<wxString> injectorLabels(int position, const wxString& order, int rotation)
{
    std::vector<wxString> labels(8, "x");
    if (position == 0)
        return labels;
    const wxArrayString t = turned(order, rotation);
    for (int k = 0; k < 8 && k < static_cast<int>(t.size()); ++k)
        labels[k] = t[k];
    return labels;
}

void Choice::load(unsigned char byte, int ignchmax)
{
    const Decoded d = decode(byte);
    m_byte = byte;
    m_max = std::max(0, ignchmax);
    m_position = d.position;
    // The nibble of an invalid byte is no rotation of any list.
    m_rotation = d.invalid ? 0 : d.rotation;
    m_invalid = d.invalid;
}

wxArrayString Choice::entries() const
{
    wxArrayString list = CylinderOrders::get(m_max + 1);
    if (m_invalid)
        list.Add(str_invalid_value);
    return list;
}

int Choice::selection() const
{
    // The index just past the orders is where entries() appends the invalid entry, so the two must
    // change together.
    return m_invalid ? static_cast<int>(CylinderOrders::get(m_max + 1).size()) : m_position;
}

void Choice::choose(int entry)
{
    const int orders = static_cast<int>(CylinderOrders::get(m_max + 1).size());
    // Picking the invalid entry again changes nothing, so the loaded byte is kept.
    if (entry < 0 || entry >= orders)
        return;
    m_invalid = false;
    m_position = entry;
}

void Choice::turnLeft()
{
    m_rotation = rotateLeft(m_rotation, m_max);
}

void Choice::turnRight()
{
    m_rotation = rotateRight(m_rotation, m_max);
}

unsigned char Choice::byteToStore() const
{
    // An invalid byte goes back unchanged until a real order is chosen, even if the rotation was
    // turned meanwhile.
    return m_invalid ? m_byte : encode(m_position, m_rotation);
}

} // namespace RealCylinderOrder

RealCylinderOrderViewer::~RealCylinderOrderViewer()
{
    unregisterViewer();
}

void RealCylinderOrderViewer::update()
{
    if (!m_symbolTable || !m_dataMgr)
        return;
    // The indexes into bytes below follow this order.
    const char* names[] = {"ignchmax", "alternateCyl", "real_cylinder_order"};
    int bytes[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
    {
        auto found = m_symbolTable->find(names[i]);
        // One missing symbol ends the update before the shared orders are touched, so they never
        // get a partial set.
        if (found == m_symbolTable->end() || !found->second)
            return;
        const double value = m_dataMgr->getDataFromViewerModel(*found->second, 0, 0);
        bytes[i] = static_cast<int>(std::trunc(value)) & 0xFF;
    }
    const RealCylinderOrder::Decoded d = RealCylinderOrder::decode(static_cast<unsigned char>(bytes[2]));
    // An invalid byte selects no order; its nibble is no rotation of any list.
    CylinderOrders::update(bytes[0] + 1, static_cast<unsigned>(bytes[1] + 1), d.invalid ? 0 : d.position,
                           d.invalid ? 0 : d.rotation, true);
}
