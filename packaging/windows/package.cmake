# The Windows package: hockey.exe and a README for its users, in a zip.
#
#   cpack -G ZIP   (in the build tree)   makes hockey-VERSION-win64.zip
install(TARGETS hockey RUNTIME DESTINATION .)
install(FILES packaging/windows/README.txt DESTINATION . RENAME README.txt)
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)

set(CPACK_PACKAGE_NAME hockey)
set(CPACK_PACKAGE_VENDOR hockey)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Evaluates hockey players")
set(CPACK_PACKAGE_FILE_NAME hockey-${PROJECT_VERSION}-win64)
set(CPACK_GENERATOR ZIP)
include(CPack)
