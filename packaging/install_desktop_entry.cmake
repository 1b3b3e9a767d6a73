# Run by cmake --install (and by CPack): writes the desktop entry with the
# absolute path of the installed program in its Exec line. The prefix is the
# one chosen for this install; DESTDIR, when set, only stages the files.
set(program "${CMAKE_INSTALL_PREFIX}/${SKYHUM_BINDIR}/skyhum")
set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${SKYHUM_APPLICATIONS_DIR}")
set(entry "${folder}/${SKYHUM_APP_ID}.desktop")

# In the desktop entry format an argument holding anything beyond plain path
# characters is quoted, with " ` $ and \ escaped inside the quotes; the
# value as a whole then doubles every backslash, and % stands for %%.
set(SKYHUM_EXEC "${program}")
if(program MATCHES "[^A-Za-z0-9_./+-]")
  string(REGEX REPLACE "([\"`$\\])" "\\\\\\1" quoted "${program}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  set(SKYHUM_EXEC "\"${quoted}\"")
endif()
string(REPLACE "%" "%%" SKYHUM_EXEC "${SKYHUM_EXEC}")

message(STATUS "Installing: ${entry}")
file(MAKE_DIRECTORY "${folder}")
configure_file("${SKYHUM_DESKTOP_ENTRY_TEMPLATE}" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
