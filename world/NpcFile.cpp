/*
 * Reads the NPC file one record at a time. Open checks the magic and works out the number of whole
 * records from the file length. Read and Find seek to Offset(k), read one record's bytes, and
 * decode them through the field table, mending bad fields as they go. IndexNames reads only the
 * name fields. CNpcRecords sits on top as a cache: it builds the name index at the first Find and
 * decodes each record at its first Get. The pointers it hands out stay valid until Close or Open.
 */
#include "NpcFile.h"

#include <array>
#include <climits>
#include <cstring>
#include <string_view>

#include "Log.h"
#include "plat/bytes.h"
#include "plat/file.h"

// Find and IndexNames reach the name through kNpcFields[1], so these checks stop a reordered table
// from compiling.
static_assert(std::string_view(records::kNpcFields[1].key) == "name");
static_assert(records::kNpcFields[1].width == sizeof SNpcRecord{}.m_szName);

void SNpcRecord::Decode(const unsigned char* bytes, SNpcRecord& out, int k, CLog* log) {
    out = SNpcRecord{};
    const int cut = records::decode(records::kNpcFields, bytes, out);
    // The count of cut fields comes from decode and is logged only when a log is given.
    if (cut > 0 && log) log->Write("npc record %d: %d text field(s) without an end, cut at the field width", k, cut);
    // The direction indexes the role's frames: one the roles cannot face would draw nothing.
    if (out.m_nDirection < 0 || out.m_nDirection > 7) {
        if (log) log->Write("npc record %d: direction %d is not 0..7, faces down (4)", k, out.m_nDirection);
        // A direction of 9, for example, becomes 4.
        out.m_nDirection = 4;
    }
}

void SNpcRecord::Encode(const SNpcRecord& r, unsigned char* out) { records::encodeFields(records::kNpcFields, r, out); }

CNpcFile::~CNpcFile() { Close(); }

bool CNpcFile::Open(const char* path) {
    // The previous file is closed first, so reopening does not keep two handles.
    Close();
    std::FILE* f = plat::openFile(path ? path : "", "rb");
    if (!f) return false;
    unsigned char head[SNpcRecord::kHeaderSize];
    long long size = -1;
    // The magic is tested only once all 8 bytes were read; any failure leaves size at -1.
    if (std::fread(head, 1, sizeof head, f) == sizeof head && plat::le::u32(head) == SNpcRecord::kMagic &&
        std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    if (size < 0) {
        std::fclose(f);
        return false;
    }
    // A trailing partial record is dropped. A size of 4524 gives (4524 - 8) / 2208 = 2 records.
    const long long records = (size - static_cast<long long>(SNpcRecord::kHeaderSize)) /
                              static_cast<long long>(SNpcRecord::kFileSize);
    // The count is clamped because record numbers are int.
    m_nCount = records > INT_MAX ? INT_MAX : static_cast<int>(records);
    m_pFile = f;
    return true;
}

void CNpcFile::Close() {
    if (m_pFile) std::fclose(m_pFile);
    m_pFile = nullptr;
    m_nCount = 0;
}

bool CNpcFile::Read(int k, SNpcRecord& out) {
    if (!m_pFile || k < 1 || k > m_nCount) return false;
    std::array<unsigned char, SNpcRecord::kFileSize> bytes;
    if (std::fseek(m_pFile, static_cast<long>(SNpcRecord::Offset(k)), SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, bytes.size(), m_pFile) != bytes.size())
        return false;
    // Each read opens its own log for Decode's mending lines.
    CLog log(CLog::kFileName, false);
    SNpcRecord::Decode(bytes.data(), out, k, &log);
    return true;
}

bool CNpcFile::Find(const char* name, SNpcRecord& out) {
    if (!m_pFile || !name) return false;
    const records::Field& nameField = records::kNpcFields[1];
    std::array<unsigned char, SNpcRecord::kFileSize> bytes;
    for (int k = 1; k <= m_nCount; ++k) {
        // A failed seek or read ends the search with false, even if later records would match.
        if (std::fseek(m_pFile, static_cast<long>(SNpcRecord::Offset(k)), SEEK_SET) != 0 ||
            std::fread(bytes.data(), 1, bytes.size(), m_pFile) != bytes.size())
            return false;
        // Only the name is read until it matches, so the records passed over log nothing.
        char recordName[sizeof SNpcRecord{}.m_szName];
        records::readText(bytes.data() + nameField.offset, nameField.width, recordName);
        if (std::strcmp(recordName, name) != 0) continue;
        CLog log(CLog::kFileName, false);
        SNpcRecord::Decode(bytes.data(), out, k, &log);
        return true;
    }
    return false;
}

std::unordered_map<std::string, int> CNpcFile::IndexNames() {
    std::unordered_map<std::string, int> index;
    if (!m_pFile) return index;
    const records::Field& nameField = records::kNpcFields[1];
    unsigned char field[sizeof SNpcRecord{}.m_szName];
    for (int k = 1; k <= m_nCount; ++k) {
        // This seeks straight to the name field, so only 20 bytes are read per record.
        if (std::fseek(m_pFile, static_cast<long>(SNpcRecord::Offset(k) + nameField.offset), SEEK_SET) != 0 ||
            std::fread(field, 1, sizeof field, m_pFile) != sizeof field)
            break;
        char name[sizeof field];
        records::readText(field, nameField.width, name);
        index.emplace(name, k);  // an earlier record of the name keeps its place
    }
    return index;
}

bool CNpcRecords::Open(const char* path) {
    Close();
    // Close runs first so that cached records and the index from the previous file are dropped.
    return m_file.Open(path);
}

void CNpcRecords::Close() {
    m_file.Close();
    m_bIndexed = false;
    m_names.clear();
    m_records.clear();
}

const SNpcRecord* CNpcRecords::Get(int k) {
    if (auto it = m_records.find(k); it != m_records.end()) return it->second.get();
    auto record = std::make_unique<SNpcRecord>();
    // A failed read is not cached, so the same k is tried again on the next call.
    if (!m_file.Read(k, *record)) return nullptr;
    // Records are held by unique_ptr, so the returned address survives rehashing of the map.
    return m_records.emplace(k, std::move(record)).first->second.get();
}

const SNpcRecord* CNpcRecords::Find(const char* name) {
    if (!name || !m_file.IsOpen()) return nullptr;
    if (!m_bIndexed) {
        // The index is built once for each open file; Close clears m_bIndexed.
        m_names = m_file.IndexNames();
        m_bIndexed = true;
    }
    const auto it = m_names.find(name);
    // Finding by name goes through Get, so a record fetched by name or by number is decoded only
    // once.
    return it == m_names.end() ? nullptr : Get(it->second);
}
