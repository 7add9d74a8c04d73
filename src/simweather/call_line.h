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

// The line of each update call, so that the stand-in library's log and
// vantrelctl's echo of what it sends can never differ.
inline std::string TempsLine(int32_t t0Alt, int32_t t0Deg, int32_t t1alt,
                             int32_t t1Deg, int32_t t2Alt, int32_t t2Deg,
                             int32_t t3alt, int32_t t3Deg, double pressure) {
  return CallLine("upd_temps")
      .Int(t0Alt)
      .Int(t0Deg)
      .Int(t1alt)
      .Int(t1Deg)
      .Int(t2Alt)
      .Int(t2Deg)
      .Int(t3alt)
      .Int(t3Deg)
      .Real(pressure)
      .text();
}

inline std::string VisibLine(double visibility) {
  return CallLine("upd_visib").Real(visibility).text();
}

// upd_cloud1 or upd_cloud2.
inline std::string CloudLine(std::string_view name, int32_t base, int32_t top,
                             double coverage, int32_t deviation,
                             int32_t cloud_type, int32_t icing,
                             double turbulence) {
  return CallLine(name)
      .Int(base)
      .Int(top)
      .Real(coverage)
      .Int(deviation)
      .Int(cloud_type)
      .Int(icing)
      .Real(turbulence)
      .text();
}

inline std::string Wind0Line(int32_t depth, int32_t speed, double direction,
                             double turbulence, int32_t gust) {
  return CallLine("upd_wind0")
      .Int(depth)
      .Int(speed)
      .Real(direction)
      .Real(turbulence)
      .Int(gust)
      .text();
}

// upd_wind1, upd_wind2 or upd_wind3.
inline std::string WindLine(std::string_view name, int32_t base, double top,
                            int32_t speed, double direction, double turbulence,
                            int32_t gust) {
  return CallLine(name)
      .Int(base)
      .Real(top)
      .Int(speed)
      .Real(direction)
      .Real(turbulence)
      .Int(gust)
      .text();
}

inline std::string RainSnowLine(double level, double kind) {
  return CallLine("upd_RainSnow").Real(level).Real(kind).text();
}

}  // namespace vantrel
