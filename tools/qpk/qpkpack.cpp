// qpkpack <source-folder> <out.qpk> [--depfile <file>]
// Packs a folder tree into a game package. With --depfile it also writes a make-style list of
// every file and folder it read, so that a build re-packs when any of them changes (a folder's
// time changes when an entry is added, removed or renamed).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PackageWriter.h"

namespace {

std::string depfileEscape(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string depfile;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--depfile" && i + 1 < argc)
            depfile = argv[++i];
        else
            args.push_back(a);
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: qpkpack <source-folder> <out.qpk> [--depfile <file>]\n");
        return 2;
    }
    std::filesystem::path folder = args[0];
    std::filesystem::path out = args[1];
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        std::fprintf(stderr, "qpkpack: %s is not a folder\n", folder.c_str());
        return 1;
    }
    std::string error;
    std::vector<std::filesystem::path> inputs;
    if (!tools::writePackage(folder, out, error, &inputs)) {
        std::fprintf(stderr, "qpkpack: %s\n", error.c_str());
        return 1;
    }
    if (!depfile.empty()) {
        std::ofstream dep(depfile, std::ios::trunc);
        dep << depfileEscape(std::filesystem::absolute(out).string()) << ":";
        for (const auto& p : inputs) dep << " \\\n  " << depfileEscape(std::filesystem::absolute(p).string());
        dep << "\n";
        if (!dep) {
            std::fprintf(stderr, "qpkpack: cannot write %s\n", depfile.c_str());
            return 1;
        }
    }
    return 0;
}
