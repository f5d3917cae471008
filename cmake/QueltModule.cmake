# quelt_module(<name> SOURCES ... DEPS ...)
# One static library per module; the include root is src/, so headers are
# reached as "platform/db/dataset.h", "common/numbering.h" and so on.
function(quelt_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS;MOC" ${ARGN})
  set(target quelt_${name})
  if(M_MOC)
    qt6_wrap_cpp(moc_sources ${M_MOC})
  endif()
  add_library(${target} STATIC ${M_SOURCES} ${moc_sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${M_DEPS})
  if(QUELT_PCH)
    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/qtheaders_pch.h>")
  endif()
endfunction()

# quelt_source_dir(<target>)
# Gives a target QUELT_SOURCE_DIR (tests and tools reach database/ and rep/
# through it). Kept off the libraries so that their objects do not depend on
# where the tree is checked out, and a clone elsewhere hits the compiler cache.
function(quelt_source_dir target)
  target_compile_definitions(${target} PRIVATE QUELT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# quelt_test(<name> SOURCES ... DEPS ...)
# A gtest executable; its tests are discovered one by one for CTest, labelled
# with the executable's name (ctest -L), and run on the offscreen Qt platform.
function(quelt_test name)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_DEPS} quelt_testsupport GTest::gtest GTest::gmock)
  quelt_source_dir(${name})
  # Test code is thin glue over the libraries: built unoptimised and without
  # debug information it compiles about a third faster (a sixth of a full build).
  if(QUELT_FAST_TESTS)
    target_compile_options(${name} PRIVATE -O0 -g0)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${name}
    DISCOVERY_MODE PRE_TEST)
endfunction()

# quelt_link_windows(<target> <module>...)
# Links subsystem libraries whole: their windows register themselves by Name
# from static initialisers that nothing else references. Each archive is
# named once inside --whole-archive (before the normal link line), so a
# library that is also reached through another's dependencies is not pulled
# in twice.
function(quelt_link_windows target)
  set(archives)
  foreach(module ${ARGN})
    if(TARGET quelt_${module})
      target_link_libraries(${target} PRIVATE quelt_${module})
      list(APPEND archives "$<TARGET_FILE:quelt_${module}>")
    endif()
  endforeach()
  if(archives)
    target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${archives} "LINKER:--no-whole-archive")
  endif()
endfunction()
