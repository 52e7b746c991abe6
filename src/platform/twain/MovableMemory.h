// Movable memory blocks as TWAIN exchanges them: a handle that is locked to reach the bytes. On Linux a
// handle is a plain heap block (the public manager's convention), so blocks allocated by a source through
// its manager are freed here, and ours there. A handle value below 32 is no block.
#pragma once

#include <cstddef>

namespace plat::movable {

using Handle = void*;

bool Valid(Handle block);
// A zero-filled block; null when memory is short.
Handle Alloc(std::size_t size);
// The block's bytes; null for an invalid block.
void* Lock(Handle block);
void Unlock(Handle block);
// Resizes, keeping the contents and zero-filling what grows; null (block untouched) on failure.
Handle ReAlloc(Handle block, std::size_t size);
// Bytes that can be read through the block, at least what was asked when it was allocated; 0 when invalid.
std::size_t Size(Handle block);
void Free(Handle block);

} // namespace plat::movable
