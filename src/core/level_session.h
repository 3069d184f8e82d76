#pragma once
// What one level scene knows about itself (its level manager, the hero, the exit, the side
// gravity pulls to, how the level ended) and the events components wait for instead of polling
// or queueing work on the level manager. One per scene: LevelSession::of(scene()).
//
// Subscribing, usually in awake():
//
//   void Spring::awake() {
//     LevelSession& level = LevelSession::of(scene());
//     level.onHeroReady(this, [this](const LevelSession::Hero& h) { doll = h.doll; });
//     level.onGravityChanged(this, [this](GravityDirection d) { turnTo(d); });
//     level.onFail(this, [this] { freeze(); });
//   }
//
// - The first argument owns the subscription, like a Ref: once it is destroyed it is never
//   called. There is no unsubscribe.
// - An event that has already happened calls a new subscriber at once, with its latest value,
//   before the subscribe call returns. So the order in which the scene's components wake does
//   not matter.
// - Subscribers run in the order they subscribed. One that throws is logged; the rest still run.
// - The events, in the order a level raises them:
//     onStarted(LevelManager&)  the level manager's start-up reached the point where the level's
//                               objects join in (its physics controller is set up)
//     onHeroReady(const Hero&)  the chosen hero is in place (never the placeholder); raised
//                               before the start gravity is applied to it
//     onGravityChanged(d)       every accepted direction change (d is never repeated twice in a
//                               row except when the hero arrives and the start side is reapplied)
//     onWin()                   the hero's torso reached the exit (the win menu follows later)
//     onFail()                  the hero was killed (the fail menu follows later)
//     onCheckpoint()            a data disk stored the level's state
// - A hazard or goal ends the level with heroKilled() / heroReachedExit(); the level manager runs
//   its outcome flow and raises onFail / onWin.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/gravity_direction.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene.h"

namespace fw {
class GameObject;
}

namespace fallwise {

class LevelManager;
class PhysicsController;
class PlayerDoll;
class PlayerEvents;

// One event: guarded subscribers, and the latest value for those who come late.
template <class... A>
class LevelEvent {
 public:
  using Fn = std::function<void(const A&...)>;

  explicit LevelEvent(const char* name) : name_(name) {}

  void subscribe(const fw::Tracked* owner, Fn fn) {
    if (!owner || !owner->isAlive() || !fn) return;
    subs_.push_back({owner->liveToken(), fn});
    if (last_) call(subs_.back().token, fn, *last_);
  }

  void raise(const A&... a) {
    last_.emplace(a...);
    // Late subscribers added by a callback were called at once with this value already.
    const size_t n = subs_.size();
    ++raising_;
    for (size_t i = 0; i < n; ++i) {
      std::shared_ptr<fw::LiveToken> token = subs_[i].token;
      Fn fn = subs_[i].fn;
      call(token, fn, *last_);
    }
    if (--raising_ == 0) std::erase_if(subs_, [](const Sub& s) { return !s.token->alive; });
  }

  bool happened() const { return last_.has_value(); }

 private:
  struct Sub {
    std::shared_ptr<fw::LiveToken> token;
    Fn fn;
  };
  void call(const std::shared_ptr<fw::LiveToken>& token, const Fn& fn, const std::tuple<A...>& args) {
    if (!token->alive) return;
    try {
      std::apply(fn, args);
    } catch (const std::exception& e) {
      failed(e.what());
    } catch (...) {
      failed("unknown error");
    }
  }
  void failed(const char* what) const;

  const char* name_;
  std::vector<Sub> subs_;
  std::optional<std::tuple<A...>> last_;
  int raising_ = 0;
};

// Logs a subscriber that threw (kept out of the template so the header stays light).
void logLevelEventFailure(const char* event, const char* what);

template <class... A>
void LevelEvent<A...>::failed(const char* what) const {
  logLevelEventFailure(name_, what);
}

class LevelSession : public fw::SceneService {
 public:
  enum class Outcome { Playing, Won, Failed };

  struct Hero {
    fw::Ref<fw::GameObject> player;  // the hero's root object
    fw::Ref<PlayerDoll> doll;
    fw::Ref<PlayerEvents> events;
  };

  explicit LevelSession(fw::Scene&) {}

  static LevelSession& of(fw::Scene& scene) { return scene.service<LevelSession>(); }

  // ---- facts ---------------------------------------------------------------------------------
  LevelManager* manager() const;  // none before start-up, or once it is destroyed
  PhysicsController* physics() const;
  bool started() const { return started_.happened(); }
  const Hero& hero() const { return hero_; }
  PlayerDoll* heroDoll() const;
  // go is the live hero's root or one of its body parts.
  bool isHero(const fw::GameObject* go) const;
  fw::GameObject* exit() const { return exit_.get(); }
  // The last accepted direction; Zero until the level's start-up turns gravity.
  GravityDirection gravity() const { return gravity_; }
  Outcome outcome() const { return outcome_; }

  // ---- events --------------------------------------------------------------------------------
  void onStarted(const fw::Tracked* owner, std::function<void(LevelManager&)> fn);
  void onHeroReady(const fw::Tracked* owner, std::function<void(const Hero&)> fn) {
    heroReady_.subscribe(owner, std::move(fn));
  }
  void onGravityChanged(const fw::Tracked* owner, std::function<void(const GravityDirection&)> fn) {
    gravityChanged_.subscribe(owner, std::move(fn));
  }
  void onWin(const fw::Tracked* owner, std::function<void()> fn) { win_.subscribe(owner, std::move(fn)); }
  void onFail(const fw::Tracked* owner, std::function<void()> fn) { fail_.subscribe(owner, std::move(fn)); }
  void onCheckpoint(const fw::Tracked* owner, std::function<void()> fn) {
    checkpoint_.subscribe(owner, std::move(fn));
  }

  // ---- outcome requests (forwarded to the level manager; nothing without one) -----------------
  void heroKilled();
  void heroReachedExit();

  // ---- raised by the level manager only ------------------------------------------------------
  void raiseStarted(LevelManager& manager);
  void raiseHeroReady(const Hero& hero);
  void raiseGravityChanged(GravityDirection d);
  void raiseWin();
  void raiseFail();
  void raiseCheckpoint();
  void setExit(fw::GameObject* exit);

 private:
  fw::Ref<LevelManager> manager_;
  Hero hero_;
  fw::Ref<fw::GameObject> exit_;
  GravityDirection gravity_ = GravityDirection::Zero;
  Outcome outcome_ = Outcome::Playing;

  LevelEvent<> started_{"started"};
  LevelEvent<Hero> heroReady_{"heroReady"};
  LevelEvent<GravityDirection> gravityChanged_{"gravityChanged"};
  LevelEvent<> win_{"win"};
  LevelEvent<> fail_{"fail"};
  LevelEvent<> checkpoint_{"checkpoint"};
};

}  // namespace fallwise
