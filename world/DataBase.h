// TCDataBase: a read-only table of fixed-size records loaded from a file with a 4-byte magic.
// Record 0 is an all-zero placeholder that the database makes itself, so ids read from the
// file start at 1 and the id 0 means "none". The game object owns the item and the skill
// database; items, packs, roles, skills and panels read copies of their records.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "Log.h"
#include "RecordLayout.h"
#include "plat/bytes.h"
#include "plat/file.h"

template <class T>
class TCDataBase {
public:
    TCDataBase() : m_records(1) {}
    virtual ~TCDataBase() = default;

    // Opens the file (a game path relative to the current directory), checks the magic in its
    // first 4 bytes, then reads records from the byte offset on until the file has no whole
    // record left (a shorter tail is ignored) and appends them behind those already held.
    // False, with nothing changed, for a missing file, a header shorter than 4 bytes, another
    // magic or a negative offset. Each record is checked as it is read (text fields end inside
    // their width; the record type's own checks), with a line in GameEngine.log for each fault;
    // a record that the checks leave out keeps its id and reads as the empty record.
    bool Load(const char* path, long offset, std::uint32_t magic) {
        std::FILE* f = plat::openFile(path ? path : "", "rb");
        if (!f) return false;
        unsigned char head[4];
        if (std::fread(head, 1, sizeof head, f) != sizeof head || plat::le::u32(head) != magic || offset < 0 ||
            std::fseek(f, offset, SEEK_SET) != 0) {
            std::fclose(f);
            return false;
        }
        CLog log(CLog::kFileName, false);
        std::array<unsigned char, T::kFileSize> bytes;
        while (m_records.size() < static_cast<std::size_t>(INT_MAX) &&
               std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size()) {
            int id = static_cast<int>(m_records.size());
            T record{};
            int cut = records::decode(records::Layout<T>::fields, bytes.data(), record);
            if (cut > 0)
                log.Write("%s record %d: %d text field(s) without an end, cut at the field width", T::kKind, id, cut);
            const bool kept = T::Check(record, id, log);
            m_records.push_back(record);
            m_leftOut.push_back(!kept);
        }
        std::fclose(f);
        return true;
    }

    // A copy of the record with this id. An id outside 0..GetMaxID() gives the empty record 0
    // and a line in GameEngine.log, never a read outside the table.
    T Get(int id) const {
        if (id < 0 || id > GetMaxID()) {
            CLog(CLog::kFileName, false)
                .Write("%s id %d is outside the database (highest id %d); the empty record is used", T::kKind, id,
                       GetMaxID());
            return m_records[0];
        }
        return m_records[static_cast<std::size_t>(id)];
    }

    // The highest id: the number of records less one (0 when the file held none).
    int GetMaxID() const { return static_cast<int>(m_records.size()) - 1; }

    // Whether the id is that of a record the checks left out: no item (or skill) at all, though
    // it reads as the empty record. False for 0 and for ids outside the table.
    bool IsLeftOut(int id) const {
        return id > 0 && id <= GetMaxID() && m_leftOut[static_cast<std::size_t>(id)];
    }

private:
    std::vector<T> m_records;
    std::vector<bool> m_leftOut = std::vector<bool>(1, false);  // by id, beside the records
};
