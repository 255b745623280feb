// Fatal signals reported as the exception record the game's crash handler writes out.
#include <fcntl.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstring>

#include "plat/crash.h"

namespace plat {

namespace {

FatalHandler g_handler = nullptr;
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

std::uint32_t exceptionCode(int sig, int code) {
    switch (sig) {
    case SIGSEGV: return 0xC0000005u;  // access violation
    case SIGBUS: return code == BUS_ADRALN ? 0x80000002u : 0xC0000005u;  // misalignment / access
    case SIGILL: return code == ILL_PRVOPC ? 0xC0000096u : 0xC000001Du;  // privileged / illegal
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV: return 0xC0000094u;
        case FPE_INTOVF: return 0xC0000095u;
        case FPE_FLTDIV: return 0xC000008Eu;
        case FPE_FLTOVF: return 0xC0000091u;
        case FPE_FLTUND: return 0xC0000093u;
        case FPE_FLTRES: return 0xC000008Fu;
        case FPE_FLTINV: return 0xC0000090u;
        default: return 0xC0000090u;
        }
    case SIGABRT: return 0x40000015u;  // fatal application exit
    default: return 0xC0000005u;
    }
}

void onFatal(int sig, siginfo_t* info, void* context) {
    FatalFault fault;
    fault.code = exceptionCode(sig, info ? info->si_code : 0);
    fault.flags = sig == SIGABRT ? 1u : 0u;
#if defined(__x86_64__)
    if (context) fault.address = static_cast<std::uint64_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    if (context) fault.address = static_cast<ucontext_t*>(context)->uc_mcontext.pc;
#endif
    if (fault.address == 0 && info) fault.address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (g_handler) g_handler(fault);
    // Default handling ends the process: restore it and deliver the signal again.
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
}

// The handler's own stack: a fault from a stack used up (endless recursion) is reported with
// no room left on the stack that faulted.
alignas(16) char g_handlerStack[64 * 1024];

void useHandlerStack() {
    stack_t current{};
    // A stack set up already (a sanitizer's) serves as well.
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
    stack_t own{};
    own.ss_sp = g_handlerStack;
    own.ss_size = sizeof g_handlerStack;
    own.ss_flags = 0;
    sigaltstack(&own, nullptr);
}

}  // namespace

void installFatalHandler(FatalHandler handler) {
    g_handler = handler;
    useHandlerStack();
    struct sigaction sa{};
    sa.sa_sigaction = onFatal;
    sa.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int sig : kSignals) sigaction(sig, &sa, nullptr);
}

int crashOpen(const char* gamePath) {
    char path[256];
    std::size_t i = 0;
    for (; gamePath[i] && i < sizeof path - 1; ++i) path[i] = gamePath[i] == '\\' ? '/' : gamePath[i];
    path[i] = 0;
    return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

void crashWrite(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        ssize_t n = ::write(fd, bytes, count);
        if (n <= 0) return;
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
}

void crashClose(int fd) { ::close(fd); }

void crashHex8(std::uint32_t value, char out[8]) {
    static const char digits[] = "0123456789ABCDEF";
    for (int i = 7; i >= 0; --i) {
        out[i] = digits[value & 0xF];
        value >>= 4;
    }
}

}  // namespace plat
