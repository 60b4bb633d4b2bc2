# Compiler warnings: every target built from our sources (libraries, programs, tests, fuzz
# targets, benchmarks) compiles with -Wall -Wextra and prints no warning. LUMORA_WERROR makes a
# warning stop the build: scripts/test.sh (CI) turns it on; the README's run command leaves it
# off, so that a newer compiler's new warnings never keep a user from building.
option(LUMORA_WERROR "Stop the build at the first compiler warning" OFF)
set(LUMORA_WARNING_FLAGS -Wall -Wextra)
if(LUMORA_WERROR)
  list(APPEND LUMORA_WARNING_FLAGS -Werror)
endif()

# lumora_apply_warning_flags(): called once, at the end of the top-level CMakeLists.txt, when
# every folder has been added. Gives LUMORA_WARNING_FLAGS to every target compiled in the
# source tree, so that a new library, program, test or benchmark needs nothing of its own.
# Code that is not ours (a library's source compiled into a fuzz build) is marked with the
# target property LUMORA_FOREIGN_CODE and keeps the compiler's defaults.
define_property(TARGET PROPERTY LUMORA_FOREIGN_CODE
  BRIEF_DOCS "Sources of another project: no warning flags of ours"
  FULL_DOCS "Set on targets that compile another project's sources.")
function(_lumora_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _lumora_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()
function(lumora_apply_warning_flags)
  _lumora_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(foreign ${target} LUMORA_FOREIGN_CODE)
    if(foreign OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    target_compile_options(${target} PRIVATE ${LUMORA_WARNING_FLAGS})
  endforeach()
endfunction()

# Moc runs again when a folder gains or loses a file: without this, a new file that includes
# its own .moc fails in an existing build tree until the target's _autogen folder is removed.
function(_lumora_autogen_follows_sources target)
  get_target_property(srcs ${target} SOURCES)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  if(EXISTS ${list_file})
    file(READ ${list_file} previous)
    if(NOT previous STREQUAL "${srcs}")
      file(REMOVE_RECURSE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen)
    endif()
  endif()
  file(WRITE ${list_file} "${srcs}")
endfunction()

# lumora_add_library(<name>
#     [DEPS <targets...>]        lumora libraries this one stands on (earlier in build order)
#     [QT <components...>]       Qt components, Core and Gui by default
#     [PKG <pkg-config names...>] system libraries found through pkg-config
#     [PKG_HEADERS <pkg-config names...>] only their headers: opened on first use, not linked
#     [RESOURCES <files under the source root...>])  embedded as ":/<path from the root>"
# Sources are every .cpp/.h under the library's folder, so adding a file needs no edit here.
# A sub-folder with its own CMakeLists.txt (add_subdirectory it) makes a separate library.
function(lumora_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;QT;PKG;PKG_HEADERS;RESOURCES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources INCLUDE REGEX "\\.(cpp|h)$")
  # A sub-folder with its own CMakeLists.txt is a library of its own (e.g. the widgets half
  # of a model subsystem), not part of this one.
  file(GLOB_RECURSE nested_lists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(nested IN LISTS nested_lists)
    get_filename_component(nested_dir ${nested} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${nested_dir}/")
  endforeach()
  set(kind PUBLIC)
  if(sources MATCHES "\\.cpp")
    add_library(${name} STATIC ${sources})
  else()
    # A subsystem whose folder holds no code yet: an empty interface library, so that
    # later libraries and tests can already name it.
    add_library(${name} INTERFACE)
    set(kind INTERFACE)
  endif()
  target_include_directories(${name} ${kind} ${PROJECT_SOURCE_DIR})
  if(NOT ARG_QT)
    set(ARG_QT Core Gui)
  endif()
  foreach(component IN LISTS ARG_QT)
    target_link_libraries(${name} ${kind} Qt6::${component})
  endforeach()
  target_link_libraries(${name} ${kind} ${ARG_DEPS})
  foreach(pkg IN LISTS ARG_PKG)
    string(MAKE_C_IDENTIFIER "PKG_${pkg}" var)
    pkg_check_modules(${var} REQUIRED IMPORTED_TARGET ${pkg})
    target_link_libraries(${name} ${kind} PkgConfig::${var})
  endforeach()
  # PKG_HEADERS: libraries whose headers the code includes but which it opens itself on first
  # use (platform/RuntimeLibrary): their compile flags only, nothing linked.
  foreach(pkg IN LISTS ARG_PKG_HEADERS)
    string(MAKE_C_IDENTIFIER "PKG_${pkg}" var)
    pkg_check_modules(${var} REQUIRED ${pkg})
    target_include_directories(${name} ${kind} ${${var}_INCLUDE_DIRS})
    target_compile_options(${name} ${kind} ${${var}_CFLAGS_OTHER})
  endforeach()
  if(kind STREQUAL "INTERFACE")
    return()
  endif()
  if(ARG_RESOURCES)
    list(TRANSFORM ARG_RESOURCES PREPEND "${PROJECT_SOURCE_DIR}/")
    qt_add_resources(${name} "${name}_resources" PREFIX "/" BASE ${PROJECT_SOURCE_DIR} FILES ${ARG_RESOURCES})
  endif()
  _lumora_autogen_follows_sources(${name})
endfunction()

# lumora_add_test(<name> [MAIN <target>] DEPS <targets...>)
# One GoogleTest program from every .cpp in the calling folder, run headless. MAIN is the
# entry point (lumora_testmain; lumora_apptestmain for tests of the assembled program).
function(lumora_add_test name)
  cmake_parse_arguments(ARG "" "MAIN" "DEPS" ${ARGN})
  if(NOT ARG_MAIN)
    set(ARG_MAIN lumora_testmain)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources MATCHES "\\.cpp")
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_MAIN} ${ARG_DEPS} GTest::gtest GTest::gmock)
  _lumora_autogen_follows_sources(${name})
  target_compile_definitions(${name} PRIVATE
    LUMORA_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    LUMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

# A module the programs open on first use (see foundation/FTModule.h), built into lib/lumora as
# <output>.so with only its entry function visible, and installed beside the other modules.
# Sets <prefix>_INSTALLED (its path from the installed program's bin folder) and <prefix>_BUILT
# (its path in the build tree) in the scope that includes the module's folder. A macro, so that
# those reach that scope as they would from the module's own CMakeLists.txt.
#   lumora_finish_module(<target> <output> <install component> <prefix>)
macro(lumora_finish_module target output component prefix)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -fvisibility=hidden)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${output} AUTOMOC OFF
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/lumora)
  include(GNUInstallDirs)
  install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/lumora COMPONENT ${component})
  file(RELATIVE_PATH _lumora_module_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/lumora/${output}.so)
  set(${prefix}_INSTALLED "${_lumora_module_from_bin}" PARENT_SCOPE)
  set(${prefix}_BUILT "${CMAKE_BINARY_DIR}/lib/lumora/${output}.so" PARENT_SCOPE)
