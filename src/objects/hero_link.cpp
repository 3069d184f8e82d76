/*
 * Finds the hero's root through the LevelManager singleton and answers ownership and torso queries
 * from it. The doll serves only as a null check.
 */
#include "objects/hero_link.h"

#include "core/level_manager.h"
#include "platform/scene/game_object.h"

namespace fallwise {

// Stand-in: the level manager's published hero root and everything below it.
bool heroOwns(const PlayerDoll* doll, const fw::GameObject* go) {
  const fw::GameObject* root = heroRoot(doll);
  // Climbs from go through its parents, so the root itself counts; a null go or root gives false.
  for (const fw::Transform* t = go ? &go->transform() : nullptr; root && t; t = t->parent())
    if (&t->gameObject() == root) return true;
  return false;
}

const fw::GameObject* heroTorso(const PlayerDoll* doll) {
  const fw::GameObject* root = heroRoot(doll);
  return root ? root->find("Torso") : nullptr;
}

const fw::GameObject* heroRoot(const PlayerDoll* doll) {
  if (!doll || !LevelManager::instance) return nullptr;
  return LevelManager::instance->player.get();
}

}  // namespace fallwise
