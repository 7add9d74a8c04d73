// The ticker's real pacing on Qt's offscreen platform: what a whole scroll of
// a 600-pixel briefing costs the processor (process CPU time over wall time),
// and how long it lasts against 2 s + (244 + w) x rate. The scroll runs as
// the program runs it, on timers of the event loop, until the strip says it
// has ended.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QEventLoop>
#include <QFontMetrics>
#include <QWidget>
#include <chrono>
#include <string>

#include "shell/dialogs.h"
#include "shell/strip_widget.h"

namespace vantrel {
namespace {

class NoDialogs final : public Dialogs {
 public:
  void Tell(std::string_view, std::string_view, MessageIcon) override {}
  bool AskYesNo(std::string_view, std::string_view) override { return false; }
  std::optional<std::filesystem::path> ChooseWeatherFile(
      const std::filesystem::path&) override {
    return std::nullopt;
  }
};

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// A briefing-like text at least `pixels` wide in the strip's font.
std::string TextOfWidth(const QFont& font, int pixels) {
  const QFontMetrics metrics(font);
  std::string text = "KATL";
  while (metrics.horizontalAdvance(QString::fromStdString(text)) < pixels) {
    text += " 27";
  }
  return text;
}

void BM_WholeScroll(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  QWidget home;
  NoDialogs dialogs;
  StripWidget strip(&home, dialogs);
  strip.SetKeypadCaptions();
  strip.LayOut();
  strip.Connect(StripEnvironment{
      TickerSettings{[rate] { return std::to_string(rate); }, [] { return 1; }},
      [](std::string) {}});
  QEventLoop until_ended;
  QObject::connect(&strip, &StripWidget::ScrollEnded, &until_ended,
                   &QEventLoop::quit);
  home.show();
  strip.show();
  const std::string text = TextOfWidth(strip.Key(kEntryKey)->font(), 600);
  const int w = QFontMetrics(strip.Key(kEntryKey)->font())
                    .horizontalAdvance(QString::fromStdString(text));
  const double expected = 2.0 + (244.0 + w) * rate / 1000.0;

  double wall = 0;
  double cpu = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = ProcessCpuSeconds();
    strip.ScrollTicker(text);
    until_ended.exec();
    cpu += ProcessCpuSeconds() - cpu_start;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count();
    wall += seconds;
    state.SetIterationTime(seconds);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["text_px"] = w;
  state.counters["expected_s"] = expected;
  state.counters["scroll_s"] = wall / runs;
  state.counters["length_error_pct"] = 100.0 * (wall / runs / expected - 1.0);
  state.counters["cpu_pct_of_core"] = 100.0 * cpu / wall;
}
BENCHMARK(BM_WholeScroll)
    ->Arg(1)
    ->Arg(4)
    ->Arg(20)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrel
