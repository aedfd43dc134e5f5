# Build helpers shared by every folder.

option(STENDOR_WERROR "Treat compiler warnings as errors (CI turns it on)" OFF)

# The warnings every target of ours builds with.
function(stendor_target_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(STENDOR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # A unity build includes each source into a batch file, so GCC takes the sources for headers
  # and warns of every type of theirs that uses an anonymous namespace (test fixtures do).
  if(STENDOR_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/StendorBuildSpeed.cmake)

# Includes follow links: a library under src/ exports the headers of its own folder alone, under
# the path they have below src/ ("views/render/designrenderer.h"). The build tree holds an include
# root per library, include/<library>/<folder>/, with a link to each header of the folder (not of
# its subfolders, which are libraries of their own), so a header of a library the target does not
# link is not found. A header added to a folder is linked at the next build (CONFIGURE_DEPENDS).
function(stendor_export_headers target)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  if(folder MATCHES "^\\.\\.")
    return()  # tests and benchmarks export nothing
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(header ${headers})
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# A library of one folder: stendor_add_library(name SHARED|STATIC sources…), or
# stendor_add_library(name INTERFACE) for a folder of headers alone (what a module and its callers
# share).
function(stendor_add_library name kind)
  add_library(${name} ${kind} ${ARGN})
  stendor_export_headers(${name})
  if(kind STREQUAL "INTERFACE")
    return()
  endif()
  stendor_target_warnings(${name})
  stendor_target_build_speed(${name})
  if(kind STREQUAL "SHARED")
    set_property(GLOBAL APPEND PROPERTY STENDOR_SHARED_LIBRARIES ${name})
  endif()
endfunction()

# A program of ours: stendor_add_executable(name sources…).
function(stendor_add_executable name)
  add_executable(${name} ${ARGN})
  stendor_target_warnings(${name})
  stendor_target_build_speed(${name})
endfunction()

# A component module: a shared library placed in the module folder, loaded by class id.
function(stendor_add_module name)
  add_library(${name} MODULE ${ARGN})
  stendor_export_headers(${name})
  stendor_target_warnings(${name})
  stendor_target_build_speed(${name})
  set_property(GLOBAL APPEND PROPERTY STENDOR_MODULES ${name})
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${STENDOR_MODULE_DIR}
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# A component module of tests or benchmarks: built like a module, but into `dir`, so the
# program's start never registers it.
function(stendor_add_fixture_module name dir)
  add_library(${name} MODULE ${ARGN})
  stendor_target_warnings(${name})
  stendor_target_build_speed(${name})
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${dir}
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PRIVATE stendor_component_base)
endfunction()

# What a layer must stay without: stendor_forbid_links(target library…) stops the configure when
# `target` links one of them, directly or through what it links (checked once every target's links
# are known).
function(stendor_forbid_links target)
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL stendor_check_forbidden_links [[${target}]] ${ARGN})")
endfunction()

function(stendor_check_forbidden_links target)
  foreach(library ${ARGN})
    stendor_links_to(${target} ${library} linked)
    if(linked)
      message(FATAL_ERROR "${target} links ${library}, which its layer must stay without")
    endif()
  endforeach()
endfunction()
