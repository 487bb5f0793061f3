/*
 * Pairs posix_spawn_file_actions_init in the constructor with destroy in the destructor; copying
 * is deleted, so each initialised object is destroyed exactly once.
 */
#ifndef PARLO_CORE_UTIL_SPAWNFILEACTIONS_HPP
#define PARLO_CORE_UTIL_SPAWNFILEACTIONS_HPP

#include <spawn.h>

namespace parlo {

// posix_spawn file actions, destroyed once.
class SpawnFileActions {
  public:
    SpawnFileActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;

    // The pointer is valid only while this object lives.
    posix_spawn_file_actions_t* get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_{};
};

}  // namespace parlo

#endif
