// gbkconv IN OUT: writes the UTF-8 text IN as GBK to OUT, whole or not at all. Text that GBK
// cannot hold, or that is not UTF-8, writes nothing and ends with a message naming its line
// and exit code 1.
#include <cstdio>
#include <string>

#include "plat/file.h"
#include "plat/gbk.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gbkconv IN OUT\n");
        return 2;
    }
    auto bytes = plat::readFile(argv[1]);
    if (!bytes) {
        std::fprintf(stderr, "gbkconv: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text(bytes->begin(), bytes->end());
    std::string out;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        const std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
        const std::string line = text.substr(pos, end - pos);
        pos = end;
        ++lineNo;
        const std::string gbk = plat::utf8ToGbk(line);
        if (plat::gbkToUtf8(gbk) != line) {
            std::fprintf(stderr, "gbkconv: %s: line %d is not UTF-8 text that GBK can hold\n", argv[1], lineNo);
            return 1;
        }
        out += gbk;
    }
    if (!plat::writeFileAtomic(argv[2], out)) {
        std::fprintf(stderr, "gbkconv: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
