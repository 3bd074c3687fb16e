#include "lib/invoke_runner.hpp"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "lib/dispatch.hpp"
#include "lib/host.hpp"
#include "lib/support/base64.hpp"
#include "lib/support/json.hpp"

namespace app_lib {
namespace {

// Writes whole lines; channel messages come from other threads.
class LineWriter {
 public:
  explicit LineWriter(std::ostream& output) : output_(output) {}
  void write(const Json& line) {
    const std::string text = to_json_text(line);
    const std::lock_guard lock(mutex_);
    output_ << text << '\n';
    output_.flush();
  }

 private:
  std::mutex mutex_;
  std::ostream& output_;
};

class RunnerChannels final : public ChannelSink {
 public:
  explicit RunnerChannels(std::shared_ptr<LineWriter> writer) : writer_(std::move(writer)) {}
  void send(std::uint32_t channel_id, const Json& message) override {
    Json line = Json::object();
    line["channel"] = channel_id;
    line["message"] = message;
    writer_->write(line);
  }

 private:
  std::shared_ptr<LineWriter> writer_;
};

class RunnerApp final : public AppHandle {
 public:
  void exit(int) override { quit_ = true; }
  bool quit_requested() const { return quit_; }

 private:
  bool quit_ = false;
};

Json answer_line(const Json& id, Reply reply) {
  Json line = Json::object();
  line["id"] = id;
  if (reply.is_value()) {
    line["ok"] = std::move(reply).take_json();
  } else if (reply.is_bytes()) {
    line["bytes"] = support::base64_encode(reply.raw());
  } else {
    line["err"] = reply.error_text();
  }
  return line;
}

Json error_line(const Json& id, const std::string& text) {
  Json line = Json::object();
  line["id"] = id;
  line["err"] = text;
  return line;
}

}  // namespace

int run_invoke(std::istream& input, std::ostream& output) {
  auto writer = std::make_shared<LineWriter>(output);
  RunnerApp app;
  StateObjects states;
  CallContext context{states, app, std::make_shared<RunnerChannels>(writer)};

  std::string text;
  while (!app.quit_requested() && std::getline(input, text)) {
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    const Json request = Json::parse(text, nullptr, false);
    if (request.is_discarded() || !request.is_object()) {
      writer->write(error_line(nullptr, "invalid request: expected one JSON object per line"));
      continue;
    }
    const Json id = request.contains("id") ? request["id"] : Json(nullptr);
    const auto cmd = request.find("cmd");
    if (cmd == request.end() || !cmd->is_string()) {
      writer->write(error_line(id, "invalid request: missing string \"cmd\""));
      continue;
    }
    const Json arguments = request.contains("args") ? request["args"] : Json::object();
    const auto& name = cmd->get_ref<const std::string&>();
    if (name == "__sleep") {
      const auto ms = arguments.is_object() ? arguments.value("ms", 0) : 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(ms > 0 ? ms : 0));
      writer->write(answer_line(id, Reply::null()));
      continue;
    }
    writer->write(answer_line(id, invoke_command(name, arguments, context)));
  }

  states.pty.shutdown();
  states.watches.shutdown();
  return 0;
}

}  // namespace app_lib
