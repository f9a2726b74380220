# Run by cpack on the staged files, before it packs them. The directories
# that staging makes take their mode from the umask; in the package they
# are rwxr-xr-x, whatever the umask of the build.
file(CHMOD_RECURSE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
