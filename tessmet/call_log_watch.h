// Watches the call log in the program folder for the stand-in simulator's
// window and hands out every completed line once, however the log's writes,
// removal and replacement fall between the window's looks.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "log_follower.h"

namespace vantrel::standin {

class CallLogWatch : public QObject {
  Q_OBJECT

 public:
  explicit CallLogWatch(const std::filesystem::path& folder,
                        QObject* parent = nullptr);

  // Takes the lines completed since the last look. The watch looks again by
  // itself on every change of the log or of its folder; the first look is the
  // owner's, once it listens.
  void Look();

 signals:
  // `restarted`: the log the lines shown so far came from is gone (removed,
  // emptied or replaced); `lines` are then the start of the log now there.
  void NewCalls(const std::vector<std::string>& lines, bool restarted);

 private:
  void Watch();

  std::filesystem::path log_path_;
  QString folder_;
  QString log_;
  LogFollower follower_;
  QFileSystemWatcher watcher_;
  // The file the watch on log_ was set on.
  std::optional<FileIdentity> watched_;
};

}  // namespace vantrel::standin
