#include "common/EventSupport.h"

SharedBytes MakeSharedBytes(const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return SharedBytes();
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::make_shared<const std::vector<unsigned char>>(bytes, bytes + size);
}

SharedBytes MakeSharedBytes(const wxMemoryBuffer& buffer)
{
    return MakeSharedBytes(buffer.GetData(), buffer.GetDataLen());
}

wxMemoryBuffer ToMemoryBuffer(const SharedBytes& bytes)
{
    wxMemoryBuffer buffer;
    if (bytes && !bytes->empty())
        buffer.AppendData(bytes->data(), bytes->size());
    return buffer;
}

wxVariantIntHash CloneIntHash(const wxVariantIntHash& values)
{
    wxVariantIntHash copy;
    for (const auto& entry : values)
        copy[entry.first] = DeepCopyVariant(entry.second);
    return copy;
}
