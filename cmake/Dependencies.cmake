# Every dependency comes from Debian's packages (scripts/setup installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# wxWidgets through wx-config: wx::base for code without windows (also what
# Ampwell and the stand-in libraries may use), wx::core for the GUI side.
find_program(WX_CONFIG wx-config REQUIRED)
function(vantrel_wx_target name libs)
  execute_process(COMMAND ${WX_CONFIG} --cxxflags ${libs} OUTPUT_VARIABLE cxxflags OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${WX_CONFIG} --libs ${libs} OUTPUT_VARIABLE ldflags OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(cxxflags UNIX_COMMAND "${cxxflags}")
  # wx-config marks base-only code with wxUSE_GUI=0; since these flags reach
  # GUI code through the libraries below it, the mark would hide the GUI half
  # of the toolkit there. Code that only links wx::base compiles fine without it.
  list(REMOVE_ITEM cxxflags "-DwxUSE_GUI=0")
  separate_arguments(ldflags UNIX_COMMAND "${ldflags}")
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_compile_options(${name} INTERFACE ${cxxflags})
  target_link_libraries(${name} INTERFACE ${ldflags})
endfunction()
vantrel_wx_target(wx::base "base")
vantrel_wx_target(wx::net "base,net")
vantrel_wx_target(wx::core "std,net,adv")

pkg_check_modules(SQLCIPHER REQUIRED IMPORTED_TARGET sqlcipher)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET libcrypto)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo cairo-pdf)
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pangocairo pangoft2 fontconfig freetype2)
pkg_check_modules(QPDF REQUIRED IMPORTED_TARGET libqpdf)
# The HTML/CSS layout engine behind the PDF kit's markup writer (its shared
# library; the headers live in /usr/include/litehtml).
find_package(litehtml REQUIRED CONFIG)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
# The screen: its size and its pixels, straight from the X server.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
# The toolkit's own desktop library, for the few window calls it does not wrap.
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)

find_package(GTest)
find_package(benchmark)
