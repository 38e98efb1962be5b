#include "frame/dialog.h"

#include "frame/win_app.h"

CDialog::CDialog(UINT templateId, HWND parent) : m_templateId(templateId), m_parent(parent) {}

INT_PTR CDialog::DoModal() {
    // Without them the dialog still runs, with the system's plain controls.
    EnableCommonControls();
    return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(m_templateId), m_parent,
                           &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::OnInitDialog() {
    DoDataExchange(false);
    return TRUE;
}

void CDialog::DoDataExchange(bool) {}

void CDialog::OnOK() {
    DoDataExchange(true);
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(INT_PTR code) {
    ::EndDialog(m_hWnd, code);
}

bool CDialog::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
            case IDOK:
                OnOK();
                *result = 0;
                return true;
            case IDCANCEL:
                OnCancel();
                *result = 0;
                return true;
        }
    }
    return false;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CDialog* self;
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<CDialog*>(lParam);
        SetWindowLongPtrA(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
        self->m_hWnd = hwnd;
        return self->OnInitDialog();
    }
    self = reinterpret_cast<CDialog*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    if (!self) {
        return FALSE;
    }
    LRESULT result = 0;
    bool handled = self->OnMessage(message, wParam, lParam, &result);
    if (message == WM_NCDESTROY) {
        self->m_hWnd = nullptr;
    }
    if (!handled) {
        return FALSE;
    }
    switch (message) {
        // These return their result directly instead of through DWLP_MSGRESULT.
        case WM_QUERYDRAGICON:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
            return static_cast<INT_PTR>(result);
    }
    SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, result);
    return TRUE;
}

void DDX_Control(HWND dialog, int id, CControl& control) {
    if (!control.m_hWnd) {
        control.m_hWnd = GetDlgItem(dialog, id);
    }
}
