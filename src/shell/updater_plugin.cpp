#include "shell/updater_plugin.hpp"

#include <glib.h>

#include <atomic>
#include <charconv>
#include <optional>
#include <utility>

#include "shell/bridge_worker.hpp"
#include "shell/main_thread.hpp"
#include "updater/updater.hpp"

namespace app_lib::shell {

// What a handle of a found update points at.
struct UpdateHandle {
  updater::Release release;
};

// Shared with the jobs: a job's answer is dropped once the plug-in is gone, and its transfer stops.
struct JobState {
  std::atomic<bool> cancel{false};
  bool alive = true;  // main thread only
};

namespace {

constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

std::optional<std::uint32_t> channel_id(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const std::string_view text = value.get_ref<const std::string&>();
  if (!text.starts_with(kChannelPrefix)) return std::nullopt;
  const auto digits = text.substr(kChannelPrefix.size());
  std::uint32_t id = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return id;
}

Json update_record(std::uint32_t rid, const std::string& current_version, const updater::Release& release) {
  Json record = Json::object();
  record["rid"] = rid;
  record["currentVersion"] = current_version;
  record["version"] = release.version;
  record["date"] = release.pub_date ? Json(*release.pub_date) : Json(nullptr);
  record["body"] = release.notes.empty() ? Json(nullptr) : Json(release.notes);
  record["rawJson"] = release.raw;
  return record;
}

// The compiled configuration; a run under --automation may point elsewhere (the tests' own feed).
updater::UpdaterSettings settings_of(const UpdaterHost& host) {
  const auto& config = host.configuration();
  updater::UpdaterSettings settings;
  settings.endpoint = config.updater.endpoints.empty() ? std::string() : config.updater.endpoints.front();
  settings.pubkey = config.updater.pubkey;
  settings.current_version = config.version;
  settings.executable = host.executable_path();
  if (host.automation()) {
    const auto take = [](const char* name, std::string& value) {
      if (const char* text = g_getenv(name); text && *text) value = text;
    };
    take("RUVO_TEST_UPDATER_ENDPOINT", settings.endpoint);
    take("RUVO_TEST_UPDATER_PUBKEY", settings.pubkey);
    take("RUVO_TEST_UPDATER_CA_FILE", settings.ca_file);
  }
  return settings;
}

updater::DownloadEvents progress_messages(const Channel& channel) {
  updater::DownloadEvents events;
  events.started = [channel](std::optional<std::uint64_t> length) {
    Json data = Json::object();
    data["contentLength"] = length ? Json(*length) : Json(nullptr);
    channel.send(Json{{"event", "Started"}, {"data", std::move(data)}});
  };
  events.progress = [channel](std::uint64_t chunk) {
    channel.send(Json{{"event", "Progress"}, {"data", Json{{"chunkLength", chunk}}}});
  };
  events.finished = [channel] { channel.send(Json{{"event", "Finished"}}); };
  return events;
}

}  // namespace

UpdaterPlugin::UpdaterPlugin(UpdaterHost& host) : host_(host), jobs_(std::make_shared<JobState>()) {}

UpdaterPlugin::~UpdaterPlugin() {
  jobs_->alive = false;
  jobs_->cancel = true;
  worker_.reset();  // a transfer in progress stops at its next callback
}

void UpdaterPlugin::call(const std::string& command, const Json& arguments, const Respond& respond) {
  if (command == "check") return check(respond);
  if (command == "download_and_install") return download_and_install(arguments, respond);
  respond(Reply::error("not supported on this platform: plugin:updater|" + command));
}

bool UpdaterPlugin::close(std::uint32_t rid) { return updates_.erase(rid) > 0; }

// Runs `job` on the plug-in's thread; `answer` then runs on the main thread while the plug-in lives.
template <typename Job, typename Answer>
void UpdaterPlugin::in_background(Job job, Answer answer) {
  if (!worker_) worker_ = std::make_unique<BridgeWorker>("ruvo-updater");
  worker_->post([jobs = jobs_, job = std::move(job), answer = std::move(answer)]() mutable {
    auto outcome = job(jobs->cancel);
    run_on_main([jobs, answer = std::move(answer), outcome = std::move(outcome)]() mutable {
      if (jobs->alive) answer(std::move(outcome));
    });
  });
}

void UpdaterPlugin::check(const Respond& respond) {
  in_background(
      [settings = settings_of(host_)](const std::atomic<bool>& cancel) {
        return updater::check_for_update(settings, &cancel);
      },
      [this, respond](Result<std::optional<updater::Release>> outcome) {
        if (!outcome) return respond(Reply::error(outcome.error()));
        if (!outcome.value()) return respond(Reply::null());
        auto handle = std::make_shared<const UpdateHandle>(UpdateHandle{std::move(*outcome.value())});
        const std::uint32_t rid = next_rid_++;
        updates_[rid] = handle;
        respond(Reply::value(update_record(rid, host_.configuration().version, handle->release)));
      });
}

void UpdaterPlugin::download_and_install(const Json& arguments, const Respond& respond) {
  const auto rid_value = arguments.find("rid");
  if (rid_value == arguments.end() || !rid_value->is_number_unsigned())
    return respond(Reply::error("invalid args `rid`: expected a resource id"));
  const std::uint32_t rid = rid_value->get<std::uint32_t>();
  const auto on_event = arguments.find("onEvent");
  const auto channel = on_event == arguments.end() ? std::nullopt : channel_id(*on_event);
  if (!channel) return respond(Reply::error("invalid args `onEvent`: expected a channel"));
  const auto found = updates_.find(rid);
  if (found == updates_.end()) return respond(Reply::error("the update is no longer available; check again"));
  in_background(
      [settings = settings_of(host_), handle = found->second,
       events = progress_messages(Channel(*channel, host_.page_channels()))](const std::atomic<bool>& cancel) {
        return updater::download_and_install(settings, handle->release, events, &cancel);
      },
      [respond](Status outcome) { respond(outcome ? Reply::null() : Reply::error(outcome.error())); });
}

}  // namespace app_lib::shell
