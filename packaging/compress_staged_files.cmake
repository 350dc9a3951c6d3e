# Run by cpack on the files it is about to pack: compresses the manual pages
# and the changelog as Debian wants them, without a name or a time stamp in
# the gzip header, so the same sources make the same package.
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man*/*.[1-9]")
file(GLOB_RECURSE changelogs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/talvorin/changelog")
foreach(file ${pages} ${changelogs})
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot compress ${file}")
  endif()
endforeach()
if(NOT pages OR NOT changelogs)
  message(FATAL_ERROR "no manual pages or changelog under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
