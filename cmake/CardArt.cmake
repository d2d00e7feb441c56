# Court figures of the standard decks, rendered at build time from the Debian
# package gnome-cards-data (GPL-3+ card art) with rsvg-convert, into the
# resource folder beside the executables. Nothing rendered here is committed.
set(FH_CARD_ART_SVG /usr/share/aisleriot/cards/anglo.svgz)
find_program(FH_RSVG_CONVERT rsvg-convert)
find_program(FH_SYSTEM_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT EXISTS ${FH_CARD_ART_SVG})
  message(FATAL_ERROR "${FH_CARD_ART_SVG} not found: install gnome-cards-data (scripts/install-deps.sh)")
endif()
if(NOT FH_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found: install librsvg2-bin (scripts/install-deps.sh)")
endif()
if(NOT FH_SYSTEM_PYTHON)
  message(FATAL_ERROR "/usr/bin/python3 not found: install python3 and python3-pil (scripts/install-deps.sh)")
endif()

set(FH_COURTS_DIR "${FH_RESOURCE_DIR}/Elements/Element Courts")
set(FH_COURT_FILES
  "${FH_COURTS_DIR}/Classic Jacks.png"
  "${FH_COURTS_DIR}/Classic Queens.png"
  "${FH_COURTS_DIR}/Classic Kings.png")
add_custom_command(
  OUTPUT ${FH_COURT_FILES}
  COMMAND ${FH_SYSTEM_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/render_court_art.py ${FH_CARD_ART_SVG} ${FH_RESOURCE_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/render_court_art.py ${FH_CARD_ART_SVG}
  COMMENT "Rendering the court figures from gnome-cards-data")
add_custom_target(resource_court_art DEPENDS ${FH_COURT_FILES})
add_dependencies(resources resource_court_art)
