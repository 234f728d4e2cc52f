# The web version: the same project built with emscripten against the libraries that
# tools/web/build-deps.sh builds for wasm (GAME_WEB_DEPS is its prefix). The static packages
# name their targets "-static"; the game links the names of the desktop build.
if(NOT GAME_WEB_DEPS)
  message(FATAL_ERROR "GAME_WEB_DEPS must name the prefix of tools/web/build-deps.sh")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${GAME_WEB_DEPS}")
list(PREPEND CMAKE_PREFIX_PATH "${GAME_WEB_DEPS}")

foreach(pkg SDL2 SDL2_image SDL2_mixer SDL2_ttf)
  find_package(${pkg} CONFIG REQUIRED)
  if(NOT TARGET ${pkg}::${pkg})
    add_library(${pkg}::${pkg} INTERFACE IMPORTED)
    set_target_properties(${pkg}::${pkg} PROPERTIES INTERFACE_LINK_LIBRARIES ${pkg}::${pkg}-static)
  endif()
endforeach()

# Exceptions are off by default in emscripten; the code relies on them (nlohmann-json, std).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# WebGL extensions are enabled when the program asks for them, not all at the context's start:
# enabling one costs two round trips to the browser's GPU process (about 30 of them, 60 waits,
# otherwise), and SDL's renderer needs none beyond the few emscripten enables itself.
set(GAME_WEB_GL_OPTIONS -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0)

