#include "watcher/file_watch.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/folder_walk.hpp"
#include "core/system_error.hpp"
#include "core/utf8.hpp"
#include "watcher/event_kind.hpp"
#include "watcher/watched_folders.hpp"

namespace app_lib::watcher {
namespace {

Json watch_event(std::string_view kind, std::string_view path) {
  Json json = Json::object();
  json["kind"] = kind;
  json["paths"] = Json::array({support::decode_lossy(path)});
  return json;
}

// Running out of watches or memory makes a watch incomplete; a folder that vanished or cannot be
// entered meanwhile is simply not watched.
bool is_resource_error(int error_number) { return error_number == ENOSPC || error_number == ENOMEM; }

}  // namespace

struct FileWatch::Loop {
  support::UniqueFd inotify;
  bool recursive;
  Channel channel;
  WatchedFolders folders;
  std::unordered_map<std::uint32_t, std::string> moved_away;  // folders renamed away, by cookie

  void send(const Json& message) const {
    try {
      channel.send(message);
    } catch (...) {  // NOLINT(bugprone-empty-catch): undeliverable messages are dropped by design
    }
  }

  // Watches one folder below the root; answers the error number, 0 on success.
  int watch_folder(const std::string& path) {
    const int descriptor =
        inotify_add_watch(inotify.get(), path.c_str(), watched_changes() | IN_ONLYDIR | IN_DONT_FOLLOW);
    if (descriptor < 0) return errno;
    folders.add(descriptor, path);
    return 0;
  }

  // Watches every folder below `folder`; with `report`, what they hold is sent as created. Answers
  // the first resource error met, 0 otherwise.
  int watch_below(const std::string& folder, bool report) {
    int failure = 0;
    support::WalkRules rules{[](const support::FolderEntry&) { return true; }, support::UnreadableFolder::skip_folder};
    support::WalkVisitor visitor{[&](const support::WalkItem& item) {
                                   const std::string path(item.path);
                                   if (const int e = watch_folder(path); is_resource_error(e) && failure == 0)
                                     failure = e;
                                   if (report) send(watch_event("create", path));
                                 },
                                 [] {},
                                 [&](const support::WalkItem& item) {
                                   if (report) send(watch_event("create", item.path));
                                 }};
    (void)support::walk_folder(folder, rules, visitor);
    return failure;
  }

  // A folder that appeared in the tree: watched, and what it already holds reported.
  void adopt_folder(const std::string& path) {
    if (watch_folder(path) == 0) watch_below(path, true);
  }

  void handle(const inotify_event& event) {
    if ((event.mask & IN_Q_OVERFLOW) != 0) {
      Json json = Json::object();
      json["kind"] = "other";
      json["paths"] = Json::array();
      send(json);
      return;
    }
    if ((event.mask & IN_IGNORED) != 0) {
      folders.forget(event.wd);
      return;
    }
    const std::string* folder = folders.path_of(event.wd);
    if (folder == nullptr) return;
    const std::string path =
        event.len > 0 ? support::join_path(*folder, std::string_view(event.name, std::strlen(event.name))) : *folder;
    send(watch_event(watch_event_kind(event.mask), path));
    if (!recursive || (event.mask & IN_ISDIR) == 0) return;
    if ((event.mask & IN_CREATE) != 0) {
      adopt_folder(path);
    } else if ((event.mask & IN_MOVED_FROM) != 0) {
      moved_away[event.cookie] = path;
    } else if ((event.mask & IN_MOVED_TO) != 0) {
      const auto from = moved_away.find(event.cookie);
      if (from != moved_away.end()) {
        folders.move(from->second, path);
        moved_away.erase(from);
      } else {
        adopt_folder(path);
      }
    }
  }

  // Folders renamed away without arriving elsewhere in the tree left it: stop watching them.
  void release_departed() {
    for (const auto& [cookie, path] : moved_away) {
      for (const int descriptor : folders.take_below(path)) inotify_rm_watch(inotify.get(), descriptor);
    }
    moved_away.clear();
  }

  // Handles what can be read now, at most `most` bytes of whole events; answers the bytes handled.
  std::size_t read_batch(std::size_t most) {
    alignas(inotify_event) std::array<char, 65536> buffer;
    const ssize_t n = ::read(inotify.get(), buffer.data(), std::min(most, buffer.size()));
    if (n <= 0) return 0;
    for (ssize_t offset = 0; offset < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
      handle(*event);
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    release_departed();
    return static_cast<std::size_t>(n);
  }

  // Handles the notifications queued when the watch was stopped, and none that come after them:
  // changes that keep coming (or that sending a message causes) cannot hold the stop up.
  void drain_queued() {
    int queued = 0;
    if (ioctl(inotify.get(), FIONREAD, &queued) != 0) return;
    for (auto left = static_cast<std::size_t>(std::max(queued, 0)); left > 0;) {
      const std::size_t handled = read_batch(left);
      if (handled == 0) return;
      left -= std::min(handled, left);
    }
  }

  void run(int stop) {
    while (true) {
      std::array<pollfd, 2> wanted{pollfd{inotify.get(), POLLIN, 0}, pollfd{stop, POLLIN, 0}};
      if (poll(wanted.data(), wanted.size(), -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if ((wanted[1].revents & POLLIN) != 0) {
        drain_queued();
        return;
      }
      if (wanted[0].revents != 0) read_batch(SIZE_MAX);
    }
  }
};

Result<std::unique_ptr<FileWatch>> FileWatch::start(const std::string& path, bool recursive, Channel channel) {
  support::UniqueFd inotify(inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  if (!inotify) return Error{"watcher init failed: " + support::system_error_text(errno)};
  support::UniqueFd stop(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!stop) return Error{"watcher init failed: " + support::system_error_text(errno)};

  auto loop = std::make_unique<Loop>(Loop{std::move(inotify), recursive, std::move(channel), {}, {}});
  const int root = inotify_add_watch(loop->inotify.get(), path.c_str(), watched_changes());
  if (root < 0) return Error{"watch failed: " + support::system_error_text(errno)};
  loop->folders.add(root, path);
  if (recursive) {
    if (const int e = loop->watch_below(path, false)) return Error{"watch failed: " + support::system_error_text(e)};
  }
  auto watch = std::unique_ptr<FileWatch>(new FileWatch(std::move(stop), std::move(loop)));
  try {
    watch->thread_ = std::thread([raw = watch.get()] { raw->loop_->run(raw->stop_.get()); });
  } catch (const std::system_error& failure) {
    return Error{"watcher init failed: " + support::system_error_text(failure.code().value())};
  }
  return watch;
}

FileWatch::FileWatch(support::UniqueFd stop, std::unique_ptr<Loop> loop)
    : stop_(std::move(stop)), loop_(std::move(loop)) {}

FileWatch::~FileWatch() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto ignored = ::write(stop_.get(), &one, sizeof one);
    thread_.join();
  }
}

}  // namespace app_lib::watcher
