# Every outside library the program uses, gathered in one interface target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenGL REQUIRED)

pkg_check_modules(FH_PKG REQUIRED IMPORTED_TARGET
  sdl2 glew zlib libtomcrypt freetype2 openal freealut luajit libjpeg libsystemd
  libsecret-1 libenet libarchive miniupnpc)
# libcurl's headers only: the program loads the library with its first
# request (Engine/MAC/EngCurlLibrary_MAC.cpp).
pkg_check_modules(FH_CURL REQUIRED libcurl)
# GTK and WebKitGTK only for the modules the program loads when a native
# dialog or the embedded browser is first opened (Engine/MAC/LoadedModules):
# they are not linked into the executables.
pkg_check_modules(FH_GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(FH_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0)

# ICU for the lobby server only: look-alike names by Unicode's confusable
# skeletons (its spoof checker).
pkg_check_modules(FH_ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)

# lodepng (PNG encoding of avatars) has no pkg-config file in Debian.
find_library(FH_LODEPNG lodepng REQUIRED)

add_library(fh_deps INTERFACE)
target_link_libraries(fh_deps INTERFACE PkgConfig::FH_PKG OpenGL::GL Threads::Threads ${FH_LODEPNG} ${CMAKE_DL_LIBS} m)
# stb_image (header only) and nlohmann-json (header only) from Debian.
target_include_directories(fh_deps INTERFACE /usr/include/stb ${FH_CURL_INCLUDE_DIRS})
target_compile_definitions(fh_deps INTERFACE GL_GLEXT_PROTOTYPES)
