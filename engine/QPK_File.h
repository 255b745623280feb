// CQPK_File: the read-only reader of one game package. Open reads the package's directory once
// into a tree of nodes; FindEntry selects an entry by its backslash-separated path under the
// package root without touching the file; Read opens the file again and unpacks the selected
// entry whole. Every user (renderer, script, each CIni opened from a package) owns its reader.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "QpkFormat.h"

class CCompressLZ77;
class CLog;

// One record of the directory. A node's full path ("root\a\b.ini") is the names of the nodes on
// the way to it; each node holds only its own name, as the key of its parent's map, so that the
// tree costs what the directory holds, however deep or long-named its folders are.
struct SQPKNode {
    SQPKRecord record;
    // Directory: each child's name to the child node (nodes are owned by the reader).
    std::map<std::string, SQPKNode*, std::less<>> children;
};

class CQPK_File {
public:
    CQPK_File();
    virtual ~CQPK_File();

    CQPK_File(const CQPK_File&) = delete;
    CQPK_File& operator=(const CQPK_File&) = delete;

    // Reads the package's directory into a new tree, replacing the one held before. A file that
    // cannot be opened, or that is no package (short, wrong magic, a directory cut short), shows
    // its message box and leaves the reader exactly as it was.
    bool Open(const char* fileName);
    // Selects the entry at a path relative to the package root ("a\b.ini"; exact bytes, only a
    // backslash separates). A miss keeps the previous selection.
    bool FindEntry(const char* path);
    // The unpacked size of the selected entry; -1 when nothing is selected, for a size no int
    // can hold, and for an entry whose stored bytes cannot yield its unpacked size (they lie
    // past the end of the package as it was opened, a raw entry's stored size differs from its
    // unpacked size, or a compressed entry claims more than its blocks can unpack to), so that
    // a caller never allocates for bytes that are not there; a directory, which holds no bytes,
    // has size 0 or none. Such an entry gets its line in the log, the line its Read would
    // write.
    int GetSize() const;
    // Writes the selected entry's unpacked bytes to dst, which must hold GetSize() bytes. size 0
    // asks GetSize and refuses on -1; any other value reads the whole entry. Corrupt entries
    // are refused with a line in the log.
    bool Read(void* dst, int size);
    void Close();

    // The block loop of Read: unpacks the stored LZ77 blocks of an entry into dst, which holds
    // unpacked bytes. False when a block does not lie inside the stored bytes or does not
    // decode to its length.
    static bool UnpackBlocks(CCompressLZ77& codec, const unsigned char* stored, std::size_t storedSize,
                             unsigned char* dst, std::size_t unpacked);
    // The most bytes that stored bytes of an entry can unpack to: as many for a raw entry; for
    // a compressed one, a full block for every block the bytes can hold, each block taking its
    // 2-byte length and at least the 2 bytes of the literal that every stream begins with.
    static std::uint64_t MaxUnpacked(const SQPKRecord& record);

private:
    static void ShowMessage(const char* format, std::string_view fileName);
    // Why an entry's stored bytes cannot give its unpacked size (its log line), or null.
    const char* SizeFault(const SQPKRecord& record) const;

    std::string m_strFileName;
    std::uint32_t m_dwDataBase = 0;
    long long m_llFileSize = 0;  // the package file's length when it was opened
    std::vector<std::unique_ptr<SQPKNode>> m_nodes;  // every node of the tree, the root first
    SQPKNode* m_pRoot = nullptr;
    SQPKNode* m_pSelected = nullptr;
    std::unique_ptr<CLog> m_pLog;
};
