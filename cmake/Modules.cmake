# Engine layer: one library per folder of src/platform. The libraries SDL, Box2D, pugixml and
# nlohmann-json are private to the engine libraries that use them: no header of src/platform
# includes one (RenderTypes.h and Xml.h name their types by declaration only), so the game's
# modules get neither their headers nor their include folders.
game_module(eng_core src/platform/core)
target_link_libraries(eng_core PRIVATE nlohmann_json::nlohmann_json SDL2::SDL2)
game_module(eng_render src/platform/render eng_core)
target_link_libraries(eng_render PRIVATE SDL2_image::SDL2_image SDL2_ttf::SDL2_ttf SDL2::SDL2)
game_module(eng_audio src/platform/audio eng_core)
target_link_libraries(eng_audio PRIVATE SDL2_mixer::SDL2_mixer SDL2::SDL2)
game_module(eng_physics src/platform/physics eng_core)
target_link_libraries(eng_physics PRIVATE box2d::box2d)
game_module(eng_xml src/platform/xml eng_core)
target_link_libraries(eng_xml PRIVATE pugixml::pugixml)
game_module(eng_tween src/platform/tween eng_core)
game_module(eng_scene src/platform/scene eng_core eng_render eng_audio eng_physics eng_tween)
target_link_libraries(eng_scene PRIVATE nlohmann_json::nlohmann_json SDL2::SDL2)
game_module(eng_ads src/platform/ads eng_core)

# Game code.
game_module(game_data src/data eng_core eng_xml eng_render)
game_module(game_audio src/audio eng_scene)
game_module(game_core src/core game_data game_audio eng_scene)
game_module(game_ui src/ui game_core)
game_module(game_scenes src/scenes game_ui)
# The parents' corner shows the version.
target_compile_definitions(game_scenes PRIVATE GAME_VERSION="${PROJECT_VERSION}")
game_module(game_ads src/ads game_scenes eng_ads)
# The advertisement's game identifier is a build setting, never a constant in the code.
if(NOT GAME_ADS_ID MATCHES "^[0-9][0-9][0-9][0-9][0-9][0-9][0-9]$")
  message(FATAL_ERROR "GAME_ADS_ID must be seven decimal digits, got '${GAME_ADS_ID}'")
endif()
target_compile_definitions(game_ads PUBLIC GAME_ADS_ENABLED=$<BOOL:${GAME_ADS}> GAME_ADS_ID="${GAME_ADS_ID}")
# The game controller and the camera controller refer to each other: one library. It registers
# the advertisement's components with the rest, so it sits over the advertisement's library.
game_module(game_play "src/game;src/input" game_ads game_scenes eng_ads)
# A player made of injected touches: the --autoplay demo and the tests' play-throughs.
game_module(game_bot src/bot game_play)

game_module_tree(doctor src/app doctor_srcs doctor_root)
# The browser's raster worker is a program of its own (cmake/Web.cmake).
list(FILTER doctor_srcs EXCLUDE REGEX "/raster_worker\\.cpp$")
add_executable(doctor ${doctor_srcs})
target_include_directories(doctor PRIVATE "${doctor_root}")
target_link_libraries(doctor PRIVATE game_bot game_play nlohmann_json::nlohmann_json game_warnings)
add_dependencies(doctor check_layers)
set_target_properties(doctor PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/src/app")
if(EMSCRIPTEN)
  game_web_app(doctor)
endif()

# The game's modules and the entry point find the engine's libraries nowhere, not even in the
# system's include folder.
foreach(module game_data game_audio game_core game_ui game_scenes game_ads game_play game_bot doctor)
  target_include_directories(${module} BEFORE PRIVATE "${GAME_ENGINE_ONLY}")
endforeach()
