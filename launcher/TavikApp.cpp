#include "TavikApp.h"

#include <cstdio>

#include <curl/curl.h>
#include <gtk/gtk.h>

#include "TavikDlg.h"

int CtavikApp::Run(int argc, char** argv) {
    // The command line as the parameters the program was given, joined with blanks; it is
    // searched only for the page markers.
    m_strCommandLine.clear();
    for (int i = 1; i < argc; ++i) {
        if (i > 1) m_strCommandLine += ' ';
        m_strCommandLine += argv[i];
    }
    m_argc = argc;
    m_argv = argv;
    InitInstance();
    if (m_bNoDisplay) {
        std::fprintf(stderr, "launcher: cannot open the display\n");
        return 1;
    }
    return 0;
}

bool CtavikApp::InitInstance() {
    if (!gtk_init_check(&m_argc, &m_argv)) {
        m_bNoDisplay = true;
        return false;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    {
        CtavikDlg dlg(m_strCommandLine);
        m_pMainWnd = &dlg;
        dlg.DoModal();
        m_pMainWnd = nullptr;
    }
    curl_global_cleanup();
    return false;
}
