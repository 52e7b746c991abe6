// The pixel rows of a bitmap: a block of the heap. It may be a block handed over by someone else (a
// scanner's packed picture), the rows being a stretch of it, so that a large picture is taken over rather
// than copied. Copies share the block until one of them is written to: a scan held by the scanner, the
// window and the page costs its memory once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace plat {

class PixelStore {
public:
    PixelStore() = default;
    ~PixelStore();
    PixelStore(const PixelStore& other);
    PixelStore& operator=(const PixelStore& other);
    PixelStore(PixelStore&& other) noexcept;
    PixelStore& operator=(PixelStore&& other) noexcept;

    // The rows to write: a block shared with copies is copied first (std::bad_alloc when memory is short,
    // the store unchanged). A pointer taken here is the store's own until the store is copied again.
    uint8_t* Data();
    const uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }
    void Swap(PixelStore& other) noexcept;

    // n bytes, each fill. Raises std::bad_alloc when memory is short (the store is unchanged then).
    void Assign(size_t n, uint8_t fill);
    // Takes over block, from malloc: its bytes [offset, offset + n) are the rows. The block is freed
    // with the last store that shares it, or at once with std::bad_alloc when memory is short (the store
    // unchanged then).
    void Adopt(void* block, size_t offset, size_t n);

private:
    std::shared_ptr<void> m_block;
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

} // namespace plat
