# Cold-build time: almost all of a compile here is parsing the standard and Qt headers, so
# - every target compiles its sources in batches (a unity build: one parse per batch), and
# - those headers are precompiled once per kind of target and shared: libraries with and
#   without widgets, programs, and tests. Programs compile position-independent executables
#   (-fPIE), which a precompiled header made for -fPIC libraries does not serve.
# Neither changes what is built; both can be turned off to check a file still compiles alone.

option(STENDOR_UNITY "Compile each target's sources in batches (unity build)" ON)
# The libFuzzer build (clang) is left without: its targets add instrumentation of their own.
if(STENDOR_FUZZ)
  set(pch_default OFF)
else()
  set(pch_default ON)
endif()
option(STENDOR_PCH "Precompile the standard and Qt headers, shared between targets" ${pch_default})
set(CMAKE_UNITY_BUILD ${STENDOR_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)

# ccache serves compiles that use a precompiled header only when told the header's macros and
# __TIME__ cannot differ between them.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache" AND STENDOR_PCH)
  set(CMAKE_CXX_COMPILER_LAUNCHER
    env "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
    ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

set(STENDOR_PCH_CORE
  <algorithm> <array> <atomic> <cmath> <cstdint> <cstring> <deque> <functional> <map> <memory>
  <mutex> <optional> <span> <string> <unordered_map> <vector>
  <QByteArray> <QCoreApplication> <QDir> <QElapsedTimer> <QFile> <QFileInfo> <QHash> <QObject>
  <QString> <QStringList> <QTimer>)
set(STENDOR_PCH_WIDGETS ${STENDOR_PCH_CORE} <QApplication> <QPainter> <QWidget>)
set(STENDOR_PCH_TESTS ${STENDOR_PCH_WIDGETS} <QTemporaryDir> <gtest/gtest.h>)

# The targets that carry each shared header, made on first use.
function(stendor_pch_anchor kind out)
  set(anchor stendor_pch_${kind})
  set(${out} ${anchor} PARENT_SCOPE)
  if(TARGET ${anchor})
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/pch/${kind}.cpp)
  file(WRITE ${source} "// Carries the precompiled header shared by the ${kind} targets.\n")
  if(kind STREQUAL "tests" OR kind STREQUAL "programs")
    file(APPEND ${source} "int main() { return 0; }\n")
  endif()
  # A precompiled header serves a compile only if every macro it was made with is defined there
  # too, so an anchor has no more than what every consumer has (Qt Core's); the other Qt
  # modules lend only their headers.
  set(qt_headers Qt6::Core)
  if(kind STREQUAL "tests")
    add_executable(${anchor} EXCLUDE_FROM_ALL ${source})
    target_link_libraries(${anchor} PRIVATE GTest::gtest)
    list(APPEND qt_headers Qt6::Widgets)
    set(headers ${STENDOR_PCH_TESTS})
  elseif(kind STREQUAL "programs")
    add_executable(${anchor} EXCLUDE_FROM_ALL ${source})
    list(APPEND qt_headers Qt6::Widgets)
    set(headers ${STENDOR_PCH_WIDGETS})
  elseif(kind STREQUAL "widgets")
    add_library(${anchor} STATIC EXCLUDE_FROM_ALL ${source})
    list(APPEND qt_headers Qt6::Widgets)
    set(headers ${STENDOR_PCH_WIDGETS})
  else()
    add_library(${anchor} STATIC EXCLUDE_FROM_ALL ${source})
    set(headers ${STENDOR_PCH_CORE})
  endif()
  target_link_libraries(${anchor} PRIVATE Qt6::Core)
  foreach(module ${qt_headers})
    target_include_directories(${anchor} SYSTEM PRIVATE
      $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  stendor_target_warnings(${anchor})
  set_target_properties(${anchor} PROPERTIES UNITY_BUILD OFF AUTOMOC OFF)
  target_precompile_headers(${anchor} PRIVATE ${headers})
endfunction()

# Whether `target` links `wanted`, directly or through what it links.
function(stendor_links_to target wanted out)
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    if(current STREQUAL wanted)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    get_target_property(alias ${current} ALIASED_TARGET)
    if(alias)
      list(APPEND pending ${alias})
    endif()
    get_target_property(imported ${current} IMPORTED)
    if(NOT imported)
      get_target_property(links ${current} LINK_LIBRARIES)
      if(links)
        list(APPEND pending ${links})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND pending ${interface})
    endif()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Chosen once the whole tree is read, when every target's links are known.
function(stendor_share_pch target)
  get_target_property(type ${target} TYPE)
  stendor_links_to(${target} Qt6::Widgets widgets)
  if(type STREQUAL "EXECUTABLE")
    stendor_links_to(${target} GTest::gtest tests)
    if(tests)
      set(kind tests)
    else()
      set(kind programs)
    endif()
  elseif(widgets)
    set(kind widgets)
  else()
    set(kind core)
  endif()
  stendor_pch_anchor(${kind} anchor)
  target_precompile_headers(${target} REUSE_FROM ${anchor})
  # The moc batch of a target whose headers declare no QObject is empty; loading the header
  # would cost it seconds for nothing.
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
      TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

function(stendor_target_build_speed target)
  if(STENDOR_PCH)
    # A deferred call reads its arguments when it runs: the name goes in as text.
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL stendor_share_pch [[${target}]])")
  endif()
endfunction()
