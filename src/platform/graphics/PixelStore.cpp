/*
 * Owns pixel bytes through two pointers: m_block is what malloc returned and what the destructor
 * frees, and m_data is where the rows start inside it, possibly at an offset. Each change builds a
 * temporary store and swaps it in. The old block is then freed by the temporary's destructor, and
 * a failed allocation leaves this store as it was.
 */
#include "PixelStore.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace plat {

PixelStore::~PixelStore() { std::free(m_block); }

PixelStore::PixelStore(const PixelStore& other)
{
    if (other.m_size == 0)
        return;
    // The copy is a fresh block holding only the rows, so its m_data equals m_block even when the
    // source was adopted at an offset.
    m_block = std::malloc(other.m_size);
    if (!m_block)
        throw std::bad_alloc();
    m_data = static_cast<uint8_t*>(m_block);
    m_size = other.m_size;
    std::memcpy(m_data, other.m_data, m_size);
}

PixelStore& PixelStore::operator=(const PixelStore& other)
{
    if (this != &other) {
        PixelStore copy(other);
        Swap(copy);
    }
    return *this;
}

PixelStore::PixelStore(PixelStore&& other) noexcept { Swap(other); }

PixelStore& PixelStore::operator=(PixelStore&& other) noexcept
{
    if (this != &other) {
        // Swapping with an empty temporary first hands the old block to gone, which frees it.
        // other is then left empty rather than holding our old bytes.
        PixelStore gone;
        Swap(gone);
        Swap(other);
    }
    return *this;
}

void PixelStore::Swap(PixelStore& other) noexcept
{
    std::swap(m_block, other.m_block);
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
}

void PixelStore::Assign(size_t n, uint8_t fill)
{
    PixelStore fresh;
    if (n > 0) {
        fresh.m_block = std::malloc(n);
        if (!fresh.m_block)
            throw std::bad_alloc();
        fresh.m_data = static_cast<uint8_t*>(fresh.m_block);
        fresh.m_size = n;
        std::memset(fresh.m_data, fill, n);
    }
    Swap(fresh);
}

void PixelStore::Adopt(void* block, size_t offset, size_t n) noexcept
{
    PixelStore taken;
    taken.m_block = block;
    taken.m_data = static_cast<uint8_t*>(block) + offset;
    taken.m_size = n;
    Swap(taken);
}

} // namespace plat
