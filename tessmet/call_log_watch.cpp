#include "call_log_watch.h"

#include "call_log.h"

namespace vantrel::standin {

CallLogWatch::CallLogWatch(const std::filesystem::path& folder, QObject* parent)
    : QObject(parent),
      log_path_(folder / kCallLogFileName),
      folder_(QString::fromStdString(folder.string())),
      log_(QString::fromStdString(log_path_.string())),
      follower_(log_path_) {
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this,
          &CallLogWatch::Look);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this,
          &CallLogWatch::Look);
}

void CallLogWatch::Look() {
  // The watch is set before the file is read: a line written after the watch
  // is reported and brings another look, one written before it is read now.
  Watch();
  const std::vector<std::string> lines = follower_.NewLines();
  if (!lines.empty() || follower_.restarted()) {
    emit NewCalls(lines, follower_.restarted());
  }
}

// The folder's watch tells when the log is created, removed or renamed over,
// but not when it is written: that needs a watch on the log itself, set on
// the file now at its path. One that does not exist yet cannot be watched,
// and a watch on a removed or replaced file sees nothing of the new one.
void CallLogWatch::Watch() {
  if (!watcher_.directories().contains(folder_)) watcher_.addPath(folder_);
  const std::optional<FileIdentity> now = IdentityOf(log_path_);
  const bool watching = watcher_.files().contains(log_);
  if (watching && now == watched_) return;
  if (watching) watcher_.removePath(log_);
  watched_ = now;
  if (now) watcher_.addPath(log_);
}

}  // namespace vantrel::standin
