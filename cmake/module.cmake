# The filter code (platform layer, frame plumbing, dialogs, filters) as one object library, and
# the loadable module built from it. Tests link the object library directly for kernel checks
# and load the module file for everything the host sees.
file(GLOB TOVRA_CORE_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/platform/*.cpp
  ${PROJECT_SOURCE_DIR}/frame/*.cpp
  ${PROJECT_SOURCE_DIR}/dialogs/*.cpp
  ${PROJECT_SOURCE_DIR}/filters/*/*.cpp)
# Exactly one dialog-services implementation per platform.
if(WIN32)
  list(FILTER TOVRA_CORE_SOURCES EXCLUDE REGEX "/platform/headless_[^/]*\\.cpp$")
else()
  list(FILTER TOVRA_CORE_SOURCES EXCLUDE REGEX "/platform/win32_[^/]*\\.cpp$")
endif()

# Each instruction set's files carry its own flags; the rest of the module stays SSE2.
set(TOVRA_AVX2_SOURCES ${TOVRA_CORE_SOURCES})
list(FILTER TOVRA_AVX2_SOURCES INCLUDE REGEX "_avx2\\.cpp$")
set_source_files_properties(${TOVRA_AVX2_SOURCES} PROPERTIES COMPILE_OPTIONS "-mavx2")

add_library(tovra_core OBJECT ${TOVRA_CORE_SOURCES})
target_include_directories(tovra_core PUBLIC ${PROJECT_SOURCE_DIR})
set_target_properties(tovra_core PROPERTIES CXX_VISIBILITY_PRESET hidden
                                            VISIBILITY_INLINES_HIDDEN ON)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$" OR WIN32)
  # Doubles in SSE2 registers, not the x87's wider ones: tables built from floating-point
  # expressions come out the same as on 64-bit builds.
  target_compile_options(tovra_core PUBLIC -msse2 -mfpmath=sse)
endif()
# Each instruction-set file (<name>_<set>.cpp) is built with its set's own flags, so that a
# later AVX2 file gets them without raising the baseline of the rest of the module, which stays
# SSE2. Such a file keeps its helpers internal (platform/sse2.h does), lest the linker pick its
# copy of an inline function for code that runs on processors without the set.
set(TOVRA_INSTRUCTION_SET_FLAGS_sse2 -msse2)
set(TOVRA_INSTRUCTION_SET_FLAGS_avx2 -mavx2)
foreach(set_name sse2 avx2)
  set(set_sources ${TOVRA_CORE_SOURCES})
  list(FILTER set_sources INCLUDE REGEX "_${set_name}\\.cpp$")
  if(set_sources)
    set_source_files_properties(${set_sources} PROPERTIES
      COMPILE_OPTIONS "${TOVRA_INSTRUCTION_SET_FLAGS_${set_name}}")
  endif()
endforeach()
if(WIN32)
  # A 32-bit Windows host may call the module on a 4-byte-aligned stack; SSE2 spills need 16.
  target_compile_options(tovra_core PRIVATE -mstackrealign)
endif()

# The same code as a static library, for programs that call a filter's own classes directly.
add_library(tovra_filters STATIC $<TARGET_OBJECTS:tovra_core>)
target_include_directories(tovra_filters PUBLIC ${PROJECT_SOURCE_DIR})

add_library(Filtres_TOVRA SHARED $<TARGET_OBJECTS:tovra_core>)
set_target_properties(Filtres_TOVRA PROPERTIES PREFIX "" OUTPUT_NAME "Filtres_TOVRA" SUFFIX ".vdf"
                                               LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
                                               RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
if(WIN32)
  target_link_options(Filtres_TOVRA PRIVATE -static-libgcc -static-libstdc++ -static)
else()
  # Only the two entry points leave the module.
  target_link_options(Filtres_TOVRA PRIVATE
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/module_exports.map -Wl,--no-undefined)
  set_target_properties(Filtres_TOVRA PROPERTIES
    LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/module_exports.map)
endif()
