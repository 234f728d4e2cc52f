# Engine layer: one library per folder of src/platform.
game_module(eng_core src/platform/core nlohmann_json::nlohmann_json SDL2::SDL2)
game_module(eng_render src/platform/render eng_core SDL2_image::SDL2_image SDL2_ttf::SDL2_ttf SDL2::SDL2)
game_module(eng_audio src/platform/audio eng_core SDL2_mixer::SDL2_mixer SDL2::SDL2)
game_module(eng_physics src/platform/physics eng_core box2d::box2d)
game_module(eng_xml src/platform/xml eng_core pugixml::pugixml)
game_module(eng_tween src/platform/tween eng_core)
game_module(eng_scene src/platform/scene eng_core eng_render eng_audio eng_physics eng_tween)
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

add_executable(doctor src/app/main.cpp)
target_link_libraries(doctor PRIVATE game_bot game_play game_warnings)
set_target_properties(doctor PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/src/app")
if(EMSCRIPTEN)
  game_web_app(doctor)
endif()
