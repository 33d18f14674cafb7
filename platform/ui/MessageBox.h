#pragma once
// One way to tell the user something and get an answer. The presenter is replaceable so that
// tests can capture the texts and script the answers; without a presenter set, a wx message
// dialog is shown when a wx application runs, else the text goes to stderr and the default
// answer is returned.
#include <functional>
#include <string>

namespace platform {

// Button sets and icons, combinable as style = buttons | icon | default button.
enum MessageStyle : unsigned {
    MB_OK = 0x0000,
    MB_OKCANCEL = 0x0001,
    MB_YESNOCANCEL = 0x0003,
    MB_YESNO = 0x0004,
    MB_ICONERROR = 0x0010,
    MB_ICONQUESTION = 0x0020,
    MB_ICONWARNING = 0x0030,
    MB_ICONINFORMATION = 0x0040,
    MB_DEFBUTTON2 = 0x0100,
};

// Answers.
enum MessageAnswer : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct MessageRequest {
    std::string text;
    std::string caption;
    unsigned style = MB_OK;
};

using MessagePresenter = std::function<int(const MessageRequest&)>;

// Shows the message and returns the answer (IDOK, IDCANCEL, IDYES, IDNO).
int ShowMessage(const std::string& text, const std::string& caption = std::string(), unsigned style = MB_OK);

// Replaces the presenter; an empty function restores the default one. Returns the previous one.
MessagePresenter SetMessagePresenter(MessagePresenter presenter);

// The caption used when none is given (the program's name).
void SetDefaultCaption(const std::string& caption);

} // namespace platform
