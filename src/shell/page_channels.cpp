/*
 * Carries channel messages to the page through a shared PageGate, each sink adding the page it was
 * made for. After close(), post() drops messages and wait_for_room() returns at once.
 */
#include "shell/page_channels.hpp"

#include <utility>

namespace app_lib::shell {

void PageGate::post(std::uint64_t page, std::uint32_t channel_id, const Json& message) {
  const std::lock_guard lock(mutex_);
  if (post_) post_(page, channel_id, message);
}

void PageGate::wait_for_room() {
  std::shared_ptr<PageQueue> room;
  {
    const std::lock_guard lock(mutex_);
    // Copied under the lock but waited on outside it; a sender waiting with the lock held would
    // block close(), whose release() ends the wait.
    room = room_;
  }
  if (room) room->wait_for_room();
}

void PageGate::close() {
  const std::lock_guard lock(mutex_);
  post_ = nullptr;
  if (room_) room_->release();
  room_.reset();
}

namespace {

class PageChannels final : public ChannelSink {
 public:
  PageChannels(std::shared_ptr<PageGate> gate, std::uint64_t page) : gate_(std::move(gate)), page_(page) {}
  void send(std::uint32_t channel_id, const Json& message) override { gate_->post(page_, channel_id, message); }
  void wait_for_room() override { gate_->wait_for_room(); }

 private:
  std::shared_ptr<PageGate> gate_;
  std::uint64_t page_;
};

}  // namespace

std::shared_ptr<ChannelSink> page_channels(std::shared_ptr<PageGate> gate, std::uint64_t page) {
  return std::make_shared<PageChannels>(std::move(gate), page);
}

}  // namespace app_lib::shell
