#pragma once
// Large blocks of memory taken from the system and given back to it as soon as they are
// freed: memory the allocator keeps for a thread that is gone (a column read on threads
// of its own) would stay in the process until it ends. The pages of a block are taken
// as they are first written, so a block holds in memory no more than is used of it.

#include <cstddef>
#include <new>
#include <utility>

namespace db {

// At least this many bytes are taken from the system; less from the usual allocator.
constexpr std::size_t kSmallestBlock = 64 * 1024;

// `bytes` of memory from the system (nullptr when it has none to give).
void* takeBlock(std::size_t bytes);
// Gives back what takeBlock took (the same size).
void giveBlock(void* block, std::size_t bytes);

// A block of bytes, given back when it is destroyed.
class Block {
 public:
  Block() = default;
  explicit Block(std::size_t capacity);  // std::bad_alloc when the system has no memory
  ~Block() { giveBlock(m_data, m_capacity); }
  Block(Block&& other) noexcept
      : m_data(std::exchange(other.m_data, nullptr)), m_capacity(std::exchange(other.m_capacity, 0)) {}
  Block& operator=(Block&& other) noexcept {
    if (this != &other) {
      giveBlock(m_data, m_capacity);
      m_data = std::exchange(other.m_data, nullptr);
      m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
  }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  char* data() const { return m_data; }
  std::size_t capacity() const { return m_capacity; }

 private:
  char* m_data = nullptr;
  std::size_t m_capacity = 0;
};

// An allocator for containers that grow large: blocks from the system from
// kSmallestBlock up, the usual allocator below.
template <typename T>
struct BlockAllocator {
  using value_type = T;
  BlockAllocator() = default;
  template <typename U>
  BlockAllocator(const BlockAllocator<U>&) {}
  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kSmallestBlock) return static_cast<T*>(::operator new(bytes));
    void* block = takeBlock(bytes);
    if (!block) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* p, std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kSmallestBlock) ::operator delete(p);
    else giveBlock(p, bytes);
  }
  template <typename U>
  bool operator==(const BlockAllocator<U>&) const {
    return true;
  }
  template <typename U>
  bool operator!=(const BlockAllocator<U>&) const {
    return false;
  }
};

}  // namespace db
