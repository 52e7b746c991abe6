/*
 * Backs movable handles with calloc, realloc and free: Lock hands back the block itself, Unlock
 * does nothing, and a value below 32 counts as no block.
 */
#include "MovableMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace plat::movable {

bool Valid(Handle block)
{
    return reinterpret_cast<std::uintptr_t>(block) >= 32;
}

Handle Alloc(std::size_t size)
{
    return std::calloc(1, size ? size : 1);
}

void* Lock(Handle block)
{
    return Valid(block) ? block : nullptr;
}

void Unlock(Handle) {}

Handle ReAlloc(Handle block, std::size_t size)
{
    if (!Valid(block))
        return nullptr;
    const std::size_t old = Size(block);
    void* grown = std::realloc(block, size ? size : 1);
    // Zero-fills from the old usable size up; on failure null returns and block stays allocated.
    if (grown && size > old)
        std::memset(static_cast<unsigned char*>(grown) + old, 0, size - old);
    return grown;
}

std::size_t Size(Handle block)
{
    return Valid(block) ? malloc_usable_size(block) : 0;
}

void Free(Handle block)
{
    if (Valid(block))
        std::free(block);
}

} // namespace plat::movable
