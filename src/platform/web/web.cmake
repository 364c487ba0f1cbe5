# The web build: the game as sumfall.wasm with its page, written to SUMFALL_WEB_OUT, and the
# same game under Node with the desktop command line and the headless services.
set(SUMFALL_WEB_OUT "${CMAKE_BINARY_DIR}/page" CACHE PATH "Folder the page is written to")
set(WEB_SOURCE_DIR "${CMAKE_SOURCE_DIR}/web")

file(GLOB WEB_PLATFORM_SOURCES CONFIGURE_DEPENDS src/platform/web/*.cpp)
add_library(sumfall_web STATIC ${WEB_PLATFORM_SOURCES})
target_link_libraries(sumfall_web PUBLIC sumfall_platform)

# The app as on the desktop, twice from the same objects: for the page (web only, no file
# system: the save lives in the browser's storage, so its start-up sets up no files), and for
# Node with the desktop command line and the host's folders, beside the page's folder in
# FOLDER-node (scripts/sumfall-node).
file(GLOB WEB_APP_SOURCES CONFIGURE_DEPENDS src/app/*.cpp)
list(FILTER WEB_APP_SOURCES EXCLUDE REGEX ".*/(session_window|page_tables|main)\\.cpp$")
add_library(sumfall_web_app OBJECT ${WEB_APP_SOURCES})
target_link_libraries(sumfall_web_app PUBLIC sumfall_game sumfall_web)
target_compile_definitions(sumfall_web_app PRIVATE
  SUMFALL_ASSET_DIR="${SUMFALL_ASSET_DIR}"
  SUMFALL_VERSION="${PROJECT_VERSION}"
  SUMFALL_ANALYTICS_FILE="${SUMFALL_ANALYTICS_FILE}")
set(WEB_JS_LIBRARY "${CMAKE_SOURCE_DIR}/src/platform/web/library.js")
set(WEB_LINK_OPTIONS -sMODULARIZE=1 -sEXPORT_NAME=createSumfall -sALLOW_MEMORY_GROWTH=1
  --js-library=${WEB_JS_LIBRARY})

# The page calls the game's page_* functions, never main: the command line is left out.
add_executable(sumfall)
target_link_libraries(sumfall PRIVATE sumfall_web_app)
# Both of the page's scripts open with the comment that has V8 compile them whole as they come.
set(WEB_COMPILED_ON_LOAD "${CMAKE_SOURCE_DIR}/src/platform/web/compiled_on_load.js")
target_link_options(sumfall PRIVATE ${WEB_LINK_OPTIONS} -sENVIRONMENT=web -sFILESYSTEM=0 --no-entry
  --extern-pre-js=${WEB_COMPILED_ON_LOAD}
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8
  -sEXPORTED_FUNCTIONS=_malloc,_free)
set_target_properties(sumfall PROPERTIES
  SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${SUMFALL_WEB_OUT}" LINK_DEPENDS "${WEB_JS_LIBRARY};${WEB_COMPILED_ON_LOAD}")

add_executable(sumfall_node src/app/main.cpp)
target_link_libraries(sumfall_node PRIVATE sumfall_web_app)
target_compile_definitions(sumfall_node PRIVATE SUMFALL_VERSION="${PROJECT_VERSION}")
target_link_options(sumfall_node PRIVATE ${WEB_LINK_OPTIONS} -sENVIRONMENT=node
  -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1 -lnodefs.js
  -sEXPORTED_RUNTIME_METHODS=callMain,FS,NODEFS,ENV,UTF8ToString,stringToUTF8,lengthBytesUTF8
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free)
set_target_properties(sumfall_node PROPERTIES OUTPUT_NAME sumfall
  SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${SUMFALL_WEB_OUT}-node" LINK_DEPENDS "${WEB_JS_LIBRARY}")

# The page's tables (key and pointer codes, faces, saved language, its own messages), written
# from the game's C++ tables by a small program run under Node at build time.
add_executable(sumfall_page_tables src/app/page_tables.cpp)
target_link_libraries(sumfall_page_tables PRIVATE sumfall_game)
target_link_options(sumfall_page_tables PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
  -sSINGLE_FILE=1)  # Node 20 fetches no wasm from a path: the program carries its own
# They open the page's script (one file, one request).
set(WEB_FACES "${CMAKE_BINARY_DIR}/web-faces.txt")
set(WEB_TABLES "${CMAKE_BINARY_DIR}/page-tables.js")
add_custom_command(OUTPUT "${WEB_TABLES}" "${WEB_FACES}"
  COMMAND sumfall_page_tables "${WEB_TABLES}" "${WEB_FACES}"
  DEPENDS sumfall_page_tables
  COMMENT "Writing the page's tables from the game's")
add_custom_command(OUTPUT "${SUMFALL_WEB_OUT}/sumfall-page.js"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${SUMFALL_WEB_OUT}"
  COMMAND "${CMAKE_COMMAND}" -E cat "${WEB_COMPILED_ON_LOAD}" "${WEB_TABLES}" "${WEB_SOURCE_DIR}/sumfall-page.js"
          > "${SUMFALL_WEB_OUT}/sumfall-page.js"
  DEPENDS "${WEB_COMPILED_ON_LOAD}" "${WEB_TABLES}" "${WEB_SOURCE_DIR}/sumfall-page.js"
  COMMENT "Writing the page's script with its tables")

# The icons a launcher or a home screen takes, from our SVG: name, size, source.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)  # librsvg2-bin, from scripts/setup
set(WEB_ICONS
  icon-192.png 192 icon.svg  icon-512.png 512 icon.svg
  icon-maskable-512.png 512 icon-maskable.svg
  apple-touch-icon.png 180 icon-maskable.svg  favicon.png 32 icon.svg)
set(WEB_ICON_FILES)
while(WEB_ICONS)
  list(POP_FRONT WEB_ICONS icon size source)
  add_custom_command(OUTPUT "${SUMFALL_WEB_OUT}/${icon}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${SUMFALL_WEB_OUT}"
    COMMAND "${RSVG_CONVERT}" -w ${size} -h ${size} -o "${SUMFALL_WEB_OUT}/${icon}"
            "${WEB_SOURCE_DIR}/${source}"
    DEPENDS "${WEB_SOURCE_DIR}/${source}" VERBATIM)
  list(APPEND WEB_ICON_FILES "${SUMFALL_WEB_OUT}/${icon}")
endwhile()

# The page around the wasm: html, script, manifest, service worker, sprites and fonts. The
# sprites go as one packed file; every text file also gets precompressed copies beside it.
file(GLOB WEB_PAGE_FILES CONFIGURE_DEPENDS "${WEB_SOURCE_DIR}/*")
list(FILTER WEB_PAGE_FILES EXCLUDE REGEX ".*/(sw|sumfall-page)\\.js$")
file(GLOB WEB_SPRITES CONFIGURE_DEPENDS "${SUMFALL_ASSET_DIR}/sprites/*.svg")
set(WEB_SPRITE_PACK "${SUMFALL_WEB_OUT}/assets/sprites.json")
set(WEB_TITLE_RASTER "${SUMFALL_WEB_OUT}/assets/title.png")
find_program(PNGQUANT pngquant REQUIRED)  # from scripts/setup
add_custom_command(OUTPUT "${WEB_SPRITE_PACK}" "${WEB_TITLE_RASTER}"
  COMMAND "${CMAKE_SOURCE_DIR}/scripts/web-sprites" "${SUMFALL_ASSET_DIR}" "${WEB_SPRITE_PACK}"
          "${WEB_TITLE_RASTER}" "${RSVG_CONVERT}" "${PNGQUANT}"
  DEPENDS "${CMAKE_SOURCE_DIR}/scripts/web-sprites" "${SUMFALL_ASSET_DIR}/sprites.txt" ${WEB_SPRITES}
  COMMENT "Packing the sprites into one file")
set(WEB_FONT_STAMP "${CMAKE_BINARY_DIR}/fonts.stamp")
file(GLOB WEB_TEXT_SOURCES CONFIGURE_DEPENDS
  src/lang/*.cpp src/play/*.cpp src/screens/*.cpp src/outreach/*.cpp)
add_custom_command(OUTPUT "${WEB_FONT_STAMP}"
  COMMAND "${CMAKE_SOURCE_DIR}/scripts/web-fonts" "${SUMFALL_WEB_OUT}/fonts" "${WEB_FACES}"
          ${WEB_TEXT_SOURCES}
  COMMAND "${CMAKE_COMMAND}" -E touch "${WEB_FONT_STAMP}"
  DEPENDS "${CMAKE_SOURCE_DIR}/scripts/web-fonts" "${WEB_FACES}" ${WEB_TEXT_SOURCES}
  COMMENT "Cutting the fonts down to the game's characters")
add_custom_target(sumfall_page ALL
  # One file per sprite frame, and the tables in a file of their own, were older layouts: a
  # build over them drops the leftovers.
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${SUMFALL_WEB_OUT}/assets/sprites" "${SUMFALL_WEB_OUT}/assets/sprites.txt"
          "${SUMFALL_WEB_OUT}/page-tables.js"
  COMMAND "${CMAKE_COMMAND}" -E copy_if_different ${WEB_PAGE_FILES} "${SUMFALL_WEB_OUT}"
  COMMAND "${CMAKE_COMMAND}" -DSOURCE=${WEB_SOURCE_DIR}/sw.js -DOUT=${SUMFALL_WEB_OUT}
          -P "${CMAKE_SOURCE_DIR}/src/platform/web/stamp_sw.cmake"
  COMMAND "${CMAKE_SOURCE_DIR}/scripts/web-compress" "${SUMFALL_WEB_OUT}"
  DEPENDS "${WEB_FONT_STAMP}" "${WEB_SPRITE_PACK}" ${WEB_PAGE_FILES} "${WEB_SOURCE_DIR}/sw.js"
          "${SUMFALL_WEB_OUT}/sumfall-page.js" ${WEB_ICON_FILES}
          "${CMAKE_SOURCE_DIR}/src/platform/web/stamp_sw.cmake" "${CMAKE_SOURCE_DIR}/scripts/web-compress"
  VERBATIM)
add_dependencies(sumfall_page sumfall sumfall_node)
