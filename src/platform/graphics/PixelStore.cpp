#include "PixelStore.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace plat {

namespace {

std::shared_ptr<void> Allocate(size_t n)
{
    void* block = std::malloc(n);
    if (!block)
        throw std::bad_alloc();
    return std::shared_ptr<void>(block, std::free); // frees the block itself when it throws
}

} // namespace

PixelStore::~PixelStore() = default;

PixelStore::PixelStore(const PixelStore& other) : m_block(other.m_block), m_data(other.m_data), m_size(other.m_size)
{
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
        PixelStore gone;
        Swap(gone);
        Swap(other);
    }
    return *this;
}

uint8_t* PixelStore::Data()
{
    // Only this store can make the block shared, so a count of one stays one while it writes.
    if (m_block && m_block.use_count() > 1) {
        std::shared_ptr<void> own = Allocate(m_size);
        std::memcpy(own.get(), m_data, m_size);
        m_data = static_cast<uint8_t*>(own.get());
        m_block = std::move(own);
    }
    return m_data;
}

void PixelStore::Swap(PixelStore& other) noexcept
{
    m_block.swap(other.m_block);
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
}

void PixelStore::Assign(size_t n, uint8_t fill)
{
    PixelStore fresh;
    if (n > 0) {
        fresh.m_block = Allocate(n);
        fresh.m_data = static_cast<uint8_t*>(fresh.m_block.get());
        fresh.m_size = n;
        std::memset(fresh.m_data, fill, n);
    }
    Swap(fresh);
}

void PixelStore::Adopt(void* block, size_t offset, size_t n)
{
    PixelStore taken;
    taken.m_block = std::shared_ptr<void>(block, std::free); // frees the block itself when it throws
    taken.m_data = static_cast<uint8_t*>(block) + offset;
    taken.m_size = n;
    Swap(taken);
}

} // namespace plat
