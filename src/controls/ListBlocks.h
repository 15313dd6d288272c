#pragma once
// Long lists read their lines in blocks as they are shown and keep a few of them: the
// blocks kept, shared by the record lists and the parcel list.

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

// One block of a list's lines.
template <class Item>
struct ListBlock {
  std::vector<Item> items;
  quint64 lastUse = 0;
};

// The blocks kept of one list, by block number: at most `kept`, the least recently used
// let go first. A pointer handed out holds while fewer than `kept` other blocks are kept.
template <class Item>
class ListBlocks {
 public:
  using Block = ListBlock<Item>;

  explicit ListBlocks(std::size_t kept) : m_kept(kept) {}

  // The block kept as `number`, counted as just used; nullptr when it is not kept.
  Block* use(int number) {
    Block* kept = find(number);
    if (kept) kept->lastUse = ++m_uses;
    return kept;
  }
  // The same without counting a use.
  Block* find(int number) {
    const auto it = m_blocks.find(number);
    return it == m_blocks.end() ? nullptr : &it->second;
  }
  // Keeps `read` as block `number`; it counts as just used.
  Block* keep(int number, Block&& read) {
    if (m_blocks.size() >= m_kept) {
      auto oldest = std::min_element(m_blocks.begin(), m_blocks.end(),
                                     [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
      m_blocks.erase(oldest);
    }
    read.lastUse = ++m_uses;
    return &m_blocks.insert_or_assign(number, std::move(read)).first->second;
  }
  void clear() { m_blocks.clear(); }

 private:
  std::unordered_map<int, Block> m_blocks;
  quint64 m_uses = 0;
  std::size_t m_kept;
};
