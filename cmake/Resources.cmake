# Fonts from Debian packages, copied into the resource folder under the names
# the program opens: "VeraBd.ttf" (main font) and "MWinDefaultFont.ttf" (the
# GUI's standard font, Vera or DejaVu Sans).
# The resources target copies the source Resources folder, which may not be in
# a checkout until some data file is committed there.
file(MAKE_DIRECTORY ${CMAKE_SOURCE_DIR}/Resources)

set(FH_FONT_VERA_BOLD /usr/share/fonts/truetype/ttf-bitstream-vera/VeraBd.ttf)
find_file(FH_FONT_GUI NAMES Vera.ttf DejaVuSans.ttf
  PATHS /usr/share/fonts/truetype/ttf-bitstream-vera /usr/share/fonts/truetype/dejavu
  NO_DEFAULT_PATH)
if(NOT EXISTS ${FH_FONT_VERA_BOLD})
  message(FATAL_ERROR "VeraBd.ttf not found: install ttf-bitstream-vera (scripts/install-deps.sh)")
endif()
if(NOT FH_FONT_GUI)
  message(FATAL_ERROR "Vera.ttf or DejaVuSans.ttf not found: install ttf-bitstream-vera or fonts-dejavu-core")
endif()

add_custom_command(
  OUTPUT ${FH_RESOURCE_DIR}/VeraBd.ttf ${FH_RESOURCE_DIR}/MWinDefaultFont.ttf
  COMMAND ${CMAKE_COMMAND} -E make_directory ${FH_RESOURCE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${FH_FONT_VERA_BOLD} ${FH_RESOURCE_DIR}/VeraBd.ttf
  COMMAND ${CMAKE_COMMAND} -E copy ${FH_FONT_GUI} ${FH_RESOURCE_DIR}/MWinDefaultFont.ttf
  DEPENDS ${FH_FONT_VERA_BOLD} ${FH_FONT_GUI}
  COMMENT "Copying the fonts into the resource folder")
add_custom_target(resource_fonts
  DEPENDS ${FH_RESOURCE_DIR}/VeraBd.ttf ${FH_RESOURCE_DIR}/MWinDefaultFont.ttf)
add_dependencies(resources resource_fonts)
