// Reading and writing the fixed text fields of TWAIN records. A record that came from a source or a
// manager may fill a field to its last byte without a terminating zero; reading stops at the field's end.
#pragma once

#include "scanner/Twain.h"

#include <cstring>
#include <string>

namespace twain_text {

// The text of a fixed field of N bytes: up to the first zero, never past the field.
template <std::size_t N>
std::string Read(const char (&field)[N])
{
    const void* zero = std::memchr(field, 0, N);
    return std::string(field, zero ? static_cast<const char*>(zero) - field : N);
}

// Copies text into a field of N bytes, cut to N - 1 bytes and zero-filled after it.
template <std::size_t N>
void Write(char (&field)[N], const std::string& text)
{
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), n);
}

// Makes every text field of an identity end within its bytes.
inline void Terminate(TW_IDENTITY& identity)
{
    identity.Version.Info[sizeof(TW_STR32) - 1] = 0;
    identity.Manufacturer[sizeof(TW_STR32) - 1] = 0;
    identity.ProductFamily[sizeof(TW_STR32) - 1] = 0;
    identity.ProductName[sizeof(TW_STR32) - 1] = 0;
}

} // namespace twain_text
