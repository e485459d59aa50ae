#pragma once
// The model's UTF-8 text as Qt's.

#include <QString>
#include <string>

namespace kestrane::app {

inline QString qt(const std::string& text) { return QString::fromStdString(text); }

}  // namespace kestrane::app
