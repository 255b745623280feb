/*
 * Builds a game package from a tree of PackageNode. readTree loads a folder from disk, or
 * treeFromEntries builds one from backslash paths. packageBytes sorts the names in every folder,
 * orders the nodes breadth-first, compresses the files on several threads with compressEntry, then
 * writes the header, the directory and the file data. writePackage joins these steps and puts the
 * bytes in place through a temporary file and a rename. A file's offset in the directory counts
 * from the start of the data that follows the directory.
 */
#include "PackageWriter.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <system_error>
#include <thread>

#include "CompressLZ77.h"
#include "QpkFormat.h"
#include "plat/file.h"

namespace tools {

namespace fs = std::filesystem;

namespace {

// Returns the node with this name and kind, appending an empty one when there is none. A folder
// and a file of the same name are separate nodes. The pointer points into the vector and stays
// valid only until that list grows again.
PackageNode* childNamed(std::vector<PackageNode>& list, const std::string& name, bool directory) {
    for (auto& n : list)
        if (n.name == name && n.directory == directory) return &n;
    list.push_back(PackageNode{name, directory, {}, {}});
    return &list.back();
}

void sortTree(std::vector<PackageNode>& list) {
    // std::string compares as unsigned bytes, so this is the bytewise order.
    std::stable_sort(list.begin(), list.end(), [](const PackageNode& a, const PackageNode& b) { return a.name < b.name; });
    for (auto& n : list) sortTree(n.children);
}

}  // namespace

// Each path is split at backslashes: every part but the last is a folder, made on first use, and
// the last part is the file. A path given twice keeps the later data, so ("a\b", x) then ("a\b",
// y) leave one file b holding y. A path that ends in a backslash gives a file with an empty name.
std::vector<PackageNode> treeFromEntries(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<PackageNode> root;
    for (const auto& [path, data] : entries) {
        std::vector<PackageNode>* list = &root;
        std::size_t start = 0;
        for (std::size_t slash = path.find('\\'); slash != std::string::npos; slash = path.find('\\', start)) {
            list = &childNamed(*list, path.substr(start, slash - start), true)->children;
            start = slash + 1;
        }
        childNamed(*list, path.substr(start), false)->data = data;
    }
    return root;
}

namespace {

// A block as literals only (a 0 bit and the 8 bits of each byte): a valid stream for any block,
// for the blocks the encoder cannot make smaller. The format has no raw block.
int literalStream(const unsigned char* src, int length, unsigned char* dst) {
    int bit = 0;
    for (int k = 0; k < length; ++k) {
        unsigned v = src[k];  // 9 bits: 0 and the byte
        // Nine bits per byte, highest first: b = 8 is the 0 flag, because v holds only 8 bits,
        // then the byte's bits 7..0. Stream bit k sits in dst[k/8] under the mask 0x80 >> (k%8),
        // and each bit is set or cleared, so dst need not be zeroed first.
        for (int b = 8; b >= 0; --b, ++bit) {
            unsigned char mask = static_cast<unsigned char>(0x80u >> (bit % 8));
            if ((v >> b) & 1u)
                dst[bit / 8] = static_cast<unsigned char>(dst[bit / 8] | mask);
            else
                dst[bit / 8] = static_cast<unsigned char>(dst[bit / 8] & ~mask);
        }
    }
    // Rounded up to whole bytes: 3 bytes give 27 bits, so 4 bytes.
    return (bit + 7) / 8;
}

}  // namespace

std::string compressEntry(const std::string& data) {
    // An empty string means raw storage to packageBytes, so an empty file is stored raw with size
    // 0.
    if (data.empty()) return {};
    CCompressLZ77 codec;
    std::string out;
    // A literal stream of a full block is 55296 bytes: it fits both the buffer and the u16.
    std::vector<unsigned char> stream((qpk::kBlockSize * 9 + 7) / 8 + 6);
    const auto* src = reinterpret_cast<const unsigned char*>(data.data());
    // Each block is stored as a 16-bit little-endian length followed by that many stream bytes.
    for (std::size_t at = 0; at < data.size(); at += qpk::kBlockSize) {
        int length = static_cast<int>(std::min<std::size_t>(qpk::kBlockSize, data.size() - at));
        // Cleared before each block so that no bits of the previous block remain in the buffer.
        std::fill(stream.begin(), stream.end(), 0);
        int packed = codec.Compress(src + at, length, stream.data());
        // A result of 0 or below is taken as the encoder not making the block smaller, and the
        // block is stored as literals instead.
        if (packed <= 0) {
            std::fill(stream.begin(), stream.end(), 0);
            packed = literalStream(src + at, length, stream.data());
        }
        plat::le::append16(out, static_cast<std::uint16_t>(packed));
        out.append(reinterpret_cast<const char*>(stream.data()), static_cast<std::size_t>(packed));
        // Stops as soon as the stored form is at least as long as the file. A 100-byte file whose
        // one block packs to 99 bytes already takes 101 with its length, so it is stored raw.
        if (out.size() >= data.size()) return {};
    }
    return out;
}

// root is taken by value, so sorting changes only this copy. The pointers taken below stay valid
// because the copy is not changed after sorting.
std::string packageBytes(std::vector<PackageNode> root) {
    sortTree(root);

    // The directory order: the root's nodes, then each folder's children in the order the
    // folders were met.
    std::vector<const PackageNode*> order;
    std::deque<const std::vector<PackageNode>*> folders{&root};
    while (!folders.empty()) {
        const auto* list = folders.front();
        folders.pop_front();
        for (const auto& n : *list) {
            order.push_back(&n);
            // Empty folders are not queued because they have no children to list. Each folder's
            // children form one unbroken run later in the directory, which its child count points
            // to.
            if (n.directory && !n.children.empty()) folders.push_back(&n.children);
        }
    }

    // Compress the files, several at a time; the result does not depend on the order.
    std::vector<std::string> packed(order.size());
    // Each thread claims the next index from the shared counter, so each entry is compressed by
    // one thread and written only to its own slot. Folders keep an empty slot.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t k = next++; k < order.size(); k = next++)
            if (!order[k]->directory) packed[k] = compressEntry(order[k]->data);
    };
    // hardware_concurrency may report 0, so at least one thread is used and at most 16. The
    // calling thread counts as one of them.
    unsigned threads = std::max(1u, std::min(std::thread::hardware_concurrency(), 16u));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();

