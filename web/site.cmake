# Lays out the site afresh: the page, its script and style minified, the
# program, the terminal widget and the licences, and a gzip and a brotli
# copy beside every file. Run by the target `site` with SITE, PAGE,
# PROGRAM, PACKAGES, PROJECT and NODE set.
file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE}/licenses)
file(COPY ${PAGE}/index.html
  ${PAGE}/favicon.svg ${PAGE}/icon.svg ${PAGE}/icon-maskable.svg
  ${PAGE}/manifest.webmanifest ${PROGRAM}/hockey.js ${PROGRAM}/hockey.wasm
  ${PACKAGES}/@xterm/xterm/css/xterm.css DESTINATION ${SITE})

function(node)
  execute_process(COMMAND ${NODE} ${PAGE}/pack.mjs ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endfunction()
node(minify ${PACKAGES} ${PAGE} ${SITE} page.js transcript.js page.css)

# The widget's scripts without their source map comments: the maps are not
# shipped, and a browser's developer tools would ask for them.
foreach(script xterm/lib/xterm.js addon-fit/lib/addon-fit.js)
  file(READ ${PACKAGES}/@xterm/${script} text)
  string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*$" "\n" text "${text}")
  get_filename_component(name ${script} NAME)
  file(WRITE ${SITE}/${name} "${text}")
endforeach()

file(COPY_FILE ${PACKAGES}/@xterm/xterm/LICENSE ${SITE}/licenses/xterm.txt)
file(COPY_FILE ${PACKAGES}/@xterm/addon-fit/LICENSE
  ${SITE}/licenses/xterm-addon-fit.txt)
file(COPY_FILE ${PROJECT}/LICENSE ${SITE}/licenses/hockey.txt)

# The service worker, given the list of the site's files and a version
# made of their contents: the name of its cache, which a new site's
# changes.
file(GLOB_RECURSE shipped RELATIVE ${SITE} ${SITE}/*)
list(SORT shipped)
set(contents "")
set(listed "'./'")
foreach(name IN LISTS shipped)
  file(SHA256 ${SITE}/${name} sum)
  string(APPEND contents "${name} ${sum}\n")
  string(APPEND listed ", '${name}'")
endforeach()
string(SHA256 version "${contents}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
set(SITE_FILES ${listed})
configure_file(${PAGE}/sw.js ${SITE}/sw.js @ONLY)
node(minify ${PACKAGES} ${SITE} ${SITE} sw.js)

node(compress ${SITE})
