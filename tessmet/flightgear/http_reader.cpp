#include "http_reader.h"

#include <utility>

namespace vantrel::flightgear {

namespace {

// How long the wait for a round goes on beyond the requests' own timeout,
// which ends each of them: a guard, never reached while libcurl keeps time.
constexpr std::chrono::milliseconds kGuard{1000};
// Between two looks at the requests; libcurl wakes the wait sooner when one
// of them has news.
constexpr int kPollMs = 100;
// More than a round ever asks for, so that no connection is closed to make
// room for another.
constexpr long kKeptConnections = 8;

}  // namespace

HttpReader::HttpReader(const HttpServer& server, RetryPause& pause)
    : server_(server), pause_(pause), multi_(curl_multi_init()) {
  if (multi_) curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, kKeptConnections);
}

HttpReader::~HttpReader() {
  if (multi_) curl_multi_cleanup(multi_);
  requests_.clear();
}

std::optional<std::vector<nlohmann::json>> HttpReader::Round(
    const std::vector<std::string>& targets) {
  if (!multi_ || pause_.Holding()) return std::nullopt;
  while (requests_.size() < targets.size()) {
    auto request = std::make_unique<Request>();
    request->handle = NewHandle(server_, &request->answer, &closed_);
    if (!request->handle) return std::nullopt;
    requests_.push_back(std::move(request));
  }
  for (size_t i = 0; i < targets.size(); ++i) {
    Request& request = *requests_[i];
    request.answer.clear();
    curl_easy_setopt(request.handle.get(), CURLOPT_URL,
                     JsonUrl(server_, targets[i]).c_str());
    curl_multi_add_handle(multi_, request.handle.get());
  }
  const bool answered = RunAll(targets.size());
  for (size_t i = 0; i < targets.size(); ++i) {
    curl_multi_remove_handle(multi_, requests_[i]->handle.get());
  }
  if (!answered) {
    pause_.Failed();
    return std::nullopt;
  }
  pause_.Succeeded();
  std::vector<nlohmann::json> answers;
  for (size_t i = 0; i < targets.size(); ++i) {
    answers.push_back(Answer(*requests_[i]));
  }
  return answers;
}

bool HttpReader::TakeClosed() {
  const bool closed = closed_ > 0;
  closed_ = 0;
  return closed;
}

bool HttpReader::RunAll(size_t count) {
  const Clock::time_point deadline = Clock::now() + server_.timeout + kGuard;
  size_t ended = 0;
  bool all_well = true;
  int running = 1;
  while (ended < count && Clock::now() < deadline) {
    if (curl_multi_perform(multi_, &running) != CURLM_OK) return false;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      ++ended;
      all_well = all_well && message->data.result == CURLE_OK;
    }
    if (ended < count && running > 0) {
      curl_multi_poll(multi_, nullptr, 0, kPollMs, nullptr);
    }
  }
  return ended == count && all_well;
}

nlohmann::json HttpReader::Answer(Request& request) const {
  long status = 0;
  curl_easy_getinfo(request.handle.get(), CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) return nullptr;
  nlohmann::json node = nlohmann::json::parse(request.answer, nullptr,
                                              /*allow_exceptions=*/false);
  return node.is_discarded() ? nlohmann::json() : node;
}

}  // namespace vantrel::flightgear
