# Writes the service worker with the build's own list of page files and their SHA-256, and a
# cache name made of them, so every new build installs afresh and drops the old copy whole.
# Run with -DSOURCE=sw.js -DOUT=folder, once every other page file is in the folder.
file(GLOB_RECURSE files RELATIVE "${OUT}" "${OUT}/*")
# Not the worker itself, nor the precompressed copies (a host serves them in the files'
# stead), the fonts' licences or a write cut short.
list(FILTER files EXCLUDE REGEX "^sw\\.js$|\\.(gz|br|tmp)$|-LICENSE\\.txt$")
list(SORT files)
set(digest "")
set(list "")
foreach(file ${files})
  file(SHA256 "${OUT}/${file}" one)
  string(APPEND digest "${file}:${one}")
  string(APPEND list "\n  '${file}': '${one}',")
endforeach()
string(SHA256 digest "${digest}")
string(SUBSTRING "${digest}" 0 16 digest)
file(READ "${SOURCE}" text)
string(REPLACE "sumfall-dev" "sumfall-${digest}" text "${text}")
string(REPLACE "const FILES = {};" "const FILES = {${list}\n};" text "${text}")
file(WRITE "${OUT}/sw.js" "${text}")
