# Engine layer
game_module(eng_core src/platform/core nlohmann_json::nlohmann_json SDL2::SDL2)
game_module(eng_render src/platform/render eng_core SDL2_image::SDL2_image SDL2_ttf::SDL2_ttf SDL2::SDL2)
game_module(eng_audio src/platform/audio eng_core SDL2_mixer::SDL2_mixer SDL2::SDL2)
game_module(eng_physics src/platform/physics eng_core box2d::box2d)
game_module(eng_xml src/platform/xml eng_core pugixml::pugixml)
