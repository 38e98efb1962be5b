#pragma once
// The About box: the program's name and the file version of its executable.

#include <string>

#include "frame/dialog.h"

class CAboutDlg : public CDialog {
public:
    // executablePath: the file whose version the box shows.
    CAboutDlg(HWND parent, std::string executablePath);

protected:
    BOOL OnInitDialog() override;

private:
    std::string m_executablePath;
};

// FileVersion of the executable's version resource, through its translation
// list; empty when there is none. Sets detail codes "0001" to "0005" on the way.
std::string ReadFileVersion(const char* executablePath);
