# The Windows build: the module's dialog resources and, with TOVRA_TESTS, the Windows test host.
#
# The resource script is written by make_rc, a small program built with the build machine's own
# compiler from the same dialog template table the headless dialogs use.
enable_language(RC)

find_program(TOVRA_NATIVE_CXX NAMES c++ g++ clang++ REQUIRED)
set(TOVRA_MAKE_RC ${PROJECT_BINARY_DIR}/make_rc)
set(TOVRA_RESOURCE_SCRIPT ${PROJECT_BINARY_DIR}/Filtres_TOVRA.rc)
# Each filter's template and control ids live beside it.
file(GLOB TOVRA_DIALOG_TEMPLATE_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/filters/*/*_template.cpp)
file(GLOB TOVRA_DIALOG_CONTROL_HEADERS CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/filters/*/*_controls.h)
set(TOVRA_MAKE_RC_SOURCES
  ${PROJECT_SOURCE_DIR}/tools/make_rc.cpp
  ${PROJECT_SOURCE_DIR}/dialogs/dialog_templates.cpp
  ${TOVRA_DIALOG_TEMPLATE_SOURCES})
add_custom_command(
  OUTPUT ${TOVRA_MAKE_RC}
  COMMAND ${TOVRA_NATIVE_CXX} -std=c++20 -O1 -Wall -Wextra -Werror -I${PROJECT_SOURCE_DIR}
          ${TOVRA_MAKE_RC_SOURCES} -o ${TOVRA_MAKE_RC}
  DEPENDS ${TOVRA_MAKE_RC_SOURCES}
          ${PROJECT_SOURCE_DIR}/dialogs/dialog_templates.h
          ${PROJECT_SOURCE_DIR}/dialogs/template_controls.h
          ${TOVRA_DIALOG_CONTROL_HEADERS}
          ${PROJECT_SOURCE_DIR}/platform/dialog_services.h
          ${PROJECT_SOURCE_DIR}/platform/plugin_records.h
          ${PROJECT_SOURCE_DIR}/platform/frame_records.h
  COMMENT "Building make_rc for the build machine")
add_custom_command(
  OUTPUT ${TOVRA_RESOURCE_SCRIPT}
  COMMAND ${TOVRA_MAKE_RC} ${TOVRA_RESOURCE_SCRIPT}
  DEPENDS ${TOVRA_MAKE_RC}
  COMMENT "Writing the dialog resource script")
target_sources(Filtres_TOVRA PRIVATE ${TOVRA_RESOURCE_SCRIPT})

if(TOVRA_TESTS)
  add_subdirectory(${PROJECT_SOURCE_DIR}/windows ${PROJECT_BINARY_DIR}/windows)
endif()
