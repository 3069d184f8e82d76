#pragma once
// How level objects recognise the hero. Stand-in until the hero's header lands; then these
// become PlayerDoll::isComponent and PlayerDoll::body.
namespace fw {
class GameObject;
}

namespace fallwise {

class PlayerDoll;

// True while the hero lives and go is its root or one of its body parts.
bool heroOwns(const PlayerDoll* doll, const fw::GameObject* go);
// The hero's torso, or null.
const fw::GameObject* heroTorso(const PlayerDoll* doll);
// The hero's root object, or null.
const fw::GameObject* heroRoot(const PlayerDoll* doll);

}  // namespace fallwise
