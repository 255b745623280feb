// CIni: one INI file loaded whole into memory, from disk or from an entry of a game package,
// answering string and integer queries by section and key with the game's own narrow rules
// (keys end at CR, LF, '=' or ';'; values at ';', CR, TAB, ']' or LF; a key missing from its
// section is found in a later one).
#pragma once

#include <string>

class CIni {
public:
    // The largest file the reader takes: far above any description the game has, and a bound
    // on what a package entry can make it allocate by claiming a size its blocks only pretend
    // to hold. A larger file is refused, with a line in GameEngine.log, before it is read.
    static constexpr int kMaxBytes = 16 * 1024 * 1024;

    CIni();
    CIni(const char* fileName, const char* packageName);
    virtual ~CIni();

    CIni(const CIni&) = delete;
    CIni& operator=(const CIni&) = delete;

    // Loads the file (a disk path, or with a package name an entry path inside that package)
    // and indexes its sections. False, with IsFailed, when it is missing, empty or larger than
    // kMaxBytes.
    bool Open(const char* fileName, const char* packageName);
    bool IsFailed() const { return m_bFailed; }
    // The bytes loaded by the last Open: 0 when it failed or when the package entry it read
    // was empty (which opens, though it answers nothing).
    int GetLength() const { return m_bFailed ? 0 : m_nLength; }
    // A new zero-terminated copy of the value, freed by the caller with delete[]; empty text
    // for a missing section or key.
    char* GetString(const char* section, const char* key);
    // The value as the C library's atoi reads it; 0 when missing.
    int GetInt(const char* section, const char* key);
    void Close();

private:
    void IndexSections();
    int FindSection(const char* name) const;
    int FindKey(int sectionPos, const char* key) const;
    int NextLine(int pos) const;
    // Reads the key starting at pos into key (64 bytes, zeroed); returns the position of its
    // delimiter. Keys longer than 63 bytes are marked so that they match nothing.
    int ReadKey(int pos, char* key, bool& tooLong) const;
    char* ReadValue(int pos) const;
    void SetEmpty();

    std::string m_strPath;  // the disk path, whole (a Linux path may be far longer than 255 bytes)
    int m_nLength = 0;
    unsigned char* m_pData = nullptr;
    int m_nSections = 0;
    int* m_pSections = nullptr;     // where each section's name starts
    int* m_pSectionEnds = nullptr;  // and where it ends, found once as the file is indexed
    bool m_bFailed = false;
};
