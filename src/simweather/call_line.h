// One call into the simulator weather library written as a line of text: the
// entry point's name, then each argument in call order after a single space,
// whole numbers in decimal and doubles with 17 significant digits, so that a
// value read back from the line is the value that was sent. The text never
// depends on the locale.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

class CallLine {
 public:
  explicit CallLine(std::string_view name) : text_(name) {}

  CallLine& Int(int32_t value) {
    text_ += ' ';
    text_ += std::to_string(value);
    return *this;
  }

  CallLine& Real(double value) {
    char buffer[40];
    const std::to_chars_result end = std::to_chars(
        buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    text_ += ' ';
    text_.append(buffer, end.ptr);
    return *this;
  }

  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace vantrel
