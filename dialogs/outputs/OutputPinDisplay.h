// The connector pins of a chosen output drawn on the output channels panel's two connector drawings: one
// pin, the pair of a dual output, or the pins of an injector group.
#pragma once
#include "dialogs/outputs/OutputLabels.h"

#include <array>
#include <utility>
#include <vector>

class EconosealPanel;

class OutputPinDisplay
{
public:
    /// Neither drawing is owned; either may be null.
    OutputPinDisplay(EconosealPanel* pins36, EconosealPanel* pins18, const OutputLabels& labels)
        : m_pins36(pins36), m_pins18(pins18), m_labels(labels)
    {
    }

    /// Clears both drawings.
    void clear();
    /// Marks the pin of a code (bit 7 ignored); 255 and codes without a record mark nothing.
    void showPins(int code);
    /// Marks the pin of a code and, for channels up to 6, of the channel above it (a dual output).
    void showPinsDual(int code);
    /// Marks every numbered entry of a "|"-separated pin list on the 36-pin (36) or 18-pin drawing.
    void showPinList(int connectorPins, const wxString& pinList);
    /// Draws a row's output: nothing for type 15, the injector group of the channel for type 0, else the
    /// pin or the dual pair.
    void showRow(int code, bool dual, const std::vector<wxString>& injGroupPins);

    /// The pins of each injector group: for every bit set in the group's mask, from bit 7 down, the pin of
    /// that bit from the database's text, each followed by "|". A bit without a pin in the text adds nothing.
    static std::vector<wxString> injGroupPins(const wxString& pinText, const std::array<int, 8>& groupMasks);

    /// What was marked since the last clear, as (connector pins, pin).
    const std::vector<std::pair<int, int>>& marked() const { return m_marked; }

private:
    void mark(const OutputType& record);
    void markPin(int connectorPins, long pin);

    EconosealPanel* m_pins36;
    EconosealPanel* m_pins18;
    const OutputLabels& m_labels;
    std::vector<std::pair<int, int>> m_marked;
};
