// Q(text): our UTF-8 std::string as the QString a Qt control shows.
#pragma once

#include <QString>
#include <string>

inline QString Q(const std::string& text) { return QString::fromStdString(text); }