endmacro()

# lumora_needed_first(<target> <imported Qt targets...>)
# Records the given Qt libraries, then the C++ and C libraries, first among the program's shared
# libraries. The dynamic loader looks every symbol of every library up in that order, and those
# libraries answer nearly all of them: recorded after the others (D-Bus, print support, ICU,
# HarfBuzz), each look-up first asked those too (some 2 million instructions at every launch).
# Not in the sanitizer build, whose runtime comes first.
function(lumora_needed_first target)
  set(files)
  foreach(lib IN LISTS ARGN)
    list(APPEND files "$<TARGET_FILE:${lib}>")
  endforeach()
  set(first "LINKER:--no-as-needed" ${files} "-l:libstdc++.so.6" "-l:libc.so.6" "-l:libm.so.6" "LINKER:--as-needed")
  target_link_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Sanitize>>:${first}>")
endfunction()

# lumora_programs_target(<name> <folders...>)
# A target that builds what the programs need to run: every target made in the given folders
# and the folders under them (the programs, their libraries and modules, the helper programs
# and the resources made at build time), none of the tests and benchmarks. The README's run
# command builds it; the test command builds everything.
function(lumora_programs_target name)
  add_custom_target(${name})
  foreach(dir IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      continue()
    endif()
    _lumora_targets_below(${CMAKE_CURRENT_SOURCE_DIR}/${dir} targets)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        add_dependencies(${name} ${target})
      endif()
    endforeach()
  endforeach()
endfunction()
