#pragma once
// The one way the program reports a failure: a message box ending with the
// main code of the failing operation and the detail code of the failing step.

#include <windows.h>

#include <string>

struct CodeState {
    char mainCode[8] = "0000";
    char detailCode[8] = "0000";
    BOOL messageShown = FALSE;  // suppresses a second box until a handler clears it
};

// The process's codes and message-shown flag.
CodeState& Codes();

void SetMainCode(const char* code);
void SetDetailCode(const char* code);
void ClearMessageShown();
// No box is shown until ClearMessageShown: for a step whose failures must
// stay silent, or when nobody is there to read a box.
void SuppressMessages();

// Shows a modal box without owner: text, an empty line, then
// "(Code:" main detail ")". Returns the box's result, or 255 when the
// message-shown flag suppressed it. textKey, the language key of text (null
// for a fixed text), goes to the support log with the codes.
int ShowCodedMessage(const char* title, const char* text, UINT style,
                     const char* textKey = nullptr);

// A message in the user's language: title Errortitle, the text of textKey,
// then more. When the language file lacks either text the box shows detail
// code kTextMissingDetail, naming its own missing text.
int ShowErrorText(const char* textKey, const std::string& more = std::string());

// The usual report: main code set here, text SystemError, title Errortitle;
// the detail code is the one the failed step left.
int ShowSystemError(const char* mainCode);
// The same report with both codes set here, for a failure whose detail is
// known where the message is shown.
int ShowSystemError(const char* mainCode, const char* detailCode);
