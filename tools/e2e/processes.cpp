/*
 * Starts programs with fork and execve, follows them by polling waitpid, and ends them when their
 * owner goes. A Child owns one process and is moved, not copied; PrivateXServer keeps its server
 * in one, so the display lasts as long as the object. RunAndRead stands apart: it goes through the
 * shell and blocks until the program has ended.
 */
#include "processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace vantrel::e2e {

namespace {

// The pointers lead into `texts`, which must stay alive and unchanged until execve; the null at
// the end is how execve finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

int ExitStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// The whole path of a program named without a folder, from PATH.
std::filesystem::path FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  // An empty last entry is looked at too, hence `<=`; as is usual for PATH, it stands for the
  // current folder.
  while (start <= folders.size()) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::filesystem::path candidate =
        std::filesystem::path(folders.substr(start, end - start)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

}  // namespace

Child::Child(const std::filesystem::path& program,
             const std::vector<std::string>& args,
             const std::map<std::string, std::string>& env,
             const std::filesystem::path& folder,
             const std::filesystem::path& output) {
  std::vector<std::string> argv{program.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envp;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    // Inherited variables that `env` sets anew are left out, so no name reaches the program twice.
    if (env.count(text.substr(0, text.find('='))) == 0) envp.push_back(text);
  }
  for (const auto& [name, value] : env) envp.push_back(name + "=" + value);
  std::vector<char*> argv_pointers = Pointers(argv);
  std::vector<char*> envp_pointers = Pointers(envp);
  // Opened before the fork, so a failure can still throw here. The copies made by dup2 do not
  // inherit O_CLOEXEC, so the program keeps just its outputs 1 and 2.
  const int out =
      open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) throw std::runtime_error("cannot write " + output.string());
  pid_ = fork();
  if (pid_ == 0) {
    // A driver that is killed (a test's time limit) takes its programs and
    // its X server with it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    // From here a relative program path is looked up in `folder`, while `output` was already
    // opened from the driver's own folder.
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
    execve(argv_pointers[0], argv_pointers.data(), envp_pointers.data());
    // _exit skips the exit handlers and buffered output copied from the driver. A failed execve
    // reaches the parent as exit status 127.
    _exit(127);
  }
  close(out);
  if (pid_ < 0) throw std::runtime_error("cannot start " + program.string());
}

Child::~Child() { Terminate(); }

Child::Child(Child&& other) noexcept
    : pid_(other.pid_), status_(other.status_) {
  // Without this the moved-from object's destructor would end the process that now belongs to the
  // new owner.
  other.pid_ = -1;
}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    Terminate();
    pid_ = other.pid_;
    status_ = other.status_;
    other.pid_ = -1;
  }
  return *this;
}

bool Child::running() { return pid_ > 0 && !WaitExit({}).has_value(); }

std::optional<int> Child::WaitExit(std::chrono::milliseconds patience) {
  // waitpid hands out an exit status once, so it is remembered for later calls.
  if (status_ || pid_ <= 0) return status_;
  const auto give_up = std::chrono::steady_clock::now() + patience;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      status_ = ExitStatus(status);
      return status_;
    }
    if (done < 0 && errno != EINTR) return std::nullopt;
    // The time is checked after waitpid, so with no patience at all, as in running(), the process
    // is still asked once.
    if (std::chrono::steady_clock::now() >= give_up) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void Child::Terminate() {
  // After the process was waited for, its number may belong to another one, and kill with -1 would
  // signal every process it can reach.
  if (pid_ <= 0 || status_) return;
  kill(pid_, SIGTERM);
  if (!WaitExit(std::chrono::seconds(5))) {
    kill(pid_, SIGKILL);
    // Waits again after SIGKILL so that the process is reaped and leaves no zombie.
    WaitExit(std::chrono::seconds(5));
  }
}

PrivateXServer::PrivateXServer(const std::filesystem::path& log) {
  const std::filesystem::path xvfb = FindOnPath("Xvfb");
  if (xvfb.empty()) {
    throw std::runtime_error("Xvfb is not installed (Debian package xvfb)");
  }
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("no pipe");
  // Only the write end goes to the server, at a number it is told.
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  server_ = Child(xvfb,
                  {"-displayfd", std::to_string(fds[1]), "-screen", "0",
                   "1600x1200x24", "-nolisten", "tcp", "-noreset"},
                  {}, {}, log);
  // While the driver held a write end, the read below would never see the end of the pipe if Xvfb
  // died early.
  close(fds[1]);
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  display_ = ":" + number;
}

std::string RunAndRead(const std::filesystem::path& program,
                       const std::vector<std::string>& args) {
  std::string command = "'" + program.string() + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  // Only the answer: the progress texts on the error output are not wanted.
  command += " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  std::string out;
  std::array<char, 4096> buffer{};
  size_t got = 0;
  while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    out.append(buffer.data(), got);
  }
  const int status = pclose(pipe);
  // Any status but 0 discards what was read, so a caller never gets half an answer from a failed
  // program.
  if (status != 0) throw std::runtime_error(command + " failed");
  return out;
}

}  // namespace vantrel::e2e
