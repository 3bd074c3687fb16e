/*
 * Runs update checks and installs for the page without blocking the main loop. `check` fetches
 * release data on a worker thread, then stores a found release in the resource table and answers
 * its id; `download_and_install` takes that id back, so a check must come first. Both go through
 * `in_background`, which runs the job on the worker and the answer on the main thread. The shared
 * `JobState` outlives the plug-in for as long as a job or answer holds it, and tells them that the
 * plug-in is gone.
 */
#include "shell/updater_plugin.hpp"

#include <glib.h>

#include <atomic>
#include <optional>
#include <utility>

#include "core/channel.hpp"
#include "shell/bridge_worker.hpp"
#include "shell/main_thread.hpp"
#include "updater/updater.hpp"

namespace app_lib::shell {
namespace {

// What a handle of a found update points at.
class UpdateResource final : public Resource {
 public:
  explicit UpdateResource(updater::Release found) : release(std::move(found)) {}
  const updater::Release release;
};

// Shared with the jobs: a job's answer is dropped once the plug-in is gone, and the transfer stops.
struct JobState {
  // Atomic because the main thread sets it while a job on the worker reads it.
  std::atomic<bool> cancel{false};
  bool alive = true;  // main thread only
};

std::optional<std::uint32_t> channel_id(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  return parse_channel_reference(value.get_ref<const std::string&>());
}

Json update_record(std::uint32_t rid, const std::string& current_version, const updater::Release& release) {
  Json record = Json::object();
  record["rid"] = rid;
  record["currentVersion"] = current_version;
  record["version"] = release.version;
  // A missing date and empty notes both reach the page as null, so it need not tell an empty
  // string from none.
  record["date"] = release.pub_date ? Json(*release.pub_date) : Json(nullptr);
  record["body"] = release.notes.empty() ? Json(nullptr) : Json(release.notes);
  record["rawJson"] = release.raw;
  return record;
}

// Each closure holds its own copy of the channel, so the events stay usable after the call that
// made them has returned.
updater::DownloadEvents progress_messages(const Channel& channel) {
  updater::DownloadEvents events;
  events.started = [channel](std::optional<std::uint64_t> length) {
    Json data = Json::object();
    // The length is optional; null tells the page that the total size is unknown.
    data["contentLength"] = length ? Json(*length) : Json(nullptr);
    channel.send(Json{{"event", "Started"}, {"data", std::move(data)}});
  };
  events.progress = [channel](std::uint64_t chunk) {
    channel.send(Json{{"event", "Progress"}, {"data", Json{{"chunkLength", chunk}}}});
  };
  events.finished = [channel] { channel.send(Json{{"event", "Finished"}}); };
  return events;
}

class UpdaterPlugin final : public Plugin {
 public:
  explicit UpdaterPlugin(PluginHost& host) : host_(host), jobs_(std::make_shared<JobState>()) {}
  ~UpdaterPlugin() override {
    // Clearing `alive` makes answers already queued for the main thread do nothing, and `cancel`
    // must be set before the worker is dropped so that a running job can see it.
    jobs_->alive = false;
    jobs_->cancel = true;
    worker_.reset();  // a transfer in progress stops at its next callback
  }

  void call(const PluginCall& call) override {
    if (call.command == "check") return check(call);
    if (call.command == "download_and_install") return download_and_install(call);
    answer_not_supported(call);
  }

 private:
  // The compiled configuration; a run under --automation may point elsewhere (the tests' own feed).
  updater::UpdaterSettings settings() const {
    const auto& config = host_.config();
    updater::UpdaterSettings settings;
    // Only the first configured endpoint is used; with none configured the endpoint is empty.
    settings.endpoint = config.updater.endpoints.empty() ? std::string() : config.updater.endpoints.front();
    settings.pubkey = config.updater.pubkey;
    settings.current_version = config.version;
    settings.executable = host_.executable_path();
    // The environment is consulted only in an automation run, and an unset or empty variable
    // leaves the configured value as it is.
    if (host_.automation()) {
      const auto take = [](const char* name, std::string& value) {
        if (const char* text = g_getenv(name); text && *text) value = text;
      };
      take("RUVO_TEST_UPDATER_ENDPOINT", settings.endpoint);
      take("RUVO_TEST_UPDATER_PUBKEY", settings.pubkey);
      take("RUVO_TEST_UPDATER_CA_FILE", settings.ca_file);
    }
    return settings;
  }

  // Runs `job` on the plug-in's thread; `answer` then runs on the main thread while the plug-in lives.
  template <typename Job, typename Answer>
  void in_background(Job job, Answer answer) {
    // The worker starts with the first job, so a session that never checks for updates gets no
    // thread.
    if (!worker_) worker_ = std::make_unique<BridgeWorker>("ruvo-updater");
    // The closure owns `jobs`, so the `cancel` flag handed to the job stays valid even if the
    // plug-in is destroyed meanwhile.
    worker_->post([jobs = jobs_, job = std::move(job), answer = std::move(answer)]() mutable {
      auto outcome = job(jobs->cancel);
      run_on_main([jobs, answer = std::move(answer), outcome = std::move(outcome)]() mutable {
        // Answers may use `this`, so they run only while the plug-in lives. Test and destructor
        // are both on the main thread, so `alive` cannot change in between.
        if (jobs->alive) answer(std::move(outcome));
      });
    });
  }

  void check(const PluginCall& call) {
    // The settings are gathered here, on the calling thread, and moved into the job, which
    // therefore never touches the host.
    in_background([settings = settings()](const std::atomic<bool>& cancel) {
      return updater::check_for_update(settings, &cancel);
    },
                  [this, respond = call.respond](Result<std::optional<updater::Release>> outcome) {
                    // Three outcomes reach the page: an error, null when there is no update, or a
                    // record with the id of the one found.
                    if (!outcome) return respond(Reply::error(outcome.error()));
                    if (!outcome.value()) return respond(Reply::null());
                    // The release moves into the resource, so the record below must be built from
                    // `resource->release`, not from `outcome`.
                    auto resource = std::make_shared<UpdateResource>(std::move(*outcome.value()));
                    const std::uint32_t rid = host_.resources().add(resource);
                    respond(Reply::value(update_record(rid, host_.config().version, resource->release)));
                  });
  }

  void download_and_install(const PluginCall& call) {
    const auto rid = read_rid(call.arguments);
    if (!rid) return call.respond(Reply::error(rid.error()));
    const auto on_event = call.arguments.find("onEvent");
    const auto channel = on_event == call.arguments.end() ? std::nullopt : channel_id(*on_event);
    if (!channel) return call.respond(Reply::error("invalid args `onEvent`: expected a channel"));
    const auto update = host_.resources().get<UpdateResource>(rid.value());
    // The id may have been closed since the check, or may belong to another kind of resource.
    if (!update) return call.respond(Reply::error("the update is no longer available; check again"));

    in_background(
        [settings = settings(), update,
         events = progress_messages(Channel(*channel, host_.page_channels()))](const std::atomic<bool>& cancel) {
          return updater::download_and_install(settings, update->release, events, &cancel);
        },
        [respond = call.respond](Status outcome) {
          respond(outcome ? Reply::null() : Reply::error(outcome.error()));
        });
  }

  PluginHost& host_;
  std::shared_ptr<JobState> jobs_;
  std::unique_ptr<BridgeWorker> worker_;
};

}  // namespace

std::unique_ptr<Plugin> make_updater_plugin(PluginHost& host) { return std::make_unique<UpdaterPlugin>(host); }

}  // namespace app_lib::shell
