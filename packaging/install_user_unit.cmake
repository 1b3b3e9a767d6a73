# Run by cmake --install (and by CPack): writes the systemd user unit with
# the absolute path of the installed program, as the desktop entry does.
# A system prefix takes the folder packages ship units in; a user's prefix
# whose share folder is the user's data folder (~/.local, unless
# XDG_DATA_HOME says otherwise) takes the user's own, where systemd looks
# for them: it never looks in ~/.local/lib/systemd/user.
set(program "${CMAKE_INSTALL_PREFIX}/${SKYHUM_BINDIR}/skyhum")
set(user_data "$ENV{XDG_DATA_HOME}")
if(user_data STREQUAL "" AND NOT "$ENV{HOME}" STREQUAL "")
  set(user_data "$ENV{HOME}/.local/share")
endif()
set(unit_dir "${SKYHUM_USER_UNIT_DIR}")
if(NOT user_data STREQUAL "" AND "$ENV{DESTDIR}" STREQUAL "")
  get_filename_component(user_data "${user_data}" ABSOLUTE)
  get_filename_component(prefix_data "${CMAKE_INSTALL_PREFIX}/share" ABSOLUTE)
  if(prefix_data STREQUAL user_data)
    set(unit_dir "${SKYHUM_USER_DATA_UNIT_DIR}")
  endif()
endif()
set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${unit_dir}")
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
