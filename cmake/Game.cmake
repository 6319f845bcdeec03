# The rules: configuration, wire records, geometry, the pose solver and later the combat model.
# They link no scene, physics, graphics or network, and take the time as an argument.
qm_library(qm_rules
  DIRS game/core game/config game/net game/net/records game/body/pose game/combat game/server/validation
       game/net/tracking
  DEPS qm_system
  PRIVATE_DEPS nlohmann_json::nlohmann_json)

# The game proper: components on the engine's scene.
qm_library(qm_game DIRS game/core/startup game/session game/feedback game/player
  DEPS qm_rules qm_scene qm_physics qm_audio qm_render qm_tracking qm_interaction)

# What an artist would author, as code.
qm_library(qm_content DIRS content DEPS qm_game)
