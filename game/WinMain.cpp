#include "WinMain.h"

#include <cstring>

#include "Game.h"
#include "plat/system.h"

namespace {

// One crash-log line: the GBK label, " : 0x", eight hex digits, and CR LF as a text-mode
// stream writes "\r\n" (each LF becomes CR LF, so the bytes end in CR CR LF).
void WriteCrashLine(int fd, const char* label, std::uint32_t value) {
    char line[64];
    std::size_t n = 0;
    for (const char* p = label; *p; ++p) line[n++] = *p;
    const char* mid = " : 0x";
    for (const char* p = mid; *p; ++p) line[n++] = *p;
    plat::crashHex8(value, line + n);
    n += 8;
    line[n++] = '\r';
    line[n++] = '\r';
    line[n++] = '\n';
    plat::crashWrite(fd, line, n);
}

}  // namespace

void ExceptionFilter(const plat::FatalFault& fault) {
    int fd = plat::crashOpen("exceptionLog.log");
    if (fd < 0) return;
    WriteCrashLine(fd, "\xD2\xEC\xB3\xA3\xB7\xA2\xC9\xFA\xB4\xFA\xC2\xEB", fault.code);   // exception code
    WriteCrashLine(fd, "\xD2\xEC\xB3\xA3\xB7\xA2\xC9\xFA\xB5\xD8\xD6\xB7", static_cast<std::uint32_t>(fault.address));  // address
    WriteCrashLine(fd, "\xD2\xEC\xB3\xA3\xB7\xA2\xC9\xFA\xB1\xEA\xD6\xBE", fault.flags);  // flags
    plat::crashClose(fd);
}

void StartLauncher(const char* parameters) {
    plat::startProgram("launcher", parameters);
}

int WinMain(void* hInstance, void* /*hPrevInstance*/, const char* lpCmdLine, int nCmdShow) {
    if (!lpCmdLine || !std::strstr(lpCmdLine, "action=play")) {
        StartLauncher("");
        return 0;
    }
    plat::installFatalHandler(ExceptionFilter);

    static CGame game;
    if (game.Init(hInstance, nCmdShow)) {
        game.Run();
    } else {
        plat::messageBox(plat::activeWindow(), "Initialize application failed.", "Error", plat::MB_ICONERROR);
    }
    StartLauncher("time=end");
    return 1;
}
