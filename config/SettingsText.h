// The text encoding of the settings files the program reads back and rewrites whole.
#pragma once

#include <string>

namespace SettingsText {
/// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no character cut at the end
/// (exactly what the UTF-8 writer can encode again). A file that fails this is read as ISO-8859-1, where
/// every byte is a character, so that a rewrite keeps all of its entries.
bool isUtf8(const std::string& bytes);
} // namespace SettingsText
