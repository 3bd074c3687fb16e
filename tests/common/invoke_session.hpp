// A live build/ruvo-invoke process for end-to-end tests: send requests, read answer and channel lines.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/paths.hpp"

namespace ruvo_test {

using Json = nlohmann::ordered_json;

// Runs the child behind two pipes and speaks one JSON value per line. All reading goes through
// next_line(), which cuts lines from buffer_; callers sort them into answers and channel lines.
// Nothing reads in the background, so output is taken in only while one of the reading methods
// runs.
class InvokeSession {
 public:
  // Starts build/ruvo-invoke with `extra_env` ("NAME=value") added to the environment.
  explicit InvokeSession(const std::vector<std::string>& extra_env = {}) {
    const std::string runner = build_path("ruvo-invoke");
    const char* path = runner.c_str();
    int to_child[2];
    int from_child[2];
    // Close-on-exec keeps the original pipe ends out of the new program. If the child kept the
    // write end of its own input pipe, it would not see end of file when finish() closes input_.
    if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe failed");
    }
    pid_ = fork();
    if (pid_ == 0) {
      // The copies made by dup2 do not inherit close-on-exec, so these two survive execl.
      dup2(to_child[0], STDIN_FILENO);
      dup2(from_child[1], STDOUT_FILENO);
      // putenv stores the pointer, not a copy; the strings live in the child's copy of `extra_env`
      // until execl replaces the process.
      for (const auto& entry : extra_env) putenv(const_cast<char*>(entry.c_str()));
      execl(path, path, static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit skips the exit handlers and stream buffers copied
      // from the parent; finish() then answers 127.
      _exit(127);
    }
    close(to_child[0]);
    // With this copy open in the parent, reading output_ would never reach end of file.
    close(from_child[1]);
    input_ = to_child[1];
    output_ = from_child[0];
  }

  InvokeSession(const InvokeSession&) = delete;
  InvokeSession& operator=(const InvokeSession&) = delete;

  ~InvokeSession() {
    if (input_ >= 0) close(input_);
    // After finish() the process is already reaped and its number may be reused, so it must not be
    // signalled again.
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
  }

  void send_line(const std::string& line) {
    const std::string text = line + "\n";
    std::size_t written = 0;
    // A pipe may take only part of a long line, so the rest is sent in further writes.
    while (written < text.size()) {
      const ssize_t n = write(input_, text.data() + written, text.size() - written);
      if (n <= 0) throw std::runtime_error("write to ruvo-invoke failed");
      written += static_cast<std::size_t>(n);
    }
  }

  // Sends {"id":id,"cmd":cmd,"args":args} and returns its answer line; channel lines read meanwhile are
  // kept for channel_messages().
  Json call(const std::string& cmd, const Json& args = Json::object(),
            std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    const int id = next_id_++;
    Json request = Json::object();
    request["id"] = id;
    request["cmd"] = cmd;
    request["args"] = args;
    send_line(request.dump());
    // One deadline for the whole call: channel lines arriving meanwhile do not extend it.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      auto line = next_line(deadline);
      if (!line) throw std::runtime_error("no answer to " + cmd);
      Json parsed = Json::parse(*line);
      if (parsed.contains("channel")) {
        channel_lines_.push_back(parsed);
      } else if (parsed.value("id", -1) == id) {
        return parsed;
      }
    }
  }

  // The next answer line, whichever call it answers (channel lines read meanwhile are kept); none
  // when nothing comes within `timeout`.
  std::optional<Json> next_answer(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (auto line = next_line(deadline)) {
      Json parsed = Json::parse(*line);
      if (!parsed.contains("channel")) return parsed;
      channel_lines_.push_back(parsed);
    }
    return std::nullopt;
  }

  // Channel lines of channel `id` received so far, after reading for up to `wait` more.
  std::vector<Json> channel_messages(std::uint32_t id, std::chrono::milliseconds wait = std::chrono::milliseconds(0)) {
    drain(std::chrono::steady_clock::now() + wait);
    std::vector<Json> messages;
    for (const auto& line : channel_lines_) {
      if (line["channel"] == id) messages.push_back(line["message"]);
    }
    return messages;
  }

  // Reads until `done` holds for the messages of channel `id`, or the timeout passes.
  template <typename Predicate>
  std::vector<Json> wait_for_channel(std::uint32_t id, Predicate done,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      // With no wait this takes in only what is ready, so `done` is judged at least once even with
      // a zero timeout.
      auto messages = channel_messages(id);
      if (done(messages) || std::chrono::steady_clock::now() >= deadline) return messages;
      // Waits in slices of at most 200 ms, then judges `done` again. On timeout the messages are
      // returned even though `done` does not hold.
      auto line = next_line(std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(200)));
      if (line) store(*line);
    }
  }

  // Closes standard input and waits for the exit status; lines written meanwhile are kept.
  int finish(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    if (input_ >= 0) {
      close(input_);
      input_ = -1;
    }
    // Reads to the end before waiting: a child blocked on a full output pipe could not exit.
    drain(std::chrono::steady_clock::now() + timeout, /*until_eof=*/true);
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    // An exit status is answered as it is, a death by signal as 128 plus its number: SIGKILL, 9,
    // gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  const std::vector<Json>& channel_lines() const { return channel_lines_; }

 private:
  // Keeps channel lines only; an answer read here is dropped.
  void store(const std::string& line) {
    Json parsed = Json::parse(line);
    if (parsed.contains("channel")) channel_lines_.push_back(parsed);
  }

  void drain(std::chrono::steady_clock::time_point deadline, bool until_eof = false) {
    while (true) {
      const auto now = std::chrono::steady_clock::now();
      // Without `until_eof`, a silence of about 1 ms ends the reading, so the deadline is an upper
      // bound and not a fixed wait.
      const auto until = until_eof ? deadline : std::min(deadline, now + std::chrono::milliseconds(1));
      auto line = next_line(until);
      if (!line) {
        if (!until_eof || eof_ || std::chrono::steady_clock::now() >= deadline) return;
        continue;
      }
      store(*line);
    }
  }

  // The next whole line without its newline; none at the deadline or at end of file. Lines already
  // buffered are served first, even when the deadline has passed.
  std::optional<std::string> next_line(std::chrono::steady_clock::time_point deadline) {
    while (true) {
      const auto newline = buffer_.find('\n');
      if (newline != std::string::npos) {
        std::string line = buffer_.substr(0, newline);
        buffer_.erase(0, newline + 1);
        return line;
      }
      if (eof_) return std::nullopt;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd fd{output_, POLLIN, 0};
      // A passed deadline is clamped to 0, which polls once without waiting; a negative value
      // would make poll wait forever.
      if (poll(&fd, 1, static_cast<int>(std::max<long long>(0, left.count()))) <= 0) return std::nullopt;
      char chunk[65536];
      const ssize_t n = read(output_, chunk, sizeof chunk);
      if (n <= 0) {
        eof_ = true;
        continue;
      }
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool exited_ = false;
  bool eof_ = false;
  int next_id_ = 1;
  std::string buffer_;
  std::vector<Json> channel_lines_;
};

}  // namespace ruvo_test
