// One description of a fixed-size database record: where each field lies in the file, how
// wide it is, what it holds and which member of the in-memory record receives it. The game's
// reader (TCDataBase) and the database writer in tools/ both walk these tables, so the two
// cannot disagree about a layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "plat/bytes.h"
#include "plat/gbk.h"

namespace records {

enum class Kind {
    Text,  // NUL-terminated 8-bit text (GBK); the member is a char array of the field's width
    Int,   // signed 32-bit little-endian; the member is an std::int32_t
    Byte,  // one character; the member is a char
    Pad,   // padding or a reserved field: not read, written as zeros, no member
};

struct Field {
    const char* key;     // the field's name in the content tables (nullptr for padding)
    std::size_t offset;  // byte offset in the file record
    std::size_t width;   // bytes in the file record
    Kind kind;
    std::size_t member;  // offset of the member in the in-memory record
};

constexpr Field text(const char* key, std::size_t offset, std::size_t width, std::size_t member) {
    return {key, offset, width, Kind::Text, member};
}
constexpr Field integer(const char* key, std::size_t offset, std::size_t member) {
    return {key, offset, 4, Kind::Int, member};
}
constexpr Field byte(const char* key, std::size_t offset, std::size_t member) {
    return {key, offset, 1, Kind::Byte, member};
}
constexpr Field pad(std::size_t offset, std::size_t width) { return {nullptr, offset, width, Kind::Pad, 0}; }

// The field table of a record type, specialised beside each record.
template <class R>
struct Layout;

// True when the fields follow each other without gap or overlap from offset 0 to size: the
// compile-time proof that a table covers its record exactly.
template <std::size_t N>
constexpr bool tiles(const std::array<Field, N>& fields, std::size_t size) {
    std::size_t at = 0;
    for (const Field& f : fields) {
        if (f.offset != at || f.width == 0) return false;
        if (f.kind == Kind::Int && f.width != 4) return false;
        if (f.kind == Kind::Byte && f.width != 1) return false;
        at += f.width;
    }
    return at == size;
}

// Member access by the table's member offsets; R is a standard-layout record.
template <class R>
char* textMember(R& r, const Field& f) {
    return reinterpret_cast<char*>(&r) + f.member;
}
template <class R>
const char* textMember(const R& r, const Field& f) {
    return reinterpret_cast<const char*>(&r) + f.member;
}
template <class R>
std::int32_t& intMember(R& r, const Field& f) {
    return *reinterpret_cast<std::int32_t*>(reinterpret_cast<char*>(&r) + f.member);
}
template <class R>
std::int32_t intMember(const R& r, const Field& f) {
    return *reinterpret_cast<const std::int32_t*>(reinterpret_cast<const char*>(&r) + f.member);
}
template <class R>
char& byteMember(R& r, const Field& f) {
    return *(reinterpret_cast<char*>(&r) + f.member);
}
template <class R>
char byteMember(const R& r, const Field& f) {
    return *(reinterpret_cast<const char*>(&r) + f.member);
}

// Copies a text field of the file into its member: the text ends at its first NUL; a field
// without one is cut to width - 1 bytes on a GBK character boundary, so the member always
// ends in a NUL. The rest of the member is zeroed. Returns false for a field that had to be cut.
inline bool readText(const unsigned char* field, std::size_t width, char* member) {
    std::string_view raw(reinterpret_cast<const char*>(field), width);
    std::size_t end = raw.find('\0');
    bool terminated = end != std::string_view::npos;
    if (!terminated) end = plat::gbkCutLength(raw, width - 1);
    std::memset(member, 0, width);
    std::memcpy(member, field, end);
    return terminated;
}

// Copies text into a fixed field of width bytes (at least 1): at most width - 1 bytes, cut on a
// GBK character boundary, then zeros to the end, so the field always ends in a NUL. True when
// the text had to be cut. Callers with a char array use the overload below, which takes the
// width from the array itself.
inline bool CopyField(char* field, std::size_t width, std::string_view text) {
    const std::size_t length = plat::gbkCutLength(text, width - 1);
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), length);
    return length < text.size();
}

// The same into a char array, bounded by the array's size.
template <std::size_t N>
bool CopyField(char (&field)[N], std::string_view text) {
    return CopyField(field, N, text);
}
// A C string: null leaves the field empty, and the text is read no further than the array's
// size, which is all the cut needs.
template <std::size_t N>
bool CopyField(char (&field)[N], const char* text) {
    return CopyField(field, N, text ? std::string_view(text, ::strnlen(text, N)) : std::string_view(""));
}

// Reads every field of one file record into r (which the caller has zeroed). Returns the
// number of text fields that lacked their terminator and were cut.
template <class R, std::size_t N>
int decode(const std::array<Field, N>& fields, const unsigned char* bytes, R& r) {
    int cut = 0;
    for (const Field& f : fields) {
        const unsigned char* p = bytes + f.offset;
        switch (f.kind) {
        case Kind::Text:
            if (!readText(p, f.width, textMember(r, f))) ++cut;
            break;
        case Kind::Int:
            intMember(r, f) = plat::le::i32(p);
            break;
        case Kind::Byte:
            byteMember(r, f) = static_cast<char>(*p);
            break;
        case Kind::Pad:
            break;
        }
    }
    return cut;
}

// A record's file bytes from its fields, the counterpart of decode: padding zero, texts copied
// up to their NUL (at most width - 1 bytes) with the rest of the field zero. out has room for
// the record's file size.
template <class R, std::size_t N>
void encodeFields(const std::array<Field, N>& fields, const R& r, unsigned char* out) {
    for (const Field& f : fields) {
        unsigned char* p = out + f.offset;
        std::memset(p, 0, f.width);
        switch (f.kind) {
        case Kind::Text: {
            const char* t = textMember(r, f);
            std::memcpy(p, t, ::strnlen(t, f.width - 1));
            break;
        }
        case Kind::Int:
            plat::le::put32(p, static_cast<std::uint32_t>(intMember(r, f)));
            break;
        case Kind::Byte:
            *p = static_cast<unsigned char>(byteMember(r, f));
            break;
        case Kind::Pad:
            break;
        }
    }
}

}  // namespace records
