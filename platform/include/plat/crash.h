// Fatal faults of the process (segmentation fault, bus error, illegal instruction, arithmetic
// fault, abort) reported as the Windows exception record the game's crash log expects. The
// handler runs inside a signal handler: it may only use the async-signal-safe helpers below.
// After it returns, the default action ends the process.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

struct FatalFault {
    std::uint32_t code = 0;     // e.g. 0xC0000005 for an access violation
    std::uint64_t address = 0;  // the instruction at which the fault occurred
    std::uint32_t flags = 0;    // 1 = not continuable
};

using FatalHandler = void (*)(const FatalFault&);
// Installs the handler for the process's faults. On the calling thread (the window thread, where
// the game runs) it runs on a stack of its own, so that a stack used up there is reported too.
void installFatalHandler(FatalHandler handler);

// Async-signal-safe file output for the handler: create or truncate a file by game path
// (at most 255 bytes long), write bytes, close. open returns -1 on failure.
int crashOpen(const char* gamePath);
void crashWrite(int fd, const char* bytes, std::size_t count);
void crashClose(int fd);
// Writes value as exactly 8 upper-case hexadecimal digits into out (no terminator).
void crashHex8(std::uint32_t value, char out[8]);

}  // namespace plat
