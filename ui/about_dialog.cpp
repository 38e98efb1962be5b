#include "ui/about_dialog.h"

#include <cstdio>
#include <utility>

#include "texts/coded_message.h"
#include "ui/window_codes.h"
#include "texts/text_keys.h"
#include "ui/window_text.h"
#include "frame/owners.h"
#include "res/resource.h"

CAboutDlg::CAboutDlg(HWND parent, std::string executablePath)
    : CDialog(IDD_ABOUTBOX, parent), m_executablePath(std::move(executablePath)) {}

std::string ReadFileVersion(const char* executablePath) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(executablePath, &ignored);
    if (size == 0) {
        SetDetailCode(version_detail::kNoVersionSize);
        return "";
    }
    HeapOwner block(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size));
    if (!block.get()) {
        SetDetailCode(version_detail::kNoMemory);
        return "";
    }
    if (!GetFileVersionInfoA(executablePath, 0, size, block.get())) {
        SetDetailCode(version_detail::kNoVersionInfo);
        return "";
    }
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translations = nullptr;
    UINT translationBytes = 0;
    if (!VerQueryValueA(block.get(), "\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translations), &translationBytes) ||
        translationBytes < sizeof(Translation)) {
        SetDetailCode(version_detail::kNoTranslation);
        return "";
    }
    for (UINT i = 0; i < translationBytes / sizeof(Translation); ++i) {
        char query[64];
        std::snprintf(query, sizeof(query), "\\StringFileInfo\\%04x%04x\\FileVersion",
                      translations[i].language, translations[i].codePage);
        char* version = nullptr;
        UINT length = 0;
        if (VerQueryValueA(block.get(), query, reinterpret_cast<void**>(&version), &length) &&
            length > 0) {
            return std::string(version, strnlen(version, length));
        }
    }
    SetDetailCode(version_detail::kNoFileVersion);
    return "";
}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowTextA(m_hWnd, WindowText(text_key::kVersiontitle).c_str());
    SetDlgItemTextA(m_hWnd, IDC_ABOUT_NAME, WindowText(text_key::kMaintitle).c_str());
    std::string version =
        WindowText(text_key::kVersion) + " " + ReadFileVersion(m_executablePath.c_str());
    SetDlgItemTextA(m_hWnd, IDC_ABOUT_VERSION, version.c_str());
    SetDlgItemTextA(m_hWnd, IDOK, WindowText(text_key::kOk).c_str());
    return TRUE;
}
