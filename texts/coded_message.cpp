/*
 * Keeps one process-wide record of the main and detail codes, and a message-shown flag, in a
 * function-local static that every function here reads or writes. The setters copy a code into
 * that record. ShowCodedMessage shows one box, adds the codes to its text and sets the flag, so
 * further boxes are skipped until ClearMessageShown. ShowErrorText and ShowSystemError build that
 * box from the language texts, after setting the codes.
 */
#include "texts/coded_message.h"

#include <string>

#include "texts/language.h"
#include "texts/text_keys.h"
#include "frame/fixed_path.h"
#include "frame/support_log.h"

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

void SuppressMessages() {
    Codes().messageShown = TRUE;
}

int ShowCodedMessage(const char* title, const char* text, UINT style, const char* textKey) {
    CodeState& codes = Codes();
    // Logs the skipped message and returns 255 without a box.
    if (codes.messageShown) {
        LogLine("coded message %s%s (%s) not shown: another one is showing", codes.mainCode,
                codes.detailCode, textKey ? textKey : "fixed text");
        return 255;
    }
    LogLine("coded message shown: code %s%s, text %s", codes.mainCode, codes.detailCode,
            textKey ? textKey : "fixed text");
    // Set before the modal box, so a message raised while it is open is skipped.
    codes.messageShown = TRUE;
    std::string body = text;
    // E.g. text "Failed", main "1006", detail "0000" give "Failed", an empty line, then
    // "(Code:10060000)".
    body += "\n\n(Code:";
    body += codes.mainCode;
    body += codes.detailCode;
    body += ')';
    return MessageBoxA(nullptr, body.c_str(), title, style);
}

int ShowErrorText(const char* textKey, const std::string& more) {
    std::string title = LangText(text_key::kErrortitle);
    std::string text = LangText(textKey);
    if (title.empty() || text.empty()) {
        // This overwrites the detail code the failing step left.
        SetDetailCode(kTextMissingDetail);
    }
    text += more;
    return ShowCodedMessage(title.c_str(), text.c_str(), MB_OK | MB_ICONINFORMATION, textKey);
}

int ShowSystemError(const char* mainCode) {
    SetMainCode(mainCode);
    return ShowErrorText(text_key::kSystemError);
}

int ShowSystemError(const char* mainCode, const char* detailCode) {
    // The detail is set first; the single-argument overload then sets only the main code and keeps
    // it.
    SetDetailCode(detailCode);
    return ShowSystemError(mainCode);
}
