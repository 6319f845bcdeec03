# The rules: configuration, wire records, geometry, the pose solver, the combat model and validation.
# They link no scene, physics, graphics or network, and take the time as an argument.
set(QM_RULES_DIRS
  game/core game/config game/net game/net/records game/net/tracking game/body/pose
  game/combat game/server/validation game/server/rulings game/session/rulings game/player/rulings
  game/weapons/rulings game/phys/rulings)
qm_library(qm_rules DIRS ${QM_RULES_DIRS} DEPS qm_system PRIVATE_DEPS nlohmann_json::nlohmann_json)

# The character generator runs at build time only: the baker turns its characters into plain arrays
# that the content is built with.
qm_library(qm_character_gen DIRS content/characters/gen DEPS qm_rules)
add_executable(qm_bake_characters ${PROJECT_SOURCE_DIR}/tools/characters/BakeCharacters.cpp)
target_compile_options(qm_bake_characters PRIVATE ${QM_WARNINGS})
target_link_libraries(qm_bake_characters PRIVATE qm_character_gen fmt::fmt)
# Meshing is heavy: the generator is optimised even in debugging builds, so that baking stays quick.
if(TARGET qm_character_gen)
  target_compile_options(qm_character_gen PRIVATE $<$<CONFIG:Debug>:-O2>)
endif()
set(QM_BAKED_CHARACTERS ${PROJECT_BINARY_DIR}/generated/BakedCharacters.cpp)
if(QM_SANITIZE OR QM_TSAN OR QM_FUZZ)
  # A sanitized baker takes minutes over the meshing, and nothing it makes is shipped as code that
  # the sanitizers would watch. The baker is built apart, optimised and plain, from the same sources;
  # that build is asked every time and does nothing when they are unchanged.
  include(ExternalProject)
  set(QM_PLAIN_TOOLS ${PROJECT_BINARY_DIR}/plain-tools)
  set(QM_BAKER ${QM_PLAIN_TOOLS}/qm_bake_characters)
  # The tool build runs beside the main one, which does not share its jobs with it.
  set(QM_TOOL_JOBS 3 CACHE STRING "Parallel jobs of the separate tool build")
  # The plain build takes the project's own warnings, which only g++ knows all of.
  set(QM_PLAIN_CXX ${CMAKE_CXX_COMPILER})
  set(QM_PLAIN_CC ${CMAKE_C_COMPILER})
  if(QM_FUZZ)
    set(QM_PLAIN_CXX g++)
    set(QM_PLAIN_CC gcc)
  endif()
  ExternalProject_Add(qm_plain_baker
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${QM_PLAIN_TOOLS}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DQM_SANITIZE=OFF -DQM_TSAN=OFF -DQM_TESTS=OFF -DQM_BENCH=OFF
               -DCMAKE_CXX_COMPILER=${QM_PLAIN_CXX} -DCMAKE_C_COMPILER=${QM_PLAIN_CC}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${QM_PLAIN_TOOLS} --target qm_bake_characters --parallel ${QM_TOOL_JOBS}
    BUILD_BYPRODUCTS ${QM_BAKER}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
  set(QM_BAKER_DEPENDS qm_plain_baker ${QM_BAKER})
  set_target_properties(qm_bake_characters qm_character_gen PROPERTIES EXCLUDE_FROM_ALL ON)
else()
  set(QM_BAKER $<TARGET_FILE:qm_bake_characters>)
  set(QM_BAKER_DEPENDS qm_bake_characters)
endif()
add_custom_command(OUTPUT ${QM_BAKED_CHARACTERS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated
  COMMAND ${QM_BAKER} ${QM_BAKED_CHARACTERS}
  DEPENDS ${QM_BAKER_DEPENDS}
  COMMENT "Baking the generated characters")