# The browser page's program: the assets and the Latin font packed into one data file, the SDL
# audio helpers that a response file carries past CMake's handling of "$".
function(game_web_app target)
  set(rsp "${CMAKE_BINARY_DIR}/web-link.rsp")
  file(WRITE "${rsp}" "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[\"$autoResumeAudioContext\",\"$dynCall\"]\n")
  find_file(GAME_WEB_LATIN_FONT Andika-Regular.ttf PATHS /usr/share/fonts/truetype/andika NO_DEFAULT_PATH
            NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  find_file(GAME_WEB_CJK_FONT NotoSansCJK-Regular.ttc PATHS /usr/share/fonts/opentype/noto
            /usr/share/fonts/truetype/noto NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  # The CJK collection cut to the characters of the game's texts (about 0.3 MB compressed
  # instead of 19 MB); made again when a text changes.
  set(cjk "${CMAKE_BINARY_DIR}/fonts/NotoSansCJK-Regular.ttc")
  file(GLOB_RECURSE texts CONFIGURE_DEPENDS "${GAME_ASSETS_SOURCE}/*.txt" "${GAME_ASSETS_SOURCE}/*.xml"
       "${GAME_ASSETS_SOURCE}/*.json")
  add_custom_command(OUTPUT "${cjk}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/fonts"
    COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/tools/web/cjk-subset.py" "${GAME_ASSETS_SOURCE}"
            "${GAME_WEB_CJK_FONT}" "${cjk}"
    DEPENDS "${CMAKE_SOURCE_DIR}/tools/web/cjk-subset.py" ${texts}
    COMMENT "Cutting the CJK font to the game's texts")
  add_custom_target(${target}_cjk_font DEPENDS "${cjk}")
  add_dependencies(${target} ${target}_cjk_font)
  # The Latin font cut the same way, to Latin and Cyrillic and the texts' characters (about a tenth).
  set(latin "${CMAKE_BINARY_DIR}/fonts/Andika-Regular.ttf")
  add_custom_command(OUTPUT "${latin}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/fonts"
    COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/tools/web/cjk-subset.py" --latin "${GAME_ASSETS_SOURCE}"
            "${GAME_WEB_LATIN_FONT}" "${latin}"
    DEPENDS "${CMAKE_SOURCE_DIR}/tools/web/cjk-subset.py" ${texts}
    COMMENT "Cutting the Latin font to the game's texts")
  add_custom_target(${target}_latin_font DEPENDS "${latin}")
  add_dependencies(${target} ${target}_latin_font)
  # The music loops go to the browser as Ogg Vorbis (about a ninth of the WAV masters, which
  # would triple the first download); the engine takes a ".ogg" before a ".wav" of one name.
  find_program(GAME_OGGENC oggenc REQUIRED)
  file(GLOB music CONFIGURE_DEPENDS "${GAME_ASSETS_SOURCE}/snd/music/*.wav")
  set(music_options)
  set(music_files)
  foreach(wav ${music})
    get_filename_component(name "${wav}" NAME_WE)
    set(ogg "${CMAKE_BINARY_DIR}/music/${name}.ogg")
    add_custom_command(OUTPUT "${ogg}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/music"
      COMMAND "${GAME_OGGENC}" -Q -q 4 --serial 1 -o "${ogg}" "${wav}"
      DEPENDS "${wav}"
      COMMENT "Encoding the music ${name} for the web")
    list(APPEND music_files "${ogg}")
    list(APPEND music_options "${ogg}@/assets/snd/music/${name}.ogg")
  endforeach()
  add_custom_target(${target}_music DEPENDS ${music_files})
  # The sound effects too: they are part of the menu's first download.
  file(GLOB effects CONFIGURE_DEPENDS "${GAME_ASSETS_SOURCE}/snd/*.wav")
  set(effect_options)
  set(effect_files)
  foreach(wav ${effects})
    get_filename_component(name "${wav}" NAME_WE)
    set(ogg "${CMAKE_BINARY_DIR}/effects/${name}.ogg")
    add_custom_command(OUTPUT "${ogg}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/effects"
      COMMAND "${GAME_OGGENC}" -Q -q 4 --serial 1 -o "${ogg}" "${wav}"
      DEPENDS "${wav}"
      COMMENT "Encoding the sound ${name} for the web")
    list(APPEND effect_files "${ogg}")
    list(APPEND effect_options "--preload-file=${ogg}@/assets/snd/${name}.ogg")
  endforeach()
  add_custom_target(${target}_effects DEPENDS ${effect_files})
  add_dependencies(${target} ${target}_effects)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${effect_files})
  # The page loads in parts: the program's own data file holds what the menu's first frame needs;
  # the music (fetched after the first frame) and the CJK font (fetched before the start only for
  # Japanese, Chinese and Korean) are data packages of their own, each with its loader script.
  set(packager /usr/share/emscripten/tools/file_packager.py)
  set(app_dir "${CMAKE_BINARY_DIR}/src/app")
  add_custom_command(OUTPUT "${app_dir}/music.data" "${app_dir}/music.js"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${app_dir}"
    COMMAND /usr/bin/python3 "${packager}" music.data --preload ${music_options} --js-output=music.js
    WORKING_DIRECTORY "${app_dir}"
    DEPENDS ${music_files}
    COMMENT "Packing the music for the web")
  add_custom_command(OUTPUT "${app_dir}/cjk.data" "${app_dir}/cjk.js"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${app_dir}"
    COMMAND /usr/bin/python3 "${packager}" cjk.data --preload "${cjk}@/assets/fonts/NotoSansCJK-Regular.ttc"
            --js-output=cjk.js
    WORKING_DIRECTORY "${app_dir}"
    DEPENDS "${cjk}"
    COMMENT "Packing the CJK font for the web")
  add_custom_target(${target}_parts DEPENDS "${app_dir}/music.data" "${app_dir}/cjk.data")
  # Made by their own targets first: two targets running one command would write its file twice at once.
  add_dependencies(${target}_parts ${target}_cjk_font ${target}_music)
  add_dependencies(${target} ${target}_parts)
  target_link_options(${target} PRIVATE
    "@${rsp}"
    -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js ${GAME_WEB_GL_OPTIONS}
    "-sEXPORTED_RUNTIME_METHODS=[ccall,UTF8ToString,FS]"
    "--pre-js=${CMAKE_SOURCE_DIR}/src/platform/web/storage.js"
    "--pre-js=${CMAKE_SOURCE_DIR}/src/platform/web/rasters.js"
    "--pre-js=${CMAKE_SOURCE_DIR}/src/platform/web/audio.js"
    "--preload-file=${GAME_ASSETS_SOURCE}@/assets"
    "--preload-file=${latin}@/assets/fonts/Andika-Regular.ttf"
    ${effect_options}
    "--exclude-file=*.md"
    "--exclude-file=*/snd/*.wav"
    "--exclude-file=*/snd/music/*.wav")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${rsp}" "${latin}"
                                                          "${CMAKE_SOURCE_DIR}/src/platform/web/storage.js"
                                                          "${CMAKE_SOURCE_DIR}/src/platform/web/rasters.js"
                                                          "${CMAKE_SOURCE_DIR}/src/platform/web/audio.js")
  # The page's raster workers (src/platform/web/rasters.js): beside the program, built with it.
  add_executable(raster_worker "${CMAKE_SOURCE_DIR}/src/app/raster_worker.cpp")
  target_link_libraries(raster_worker PRIVATE eng_render game_warnings)
  set_target_properties(raster_worker PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/src/app")
  target_link_options(raster_worker PRIVATE -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=worker -sFORCE_FILESYSTEM=1
    "-sEXPORTED_FUNCTIONS=[_main,_malloc,_free,_raster_svg]"
    "--pre-js=${CMAKE_SOURCE_DIR}/src/platform/web/raster-worker.js")
  set_property(TARGET raster_worker APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/src/platform/web/raster-worker.js")
  add_dependencies(${target} raster_worker)
endfunction()

# The unit tests under node (GAME_WEB_TESTS): the same test programs, run by CTest through node,
# so that differences between the two C++ libraries show.
option(GAME_WEB_TESTS "Build the unit tests for node" OFF)
if(GAME_WEB_TESTS)
  find_program(GAME_NODE node REQUIRED)
  # emscripten 3.1.6's loader takes node 20's fetch for a browser's and cannot read a file with it.
  set(CMAKE_CROSSCOMPILING_EMULATOR "${GAME_NODE};--no-experimental-fetch")
  configure_file("${CMAKE_SOURCE_DIR}/src/platform/web/node-tests.js.in" "${CMAKE_BINARY_DIR}/node-tests.js" @ONLY)
endif()
function(game_web_test target)
  # The test programs need no speed; a light optimisation halves their build time.
  target_compile_options(${target} PRIVATE -O1)
  target_link_options(${target} PRIVATE -O1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
    -sFORCE_FILESYSTEM=1 -lnodefs.js "--pre-js=${CMAKE_BINARY_DIR}/node-tests.js")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${CMAKE_BINARY_DIR}/node-tests.js")
endfunction()

# The web start-up floor: built only when asked for (tools/web/measure-start.py makes its bitmaps
# in GAME_WEB_FLOOR_BITMAPS first).
set(GAME_WEB_FLOOR_BITMAPS "${CMAKE_BINARY_DIR}/floor-bitmaps" CACHE PATH "PNG files of the start-up floor")
add_executable(web_floor EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/bench/web_floor.cpp")
target_link_libraries(web_floor PRIVATE SDL2_image::SDL2_image SDL2::SDL2 game_warnings)
target_link_options(web_floor PRIVATE -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web ${GAME_WEB_GL_OPTIONS}
                    "--preload-file=${GAME_WEB_FLOOR_BITMAPS}@/floor")
