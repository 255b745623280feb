// An ordered map from a name to a 32-bit value, held as one array sorted by the names' bytes:
// the game's stores of love degrees, faction enmity and VIP flags, and their copies in a save.
// Scripts look names up and add a few at a time; a load takes a whole store at once. The names'
// text lives in a few blocks of the store's own, so that a store of many names costs a few
// allocations to make and to free, where a tree of strings would cost two per name.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

class CNameStore {
public:
    // A name and its value. The name's text belongs to the store: it is valid while the store
    // holds the name, until the store is cleared or assigned.
    using value_type = std::pair<std::string_view, std::int32_t>;
    using const_iterator = std::vector<value_type>::const_iterator;
    using iterator = const_iterator;  // the names are the order: changed only through the store

    CNameStore() = default;
    // As a map made from the list: a name listed again keeps its first value.
    CNameStore(std::initializer_list<value_type> entries) {
        for (const auto& [name, value] : entries)
            if (find(name) == end()) (*this)[name] = value;
    }
    CNameStore(const CNameStore& other) { CopyFrom(other); }
    CNameStore(CNameStore&& other) noexcept { *this = std::move(other); }
    CNameStore& operator=(const CNameStore& other) {
        if (this != &other) {
            clear();
            CopyFrom(other);
        }
        return *this;
    }
    CNameStore& operator=(CNameStore&& other) noexcept {
        m_entries = std::exchange(other.m_entries, {});
        m_blocks = std::exchange(other.m_blocks, {});
        m_lastBlock = std::exchange(other.m_lastBlock, 0);
        m_free = std::exchange(other.m_free, 0);
        return *this;
    }

    // The value of the name, added with 0 when absent.
    std::int32_t& operator[](std::string_view name) {
        auto it = std::lower_bound(m_entries.begin(), m_entries.end(), name, Before);
        if (it == m_entries.end() || it->first != name) it = m_entries.insert(it, {Keep(name), 0});
        return it->second;
    }

    // The value of a name held; std::out_of_range for one that is not.
    const std::int32_t& at(std::string_view name) const {
        const auto it = find(name);
        if (it == end()) throw std::out_of_range("CNameStore::at: no such name");
        return it->second;
    }

    const_iterator find(std::string_view name) const {
        const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), name, Before);
        return it != m_entries.end() && it->first == name ? it : m_entries.end();
    }
    std::size_t count(std::string_view name) const { return find(name) == end() ? 0 : 1; }

    // Sets the name's value. A name that sorts after every name held (as each name of a list
    // read in order does) goes to the end without a search.
    void Append(std::string_view name, std::int32_t value) {
        if (m_entries.empty() || m_entries.back().first < name)
            m_entries.emplace_back(Keep(name), value);
        else
            (*this)[name] = value;
    }

    void reserve(std::size_t names) { m_entries.reserve(names); }
    void clear() {
        m_entries.clear();
        m_blocks.clear();
        m_lastBlock = 0;
        m_free = 0;
    }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

    bool operator==(const CNameStore& other) const { return m_entries == other.m_entries; }

private:
    static bool Before(const value_type& e, std::string_view name) { return e.first < name; }

    void CopyFrom(const CNameStore& other) {
        m_entries.reserve(other.size());
        for (const auto& [name, value] : other) m_entries.emplace_back(Keep(name), value);
    }

    // A copy of the text in the store's blocks. A block is never moved or freed while the
    // store holds names, so the names' views stay valid; each new block is twice the last.
    std::string_view Keep(std::string_view text) {
        if (text.empty()) return {};
        if (m_blocks.empty() || m_free < text.size()) {
            const std::size_t size = std::max({text.size(), m_lastBlock * 2, kFirstBlock});
            m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
            m_lastBlock = size;
            m_free = size;
        }
        char* at = m_blocks.back().get() + (m_lastBlock - m_free);
        std::memcpy(at, text.data(), text.size());
        m_free -= text.size();
        return {at, text.size()};
    }

    static constexpr std::size_t kFirstBlock = 256;

    std::vector<value_type> m_entries;  // in ascending byte order of the names, each name once
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_lastBlock = 0;  // the size of the last block
    std::size_t m_free = 0;       // the bytes left at its end
};
