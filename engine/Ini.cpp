#include "Ini.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Log.h"
#include "QPK_File.h"
#include "plat/file.h"

namespace {

void LogTooLarge(const char* fileName, const char* packageName) {
    CLog log(CLog::kFileName, false);
    if (packageName)
        log.Write("ini %s in %s is larger than %d bytes.", fileName, packageName, CIni::kMaxBytes);
    else
        log.Write("ini %s is larger than %d bytes.", fileName, CIni::kMaxBytes);
}

}  // namespace

CIni::CIni() = default;

CIni::CIni(const char* fileName, const char* packageName) : CIni() { Open(fileName, packageName); }

CIni::~CIni() { Close(); }

void CIni::Close() {
    delete[] m_pData;
    m_pData = nullptr;
    m_nLength = 0;
    delete[] m_pSections;
    m_pSections = nullptr;
    delete[] m_pSectionEnds;
    m_pSectionEnds = nullptr;
    m_nSections = 0;
}

void CIni::SetEmpty() {
    m_pData = new unsigned char[1]{0};
    m_nLength = 1;
    m_nSections = 0;
    m_bFailed = true;
}

bool CIni::Open(const char* fileName, const char* packageName) {
    Close();
    if (!fileName) {
        SetEmpty();
        return false;
    }
    if (packageName) {
        // An entry of a package, through a reader of its own for this call. The data gets one
        // zero byte more than the entry, which nothing relies on.
        CQPK_File package;
        package.Open(packageName);
        if (!package.FindEntry(fileName)) {
            SetEmpty();
            return false;
        }
        int size = package.GetSize();
        if (size < 0) {
            SetEmpty();
            return false;
        }
        if (size > kMaxBytes) {
            LogTooLarge(fileName, packageName);
            SetEmpty();
            return false;
        }
        auto data = std::make_unique<unsigned char[]>(static_cast<std::size_t>(size) + 1);
        // An entry that cannot be read whole counts as missing rather than as a zeroed file.
        if (!package.Read(data.get(), 0)) {
            SetEmpty();
            return false;
        }
        m_pData = data.release();
        m_nLength = size;
        m_bFailed = false;
        IndexSections();
        return true;
    }
    m_strPath = fileName;
    long long size = plat::fileSize(m_strPath);
    if (size < 1) {
        SetEmpty();
        return false;
    }
    if (size > kMaxBytes) {
        LogTooLarge(m_strPath.c_str(), nullptr);
        SetEmpty();
        return false;
    }
    // A file that grew after its size was taken is held to the same bound.
    auto data = plat::readFile(m_strPath, static_cast<std::size_t>(kMaxBytes));
    if (!data || data->empty()) {
        SetEmpty();
        return false;
    }
    m_nLength = static_cast<int>(data->size());
    m_pData = new unsigned char[data->size()];
    std::memcpy(m_pData, data->data(), data->size());
    m_bFailed = false;
    IndexSections();
    return true;
}

void CIni::IndexSections() {
    // A section starts with '[' at the start of the file or of a line.
    auto nextSection = [this](int from) {
        for (int i = from; i < m_nLength;) {
            const void* bracket = std::memchr(m_pData + i, '[', static_cast<std::size_t>(m_nLength - i));
            if (!bracket) break;
            i = static_cast<int>(static_cast<const unsigned char*>(bracket) - m_pData);
            if (i == 0 || m_pData[i - 1] == '\n') return i;
            ++i;
        }
        return m_nLength;
    };
    int count = 0;
    for (int i = nextSection(0); i < m_nLength; i = nextSection(i + 1)) ++count;
    m_nSections = count;
    m_pSections = new int[count > 0 ? count : 1];
    m_pSectionEnds = new int[count > 0 ? count : 1];
    int k = 0;
    for (int i = nextSection(0); i < m_nLength; i = nextSection(i + 1)) m_pSections[k++] = i + 1;
    // A section's name ends at ']', ';', CR, TAB or LF.
    for (k = 0; k < count; ++k) {
        int end = m_pSections[k];
        while (end < m_nLength) {
            unsigned char c = m_pData[end];
            if (c == ']' || c == ';' || c == '\r' || c == '\t' || c == '\n') break;
            ++end;
        }
        m_pSectionEnds[k] = end;
    }
}

int CIni::NextLine(int pos) const {
    if (pos >= m_nLength) return m_nLength;
    const void* feed = std::memchr(m_pData + pos, '\n', static_cast<std::size_t>(m_nLength - pos));
    return feed ? static_cast<int>(static_cast<const unsigned char*>(feed) - m_pData) + 1 : m_nLength;
}

int CIni::FindSection(const char* name) const {
    std::size_t nameLen = std::strlen(name);
    for (int s = 0; s < m_nSections; ++s) {
        const int p = m_pSections[s];
        if (static_cast<std::size_t>(m_pSectionEnds[s] - p) == nameLen && std::memcmp(m_pData + p, name, nameLen) == 0)
            return p;
    }
    return -1;
}

int CIni::ReadKey(int pos, char* key, bool& tooLong) const {
    // A key ends at CR, LF, '=' or ';'.
    static constexpr std::array<bool, 256> kEnds = [] {
        std::array<bool, 256> ends{};
        ends['\r'] = ends['\n'] = ends['='] = ends[';'] = true;
        return ends;
    }();
    const int start = pos;
    while (pos < m_nLength && !kEnds[m_pData[pos]]) ++pos;
    const int n = pos - start;
    tooLong = n > 63;
    std::memset(key, 0, 64);
    std::memcpy(key, m_pData + start, static_cast<std::size_t>(n < 63 ? n : 63));
    return pos;
}

int CIni::FindKey(int sectionPos, const char* key) const {
    if (std::strlen(key) > 63) return -1;  // no stored key can be that long
    int pos = NextLine(sectionPos);
    char buffer[64];
    while (pos < m_nLength) {
        bool tooLong = false;
        int delim = ReadKey(pos, buffer, tooLong);
        if (!tooLong && std::strcmp(buffer, key) == 0) {
            // A key whose line ends at its name has the empty value, whichever the line end:
            // the value starts on the line feed itself rather than on the next line.
            if (delim >= m_nLength || m_pData[delim] == '\n') return delim;
            return delim + 1;
        }
        pos = NextLine(delim);
    }
    return -1;
}

char* CIni::ReadValue(int pos) const {
    int end = pos;
    while (end < m_nLength) {
        unsigned char c = m_pData[end];
        if (c == ';' || c == '\r' || c == '\t' || c == ']' || c == '\n') break;
        ++end;
    }
    int lineEnd = NextLine(pos);
    char* value = new char[static_cast<std::size_t>(lineEnd - pos) + 1];
    std::memset(value, 0, static_cast<std::size_t>(lineEnd - pos) + 1);
    std::memcpy(value, m_pData + pos, static_cast<std::size_t>(end - pos));
    return value;
}

char* CIni::GetString(const char* section, const char* key) {
    if (section && key && m_pData) {
        int s = FindSection(section);
        if (s >= 0) {
            int k = FindKey(s, key);
            if (k >= 0) return ReadValue(k);
        }
    }
    return new char[1]{0};
}

int CIni::GetInt(const char* section, const char* key) {
    char* value = GetString(section, key);
    // atoi's reading (white space, sign, digits), with values beyond int clamped rather than
    // left to overflow.
    long long result = std::strtoll(value, nullptr, 10);
    delete[] value;
    if (result > 2147483647LL) return 2147483647;
    if (result < -2147483647LL - 1) return -2147483647 - 1;
    return static_cast<int>(result);
}
