/*
 * Fetches a language text, setting a detail code whenever the text comes back empty.
 */
#include "ui/window_text.h"

#include "texts/coded_message.h"
#include "texts/language.h"

std::string WindowText(const char* key) {
    std::string text = LangText(key);
    if (text.empty()) {
        SetDetailCode(kTextMissingDetail);
    }
    return text;
}
