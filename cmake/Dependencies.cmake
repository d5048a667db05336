# The outside libraries, one target each for the module table (cmake/Tumbold.cmake):
# tumbold_lib_sdl (SDL2), tumbold_lib_json (nlohmann-json), tumbold_lib_png (lodepng),
# tumbold_lib_adplug (the Nuked OPL3 core the FM chip runs on), and GTest::gtest with
# GTest::gtest_main for the tests. One cache variable chooses where they come from:
#
#   -DTUMBOLD_DEPS=SYSTEM   the system's packages (the default on Linux). Where the system
#                           has no lodepng, or an adplug other than 2.3.3, that library
#                           comes from its source as below.
#   -DTUMBOLD_DEPS=FETCH    every library from its source at the version pinned below,
#                           fetched at configure time into the build folder (_deps/) and
#                           built with the project (the default on macOS, where Homebrew's
#                           versions move and serve no macOS 11 or 12)
#   -DFETCHCONTENT_SOURCE_DIR_<NAME>=DIR
#                           builds that library from the copy of its source in DIR instead of
#                           fetching it (NAME: SDL2, NLOHMANN_JSON, LODEPNG, GOOGLETEST, ADPLUG);
#                           with all five given, FETCH needs no network
#
# Nothing of any library enters the repository.
include(FetchContent)

if(APPLE)
  set(_deps_default FETCH)
else()
  set(_deps_default SYSTEM)
endif()
set(TUMBOLD_DEPS ${_deps_default} CACHE STRING
    "Where the libraries come from: SYSTEM (the system's packages) or FETCH (their sources at pinned versions)")
set_property(CACHE TUMBOLD_DEPS PROPERTY STRINGS SYSTEM FETCH)
if(NOT TUMBOLD_DEPS MATCHES "^(SYSTEM|FETCH)$")
  message(FATAL_ERROR "TUMBOLD_DEPS is ${TUMBOLD_DEPS}; it takes SYSTEM or FETCH")
endif()
unset(_deps_default)

# CMake 4 refuses a project that asks for the policies of CMake before 3.5, as
# some of the libraries' own build files (or files they include) still do; older
# CMake ignores this.
if(NOT DEFINED CMAKE_POLICY_VERSION_MINIMUM)
  set(CMAKE_POLICY_VERSION_MINIMUM 3.5)
endif()

# The pins. A tag is fetched shallow; the commit it names is beside it.
FetchContent_Declare(SDL2 GIT_REPOSITORY https://github.com/libsdl-org/SDL.git
                     GIT_TAG release-2.30.12 GIT_SHALLOW TRUE)  # 8236e01a9f758d15927624925c6043f84d8a261f
FetchContent_Declare(nlohmann_json GIT_REPOSITORY https://github.com/nlohmann/json.git
                     GIT_TAG v3.11.3 GIT_SHALLOW TRUE)  # 9cca280a4d0ccf0c08f47a99aa71d1b0e52f8d03
# lodepng has no tags; this commit is the one Debian's package is made from (its version names it).
FetchContent_Declare(lodepng GIT_REPOSITORY https://github.com/lvandeve/lodepng.git
                     GIT_TAG b4ed2cd7ecf61d29076169b49199371456d4f90b)  # LodePNG version 20220618
FetchContent_Declare(googletest GIT_REPOSITORY https://github.com/google/googletest.git
                     GIT_TAG v1.15.2 GIT_SHALLOW TRUE)  # b514bdc898e2951020cbdca1304b75f5950d1f59
# The music is the same sample for sample only on one version of the chip's core: Nuked
# OPL3 1.7.4, as adplug 2.3.3 ships it (adplug 2.4's 1.8 sounds different).
FetchContent_Declare(adplug GIT_REPOSITORY https://github.com/adplug/adplug.git
                     GIT_TAG adplug-2.3.3 GIT_SHALLOW TRUE)  # 37f287dc9d81cd6aaab61f48da5cacc0ab39130e

