# The engine layer knows nothing about the game. Each folder is a target; a library's headers stay in
# the folder that wraps it (glm, fmt and the JSON library aside).
qm_library(qm_math DIRS engine/math DEPS glm::glm fmt::fmt)
target_compile_definitions(qm_math PUBLIC GLM_FORCE_CTOR_INIT GLM_ENABLE_EXPERIMENTAL GLM_FORCE_SILENT_WARNINGS)

qm_library(qm_system DIRS engine/system DEPS qm_math fmt::fmt Threads::Threads
  PRIVATE_DEPS nlohmann_json::nlohmann_json)
# Where the source tree keeps its assets, the last place the program looks for them.
target_compile_definitions(qm_system PRIVATE QM_SOURCE_ASSETS="${PROJECT_SOURCE_DIR}/assets")

qm_library(qm_scene DIRS engine/scene DEPS qm_system)

# Meshes, materials, cameras, lights and the window (OpenGL through epoxy; SDL or surfaceless EGL).
pkg_check_modules(QM_PICTURE REQUIRED IMPORTED_TARGET sdl2 epoxy egl x11 freetype2 stb)
qm_library(qm_render DIRS engine/render DEPS qm_scene PRIVATE_DEPS PkgConfig::QM_PICTURE)

# Bodies, colliders, joints and queries: the only home of Bullet.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
qm_library(qm_physics DIRS engine/physics DEPS qm_scene PRIVATE_DEPS PkgConfig::BULLET)

# HTTPS requests, crypto and UDP sockets. curl's and OpenSSL's headers stay in this folder's sources.
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
qm_library(qm_net DIRS engine/net DEPS qm_system PRIVATE_DEPS CURL::libcurl OpenSSL::SSL OpenSSL::Crypto)

# Sound: OpenAL Soft mixes through its loopback device, SDL plays the mix, Opus codes voice.
pkg_check_modules(QM_SOUND REQUIRED IMPORTED_TARGET openal opus sdl2)
qm_library(qm_audio DIRS engine/audio DEPS qm_scene PRIVATE_DEPS PkgConfig::QM_SOUND)

# Networked objects, variables and remote calls over UDP (the only home of ENet).
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
qm_library(qm_replication DIRS engine/replication DEPS qm_scene PRIVATE_DEPS PkgConfig::ENET)

# Head and hand devices (desktop and scripted; the headset runtime has its own folder) and the
# input actions read from them.
qm_library(qm_tracking DIRS engine/tracking DEPS qm_scene qm_render)

# Grabbing, locomotion, the play space and the walking capsule.
qm_library(qm_interaction DIRS engine/interaction DEPS qm_tracking qm_physics)

# The headset: the OpenXR device behind the tracking interface, its frames and eye images. The
# loader finds the runtime; the picture is shared through a GLX context.
pkg_check_modules(QM_HEADSET REQUIRED IMPORTED_TARGET openxr x11 epoxy)
qm_library(qm_xr DIRS engine/xr DEPS qm_tracking qm_render PRIVATE_DEPS PkgConfig::QM_HEADSET)

# The flat interface drawn over the window (the only home of Dear ImGui and its SDL and OpenGL 3 back ends).
pkg_check_modules(QM_GUI REQUIRED IMPORTED_TARGET imgui sdl2 epoxy)
qm_library(qm_gui DIRS engine/gui DEPS qm_render PRIVATE_DEPS PkgConfig::QM_GUI)

# Particles that strike the world: the sweep needs both the particle systems and the physics queries.
qm_library(qm_particles DIRS engine/particles DEPS qm_render qm_physics)
