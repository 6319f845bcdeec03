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
# The character generator runs at build time only: the baker turns its characters into plain arrays
# that the content is built with.
list(REMOVE_ITEM QM_CONTENT_DIRS content/characters/gen)
qm_library(qm_character_gen DIRS content/characters/gen DEPS qm_rules)
add_executable(qm_bake_characters ${PROJECT_SOURCE_DIR}/tools/characters/BakeCharacters.cpp)
target_compile_options(qm_bake_characters PRIVATE ${QM_WARNINGS})
target_link_libraries(qm_bake_characters PRIVATE qm_character_gen fmt::fmt)
# Meshing is heavy: the generator is optimised even in debugging builds, so that baking stays quick.
if(TARGET qm_character_gen)
  target_compile_options(qm_character_gen PRIVATE $<$<CONFIG:Debug>:-O2>)
endif()
set(QM_BAKED_CHARACTERS ${PROJECT_BINARY_DIR}/generated/BakedCharacters.cpp)
add_custom_command(OUTPUT ${QM_BAKED_CHARACTERS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated
  COMMAND qm_bake_characters ${QM_BAKED_CHARACTERS}
  DEPENDS qm_bake_characters
  COMMENT "Baking the generated characters")
qm_library(qm_content DIRS ${QM_CONTENT_DIRS} DEPS qm_game)
target_sources(qm_content PRIVATE ${QM_BAKED_CHARACTERS})
