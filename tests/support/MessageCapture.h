#pragma once
// Captures every message box shown while it lives and answers from a script.
#include <deque>
#include <string>
#include <vector>

#include "platform/ui/MessageBox.h"

namespace testsupport {

class MessageCapture {
public:
    MessageCapture()
    {
        m_previous = platform::SetMessagePresenter([this](const platform::MessageRequest& r) {
            messages.push_back(r);
            if (answers.empty())
                return static_cast<int>(platform::IDOK);
            int a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~MessageCapture() { platform::SetMessagePresenter(m_previous); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> t;
        for (const auto& m : messages)
            t.push_back(m.text);
        return t;
    }

    std::vector<platform::MessageRequest> messages;
    std::deque<int> answers;   // answers given in order; IDOK once they run out

private:
    platform::MessagePresenter m_previous;
};

} // namespace testsupport
