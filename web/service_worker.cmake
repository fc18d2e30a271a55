# Writes the site's service worker (web/service_worker.js) with the build's
# version and the files it keeps. The version is a digest of every kept
# file's bytes, so a build that changes any of them is a new worker and a new
# cache, and one that changes none leaves visitors' caches as they are.
#   cmake -DSITE=folder -DTEMPLATE=service_worker.js -DOUT=file -DFILES=a,b,c -P service_worker.cmake
cmake_minimum_required(VERSION 3.16)
string(REPLACE "," ";" FILES "${FILES}")
set(digests "")
set(names "")
foreach(file ${FILES})
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
  if(names)
    string(APPEND names ", ")
  endif()
  string(APPEND names "'${file}'")
endforeach()
string(SHA256 whole "${digests}")
string(SUBSTRING ${whole} 0 16 VERSION)
set(FILES "${names}")
configure_file(${TEMPLATE} ${OUT} @ONLY)
