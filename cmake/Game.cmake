# The rules: configuration, wire records, geometry, the pose solver, the combat model and validation.
# They link no scene, physics, graphics or network, and take the time as an argument.
set(QM_RULES_DIRS
  game/core game/config game/net game/net/records game/net/tracking game/body/pose
  game/combat game/server/validation game/server/rulings game/session/rulings game/player/rulings
  game/weapons/rulings game/phys/rulings)
qm_library(qm_rules DIRS ${QM_RULES_DIRS} DEPS qm_system PRIVATE_DEPS nlohmann_json::nlohmann_json)

# The game proper: every other folder under game/, components on the engine's scene.
file(GLOB_RECURSE QM_GAME_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/game/*.cpp)
set(QM_GAME_DIRS)
foreach(source IN LISTS QM_GAME_SOURCES)
  get_filename_component(folder ${source} DIRECTORY)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${folder})
  if(NOT folder IN_LIST QM_RULES_DIRS)
    list(APPEND QM_GAME_DIRS ${folder})
  endif()
endforeach()
list(REMOVE_DUPLICATES QM_GAME_DIRS)
get_property(QM_ENGINE_TARGETS GLOBAL PROPERTY QM_ENGINE_TARGETS)
qm_library(qm_game DIRS ${QM_GAME_DIRS} DEPS qm_rules ${QM_ENGINE_TARGETS})

# What an artist would author, as code: every folder under content/.
file(GLOB_RECURSE QM_CONTENT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/content/*.cpp)
set(QM_CONTENT_DIRS content)
foreach(source IN LISTS QM_CONTENT_SOURCES)
  get_filename_component(folder ${source} DIRECTORY)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${folder})
  list(APPEND QM_CONTENT_DIRS ${folder})
endforeach()
list(REMOVE_DUPLICATES QM_CONTENT_DIRS)
qm_library(qm_content DIRS ${QM_CONTENT_DIRS} DEPS qm_game)
