#include "texts/coded_message.h"

#include <string>

#include "texts/language.h"
#include "frame/fixed_path.h"

CodeState& Codes() {
    static CodeState state;
    return state;
}

void SetMainCode(const char* code) {
    PathCopy(Codes().mainCode, code);
}

void SetDetailCode(const char* code) {
    PathCopy(Codes().detailCode, code);
}

void ClearMessageShown() {
    Codes().messageShown = FALSE;
}

int ShowCodedMessage(const char* title, const char* text, UINT style) {
    CodeState& codes = Codes();
    if (codes.messageShown) {
        return 255;
    }
    codes.messageShown = TRUE;
    std::string body = text;
    body += "\n\n(Code:";
    body += codes.mainCode;
    body += codes.detailCode;
    body += ')';
    return MessageBoxA(nullptr, body.c_str(), title, style);
}

int ShowSystemError(const char* mainCode) {
    SetMainCode(mainCode);
    return ShowCodedMessage(GetLangText("Errortitle").c_str(), GetLangText("SystemError").c_str(),
                            MB_OK | MB_ICONINFORMATION);
}
