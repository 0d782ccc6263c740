# The desktop program: the window layer over GTK 3 and WebKitGTK, with the
# UI's build output (dist/) compressed into the binary at build time.
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)

# The core answers asset requests (and so decompresses); it still knows no toolkit.
target_link_libraries(ledgrin_core PUBLIC PkgConfig::BROTLIDEC)

add_executable(ledgrin_embed_assets tools/embed_assets.cpp)
target_compile_options(ledgrin_embed_assets PRIVATE ${LEDGRIN_WARNINGS})
target_link_libraries(ledgrin_embed_assets PRIVATE PkgConfig::BROTLIENC)

# The UI's output when it has been built; else a one-page placeholder made
# here, so the program builds (and shows its name) without the UI.
set(LEDGRIN_DIST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/dist)
file(GLOB_RECURSE LEDGRIN_DIST_FILES CONFIGURE_DEPENDS ${LEDGRIN_DIST_DIR}/*)
if(EXISTS ${LEDGRIN_DIST_DIR}/index.html)
  set(LEDGRIN_ASSET_DIR ${LEDGRIN_DIST_DIR})
  set(LEDGRIN_ASSET_FILES ${LEDGRIN_DIST_FILES})
else()
  set(LEDGRIN_ASSET_DIR ${CMAKE_CURRENT_BINARY_DIR}/placeholder-dist)
  set(LEDGRIN_ASSET_FILES ${LEDGRIN_ASSET_DIR}/index.html)
  file(CONFIGURE OUTPUT ${LEDGRIN_ASSET_DIR}/index.html CONTENT [=[<!doctype html>
<html lang="nl">
<head>
<meta charset="UTF-8">
<meta name="viewport" content="width=device-width, initial-scale=1.0">
<title>Ledgrin</title>
<style>
body { margin: 0; height: 100vh; display: flex; flex-direction: column; align-items: center;
       justify-content: center; font-family: sans-serif; color: #1f2937; background: #f9fafb; }
h1 { font-size: 3rem; margin: 0 0 .5rem; }
p { color: #6b7280; }
</style>
</head>
<body>
<h1>Ledgrin</h1>
<p>Deze versie is gebouwd zonder de gebruikersinterface.</p>
</body>
</html>
]=] @ONLY)
endif()

# The window layer and main(), shared by every program built here.
file(GLOB LEDGRIN_PROGRAM_SOURCES CONFIGURE_DEPENDS src/main/*.cpp src/platform/*.cpp)
add_library(ledgrin_window OBJECT ${LEDGRIN_PROGRAM_SOURCES})
target_compile_options(ledgrin_window PRIVATE ${LEDGRIN_WARNINGS})
target_link_libraries(ledgrin_window PUBLIC ledgrin_core PkgConfig::GTK3 PkgConfig::WEBKIT PkgConfig::EGL)

# A program with every file of asset_dir built in as its page; the further
# arguments are the files whose change embeds the folder again. The embedder
# leaves a source that comes out the same alone, so nothing is compiled or
# linked again; the stamp tells that the embedding is done, else it would run
# again on every build until the assets changed.
function(ledgrin_program name asset_dir)
  set(assets_cpp ${CMAKE_CURRENT_BINARY_DIR}/generated/${name}_assets.cpp)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/generated/${name}_assets.stamp)
  add_custom_command(OUTPUT ${stamp} BYPRODUCTS ${assets_cpp}
    COMMAND ledgrin_embed_assets ${asset_dir} ${assets_cpp}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ledgrin_embed_assets ${ARGN}
    COMMENT "Embedding the page assets of ${name}")
  add_executable(${name} ${assets_cpp} ${stamp})
  target_link_libraries(${name} PRIVATE ledgrin_window)
endfunction()

ledgrin_program(ledgrin ${LEDGRIN_ASSET_DIR} ${LEDGRIN_ASSET_FILES})
