# Run by CPack after the installation into its staging folder and before the
# package is made: compresses the man page and the changelog with gzip -9n
# (no name or time stamp inside, so the same files give the same package).
# CPACK_WEXAL_COMPRESSED_DOCS: the files, relative to the install prefix.
foreach(doc ${CPACK_WEXAL_COMPRESSED_DOCS})
  set(path ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${doc})
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "compress-docs: ${path} is missing")
  endif()
  execute_process(COMMAND gzip -9nf ${path} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "compress-docs: gzip ${path} failed")
  endif()
endforeach()
