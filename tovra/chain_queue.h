// A bounded queue between the decoding, filtering and encoding threads. Push blocks while the
// queue is full; Close lets the consumer drain what is left; Abort wakes everybody and drops
// the rest. A waiting side is woken only once the queue is half full (or half empty) again, so
// that threads sharing one core hand over frames in batches rather than one at a time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace tovra {

template <class T>
class BoundedQueue {
 public:
  explicit BoundedQueue(size_t capacity)
      : capacity_(capacity ? capacity : 1), batch_((capacity_ + 1) / 2) {}

  // False when the queue was aborted (the item is dropped).
  bool Push(T item) {
    std::unique_lock lock(mutex_);
    if (!aborted_ && items_.size() >= capacity_) {
      ++waitingPushers_;
      notFull_.wait(lock, [&] { return aborted_ || items_.size() < capacity_; });
      --waitingPushers_;
    }
    if (aborted_ || closed_) return false;
    items_.push_back(std::move(item));
    const bool wake = waitingPoppers_ > 0 && items_.size() >= batch_;
    lock.unlock();  // the woken side finds the lock free
    if (wake) notEmpty_.notify_one();
    return true;
  }

  // The next item; nullopt once the queue is closed and empty, or aborted.
  std::optional<T> Pop() {
    std::unique_lock lock(mutex_);
    if (!aborted_ && !closed_ && items_.empty()) {
      ++waitingPoppers_;
      notEmpty_.wait(lock, [&] { return aborted_ || closed_ || items_.size() >= batch_; });
      --waitingPoppers_;
    }
    if (aborted_ || items_.empty()) return std::nullopt;
    T item = std::move(items_.front());
    items_.pop_front();
    const bool wake = waitingPushers_ > 0 && capacity_ - items_.size() >= batch_;
    lock.unlock();
    if (wake) notFull_.notify_one();
    return item;
  }

  void Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    notEmpty_.notify_all();
    notFull_.notify_all();
  }

  void Abort() {
    std::lock_guard lock(mutex_);
    aborted_ = true;
    items_.clear();
    notEmpty_.notify_all();
    notFull_.notify_all();
  }

  bool aborted() const {
    std::lock_guard lock(mutex_);
    return aborted_;
  }

 private:
  const size_t capacity_;
  const size_t batch_;  // items pushed (or room made) before a waiting side is woken
  size_t waitingPushers_ = 0;
  size_t waitingPoppers_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable notEmpty_;
  std::condition_variable notFull_;
  std::deque<T> items_;
  bool closed_ = false;
  bool aborted_ = false;
};

}  // namespace tovra
