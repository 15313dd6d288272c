/*
 * Backs large containers with private, anonymous pages mapped straight from the system.
 */
#include "platform/db/blockmemory.h"

#include <sys/mman.h>

namespace db {

void* takeBlock(std::size_t bytes) {
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap reports failure as MAP_FAILED, not null. A length of 0 fails too, so Block(0) throws.
  return block == MAP_FAILED ? nullptr : block;
}

void giveBlock(void* block, std::size_t bytes) {
  if (block) munmap(block, bytes);
}

Block::Block(std::size_t capacity) : m_data(static_cast<char*>(takeBlock(capacity))), m_capacity(capacity) {
  if (!m_data) {
    m_capacity = 0;
    throw std::bad_alloc();
  }
}

}  // namespace db
