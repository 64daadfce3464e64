# Where `cmake --install` puts each piece, by the GNU conventions, as places
# below the install prefix. The programs find each other from these places
# (Platform/InstallLayout.h), so an installation works under any prefix and
# with DESTDIR; no absolute path is compiled in.
include(GNUInstallDirs)

# halvane_place_below_prefix(<variable> <folder> <prefix>)
# <folder> as a place below <prefix>; a folder outside it is refused, since
# the programs could not find it from one another.
function(halvane_place_below_prefix variable folder prefix)
  if(IS_ABSOLUTE "${folder}")
    file(RELATIVE_PATH folder "${prefix}" "${folder}")
  endif()
  if(folder STREQUAL "" OR folder MATCHES "^\\.\\.(/|$)")
    message(FATAL_ERROR "${folder} must lie below the install prefix ${prefix}")
  endif()
  set(${variable} "${folder}" PARENT_SCOPE)
endfunction()

halvane_place_below_prefix(HALVANE_INSTALL_PROGRAMS_DIR "${CMAKE_INSTALL_BINDIR}" "${CMAKE_INSTALL_PREFIX}")
halvane_place_below_prefix(HALVANE_INSTALL_HELPERS_DIR "${CMAKE_INSTALL_LIBEXECDIR}/marrowfen"
                           "${CMAKE_INSTALL_PREFIX}")
halvane_place_below_prefix(HALVANE_INSTALL_RESOURCES_DIR "${CMAKE_INSTALL_DATADIR}/marrowfen"
                           "${CMAKE_INSTALL_PREFIX}")

# GNOME Files loads modules from the extension folder that pkg-config names;
# its place below GNOME Files' own prefix is kept below ours, so that with
# the prefix /usr the module lands where GNOME Files looks.
pkg_get_variable(nautilus_prefix libnautilus-extension-4 prefix)
pkg_get_variable(nautilus_extension_dir libnautilus-extension-4 extensiondir)
if(nautilus_prefix AND nautilus_extension_dir)
  halvane_place_below_prefix(HALVANE_INSTALL_FILE_MANAGER_MODULES_DIR "${nautilus_extension_dir}"
                             "${nautilus_prefix}")
else()
  # Builds that make no module (the fuzz harnesses) still need a place.
  set(HALVANE_INSTALL_FILE_MANAGER_MODULES_DIR "${CMAKE_INSTALL_LIBDIR}/nautilus/extensions-4")
endif()
