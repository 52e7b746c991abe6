#pragma once
// Reaches the scripted source that the manager loads (the same file, so the same instance) and our built
// manager library. Paths come from the build.

#include "platform/twaindsm/sources/scripted/ScriptedSource.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

inline scripted::Control& ScriptedSource()
{
    static scripted::Control* control = [] {
        void* module = dlopen(VANTRIC_SCRIPTED_SOURCE, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!module)
            return static_cast<scripted::Control*>(nullptr);
        auto get = reinterpret_cast<scripted::Control* (*)()>(dlsym(module, "VantricScriptedSource"));
        return get ? get() : nullptr;
    }();
    if (!control)
        throw std::runtime_error("scripted source not found at " VANTRIC_SCRIPTED_SOURCE);
    return *control;
}

// Entries of a log that start with one of the given names.
inline std::vector<std::string> Only(const std::vector<std::string>& log, const std::vector<std::string>& names)
{
    std::vector<std::string> kept;
    for (const auto& entry : log) {
        for (const auto& name : names) {
            if (entry.rfind(name, 0) == 0) {
                kept.push_back(entry);
                break;
            }
        }
    }
    return kept;
}

// A picture of the given size as a packed DIB: 40-byte header, colours, rows bottom first.
inline std::vector<std::uint8_t> PackedDib(int width, int height, int bits, int clrUsed = 0, int xPels = 0,
                                           int yPels = 0, int tableEntries = -1)
{
    const int stride = ((bits * width + 31) / 32) * 4;
    const int entries = tableEntries >= 0 ? tableEntries : (bits <= 8 ? (clrUsed ? clrUsed : 1 << bits) : clrUsed);
    std::vector<std::uint8_t> dib(40 + 4 * entries + stride * height);
    auto put32 = [&](int at, std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            dib[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
    };
    put32(0, 40);
    put32(4, width);
    put32(8, height);
    dib[12] = 1;
    dib[14] = static_cast<std::uint8_t>(bits);
    put32(20, 0);
    put32(24, xPels);
    put32(28, yPels);
    put32(32, clrUsed);
    return dib;
}
