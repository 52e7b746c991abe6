// The pixel rows of a bitmap: a block of the heap that the bitmap owns. It may be a block handed over by
// someone else (a scanner's packed picture), the rows being a stretch of it, so that a large picture is
// taken over rather than copied.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

class PixelStore {
public:
    PixelStore() = default;
    ~PixelStore();
    PixelStore(const PixelStore& other);
    PixelStore& operator=(const PixelStore& other);
    PixelStore(PixelStore&& other) noexcept;
    PixelStore& operator=(PixelStore&& other) noexcept;

    uint8_t* Data() { return m_data; }
    const uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }
    void Swap(PixelStore& other) noexcept;

    // n bytes, each fill. Raises std::bad_alloc when memory is short (the store is unchanged then).
    void Assign(size_t n, uint8_t fill);
    // Takes over block, from malloc: its bytes [offset, offset + n) are the rows. The block is freed
    // with the store.
    void Adopt(void* block, size_t offset, size_t n) noexcept;

private:
    void* m_block = nullptr;
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

} // namespace plat
