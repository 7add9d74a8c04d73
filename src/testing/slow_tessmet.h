// A Tessmet whose position reads are slow, as a real simulator's can be (a
// property read over the network takes half a second): every call goes on to
// another Tessmet, but get_curr_lat and get_curr_lon first wait `delay`, or
// less when the test calls Release(). The test that waits for a read to begin
// polls reads() while it serves its window's events.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "simweather/tessmet.h"

namespace vantrel::testing {

class SlowTessmet final : public Tessmet {
 public:
  SlowTessmet(std::unique_ptr<Tessmet> inner, std::chrono::milliseconds delay)
      : inner_(std::move(inner)), delay_(delay) {}

  // Ends the waits, the running one and all later ones.
  void Release() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      released_ = true;
    }
    released_changed_.notify_all();
  }

  // The reads wait again, from the next one on.
  void Hold() {
    const std::lock_guard<std::mutex> lock(mutex_);
    released_ = false;
  }

  // The position reads begun so far.
  int reads() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return reads_;
  }

  Result<void> Open() override { return inner_->Open(); }
  double get_curr_lat() override {
    Wait();
    return inner_->get_curr_lat();
  }
  double get_curr_lon() override {
    Wait();
    return inner_->get_curr_lon();
  }
  double get_alt() override { return inner_->get_alt(); }
  void upd_temps(int32_t t0Alt, int32_t t0Deg, int32_t t1alt, int32_t t1Deg,
                 int32_t t2Alt, int32_t t2Deg, int32_t t3alt, int32_t t3Deg,
                 double pressure) override {
    inner_->upd_temps(t0Alt, t0Deg, t1alt, t1Deg, t2Alt, t2Deg, t3alt, t3Deg,
                      pressure);
  }
  void upd_visib(double visibility) override { inner_->upd_visib(visibility); }
  void upd_cloud1(int32_t base, int32_t top, double coverage, int32_t deviation,
                  int32_t cloud_type, int32_t icing,
                  double turbulence) override {
    inner_->upd_cloud1(base, top, coverage, deviation, cloud_type, icing,
                       turbulence);
  }
  void upd_cloud2(int32_t base, int32_t top, double coverage, int32_t deviation,
                  int32_t cloud_type, int32_t icing,
                  double turbulence) override {
    inner_->upd_cloud2(base, top, coverage, deviation, cloud_type, icing,
                       turbulence);
  }
  void upd_wind0(int32_t depth, int32_t speed, double direction,
                 double turbulence, int32_t gust) override {
    inner_->upd_wind0(depth, speed, direction, turbulence, gust);
  }
  void upd_wind1(int32_t base, double top, int32_t speed, double direction,
                 double turbulence, int32_t gust) override {
    inner_->upd_wind1(base, top, speed, direction, turbulence, gust);
  }
  void upd_wind2(int32_t base, double top, int32_t speed, double direction,
                 double turbulence, int32_t gust) override {
    inner_->upd_wind2(base, top, speed, direction, turbulence, gust);
  }
  void upd_wind3(int32_t base, double top, int32_t speed, double direction,
                 double turbulence, int32_t gust) override {
    inner_->upd_wind3(base, top, speed, direction, turbulence, gust);
  }
  void upd_RainSnow(double level, double kind) override {
    inner_->upd_RainSnow(level, kind);
  }

 private:
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++reads_;
    released_changed_.wait_for(lock, delay_, [this] { return released_; });
  }

  std::unique_ptr<Tessmet> inner_;
  std::chrono::milliseconds delay_;
  std::mutex mutex_;
  std::condition_variable released_changed_;
  int reads_ = 0;
  bool released_ = false;
};

}  // namespace vantrel::testing
