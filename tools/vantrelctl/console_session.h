// The weather session as vantrelctl drives it: on its one thread, with its
// texts and questions on the console (ConsoleFrontend). No tracking step
// runs here, so there is no strip, no Closest label and nothing to hand
// back to another thread.
#pragma once

#include <filesystem>

#include "console_frontend.h"
#include "core/host_settings.h"
#include "program/weather_session.h"
#include "simweather/custom_weather.h"
#include "simweather/tessmet.h"

namespace vantrel::ctl {

class ConsolePort final : public SessionPort {
 public:
  explicit ConsolePort(ConsoleFrontend& console) : console_(console) {}

  void ShowStatus(std::string_view text) override { console_.ShowStatus(text); }
  bool AskYesNo(std::string_view title, std::string_view text) override {
    return console_.AskYesNo(title, text);
  }
  void Tell(std::string_view title, std::string_view text,
            MessageIcon icon) override {
    console_.Tell(title, text, icon);
  }
  bool StripVisible() const override { return false; }
  void Deliver(std::function<void()> call) override { call(); }
  void ShowClosest(std::string_view) override {}
  void ScrollTicker(std::string_view) override {}
  void StartTracking() override {}
  void WeatherEnded(const WeatherEnd&) override {}

 private:
  ConsoleFrontend& console_;
};

// A session of the program folder, with the console as its port.
class ConsoleSession {
 public:
  // `random`, when given, makes the draws of the loads.
  explicit ConsoleSession(const std::filesystem::path& folder,
                          bool assume_yes = false,
                          RandomSource* random = nullptr)
      : frontend_(assume_yes),
        port_(frontend_),
        tessmet_(folder / kTessmetFileName),
        session_(
            SessionSetup{folder, tessmet_, host_, custom_, port_, random}) {}

  WeatherSession& session() { return session_; }
  ConsoleFrontend& frontend() { return frontend_; }

 private:
  ConsoleFrontend frontend_;
  ConsolePort port_;
  TessmetLibrary tessmet_;
  HostSettings host_;
  CustomWeather custom_;
  WeatherSession session_;
};

}  // namespace vantrel::ctl
