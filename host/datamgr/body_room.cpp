#include "host/datamgr/body_room.h"

#include <utility>

namespace zel {

bool BodyRoom::Full() const {
  std::lock_guard lock(mutex_);
  return held_ >= bound_ && whole_bodies_ > 0;
}

void BodyRoom::SetOnFreed(std::function<void()> on_freed) {
  std::lock_guard lock(mutex_);
  on_freed_ = std::move(on_freed);
}

BodyRoom::Charge::~Charge() {
  std::lock_guard lock(room_->mutex_);
  room_->held_ -= bytes_;
  if (whole_) --room_->whole_bodies_;
  // Under the lock, so that the transport cannot take the callable away while it runs.
  if (room_->on_freed_) room_->on_freed_();
}

void BodyRoom::Charge::Add(size_t bytes) {
  std::lock_guard lock(room_->mutex_);
  room_->held_ += bytes;
  bytes_ += bytes;
}

void BodyRoom::Charge::MarkWhole() {
  std::lock_guard lock(room_->mutex_);
  if (!whole_) ++room_->whole_bodies_;
  whole_ = true;
}

}  // namespace zel
