// Throughput of the report decoder, in lines per second, over a realistic mix
// of report lines: the real-report corpus when one is at hand, and always a
// generated mix of US and international reports with remarks, runway ranges,
// fractions, CAVOK and the non-report lines a METAR file holds.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/random.h"
#include "core/text_lines.h"
#include "ingest/decode_report.h"

namespace vantrel {
namespace {

// A fixed instant goes to the decoder in place of the clock, so runs on different days decode
// under the same load time.
constexpr std::time_t kLoadTime = 1776686400;  // 2026-04-20 12:00 UTC

constexpr const char* kStations[] = {"KATL", "KJFK", "KORD", "KLAX", "EGLL",
                                     "LFPG", "EDDF", "RJTT", "YSSY", "UUEE",
                                     "CYYZ", "SBGR", "ZBAA", "OMDB"};

// Each template's %S is the station, %W the wind and %T the temperature.
constexpr const char* kTemplates[] = {
    "METAR %S 161152Z %WKT 10SM FEW050 SCT250 %T A2992 RMK AO2 SLP130",
    "%S 161151Z %WKT 1 1/2SM -SN BR OVC008 %T A2988 RMK AO2 SNB1120",
    "%S 161153Z %WKT 3/4SM R16L/4500VP6000FT -RA BR VV005 %T A2979",
    "%S 161153Z %WG28KT 5SM +TSRA BKN020CB OVC060 %T A2995 RMK AO2 LTG",
    "%S 161150Z %WKT 9999 -RA BKN012 OVC020 %T Q1008",
    "%S 161200Z %WKT 190V250 CAVOK %T Q1017 NOSIG",
    "%S 161150Z %WKT 0800 R25L/1100U FG OVC002 %T Q1026 BECMG 1500",
    "%S 161155Z %WG30KT 7000 SHRA SCT015CB BKN025 %T Q1002 TEMPO 4000 TSRA",
    "%S 161200Z %WMPS 9999 OVC010 %T Q1012 R24L/290050 NOSIG",
    "%S 161156Z AUTO %WKT M1/4SM +SN FZFG VV002 %T A3021 RMK AO2",
    "%S 161156Z %WKT P6SM FEW008 BKN200 %T A3008",
    "%S 161200Z %WKT 6000 HZ NSC %T Q1016",
    "2026/12/16 12:00",
    "",
    "SPECI %S 161209Z %WKT 10SM SCT045 %T A3014",
    "     TEMPO 1214 4000 SHRA",
};

std::string Fill(std::string_view pattern, std::string_view station,
                 int index) {
  // The sum runs from 100 to 450, so it already has three digits and substr cuts nothing; the
  // speed runs from 10 to 34. Index 3 gives 130 and 13, hence "13013", to which the template adds
  // its own unit or gust.
  std::string wind = std::to_string(index % 36 * 10 + 100).substr(0, 3) +
                     std::to_string(10 + index % 25);
  std::string temperature =
      index % 7 == 0
          ? "M05/M09"
          : std::to_string(10 + index % 20) + "/0" + std::to_string(index % 10);
  std::string line;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size()) {
      // Advancing i here consumes the letter along with its '%'. A letter other than S or W yields
      // the temperature, and a '%' that ends the pattern is copied as it stands.
      const char what = pattern[++i];
      line += what == 'S'   ? std::string(station)
              : what == 'W' ? wind
                            : temperature;
    } else {
      line += pattern[i];
    }
  }
  return line;
}

// Builds 20 rounds of 14 stations by 16 templates, 4480 lines. The index runs on across rounds, so
// a station and template pair meets a new wind each time. A round advances it by 224, a multiple
// of 7, so "M05/M09" falls on the same pairs in every round.
std::vector<std::string> GeneratedMix() {
  std::vector<std::string> lines;
  int index = 0;
  for (int round = 0; round < 20; ++round) {
    for (const char* station : kStations) {
      for (const char* pattern : kTemplates) {
        lines.push_back(Fill(pattern, station, index++));
      }
    }
  }
  return lines;
}

// The corpus text and views of its lines, as the load walks a file.
struct Corpus {
  // Owns the characters that the views in lines point into, so it must outlive them unchanged; a
  // copied Corpus would still view the original's text.
  std::string text;
  std::vector<std::string_view> lines;
};

Corpus ReadCorpus() {
  const char* from_environment = std::getenv("VANTREL_METAR_CORPUS");
  const std::string path =
      from_environment ? from_environment : VANTREL_DEFAULT_CORPUS;
  Corpus corpus;
  // A file that cannot be read leaves both members empty, which main takes as a sign to skip the
  // corpus benchmark.
  if (Result<std::string> text = ReadWholeFile(path); text.ok()) {
    // The text moves to its final owner before it is split, because views taken earlier would not
    // refer to corpus.text.
    corpus.text = std::move(text).value();
    corpus.lines = SplitLines(corpus.text, LineEnds::kAnyNewline);
  }
  return corpus;
}

// Decodes one line per iteration, cycling through the list. The list must not be empty, since
// lines[next] is read before any check.
template <typename Line>
void DecodeLines(benchmark::State& state, const std::vector<Line>& lines) {
  // Seeded anew on each call, so every run starts from the same random sequence.
  SeededRandom random(1);
  size_t next = 0;
  int64_t accepted = 0;
  for (auto _ : state) {
    const std::optional<WeatherRow> row =
        DecodeReport(lines[next], random, kLoadTime);
    accepted += row.has_value();
    benchmark::DoNotOptimize(row);
    if (++next == lines.size()) next = 0;
  }
  // One item is one line, which makes the reported item rate lines per second.
  state.SetItemsProcessed(state.iterations());
  state.counters["lines"] = static_cast<double>(lines.size());
  // The share of decoded lines that gave a row, from 0 to 1. When the iterations are no multiple
  // of the list's length, the lines at its start weigh more.
  state.counters["accepted"] = benchmark::Counter(
      static_cast<double>(accepted) / static_cast<double>(state.iterations()));
}

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
  const std::vector<std::string> mix = vantrel::GeneratedMix();
  const vantrel::Corpus corpus = vantrel::ReadCorpus();
  // The lambda holds mix by reference, which works because the benchmarks run before main returns.
  benchmark::RegisterBenchmark(
      "DecodeReport/generated_mix",
      [&](benchmark::State& state) { vantrel::DecodeLines(state, mix); });
  if (!corpus.lines.empty()) {
    benchmark::RegisterBenchmark("DecodeReport/real_corpus",
                                 [&](benchmark::State& state) {
                                   vantrel::DecodeLines(state, corpus.lines);
                                 });
  }
  // Removes the flags the library knows from argv, so what remains afterwards is reported as
  // unrecognized and ends the program with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
