# The engine layer knows nothing about the game. Each folder is a target; a library's headers stay in
# the folder that wraps it (glm, fmt and the JSON library aside).
qm_library(qm_math DIRS engine/math DEPS glm::glm fmt::fmt)
target_compile_definitions(qm_math PUBLIC GLM_FORCE_CTOR_INIT GLM_ENABLE_EXPERIMENTAL GLM_FORCE_SILENT_WARNINGS)

qm_library(qm_system DIRS engine/system DEPS qm_math fmt::fmt Threads::Threads
  PRIVATE_DEPS nlohmann_json::nlohmann_json)
# Where the source tree keeps its assets, the last place the program looks for them.
target_compile_definitions(qm_system PRIVATE QM_SOURCE_ASSETS="${PROJECT_SOURCE_DIR}/assets")

qm_library(qm_scene DIRS engine/scene DEPS qm_system)

# Networked objects, variables and remote calls over UDP (the only home of ENet).
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
qm_library(qm_replication DIRS engine/replication DEPS qm_scene PRIVATE_DEPS PkgConfig::ENET)