# The headers of a library built here are the library's, not ours: its warnings are
# not the project's (nor, under -Werror, its errors).
function(tumbold_system_headers)
  foreach(target IN LISTS ARGN)
    get_target_property(real ${target} ALIASED_TARGET)
    if(real)
      set(target ${real})
    endif()
    get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
    if(dirs)
      set_property(TARGET ${target} APPEND PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${dirs}")
    endif()
  endforeach()
endfunction()

function(tumbold_fetched name)  # NAME: fetches (or finds) the source; <name>_SOURCE_DIR in the caller
  FetchContent_MakeAvailable(${name})
  string(TOLOWER ${name} lower)
  set(${lower}_SOURCE_DIR ${${lower}_SOURCE_DIR} PARENT_SCOPE)
  message(STATUS "${name}: built from ${${lower}_SOURCE_DIR}")
endfunction()

add_library(tumbold_lib_sdl INTERFACE)
add_library(tumbold_lib_json INTERFACE)
add_library(tumbold_lib_png INTERFACE)
add_library(tumbold_lib_adplug INTERFACE)

# ---------------------------------------------------------------- SDL2, nlohmann-json
if(TUMBOLD_DEPS STREQUAL FETCH)
  # A static SDL: the program carries it and needs no library beside it.
  set(SDL_SHARED OFF CACHE BOOL "" FORCE)
  set(SDL_STATIC ON CACHE BOOL "" FORCE)
  set(SDL_STATIC_PIC ON CACHE BOOL "" FORCE)
  set(SDL_TEST OFF CACHE BOOL "" FORCE)
  set(SDL2_DISABLE_INSTALL ON CACHE BOOL "" FORCE)
  set(SDL2_DISABLE_UNINSTALL ON CACHE BOOL "" FORCE)
  tumbold_fetched(SDL2)
  tumbold_system_headers(SDL2-static)
  target_link_libraries(tumbold_lib_sdl INTERFACE SDL2::SDL2-static)

  set(JSON_Install OFF CACHE BOOL "" FORCE)
  tumbold_fetched(nlohmann_json)
  tumbold_system_headers(nlohmann_json)
  target_link_libraries(tumbold_lib_json INTERFACE nlohmann_json::nlohmann_json)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  target_link_libraries(tumbold_lib_sdl INTERFACE PkgConfig::SDL2)
  find_package(nlohmann_json 3.10 REQUIRED)
  target_link_libraries(tumbold_lib_json INTERFACE nlohmann_json::nlohmann_json)
endif()

# ---------------------------------------------------------------- lodepng
set(_from_source ON)
if(TUMBOLD_DEPS STREQUAL SYSTEM)
  find_path(LODEPNG_INCLUDE_DIR lodepng.h)
  find_library(LODEPNG_LIBRARY lodepng)
  if(LODEPNG_INCLUDE_DIR AND LODEPNG_LIBRARY)
    target_include_directories(tumbold_lib_png INTERFACE ${LODEPNG_INCLUDE_DIR})
    target_link_libraries(tumbold_lib_png INTERFACE ${LODEPNG_LIBRARY})
    message(STATUS "lodepng: the system's library ${LODEPNG_LIBRARY}")
    set(_from_source OFF)
  endif()
endif()
if(_from_source)
  # The source has no CMake project of its own: this only fetches (or finds) the files.
  tumbold_fetched(lodepng)
  if(NOT EXISTS ${lodepng_SOURCE_DIR}/lodepng.cpp OR NOT EXISTS ${lodepng_SOURCE_DIR}/lodepng.h)
    message(FATAL_ERROR "no lodepng.cpp and lodepng.h in ${lodepng_SOURCE_DIR}")
  endif()
  add_library(tumbold_lodepng STATIC ${lodepng_SOURCE_DIR}/lodepng.cpp)
  # SYSTEM also puts its directory before the system's include folders, where another
  # lodepng.h may lie.
  target_include_directories(tumbold_lodepng SYSTEM PUBLIC ${lodepng_SOURCE_DIR})
  target_link_libraries(tumbold_lib_png INTERFACE tumbold_lodepng)
endif()

# ---------------------------------------------------------------- the FM chip's core
set(_from_source ON)
if(TUMBOLD_DEPS STREQUAL SYSTEM)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(ADPLUG IMPORTED_TARGET adplug)
  if(ADPLUG_FOUND AND ADPLUG_VERSION VERSION_EQUAL 2.3.3)
    target_link_libraries(tumbold_lib_adplug INTERFACE PkgConfig::ADPLUG)
    message(STATUS "adplug: the system's library ${ADPLUG_VERSION}")
    set(_from_source OFF)
  elseif(ADPLUG_FOUND)
    message(STATUS "adplug: the system's is ${ADPLUG_VERSION}, not 2.3.3: its chip core comes from source")
  endif()
endif()
if(_from_source)
  # adplug's build is autotools; of it only the Nuked core is compiled, as C.
  tumbold_fetched(adplug)
  set(_core ${adplug_SOURCE_DIR}/src)
  if(NOT EXISTS ${_core}/nukedopl.c OR NOT EXISTS ${_core}/nukedopl.h)
    message(FATAL_ERROR "no src/nukedopl.c and src/nukedopl.h in ${adplug_SOURCE_DIR}")
  endif()
  file(STRINGS ${_core}/nukedopl.h _core_version REGEX "version: ")
  if(NOT _core_version MATCHES "version: 1\\.7\\.4")
    message(WARNING "${_core}/nukedopl.h is not Nuked OPL3 1.7.4 (${_core_version}): "
                    "the music will not be the same sample for sample as elsewhere")
  endif()
  # The header goes where the system's lies (<adplug/nukedopl.h>), in a folder of its own
  # searched before every system folder, where another adplug may lie.
  set(_include ${CMAKE_BINARY_DIR}/_deps/adplug-core/include)
  configure_file(${_core}/nukedopl.h ${_include}/adplug/nukedopl.h COPYONLY)
  add_library(tumbold_nukedopl STATIC ${_core}/nukedopl.c)
  target_include_directories(tumbold_nukedopl PUBLIC ${_include})
  target_link_libraries(tumbold_lib_adplug INTERFACE tumbold_nukedopl)
  unset(_core)
  unset(_core_version)
  unset(_include)
endif()
unset(_from_source)

# ---------------------------------------------------------------- GoogleTest
if(TUMBOLD_TESTS)
  if(TUMBOLD_DEPS STREQUAL FETCH)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    tumbold_fetched(googletest)
    tumbold_system_headers(gtest gtest_main)
  else()
    find_package(GTest REQUIRED)
  endif()
endif()
