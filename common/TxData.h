// The owned byte buffer in which communication clients build commands and recognisers return answers.
#pragma once

#include <wx/dynarray.h>
#include <wx/list.h>
#include <wx/string.h>

class TxData
{
public:
    TxData() = default;
    TxData(const unsigned char* bytes, unsigned int size);
    /// The bytes of a NUL-terminated text, without the terminator.
    explicit TxData(const char* text);
    /// One byte per element: its low 8 bits.
    explicit TxData(const wxArrayInt& values);
    /// A buffer of the given size, zero-filled.
    explicit TxData(unsigned int size);
    /// Device text: one byte per character, ISO 8859-1 (characters outside it become '?').
    explicit TxData(const wxString& text);
    TxData(const TxData& other);
    TxData& operator=(const TxData& other);
    virtual ~TxData();

    /// The bytes as ISO 8859-1 text, one character per byte.
    wxString toString() const;
    /// Every byte as "%02X " in order.
    wxString toHexString() const;

    unsigned char* data = nullptr;
    unsigned int size = 0;

private:
    void assign(const unsigned char* bytes, unsigned int count);
};

WX_DECLARE_LIST(TxData, TxDataList);
