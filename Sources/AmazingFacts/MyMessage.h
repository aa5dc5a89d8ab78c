#pragma once

#include <string>

// One fact of the list: the text of one line of the facts file.
class MyMessage {
public:
    explicit MyMessage(std::string str) : m_msg(std::move(str)) {}

    const std::string m_msg;
};
