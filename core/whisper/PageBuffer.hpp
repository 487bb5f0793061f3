#ifndef PARLO_CORE_WHISPER_PAGEBUFFER_HPP
#define PARLO_CORE_WHISPER_PAGEBUFFER_HPP

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace parlo {

// A fixed number of zero-initialised values in memory pages of their own, for the large working
// arrays and caches of inference. A page costs memory only once it is written, so a cache sized
// for the whole text context costs what the tokens so far fill; and the pages go back to the
// system when the buffer is destroyed, instead of staying with the allocator after a window.
// The values end (within one cache line) where a page that cannot be accessed begins, so running
// past the end faults at once in every build.
template <typename T>
class PageBuffer {
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= 64);

  public:
    PageBuffer() = default;

    // Throws std::bad_alloc when the system has no room for the pages.
    explicit PageBuffer(std::size_t size) : size_(size) {
        if (size == 0) {
            return;
        }
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        if (size > (SIZE_MAX - 2 * page - 64) / sizeof(T)) {
            throw std::bad_alloc();
        }
        const std::size_t bytes = (size * sizeof(T) + 63) / 64 * 64;  // the start stays aligned
        const std::size_t usable = (bytes + page - 1) / page * page;
        void* address = ::mmap(nullptr, usable + page, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (address == MAP_FAILED) {
            throw std::bad_alloc();
        }
        mapping_ = Mapping(static_cast<std::byte*>(address), Unmap{usable + page});
        if (::mprotect(mapping_.get() + usable, page, PROT_NONE) != 0) {
            throw std::bad_alloc();
        }
        data_ = reinterpret_cast<T*>(mapping_.get() + (usable - bytes));
    }

    PageBuffer(PageBuffer&& other) noexcept
        : mapping_(std::move(other.mapping_)),
          data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)) {}
    PageBuffer& operator=(PageBuffer&& other) noexcept {
        mapping_ = std::move(other.mapping_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t index) { return data_[index]; }
    const T& operator[](std::size_t index) const { return data_[index]; }
    std::span<T> span() { return {data_, size_}; }
    std::span<const T> span() const { return {data_, size_}; }

  private:
    struct Unmap {
        std::size_t length;
        void operator()(std::byte* address) const { ::munmap(address, length); }
    };
    using Mapping = std::unique_ptr<std::byte, Unmap>;

    Mapping mapping_{nullptr, Unmap{0}};
    T* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace parlo

#endif
