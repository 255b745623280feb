#include "QPK_File.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string_view>
#include <utility>

#include "CompressLZ77.h"
#include "Log.h"
#include "plat/file.h"
#include "plat/system.h"
#include "plat/timing.h"

namespace {

// "无法打开文件%s"
constexpr const char* kCannotOpen = "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE%s";
// "%s不是合法的Ostrivo游戏数据包文件，打开失败。"
constexpr const char* kNotAPackage =
    "%s\xB2\xBB\xCA\xC7\xBA\xCF\xB7\xA8\xB5\xC4"
    "Ostrivo"
    "\xD3\xCE\xCF\xB7\xCA\xFD\xBE\xDD\xB0\xFC\xCE\xC4\xBC\xFE\xA3\xAC\xB4\xF2\xBF\xAA\xCA\xA7\xB0\xDC\xA1\xA3";

constexpr const char* kReadError = "cqpk:read error.read size do not equal real size.";
constexpr const char* kRawSizeError = "cqpk:read error.raw entry size do not equal unpacked size.";
constexpr const char* kBlockError = "cqpk:read error.compressed block do not fit the entry.";

// Closes the file when the operation ends, whichever way.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

long long SizeOf(std::FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    long long size = std::ftell(f);
    if (std::fseek(f, 0, SEEK_SET) != 0) return -1;
    return size;
}

}  // namespace

CQPK_File::CQPK_File() : m_pLog(new CLog(CLog::kFileName, false)) {}

CQPK_File::~CQPK_File() { Close(); }

void CQPK_File::Close() {
    m_pSelected = nullptr;
    m_pRoot = nullptr;
    m_nodes.clear();
}

void CQPK_File::ShowMessage(const char* format, std::string_view fileName) {
    // The file name takes the place of the one %s; the text is built by concatenation, so no
    // name is too long for it.
    std::string_view f(format);
    std::size_t at = f.find("%s");
    std::string text(f.substr(0, at));
    text += fileName;
    text += f.substr(at + 2);
    plat::messageBox(nullptr, text.c_str(), nullptr, plat::MB_ICONERROR);
}

bool CQPK_File::Open(const char* fileName) {
    plat::timing::Span span(plat::timing::Kind::Packages);
    if (!fileName) fileName = "";
    File file(plat::openFile(fileName, "rb"));
    if (!file) {
        ShowMessage(kCannotOpen, fileName);
        return false;
    }
    const long long fileSize = SizeOf(file.get());
    unsigned char header[qpk::kHeaderSize];
    if (fileSize < qpk::kHeaderSize || std::fread(header, 1, sizeof header, file.get()) != sizeof header ||
        std::memcmp(header + qpk::kHeaderMagic, qpk::kMagic, 4) != 0) {
        ShowMessage(kNotAPackage, fileName);
        return false;
    }

    // Read the directory breadth-first into a new tree. The format has no end marker, so the
    // counts are trusted only as far as the file reaches: every record and name must lie
    // inside it, or the file is no package.
    std::vector<std::unique_ptr<SQPKNode>> nodes;
    nodes.push_back(std::make_unique<SQPKNode>());
    SQPKNode* root = nodes.back().get();
    root->record.byType = qpk::kTypeDirectory;
    root->record.dwSize = plat::le::u32(header + qpk::kHeaderRootCount);

    long long consumed = qpk::kHeaderSize;
    std::deque<std::pair<std::uint32_t, SQPKNode*>> pending;
    pending.emplace_back(root->record.dwSize, root);
    std::string name;
    while (!pending.empty()) {
        auto [count, parent] = pending.front();
        pending.pop_front();
        for (std::uint32_t k = 0; k < count; ++k) {
            unsigned char raw[qpk::kRecordSize];
            if (fileSize - consumed < qpk::kRecordSize ||
                std::fread(raw, 1, sizeof raw, file.get()) != sizeof raw) {
                ShowMessage(kNotAPackage, fileName);
                return false;
            }
            consumed += qpk::kRecordSize;
            SQPKRecord record = SQPKRecord::Parse(raw);
            long long nameBytes = static_cast<long long>(record.dwNameLength) + 1;
            if (fileSize - consumed < nameBytes) {
                ShowMessage(kNotAPackage, fileName);
                return false;
            }
            name.resize(static_cast<std::size_t>(nameBytes));
            if (std::fread(name.data(), 1, name.size(), file.get()) != name.size()) {
                ShowMessage(kNotAPackage, fileName);
                return false;
            }
            consumed += nameBytes;
            name.back() = '\0';

            nodes.push_back(std::make_unique<SQPKNode>());
            SQPKNode* node = nodes.back().get();
            node->record = record;
            // The name ends at its first zero byte. A later sibling of the same name takes the
            // place of the earlier one; the earlier node stays owned by the tree, since its own
            // children may still be pending.
            parent->children.insert_or_assign(std::string(name.c_str()), node);
            if (record.IsDirectory()) pending.emplace_back(record.dwSize, node);
        }
    }

    m_strFileName = fileName;
    m_dwDataBase = plat::le::u32(header + qpk::kHeaderDataBase);
    m_llFileSize = fileSize;
    m_pSelected = nullptr;
    m_nodes = std::move(nodes);
    m_pRoot = m_nodes.front().get();
    return true;
}

