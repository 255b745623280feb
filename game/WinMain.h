// The program entry of vorn and the command-line contract with the launcher.
#pragma once

#include "plat/crash.h"

// Runs the game when the command line holds "action=play", else starts the launcher.
// Returns the process exit code: 0 without "action=play", 1 after a run.
int WinMain(void* hInstance, void* hPrevInstance, const char* lpCmdLine, int nCmdShow);

// Starts the launcher beside us with the given parameter string; the outcome is ignored.
void StartLauncher(const char* parameters);

// The crash handler: writes "exceptionLog.log" (three GBK lines) in the current directory.
void ExceptionFilter(const plat::FatalFault& fault);