    std::string directory;
    std::string data;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const PackageNode& n = *order[k];
        SQPKRecord r;
        r.dwNameLength = static_cast<std::uint32_t>(n.name.size());
        if (n.directory) {
            r.byType = qpk::kTypeDirectory;
            // A folder's size field holds its child count instead of a byte size.
            r.dwSize = static_cast<std::uint32_t>(n.children.size());
        } else {
            r.byType = qpk::kTypeFile;
            r.dwOffset = static_cast<std::uint32_t>(data.size());
            r.dwUnpacked = static_cast<std::uint32_t>(n.data.size());
            // An empty packed form means raw storage: the stored size equals the unpacked size and
            // the file's own bytes follow.
            if (!packed[k].empty()) {
                r.byCompressed = 1;
                r.dwSize = static_cast<std::uint32_t>(packed[k].size());
                data += packed[k];
            } else {
                r.dwSize = r.dwUnpacked;
                data += n.data;
            }
        }
        // Each directory entry is the fixed-size record, then the name's bytes, then a zero byte.
        unsigned char raw[qpk::kRecordSize];
        r.Store(raw);
        directory.append(reinterpret_cast<const char*>(raw), sizeof raw);
        directory += n.name;
        directory += '\0';
    }

    // After the magic come kHeaderSize plus the directory's length, which is where the file data
    // begins, and the number of top-level nodes.
    std::string out(reinterpret_cast<const char*>(qpk::kMagic), 4);
    plat::le::append32(out, static_cast<std::uint32_t>(qpk::kHeaderSize + directory.size()));
    plat::le::append32(out, static_cast<std::uint32_t>(root.size()));
    out += directory;
    out += data;
    return out;
}

namespace {

// inputs receives the folder before its contents. total is shared across the whole tree, so the
// size bound covers every file read.
bool readFolder(const fs::path& folder, std::vector<PackageNode>& list, std::string& error,
                std::vector<fs::path>* inputs, std::uintmax_t& total) {
    std::error_code ec;
    if (inputs) inputs->push_back(folder);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        std::string name = path.filename().string();
        // The backslash separates folders inside the package, so a name that contains one could
        // not be stored.
        if (name.find('\\') != std::string::npos) {
            error = "a name with a backslash cannot be stored: " + path.string();
            return false;
        }
        std::error_code sec;
        // The entry's own status decides whether to recurse, and the followed status decides how a
        // link is read. A link to a file is therefore read, and a link to a folder reaches the
        // skip below. If a query fails, its status matches neither kind.
        fs::file_status link = it->symlink_status(sec);
        fs::file_status target = it->status(sec);
        if (fs::is_directory(link)) {
            PackageNode node{name, true, {}, {}};
            if (!readFolder(path, node.children, error, inputs, total)) return false;
            list.push_back(std::move(node));
        } else if (fs::is_regular_file(target)) {
            // Of any length (the package's own bound follows); absolute, so that the file
            // layer takes the path as the host's own.
            std::error_code aec;
            const fs::path whole = fs::absolute(path, aec);
            const auto data = aec ? std::nullopt : plat::readFile(whole.string(), SIZE_MAX);
            if (!data) {
                error = "cannot read " + path.string();
                return false;
            }
            std::string bytes(data->begin(), data->end());
            total += bytes.size();
            // Stored forms are never longer than the files, so while the total stays within 32
            // bits every offset and size in the directory fits its 32-bit field.
            if (total > 0xFFFFFFFFull) {
                error = "the files are too large for one package";
                return false;
            }
            if (inputs) inputs->push_back(path);
            list.push_back(PackageNode{name, false, std::move(bytes), {}});
        } else if (fs::is_directory(target)) {
            continue;  // a link to a folder: not followed, so that no tree loops
        } else {
            error = "neither a file nor a folder: " + path.string();
            return false;
        }
    }
    // A failure to open or step the listing stops the loop and is reported here.
    if (ec) {
        error = "cannot list " + folder.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

bool readTree(const fs::path& folder, std::vector<PackageNode>& root, std::string& error,
              std::vector<fs::path>* inputs) {
    // root is emptied first, so a failed read leaves only what was read before the error.
    root.clear();
    std::uintmax_t total = 0;
    return readFolder(folder, root, error, inputs, total);
}

bool writePackage(const fs::path& folder, const fs::path& out, std::string& error, std::vector<fs::path>* inputs) {
    std::vector<PackageNode> root;
    // The tree is read in full before anything is written, so a refused tree leaves out untouched.
    if (!readTree(folder, root, error, inputs)) return false;
    std::string bytes = packageBytes(std::move(root));

    // The bytes go to out plus ".tmp" first and are renamed over out only after a complete write.
    // On either failure the temporary file is removed and out is left as it was.
    fs::path temp = out;
    temp += ".tmp";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (!file) {
            std::error_code ec;
            fs::remove(temp, ec);
            error = "cannot write " + temp.string();
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, out, ec);
    if (ec) {
        fs::remove(temp, ec);
        error = "cannot write " + out.string();
        return false;
    }
    return true;
}

}  // namespace tools
