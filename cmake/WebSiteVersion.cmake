# Stamps the site's service worker with the site's version (cmake -P, or included by
# cmake/WebSite.cmake): SITE_DIR/sw.js is SW_SOURCE with its `// version: …` line naming a digest
# of every file site.json lists. A new build of the site is so a new service worker,
# which the browser installs on the next visit, caching the whole new site; with the same bytes
# it would keep the old worker and the old build's files that were not fetched again.
#   -DSITE_DIR=... -DSW_SOURCE=.../web/site/sw.js
file(READ ${SITE_DIR}/site.json siteJson)
string(JSON count LENGTH "${siteJson}" files)
set(digests "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    string(JSON name GET "${siteJson}" files ${i})
    if(NOT name STREQUAL "sw.js")
        file(SHA256 ${SITE_DIR}/${name} digest)
        string(APPEND digests "${name} ${digest}\n")
    endif()
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${SW_SOURCE} worker)
if(NOT worker MATCHES "\n// version: [0-9a-z]+\n")
    message(FATAL_ERROR "${SW_SOURCE} has no `// version: ...` line to stamp")
endif()
string(REGEX REPLACE "\n// version: [0-9a-z]+\n" "\n// version: ${version}\n" stamped "${worker}")
file(WRITE ${SITE_DIR}/sw.js "${stamped}")
