#pragma once
// Character-set helpers of the form-file parser and writer.

#include <cstdint>
#include <string>
#include <string_view>

namespace vcl::textform {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view text);

// Windows-1252 to UTF-8. The five bytes the code page leaves undefined map to
// the C1 control with the same number, as the platform's converter does.
std::string Cp1252ToUtf8(std::string_view text);

void AppendUtf8(std::string& out, char32_t cp);

// Appends the UTF-16 code units of valid UTF-8 text.
void AppendUtf16(std::u16string& out, std::string_view utf8);

// UTF-16 to UTF-8: a high surrogate followed by a low one becomes one
// character; a surrogate without its partner becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view units);

// Valid UTF-8 with every byte that does not start a valid sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view text);

// Length in bytes of the valid UTF-8 sequence at the start of `text`, or 0.
std::size_t Utf8SequenceLength(std::string_view text);

}  // namespace vcl::textform
