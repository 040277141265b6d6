#include "common/TxData.h"

#include "common/Logger.h"

#include <cstring>

#include <wx/listimpl.cpp>
WX_DEFINE_LIST(TxDataList);

void TxData::assign(const unsigned char* bytes, unsigned int count)
{
    delete[] data;
    data = nullptr;
    size = count;
    if (count == 0)
        return;
    data = new unsigned char[count];
    if (bytes)
        std::memcpy(data, bytes, count);
    else
        std::memset(data, 0, count);
}

TxData::TxData(const unsigned char* bytes, unsigned int count)
{
    assign(bytes, count);
}

TxData::TxData(const char* text)
{
    assign(reinterpret_cast<const unsigned char*>(text),
           text ? static_cast<unsigned int>(std::strlen(text)) : 0);
}

TxData::TxData(const wxArrayInt& values)
{
    assign(nullptr, static_cast<unsigned int>(values.size()));
    for (unsigned int i = 0; i < size; ++i)
        data[i] = static_cast<unsigned char>(values[i] & 0xFF);
}

TxData::TxData(unsigned int count)
{
    assign(nullptr, count);
}

TxData::TxData(const wxString& text)
{
    // Device text is Latin-1; converting through the C locale would depend on the user's environment.
    assign(nullptr, static_cast<unsigned int>(text.length()));
    unsigned int i = 0;
    for (wxUniChar ch : text)
    {
        const wxUint32 code = ch.GetValue();
        data[i++] = code <= 0xFF ? static_cast<unsigned char>(code) : '?';
    }
}

TxData::TxData(const TxData& other)
{
    assign(other.data, other.size);
}

TxData& TxData::operator=(const TxData& other)
{
    if (this != &other)
        assign(other.data, other.size);
    return *this;
}

TxData::~TxData()
{
    delete[] data;
}

wxString TxData::toString() const
{
    LOG_HERE(wxString::Format("TXData:toString size:%i", static_cast<int>(size)));
    wxString text;
    text.reserve(size);
    for (unsigned int i = 0; i < size; ++i)
        text += wxUniChar(static_cast<wxUint32>(data[i]));
    return text;
}

wxString TxData::toHexString() const
{
    wxString text;
    for (unsigned int i = 0; i < size; ++i)
        text += wxString::Format("%02X ", data[i]);
    return text;
}
