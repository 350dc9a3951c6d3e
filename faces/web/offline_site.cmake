# Writes the site's service worker from its template: a cache named after
# the contents of every other file of the site, and the list of those files
# for the worker to keep. Any change to a file gives a new cache name, so
# a player's browser takes the new version on its next visit.
#
#   cmake -DSITE=FOLDER -DTEMPLATE=talvorin-worker.js.in -P offline_site.cmake
if(NOT IS_DIRECTORY "${SITE}" OR NOT EXISTS "${TEMPLATE}")
  message(FATAL_ERROR "usage: cmake -DSITE=FOLDER -DTEMPLATE=FILE -P offline_site.cmake")
endif()
set(worker talvorin-worker.js)

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SITE}" "${SITE}/*")
list(REMOVE_ITEM files ${worker})
list(SORT files)
set(summary "")
# The page itself is asked for by its folder's address as well as by name.
set(cached "'./'")
foreach(file IN LISTS files)
  # The names go into the worker's script as they are.
  if(NOT file MATCHES "^[A-Za-z0-9._/-]+$")
    message(FATAL_ERROR "offline_site: the site's file name \"${file}\" needs quoting")
  endif()
  file(SHA256 "${SITE}/${file}" digest)
  string(APPEND summary "${file} ${digest}\n")
  string(APPEND cached ", '${file}'")
endforeach()
string(SHA256 digest "${summary}")
string(SUBSTRING "${digest}" 0 16 digest)

set(TALVORIN_CACHE "talvorin-${digest}")
set(TALVORIN_CACHED_FILES "${cached}")
configure_file("${TEMPLATE}" "${SITE}/${worker}" @ONLY)
