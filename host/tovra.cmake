# The tovra program: the filter-chain runner, video input and output through FFmpeg's
# libraries, and the command line. Built beside Filtres_TOVRA.vdf, which it loads from there.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TOVRA_FFMPEG REQUIRED IMPORTED_TARGET
  libavformat libavcodec libswscale libavutil)
find_package(CLI11 CONFIG REQUIRED)
find_package(Threads REQUIRED)

add_library(tovra_cli STATIC
  chain.cpp
  chain_pipeline.cpp
  chain_runner.cpp
  cli_app.cpp
  cli_commands.cpp
  cli_filter_names.cpp
  cli_host.cpp
  cli_progress.cpp
  cli_script.cpp
  cli_signals.cpp
  demo_clips.cpp
  png_preview.cpp
  raw_video.cpp
  video_convert.cpp
  video_decoder.cpp
  video_encoder.cpp
  video_file.cpp
  video_format.cpp
  video_input.cpp
  video_output.cpp
  y4m_header.cpp
  y4m_reader.cpp
  y4m_writer.cpp)
target_link_libraries(tovra_cli PUBLIC tovra_host PkgConfig::TOVRA_FFMPEG CLI11::CLI11
                                       Threads::Threads)

add_executable(tovra tovra_main.cpp)
target_link_libraries(tovra PRIVATE tovra_cli)
set_target_properties(tovra PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
add_dependencies(tovra Filtres_TOVRA)
