#include "weather_sender.h"

#include <curl/curl.h>

#include <utility>

#include "property_json.h"

namespace vantrel::flightgear {

namespace {

// How long a POST waits for the rest of the calls that come with the first
// write: the calls of one application come within a millisecond of each
// other, even on a computer busy with other work.
constexpr std::chrono::milliseconds kGathering{50};

struct CurlListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

WeatherSender::WeatherSender(const HttpServer& server, RetryPause& pause)
    : server_(server),
      pause_(pause),
      handle_(NewHandle(server_, &answer_, nullptr)) {
  if (handle_) {
    curl_easy_setopt(handle_.get(), CURLOPT_URL,
                     JsonUrl(server_, kWeatherRoot).c_str());
  }
  thread_ = std::thread([this] { Run(); });
}

WeatherSender::~WeatherSender() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void WeatherSender::Write(const std::vector<PropertyWrite>& writes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const PropertyWrite& write : writes) {
      written_.Remember(write);
      waiting_.push_back(write);
    }
    nudged_ = true;
  }
  wake_.notify_all();
}

void WeatherSender::WriteAllAgain() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (written_.InOrder().empty()) return;
    all_again_ = true;
    nudged_ = true;
  }
  wake_.notify_all();
}

void WeatherSender::Nudge() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    nudged_ = true;
  }
  wake_.notify_all();
}

std::optional<nlohmann::json> WeatherSender::Written(
    std::string_view path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return written_.Find(path);
}

// Ending, what waits is sent at once, so that a program that applies
// weather and ends (vantrelctl apply) leaves it with FlightGear.
void WeatherSender::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || nudged_; });
    nudged_ = false;
    if ((!waiting_.empty() || all_again_) && !pause_.Holding()) {
      wake_.wait_for(lock, kGathering, [this] { return stop_; });
      const std::vector<PropertyWrite> writes = TakeNext();
      lock.unlock();
      const bool sent = Post(writes);
      lock.lock();
      if (!sent) all_again_ = true;
      continue;
    }
    if (stop_) return;
  }
}

std::vector<PropertyWrite> WeatherSender::TakeNext() {
  std::vector<PropertyWrite> writes{{kMetarUpdatesPath, false}};
  const std::vector<PropertyWrite>& next =
      all_again_ ? written_.InOrder() : waiting_;
  writes.insert(writes.end(), next.begin(), next.end());
  waiting_.clear();
  all_again_ = false;
  return writes;
}

bool WeatherSender::Post(const std::vector<PropertyWrite>& writes) {
  if (!handle_) return false;
  CURL* h = handle_.get();
  const std::string body = PostBody(kWeatherRoot, writes).dump();
  // No "Expect: 100-continue" before a large body: a server that does not
  // answer it would cost libcurl's wait of a second for nothing.
  curl_slist* list =
      curl_slist_append(nullptr, "Content-Type: application/json");
  if (curl_slist* more = curl_slist_append(list, "Expect:")) list = more;
  const std::unique_ptr<curl_slist, CurlListFree> headers(list);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
  answer_.clear();
  const CURLcode result = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
  const bool sent = result == CURLE_OK && status == 200;
  if (sent) {
    pause_.Succeeded();
  } else {
    pause_.Failed();
  }
  return sent;
}

}  // namespace vantrel::flightgear
