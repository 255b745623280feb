// The package writer: turns a tree of folders and files into a game package that CQPK_File
// reads. The directory is breadth-first with each folder's names sorted bytewise, and each
// file is stored as LZ77 blocks of 49152 bytes made by the game's own encoder, or raw when
// the blocks would not be smaller than the file; the same tree always gives the same bytes. Used by the
// qpkpack command, the demo content build, the tests and the benchmarks.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tools {

// One folder or file of the tree to pack.
struct PackageNode {
    std::string name;  // 8-bit bytes, no backslash
    bool directory = false;
    std::string data;                   // a file's bytes
    std::vector<PackageNode> children;  // a folder's content, in any order
};

// A tree from (path, bytes) pairs whose paths use backslashes between folders
// ("a\b.ini"); the folders on the way are made as needed.
std::vector<PackageNode> treeFromEntries(const std::vector<std::pair<std::string, std::string>>& entries);

// The package bytes of a tree given by its root's children. Names are sorted bytewise within
// each folder; names are taken as they are.
std::string packageBytes(std::vector<PackageNode> root);

// The stored form of one file: its LZ77 blocks (a block the encoder cannot make smaller is
// stored as a stream of literals), or nothing when all blocks together would not be smaller
// than the file, which is then stored raw.
std::string compressEntry(const std::string& data);

// Reads a folder tree from disk into nodes. Regular files and folders are taken (symbolic
// links to files are followed, links to folders are not); a name holding a backslash or
// anything else is an error. inputs, when given, receives every file and folder read.
bool readTree(const std::filesystem::path& folder, std::vector<PackageNode>& root, std::string& error,
              std::vector<std::filesystem::path>* inputs = nullptr);

// Packs a folder into a package file, written whole through a temporary file or not at all.
bool writePackage(const std::filesystem::path& folder, const std::filesystem::path& out, std::string& error,
                  std::vector<std::filesystem::path>* inputs = nullptr);

}  // namespace tools
