# SPDX-License-Identifier: GPL-3.0-or-later
# The resources folder beside the executables: bitmaps/ (drawn by our own
# generator), misc/ (the cascade classifiers of opencv-data), joblists/ (the
# templates and their icons, both made at build time) and magick/ (our
# ImageMagick policy).

set(QUORIN_CASCADE_DIR "/usr/share/opencv4/haarcascades" CACHE PATH "Folder of the Haar cascade files")
# The list of src/main/cascades.h, which holds their digests: change both.
set(QUORIN_CASCADES
  haarcascade_frontalface_alt.xml
  haarcascade_profileface.xml
  haarcascade_fullbody.xml
  haarcascade_upperbody.xml
  haarcascade_lowerbody.xml)

set(QUORIN_RESOURCE_OUTPUTS)
foreach(cascade ${QUORIN_CASCADES})
  add_custom_command(OUTPUT ${QUORIN_BIN_DIR}/misc/${cascade}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORIN_BIN_DIR}/misc
    COMMAND ${CMAKE_COMMAND} -E copy ${QUORIN_CASCADE_DIR}/${cascade} ${QUORIN_BIN_DIR}/misc/${cascade}
    DEPENDS ${QUORIN_CASCADE_DIR}/${cascade})
  list(APPEND QUORIN_RESOURCE_OUTPUTS ${QUORIN_BIN_DIR}/misc/${cascade})
endforeach()

file(GLOB_RECURSE QUORIN_STATIC_RESOURCES CONFIGURE_DEPENDS
  RELATIVE ${CMAKE_SOURCE_DIR}/resources ${CMAKE_SOURCE_DIR}/resources/*)
foreach(res ${QUORIN_STATIC_RESOURCES})
  add_custom_command(OUTPUT ${QUORIN_BIN_DIR}/${res}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/resources/${res} ${QUORIN_BIN_DIR}/${res}
    DEPENDS ${CMAKE_SOURCE_DIR}/resources/${res})
  list(APPEND QUORIN_RESOURCE_OUTPUTS ${QUORIN_BIN_DIR}/${res})
endforeach()

# The GUI pictures are drawn at build time, with the program's icon for the
# desktop's icon theme (installed, not used from the build); the stamp
# stands for the whole set.
set(QUORIN_ICON_THEME_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
file(GLOB QUORIN_BITMAP_TOOL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_bitmaps*.cpp)
add_executable(quorin-make-bitmaps ${QUORIN_BITMAP_TOOL_SOURCES})
target_link_libraries(quorin-make-bitmaps PRIVATE PkgConfig::MAGICK)
target_include_directories(quorin-make-bitmaps PRIVATE ${CMAKE_SOURCE_DIR}/tools)
set_target_properties(quorin-make-bitmaps PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/bitmaps.stamp
  COMMAND ${CMAKE_COMMAND} -E env MAGICK_CONFIGURE_PATH=${CMAKE_SOURCE_DIR}/resources/magick
          $<TARGET_FILE:quorin-make-bitmaps> ${QUORIN_BIN_DIR}/bitmaps ${QUORIN_ICON_THEME_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/bitmaps.stamp
  DEPENDS quorin-make-bitmaps)
list(APPEND QUORIN_RESOURCE_OUTPUTS ${CMAKE_BINARY_DIR}/bitmaps.stamp)

# The job-list templates are written by a small tool over the file layer, so
# that they are always in the format the program reads. Under a sanitizer the
# tool is instrumented too; what the toolkit keeps until exit is no leak of ours.
add_executable(quorin-make-joblists ${CMAKE_SOURCE_DIR}/tools/make_joblists.cpp)
target_link_libraries(quorin-make-joblists PRIVATE quorin_documents)
# Each drawing file of the generator has helpers of the same names.
set_target_properties(quorin-make-bitmaps quorin-make-joblists PROPERTIES UNITY_BUILD OFF)
set_target_properties(quorin-make-joblists PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/joblists.stamp
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:quorin-make-joblists>
          ${QUORIN_BIN_DIR}/joblists
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/joblists.stamp
  DEPENDS quorin-make-joblists)
list(APPEND QUORIN_RESOURCE_OUTPUTS ${CMAKE_BINARY_DIR}/joblists.stamp)

add_custom_target(quorin_resources ALL DEPENDS ${QUORIN_RESOURCE_OUTPUTS})
# The program is not whole without them: building it builds them.
add_dependencies(quorin quorin_resources)

