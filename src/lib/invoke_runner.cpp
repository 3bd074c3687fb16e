#include "lib/invoke_runner.hpp"

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "lib/dispatch.hpp"
#include "lib/state_objects.hpp"
#include "core/base64.hpp"
#include "core/json.hpp"
#include "shell/bridge_worker.hpp"

namespace app_lib {
namespace {

// Writes whole lines; channel messages come from other threads.
class LineWriter {
 public:
  explicit LineWriter(std::ostream& output) : output_(output) {}
  void write(const Json& line) { write_text({to_json_text(line)}); }
  // One line of the pieces given, written at once.
  void write_text(std::initializer_list<std::string_view> pieces) {
    const std::lock_guard lock(mutex_);
    for (const std::string_view piece : pieces) output_ << piece;
    output_ << '\n';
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
  std::atomic<bool> quit_{false};
};

// A value's text goes into the line as it is: a large answer is not parsed and written again.
void write_answer(LineWriter& writer, const Json& id, Reply reply) {
  if (reply.is_value()) {
    const std::string value = std::move(reply).take_json_text();
    writer.write_text({"{\"id\":", to_json_text(id), ",\"ok\":", value, "}"});
    return;
  }
  Json line = Json::object();
  line["id"] = id;
  if (reply.is_bytes()) {
    line["bytes"] = support::base64_encode(reply.raw());
  } else {
    line["err"] = reply.error_text();
  }
  writer.write(line);
}

Json error_line(const Json& id, const std::string& text) {
  Json line = Json::object();
  line["id"] = id;
  line["err"] = text;
  return line;
}

// How long `__sleep` waits: "ms" when it is a whole number (none or a negative one waits not at
// all); none when it is anything else.
std::optional<std::chrono::milliseconds> sleep_milliseconds(const Json& arguments) {
  if (!arguments.is_object()) return std::chrono::milliseconds(0);
  const auto ms = arguments.find("ms");
  if (ms == arguments.end()) return std::chrono::milliseconds(0);
  if (ms->is_number_unsigned()) {
    const auto most = static_cast<std::uint64_t>(std::chrono::milliseconds::max().count());
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::min(ms->get<std::uint64_t>(), most)));
  }
  if (ms->is_number_integer()) return std::chrono::milliseconds(std::max<std::int64_t>(ms->get<std::int64_t>(), 0));
  return std::nullopt;
}

}  // namespace

int run_invoke(std::istream& input, std::ostream& output) {
  auto writer = std::make_shared<LineWriter>(output);
  RunnerApp app;
  StateObjects states;
  CallContext context{states, app, std::make_shared<RunnerChannels>(writer)};
  // The app's two lanes: whatever is not a search or a replace is answered in the order it came.
  shell::BridgeLanes lanes;
  const auto answer_in_order = [&](Json line) { lanes.post(shell::Lane::main, [&, line] { writer->write(line); }); };
  // Reading flushes a tied output stream, outside the writer's lock, while the lanes write to it.
  std::ostream* const tied = input.tie(nullptr);

  std::string text;
  while (!app.quit_requested() && std::getline(input, text)) {
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    Json request = Json::parse(text, nullptr, false);
    if (request.is_discarded() || !request.is_object()) {
      answer_in_order(error_line(nullptr, "invalid request: expected one JSON object per line"));
      continue;
    }
    Json id = request.contains("id") ? request["id"] : Json(nullptr);
    const auto cmd = request.find("cmd");
    if (cmd == request.end() || !cmd->is_string()) {
      answer_in_order(error_line(id, "invalid request: missing string \"cmd\""));
      continue;
    }
    Json arguments = request.contains("args") ? std::move(request["args"]) : Json::object();
    std::string name = cmd->get<std::string>();
    if (name == "__sleep") {
      const auto ms = sleep_milliseconds(arguments);
      if (!ms) {
        answer_in_order(error_line(id, "invalid request: \"ms\" must be a whole number of milliseconds"));
        continue;
      }
      lanes.post(shell::Lane::main, [&, id, ms] {
        std::this_thread::sleep_for(*ms);
        write_answer(*writer, id, Reply::null());
      });
      continue;
    }
    const shell::Lane lane = arrive_command(name, states);
    const bool quits = name == "quit_app";
    lanes.post(lane, [&, id = std::move(id), name = std::move(name), arguments = std::move(arguments)] {
      write_answer(*writer, id, invoke_command(name, arguments, context));
    });
    if (quits) {
      // Quitting waits for no search: a search running or waiting stops and answers what it found.
      states.ruvo.searches.close();
      lanes.drain();
    }
  }

  lanes.drain();
  input.tie(tied);
  states.pty.shutdown();
  states.watches.shutdown();
  return 0;
}

}  // namespace app_lib
