// CtavikApp: the launcher application. Its one global instance runs the dialog modally and
// ends the program when the dialog closes.
#pragma once

#include <string>

class CtavikDlg;

class CtavikApp {
public:
    CtavikApp() = default;
    ~CtavikApp() = default;
    CtavikApp(const CtavikApp&) = delete;
    CtavikApp& operator=(const CtavikApp&) = delete;

    // The program's entry: keeps the command line, runs InitInstance, returns the exit code.
    int Run(int argc, char** argv);
    // Sets up the toolkit, shows the dialog until it ends; returns false so that the program
    // then ends.
    bool InitInstance();

    CtavikDlg* m_pMainWnd = nullptr;

private:
    std::string m_strCommandLine;
    int m_argc = 0;
    char** m_argv = nullptr;
    bool m_bNoDisplay = false;
};

extern CtavikApp theApp;
