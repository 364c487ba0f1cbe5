# Writes the service worker with a cache name made of the build's own files, so every new
# build installs afresh and drops the old copy whole. Run with -DSOURCE=sw.js -DOUT=folder.
# Every file the worker caches counts, so a change of art or fonts alone installs anew too.
set(digest "")
file(GLOB_RECURSE data RELATIVE "${OUT}" "${OUT}/assets/*" "${OUT}/fonts/*")
list(SORT data)
foreach(file sumfall.wasm sumfall.js sumfall-page.js page-tables.js index.html manifest.webmanifest icon.svg ${data})
  file(SHA256 "${OUT}/${file}" one)
  string(APPEND digest "${file}:${one}")
endforeach()
string(SHA256 digest "${digest}")
string(SUBSTRING "${digest}" 0 16 digest)
file(READ "${SOURCE}" text)
string(REPLACE "sumfall-dev" "sumfall-${digest}" text "${text}")
file(WRITE "${OUT}/sw.js" "${text}")
