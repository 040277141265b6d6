// The program's name and version as shown to the user and written into file headers.
#pragma once

namespace QuorVersion
{
constexpr const char* Name = "QuorDesk";
constexpr const char* Text = "0.1.0";
} // namespace QuorVersion
