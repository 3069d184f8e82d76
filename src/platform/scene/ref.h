#pragma once
// Checked references. Every scene object and component carries a liveness token; a Ref<T> keeps
// the token, so once its target is destroyed the ref reads as gone instead of dangling.
#include <memory>

namespace fw {

struct LiveToken {
  bool alive = true;
};

class Tracked {
 public:
  Tracked() : token_(std::make_shared<LiveToken>()) {}
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() { token_->alive = false; }
  // False from the moment the object is destroyed (memory may still be held until the frame ends).
  // Kept here as well as in the token: asked in every per-frame loop.
  bool isAlive() const { return alive_; }
  const std::shared_ptr<LiveToken>& liveToken() const { return token_; }

 protected:
  friend class Scene;
  void markGone() {
    token_->alive = false;
    alive_ = false;
  }

 private:
  std::shared_ptr<LiveToken> token_;
  bool alive_ = true;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { reset(p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : ptr_(o.getUnchecked()), token_(o.token()) {}

  void reset(T* p = nullptr) {
    ptr_ = p;
    token_ = p ? static_cast<const Tracked*>(p)->liveToken() : nullptr;
  }
  T* get() const { return (token_ && token_->alive) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

  T* getUnchecked() const { return ptr_; }
  const std::shared_ptr<LiveToken>& token() const { return token_; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LiveToken> token_;
};

}  // namespace fw
