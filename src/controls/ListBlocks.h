#pragma once
// Long lists read their lines in blocks as they are shown and keep a few of them: the
// step that keeps a block just read, shared by the record lists and the parcel list.

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <utility>

// Keeps `read` as block `number` of `blocks` (a map from block number to a block with
// a `lastUse` member), letting the least recently used block go when `kept` are held
// already; the block kept counts as just used.
template <class Blocks>
typename Blocks::mapped_type* keepListBlock(Blocks& blocks, int number, typename Blocks::mapped_type&& read,
                                            std::size_t kept, quint64& uses) {
  if (blocks.size() >= kept) {
    auto oldest = std::min_element(blocks.begin(), blocks.end(),
                                   [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
    blocks.erase(oldest);
  }
  read.lastUse = ++uses;
  return &blocks.emplace(number, std::move(read)).first->second;
}
