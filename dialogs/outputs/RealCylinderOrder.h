// The firing order the user picks (list position and rotation) packed into the configuration byte
// "real_cylinder_order", the cylinder labels that each panel shows for it, and the window-less viewer that
// keeps the program-wide firing-order state in step with the configuration.
#pragma once
#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <vector>

namespace RealCylinderOrder {

constexpr unsigned char NOT_SELECTED = 255;

/// A stored byte as the order list shows it. Bytes 240-254 name no list position (the nibble would make
/// position 16): they are invalid, shown as such and kept until the user chooses.
struct Decoded
{
    int position = 0;
    int rotation = 0;
    bool invalid = false;
};

/// The packed index (0 for 255, else byte + 16 modulo 256): position in bits 4-7, rotation in bits 0-3.
int packedIndex(unsigned char byte);
Decoded decode(unsigned char byte);
/// Position 0 ("Not Selected") gives 255; position p >= 1 gives (p - 1) * 16 + rotation.
unsigned char encode(int position, int rotation);

/// The next rotation of the "<" (left) and ">" (right) buttons, cycling through 0 .. max.
int rotateLeft(int rotation, int max);
int rotateRight(int rotation, int max);

/// The firing order split into cylinder numbers.
wxArrayString tokens(const wxString& order);

/// The eight labels of the ignition outputs (rows 0-7 show outputs 0, 7, 6, ... 1). An empty text marks a
/// label that keeps what it showed. Position 0 gives "x" everywhere.
std::vector<wxString> ignitionLabels(int position, const wxString& order, int rotation, int ignchmax);
/// The eight labels of the first-generation matrix: the order turned and reversed, "x" past count.
std::vector<wxString> matrixLabels(int position, const wxString& order, int rotation, int count);
/// The eight labels of the injector output panel: the order turned, "x" where it has no cylinder.
std::vector<wxString> injectorLabels(int position, const wxString& order, int rotation);

/// The byte a carrier writes back. While the stored byte is invalid and the user has not chosen an order,
/// the byte is kept as it was.
class Choice
{
public:
    /// Takes the stored byte and the number of ignition outputs minus one.
    void load(unsigned char byte, int ignchmax);
    /// The entries the order list shows: the orders of ignchmax + 1 cylinders, plus "INVALID" last for an
    /// invalid byte.
    wxArrayString entries() const;
    /// The entry to select.
    int selection() const;
    int rotation() const { return m_rotation; }
    bool isInvalid() const { return m_invalid; }
    /// The user picked an entry (the "INVALID" entry keeps the byte).
    void choose(int entry);
    void turnLeft();
    void turnRight();
    unsigned char byteToStore() const;

private:
    unsigned char m_byte = NOT_SELECTED;
    int m_max = 0;
    int m_position = 0;
    int m_rotation = 0;
    bool m_invalid = false;
};

} // namespace RealCylinderOrder

/// Keeps `CylinderOrders` in step with "ignchmax", "alternateCyl" and "real_cylinder_order" of the edited
/// configuration; its only writer.
class RealCylinderOrderViewer : public STDataViewerBase
{
public:
    explicit RealCylinderOrderViewer(SymbolTable* table) : m_symbolTable(table) {}
    ~RealCylinderOrderViewer() override;
    void update() override;
    void requestRead() override {}
    void updateModel() override {}
    void requestWrite() override {}
    wxString toString() override { return "RealCylinderOrderViewer"; }

private:
    SymbolTable* m_symbolTable;
};