bool CQPK_File::FindEntry(const char* path) {
    if (!m_pRoot || !path) return false;
    // The path under "root\", one component at a time: only a backslash separates them, and
    // each is the exact name of a child of the node before.
    SQPKNode* node = m_pRoot;
    std::string_view rest(path);
    for (std::size_t slash = rest.find('\\'); slash != std::string_view::npos; slash = rest.find('\\')) {
        auto it = node->children.find(rest.substr(0, slash));
        if (it == node->children.end()) return false;
        node = it->second;
        rest.remove_prefix(slash + 1);
    }
    auto it = node->children.find(rest);
    if (it == node->children.end()) return false;
    m_pSelected = it->second;
    return true;
}

std::uint64_t CQPK_File::MaxUnpacked(const SQPKRecord& record) {
    if (record.byCompressed == 0) return record.dwSize;
    constexpr std::uint32_t kLeastBlock = qpk::kBlockHeaderSize + 2;
    return static_cast<std::uint64_t>(record.dwSize / kLeastBlock) * qpk::kBlockSize;
}

const char* CQPK_File::SizeFault(const SQPKRecord& record) const {
    // A directory's first field counts its children: it holds no bytes of its own.
    if (record.IsDirectory()) return record.dwUnpacked == 0 ? nullptr : kRawSizeError;
    const long long start = static_cast<long long>(m_dwDataBase) + record.dwOffset;
    if (start > m_llFileSize || static_cast<long long>(record.dwSize) > m_llFileSize - start) return kReadError;
    if (record.byCompressed == 0 && record.dwSize != record.dwUnpacked) return kRawSizeError;
    if (record.dwUnpacked > MaxUnpacked(record)) return kBlockError;
    return nullptr;
}

int CQPK_File::GetSize() const {
    if (!m_pSelected) return -1;
    const SQPKRecord& record = m_pSelected->record;
    if (record.dwUnpacked > static_cast<std::uint32_t>(INT_MAX)) return -1;
    // Checked here, before any caller allocates the unpacked size, rather than in Read only.
    if (const char* fault = SizeFault(record)) {
        m_pLog->Write("%s", fault);
        return -1;
    }
    return static_cast<int>(record.dwUnpacked);
}

bool CQPK_File::Read(void* dst, int size) {
    plat::timing::Span span(plat::timing::Kind::Packages);
    if (!m_pSelected || !dst) return false;
    if (size == 0 && GetSize() == -1) return false;
    const SQPKRecord& record = m_pSelected->record;
    if (record.dwUnpacked > static_cast<std::uint32_t>(INT_MAX)) return false;

    File file(plat::openFile(m_strFileName, "rb"));
    if (!file) {
        ShowMessage(kCannotOpen, m_strFileName);
        return false;
    }
    // The entry's data must lie inside the file; otherwise fewer bytes than its stored size
    // would arrive, which is the read error below. Checked before the buffer is allocated.
    const long long fileSize = SizeOf(file.get());
    const long long start = static_cast<long long>(m_dwDataBase) + record.dwOffset;
    const std::size_t stored = record.dwSize;
    if (fileSize < 0 || start > fileSize || static_cast<long long>(stored) > fileSize - start) {
        m_pLog->Write("%s", kReadError);
        return false;
    }
    std::vector<unsigned char> buffer(stored);
    if (stored > 0 && (std::fseek(file.get(), static_cast<long>(start), SEEK_SET) != 0 ||
                       std::fread(buffer.data(), 1, stored, file.get()) != stored)) {
        m_pLog->Write("%s", kReadError);
        return false;
    }
    file.reset();

    auto* out = static_cast<unsigned char*>(dst);
    const std::size_t unpacked = record.dwUnpacked;
    if (record.byCompressed == 0) {
        // Raw: the stored bytes are the entry; a different stored size would not fit dst.
        if (stored != unpacked) {
            m_pLog->Write("%s", kRawSizeError);
            return false;
        }
        if (stored > 0) std::memcpy(out, buffer.data(), stored);
        return true;
    }

    CCompressLZ77 codec;
    if (!UnpackBlocks(codec, buffer.data(), stored, out, unpacked)) {
        m_pLog->Write("%s", kBlockError);
        return false;
    }
    return true;
}

bool CQPK_File::UnpackBlocks(CCompressLZ77& codec, const unsigned char* stored, std::size_t storedSize,
                             unsigned char* dst, std::size_t unpacked) {
    // Blocks of u16 packed length and stream; each unpacks to a full block but the last. Every
    // block must lie inside the stored bytes and decode to exactly its length.
    std::size_t p = 0;
    std::size_t produced = 0;
    while (produced < unpacked) {
        std::size_t blockLength = produced + qpk::kBlockSize < unpacked ? qpk::kBlockSize : unpacked - produced;
        if (storedSize - p < qpk::kBlockHeaderSize) return false;
        std::size_t packed = plat::le::u16(stored + p);
        p += qpk::kBlockHeaderSize;
        if (storedSize - p < packed ||
            !codec.Decompress(dst + produced, static_cast<int>(blockLength), stored + p, static_cast<int>(packed)))
            return false;
        p += packed;
        produced += blockLength;
    }
    return true;
}
