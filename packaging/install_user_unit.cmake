# Run by cmake --install (and by CPack): writes the systemd user unit with
# the absolute path of the installed program, as the desktop entry does.
set(program "${CMAKE_INSTALL_PREFIX}/${SKYHUM_BINDIR}/skyhum")
set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${SKYHUM_USER_UNIT_DIR}")
set(unit "${folder}/skyhum.service")

# systemd reads % and $ as its own specifiers and variables; a path beyond
# plain path characters is quoted, with " and \ escaped inside the quotes.
set(SKYHUM_EXEC "${program}")
string(REPLACE "%" "%%" SKYHUM_EXEC "${SKYHUM_EXEC}")
string(REPLACE "$" "$$" SKYHUM_EXEC "${SKYHUM_EXEC}")
if(program MATCHES "[^A-Za-z0-9_./+-]")
  string(REGEX REPLACE "([\"\\])" "\\\\\\1" SKYHUM_EXEC "${SKYHUM_EXEC}")
  set(SKYHUM_EXEC "\"${SKYHUM_EXEC}\"")
endif()

message(STATUS "Installing: ${unit}")
file(MAKE_DIRECTORY "${folder}")
configure_file("${SKYHUM_USER_UNIT_TEMPLATE}" "${unit}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${unit}")
